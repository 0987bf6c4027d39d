// Renders the process tables for a look at them: korvath_process_screens <output folder>
// Writes both windows as PNG, and the summary with its chart as PNG and PDF through the save button.
#include "ProcessFixture.h"

#include "component/Workbook.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "reports/ProcessChart.h"
#include "reports/ProcessStatisticsWindow.h"
#include "support/TestInstallation.h"

#include <QApplication>

using namespace kv;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    test::TestInstallation inst;
    if (!inst.ok() || !test::BuildProcessFixture())
        return 1;
    Session().CurrentYear = test::ProcessFixtureYear;
    ScopedScriptedInteraction ui;
    const std::pair<QString, QString> tables[] = {{QStringLiteral("过程汇总表"), QStringLiteral("过程汇总.cll")},
                                                  {QStringLiteral("过程统计表"), QStringLiteral("过程统计表.cll")}};
    for (const auto &[title, templateName] : tables) {
        ProcessStatisticsWindow window;
        window.setTitleCaption(title);
        window.setTitleCllName(templateName);
        window.setChoice(test::ProcessFixtureCodes, test::ProcessFixtureNames);
        window.resize(1260, 700);
        window.show();
        window.query();
        QApplication::processEvents();
        window.grab().save(out + QLatin1Char('/') + title + QStringLiteral(".png"));
        // The table alone as it prints: landscape, scaled to the page's width.
        TableWithChart(window.workbook().sheet(0), FittedProcessSetup(window.workbook().sheet(0), PrintSetup()),
                       nullptr)
            .writePdf(out + QLatin1Char('/') + title + QStringLiteral("_表.pdf"));
        if (window.hasChart()) {
            ui->fileNames.enqueue(out + QLatin1Char('/') + title + QStringLiteral("_保存.png"));
            window.saveChart();
            ui->fileNames.enqueue(out + QLatin1Char('/') + title + QStringLiteral("_保存.pdf"));
            window.saveChart();
        }
    }
    std::printf("%s\n", qPrintable(ui->texts().join(u'\n')));
    return 0;
}
