// Regenerates the unit tables' and summaries' templates: korvath_make_unit_report_templates <repository>/data/cll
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
    if (!kv::WriteUnitReportTemplates(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
