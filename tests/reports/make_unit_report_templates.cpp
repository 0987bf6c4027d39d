// Regenerates the unit tables' and summaries' templates: korvath_make_unit_report_templates <repository>/data/cll
#include "reports/ControlNumberTemplates.h"
#include "reports/UnitReportTemplates.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    QString error;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!kv::WriteUnitReportTemplates(folder, &error) ||
        !kv::WriteTemplates(folder, kv::ControlNumberTemplates(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
