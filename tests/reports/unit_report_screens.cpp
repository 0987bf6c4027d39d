// Renders the unit tables offscreen for a look at them: korvath_unit_report_screens <output folder>
// Writes the basic situation window as PNG and the whole batch of the province office as one PDF.
#include "UnitReportFixture.h"

#include "core/Interaction.h"
#include "core/Session.h"
#include "reports/BatchPrintWindow.h"
#include "reports/UnitReportWindow.h"
#include "support/TestInstallation.h"

#include <QApplication>
#include <QCheckBox>

using namespace kv;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // A fixed font set before any window exists keeps the pictures independent of the machine's
    // default font.
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    // Without an argument the output goes to the current directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    test::TestInstallation inst;
    // Exit code 1 when the installation or the fixture cannot be built; nothing is rendered then.
    if (!inst.ok() || !test::BuildUnitReportFixture())
        return 1;
    Session().CurrentYear = QStringLiteral("2009");
    Session().CurrentUnitCode = test::ProjectUnit;
    // Its queues feed the batch print below, and it records the texts printed at the end.
    ScopedScriptedInteraction ui;
    for (UnitTable table : {UnitTable::BasicSituation, UnitTable::RescueDetail}) {
        UnitReportWindow window(table);
        window.resize(1000, 680);
        window.show();
        // Processing events lets show and resize take effect before grab paints the window.
        QApplication::processEvents();
        window.grab().save(out + QStringLiteral("/") + UnitReportWindow::windowName(table) + QStringLiteral(".png"));
    }
    BatchPrintWindow batch;
    batch.setUnit(test::ProvinceOffice);
    batch.findChild<QCheckBox *>(QStringLiteral("ChePrintAll"))->setChecked(true);
    batch.show();
    QApplication::processEvents();
    batch.grab().save(out + QStringLiteral("/frm_打印.png"));
    // Queued before run, which is the call that asks: first one yes answer, then the PDF path.
    ui->answers.enqueue(true);
    ui->fileNames.enqueue(out + QStringLiteral("/batch.pdf"));
    batch.run(BatchPrintWindow::Mode::Pdf);
    std::printf("%s\n", qPrintable(ui->texts().join(u'\n')));
    return 0;
}
