// The unit tables at scale, measured in one run:
//  - the rescue detail table of 5,000 projects against the one of 500 (linear growth: at most 12 times);
//  - a batch of 300 units into one PDF against the sum of the 300 single-unit PDFs (at most 1.2 times).
#include "UnitReportFixture.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "reports/BatchPrintWindow.h"
#include "reports/UnitReports.h"
#include "support/TestInstallation.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace kv;

namespace {

// Adds count numbered projects for the unit in year 2009 inside one transaction; the first failed
// insert returns false before commit.
bool addProjects(const QString &unit, int count)
{
    Transaction transaction;
    for (int i = 1; i <= count; ++i)
        if (!test::AddReportProject(QStringLiteral("2009"), unit, QStringLiteral("0"), i,
                                    QStringLiteral("档案抢救项目%1").arg(i), 100 + i, 10.5, 2, 0.5,
                                    QStringLiteral("修裱、去酸、装订并编制目录"), QStringLiteral("详细工作内容")))
            return false;
    return transaction.commit();
}

// Times one fill of the rescue detail table for the unit; -1 means the fill failed.
double fillMs(const QString &unit)
{
    Workbook book;
    QElapsedTimer timer;
    // The timer starts after the Workbook is built, so only the fill is measured.
    timer.start();
    if (!FillUnitTable(book, UnitTable::RescueDetail, unit, QStringLiteral("2009")))
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    test::TestInstallation inst;
    if (!inst.ok())
        return 1;
    Session().CurrentYear = QStringLiteral("2009");
    // 410100X is the city office whose area holds the 300 county units printed as a batch below.
    Session().CurrentUnitCode = QStringLiteral("410100X");
    test::AddReportUnit(QStringLiteral("410100X"), QStringLiteral("郑州市档案局"), QStringLiteral("410100"),
                        QStringLiteral("河南省"), QStringLiteral("郑州市"));
    test::AddReportUnit(QStringLiteral("410101500"), QStringLiteral("五百项目单位"), QStringLiteral("410101"),
                        QStringLiteral("河南省"));
    test::AddReportUnit(QStringLiteral("410101501"), QStringLiteral("五千项目单位"), QStringLiteral("410101"),
                        QStringLiteral("河南省"));
    // With 500 and 5,000 projects the data grows tenfold, and the limit of 12 leaves room above
    // strictly linear growth.
    if (!addProjects(QStringLiteral("410101500"), 500) || !addProjects(QStringLiteral("410101501"), 5000))
        return 1;
    // Best of three: the machine is shared.
    double small = 1e12, large = 1e12;
    // The small and large fills alternate within each run, so both see the same machine load.
    for (int run = 0; run < 3; ++run) {
        small = std::min(small, fillMs(QStringLiteral("410101500")));
        large = std::min(large, fillMs(QStringLiteral("410101501")));
    }
    std::printf("detail table:   500 projects %8.1f ms, 5000 projects %8.1f ms, ratio %.2f (limit 12)\n", small, large,
                large / small);

    // 300 units of one county, three projects each, in the city office's area.
    {
        Transaction transaction;
        for (int u = 1; u <= 300; ++u) {
            // Codes run from 410122001 to 410122300, with u padded to three digits.
            const QString unit = QStringLiteral("410122%1").arg(u, 3, 10, QLatin1Char('0'));
            test::AddReportUnit(unit, QStringLiteral("第%1档案馆").arg(u), QStringLiteral("410122"),
                                QStringLiteral("河南省"), QStringLiteral("郑州市"), QStringLiteral("中牟县"));
            for (int i = 1; i <= 3; ++i)
                test::AddReportProject(QStringLiteral("2009"), unit, QString::number(i == 3 ? 1 : 0), i,
                                       QStringLiteral("项目%1").arg(i), 100, 10, 2, 1, QStringLiteral("简介"));
        }
        transaction.commit();
    }
    // Removes the 5,500 detail-table projects of units 410101500 and 410101501 before any PDF run.
    ExecuteSql(QStringLiteral("delete from tblxm2009 where dwbm like '410101%'"));
    // --detail-only ends here, after the detail measurement and the county data.
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--detail-only"))
        return 0;
    // The scripted interaction hands out the queued file names and answers whenever the window
    // would ask the user.
    ScopedScriptedInteraction ui;
    BatchPrintWindow window;
    QElapsedTimer timer;
    double singles = 0;
    // A file name is queued just before each single-unit run, and only window.run is inside the
    // timed span.
    for (int u = 1; u <= 300; ++u) {
        window.setUnit(QStringLiteral("410122%1").arg(u, 3, 10, QLatin1Char('0')));
        ui->fileNames.enqueue(inst.path(QStringLiteral("single%1.pdf").arg(u)));
        timer.start();
        window.run(BatchPrintWindow::Mode::Pdf);
        singles += timer.nsecsElapsed() / 1e6;
    }
    window.setUnit(QStringLiteral("410100X"));
    // With ChePrintAll ticked and the city office as unit, one run produces one batch file; one
    // true answer and one file name are queued for it.
    window.findChild<QCheckBox *>(QStringLiteral("ChePrintAll"))->setChecked(true);
    ui->answers.enqueue(true);
    ui->fileNames.enqueue(inst.path(QStringLiteral("batch.pdf")));
    timer.start();
    window.run(BatchPrintWindow::Mode::Pdf);
    const double batch = timer.nsecsElapsed() / 1e6;
    // The limit of 1.2 is only printed; main returns 0 whatever the times.
    std::printf("batch PDF:      300 single units %8.1f ms in all, one batch file %8.1f ms, ratio %.2f (limit 1.2)\n",
                singles, batch, batch / singles);
    // Shows the last text the scripted interaction received during the batch run.
    std::printf("%s\n", qPrintable(ui->lastText()));
    return 0;
}
