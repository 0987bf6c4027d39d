// Core benchmark: start-up (with compaction) on a large generated database against the demo, and the schema
// upgrade with the views on twenty report years against four. Prints figures and ratios of one run.
//
//   bench_core [--scale N] [--keep]
//
// --scale sets the scale of the large database (default 160, about 200 MB); --keep leaves the generated
// installations in place and prints where they are.
#include "core/Database.h"
#include "core/Recordset.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "demo/DemoData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace kv;

namespace {

const QStringList kUpgradedColumns = {QStringLiteral("TOQCID"), QStringLiteral("ZYZJSFZC"), QStringLiteral("ZYZZSHYJ"),
                                      QStringLiteral("ZYZZSHZT")};

double megabytes(const QString &file)
{
    return QFileInfo(file).size() / (1024.0 * 1024.0);
}

bool build(const QString &home, const DemoOptions &options, qint64 *ms)
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    const bool ok = BuildDemoInstallation(home, options, &error);
    *ms = timer.elapsed();
    if (!ok)
        std::fprintf(stderr, "cannot build %s: %s\n", qPrintable(home), qPrintable(error));
    return ok;
}

void openInstallation(const QString &home)
{
    ForgetViews(); // views of an installation opened before must not follow into this one
    SetHomeDir(home);
    Session() = SessionValues();
    InitDatabaseParameters();
    OpenMainDatabase();
    OpenSurveyDatabase();
}

void closeInstallation()
{
    CloseDatabases(true);
    ReleaseSingleInstance();
}

int rowCount(const QString &relation)
{
    return QueryValue(QStringLiteral("select count(*) from ") + relation).toInt();
}

// The whole start-up sequence as the program runs it, compaction included; the best of `runs`.
qint64 timeStartup(const QString &home, int runs, int *linkedRows)
{
    qint64 best = -1;
    for (int i = 0; i < runs; ++i) {
        SetHomeDir(home);
        Session() = SessionValues();
        QElapsedTimer timer;
        timer.start();
        const StartupResult result = RunStartupSequence();
        const qint64 ms = timer.elapsed();
        if (!result.ok) {
            std::fprintf(stderr, "start-up failed in %s: %s\n", qPrintable(home), qPrintable(result.failureMessage));
            closeInstallation();
            return -1;
        }
        *linkedRows = rowCount(QStringLiteral("alldata"));
        closeInstallation();
        best = best < 0 ? ms : qMin(best, ms);
    }
    return best;
}

// Removes the columns that newer versions added from every year but the current one, as in an old installation.
bool makeOlderYearsOld(const QString &home, int lastYear)
{
    openInstallation(home);
    bool ok = true;
    for (int year = 2006; ok && year < lastYear; ++year) {
        const QString table = YearTable(QStringLiteral("tblxm"), QString::number(year));
        for (const QString &column : kUpgradedColumns)
            ok = ok && ExecuteRawSql(QStringLiteral("alter table ") + table + QStringLiteral(" drop column ") + column);
    }
    ok = ok && ExecuteRawSql(QStringLiteral("VACUUM"));
    closeInstallation();
    if (!ok)
        std::fprintf(stderr, "cannot drop columns: %s\n", qPrintable(LastDatabaseError()));
    return ok;
}

struct UpgradeFigures
{
    double upgradeMs = -1;
    double viewsMs = -1;
    int linkedRows = 0;
    bool complete = false;
};

UpgradeFigures timeUpgrade(const QString &home, int lastYear)
{
    UpgradeFigures f;
    openInstallation(home);
    Session().CurrentYear = QString::number(lastYear);
    QElapsedTimer timer;
    timer.start();
    UpgradeSchema();
    f.upgradeMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const bool views = BuildViews();
    f.viewsMs = timer.nsecsElapsed() / 1e6;
    f.complete = views;
    for (int year = 2006; year <= lastYear; ++year) {
        Recordset columns;
        OpenRecordset(columns, QStringLiteral("select * from ") +
                                   YearTable(QStringLiteral("tblxm"), QString::number(year)) +
                                   QStringLiteral(" limit 0"));
        f.complete = f.complete && columns.fieldCount() == 31;
    }
    f.linkedRows = views ? rowCount(QStringLiteral("alldata")) : 0;
    closeInstallation();
    return f;
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0.0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    int scale = 160;
    if (const int at = int(args.indexOf(QStringLiteral("--scale"))); at > 0 && at + 1 < args.size())
        scale = qMax(1, args.at(at + 1).toInt());
    QTemporaryDir root;
    root.setAutoRemove(!args.contains(QStringLiteral("--keep")));
    if (!root.isValid())
        return 1;
    const QString small = root.filePath(QStringLiteral("small"));
    const QString large = root.filePath(QStringLiteral("large"));
    const QString years20 = root.filePath(QStringLiteral("years20"));
    const QString years4 = root.filePath(QStringLiteral("years4"));

    // 1. Start-up on the demo and on a large database made by the same generator.
    DemoOptions largeOptions;
    largeOptions.scale = scale;
    largeOptions.cities = 5;
    largeOptions.countiesPerCity = 4;
    largeOptions.itemsPerUnit = 8;
    largeOptions.rescueProjectsPerUnit = 6;
    largeOptions.protectionProjectsPerUnit = 2;
    qint64 smallBuildMs = 0, largeBuildMs = 0;
    if (!build(small, DemoOptions{}, &smallBuildMs) || !build(large, largeOptions, &largeBuildMs))
        return 1;
    const double smallMb = megabytes(small + QStringLiteral("/db/da.db"));
    const double largeMb = megabytes(large + QStringLiteral("/db/da.db"));
    openInstallation(large);
    int largeProjects = 0;
    for (int year = 2006; year <= largeOptions.lastYear; ++year)
        largeProjects += rowCount(YearTable(QStringLiteral("tblxm"), QString::number(year)));
    const int largeUnits = rowCount(QStringLiteral("tbldw"));
    const int largeItems = QueryValue(QStringLiteral("select count(*) from tblxm"), {}, Db::Survey).toInt();
    closeInstallation();

    int smallLinked = 0, largeLinked = 0;
    const qint64 smallStartMs = timeStartup(small, 3, &smallLinked);
    const qint64 largeStartMs = timeStartup(large, 2, &largeLinked);
    if (smallStartMs < 0 || largeStartMs < 0)
        return 1;

    std::printf("start-up (RunStartupSequence with compaction, best run)\n");
    std::printf("  demo : da.db %7.1f MB, %8d ALLDATA rows: %6lld ms (generated in %lld ms)\n", smallMb, smallLinked,
                (long long)smallStartMs, (long long)smallBuildMs);
    std::printf("  large: da.db %7.1f MB, %8d ALLDATA rows: %6lld ms (generated in %lld ms; scale %d, %d units, "
                "%d projects, %d survey items, dak.db %.1f MB)\n",
                largeMb, largeLinked, (long long)largeStartMs, (long long)largeBuildMs, scale, largeUnits,
                largeProjects, largeItems, megabytes(large + QStringLiteral("/db/dak.db")));
    std::printf("  ratio large/demo: time %.1f x for size %.1f x (%.1f ms per MB on the large database)\n",
                ratio(double(largeStartMs), double(smallStartMs)), largeMb / smallMb, largeStartMs / largeMb);

    // 2. Schema upgrade and views on twenty report years against four; all years but the last lack the columns.
    DemoOptions twenty;
    twenty.lastYear = 2025;
    qint64 ms = 0;
    if (!build(years20, twenty, &ms) || !build(years4, DemoOptions{}, &ms) || !makeOlderYearsOld(years20, 2025) ||
        !makeOlderYearsOld(years4, 2009))
        return 1;
    const UpgradeFigures f20 = timeUpgrade(years20, 2025);
    const UpgradeFigures f4 = timeUpgrade(years4, 2009);
    std::printf("schema upgrade + views (older years without the four newer columns)\n");
    std::printf("  20 years (2006-2025, 19 upgraded): upgrade %8.2f ms, views %8.2f ms, %6d ALLDATA rows, %s\n",
                f20.upgradeMs, f20.viewsMs, f20.linkedRows, f20.complete ? "all years complete" : "INCOMPLETE");
    std::printf("   4 years (2006-2009,  3 upgraded): upgrade %8.2f ms, views %8.2f ms, %6d ALLDATA rows, %s\n",
                f4.upgradeMs, f4.viewsMs, f4.linkedRows, f4.complete ? "all years complete" : "INCOMPLETE");
    const double total20 = f20.upgradeMs + f20.viewsMs;
    const double total4 = f4.upgradeMs + f4.viewsMs;
    std::printf("  ratio 20/4 years: %.1f x (upgrade %.1f x, views %.1f x; years 5.0 x, upgraded tables 6.3 x)\n",
                ratio(total20, total4), ratio(f20.upgradeMs, f4.upgradeMs), ratio(f20.viewsMs, f4.viewsMs));
    if (!root.autoRemove())
        std::printf("installations kept in %s\n", qPrintable(root.path()));
    return f20.complete && f4.complete ? 0 : 1;
}
