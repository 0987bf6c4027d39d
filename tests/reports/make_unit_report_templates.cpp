// Regenerates the report templates built in code: korvath_make_unit_report_templates <repository>/data/cll
#include "reports/ControlNumberTemplates.h"
#include "reports/ListTemplates.h"
#include "reports/ProcessTemplates.h"
#include "reports/UnitReportTemplates.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // Exactly one argument, the target folder, is required. Anything else prints the usage line
    // and exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    QString error;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool written = kv::WriteUnitReportTemplates(folder, &error);
    // Because of &&, the remaining groups are skipped once one write fails. error then holds that
    // failure's message, which is printed before exiting with 1.
    for (const auto &templates : {kv::ListTemplates(), kv::ProcessTemplates(), kv::ControlNumberTemplates()})
        written = written && kv::WriteTemplates(folder, templates, &error);
    if (!written) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
