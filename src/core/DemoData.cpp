/*
 * Builds the demo installation by creating one report year from 2006 through options.lastYear; the
 * default 2009 gives four years.
 */
#include "core/DemoData.h"

#include "core/Installation.h"

namespace kv {

bool BuildDemoInstallation(const QString &home, const DemoOptions &options, QString *error)
{
    QStringList years;
    // A lastYear before 2006 gives no years at all.
    for (int y = 2006; y <= options.lastYear; ++y)
        years << QString::number(y);
    return CreateInstallation(home, years, error);
}

} // namespace kv
