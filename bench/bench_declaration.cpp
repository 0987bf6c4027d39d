// Rescue entry window benchmark: opening the window and refreshing its tree for a unit with 5,000 rescue projects
// against the same for 500. Prints the times (best of three) and their ratio from one run.
//
//   bench_declaration
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "declaration/RescueProjectWindow.h"
#include "support/TestInstallation.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace kv;

namespace {

// All inserts go into one transaction for the unit. The first failed insert returns false before
// commit. toqcid cycles through "1" to "50" (i = 7 gives "8").
bool addProjects(const QString &unit, int count)
{
    Transaction tx;
    for (int i = 1; i <= count; ++i) {
        if (!ExecuteSql(QStringLiteral("insert into tblxm2009(xmls,qjbh,dwbm,xmmc,sszq,qjfs,sl,zysbjf,sjsbjf,qtjf,"
                                       "qjgznrjj,qjgznr,toqcid) values(?,'0',?,?,12,'修裱',100,10.5,2,1,'简述',?,?)"),
                        {i, unit, QStringLiteral("馆藏档案抢救项目%1").arg(i), 200903100000000000LL + i,
                         QString::number(i % 50 + 1)}))
            return false;
    }
    return tx.commit();
}

// Sets the unit in the session before each of three turns, then keeps the fastest turn.
double openAndRefresh(const QString &unit)
{
    double best = 1e300;
    for (int turn = 0; turn < 3; ++turn) {
        Session().CurrentUnitCode = unit;
        QElapsedTimer timer;
        timer.start();
        {
            RescueProjectWindow window;
            window.refresh();
        }
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform has to be set before QApplication is constructed, which reads it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test::TestInstallation inst;
    if (!inst.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(inst.error()));
        return 1;
    }
    ScopedScriptedInteraction ui;
    // Year 2009 matches tblxm2009, the table addProjects fills.
    Session().CurrentYear = QStringLiteral("2009");
    const QString small = QStringLiteral("410122001");
    const QString large = QStringLiteral("410122002");
    if (!addProjects(small, 500) || !addProjects(large, 5000)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(LastDatabaseError()));
        return 1;
    }
    const double t500 = openAndRefresh(small);
    const double t5000 = openAndRefresh(large);
    std::printf("open + refresh, 500 projects:   %8.1f ms\n", t500);
    std::printf("open + refresh, 5000 projects:  %8.1f ms\n", t5000);
    std::printf("ratio 5000/500: %.2f (limit 12)\n", t5000 / t500);
    // 5,000 projects are ten times 500; a ratio above 12 exits with code 3.
    return t5000 / t500 <= 12 ? 0 : 3;
}
