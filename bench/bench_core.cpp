// Core benchmark, figures and ratios of one run:
//  - the program's launch (korvath --manage) up to its login window on a 200 MB installation, with nothing to
//    reclaim and with a fifth of the file free, against the sqlite3 tool's VACUUM INTO + quick_check of the
//    same file; rounds interleaved, medians printed;
//  - the start-up sequence in process on a large generated database against the demo;
//  - the schema upgrade with the views on twenty report years against four.
//
//   bench_core [--scale N] [--rounds R] [--keep]
//
// --scale sets the scale of the large database (default 160, about 200 MB); --keep leaves the generated
// installations in place and prints where they are.
#include "BenchTiming.h"
#include "core/Database.h"
#include "core/Recordset.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "demo/DemoData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace kv;
using bench::median;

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

// Runs a program to its end; the wall time in ms, or -1 when it failed.
double runProcess(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed (exit %d)\n", qPrintable(program), qPrintable(arguments.join(' ')),
                     process.exitCode());
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// The program from its launch to the management login window: --quit-after ends it there, after the whole
// start-up sequence (compaction included) has run.
double launchToLogin(const QString &home)
{
    return runProcess(QStringLiteral(KORVATH_EXE), {QStringLiteral("--manage"), QStringLiteral("--home"), home,
                                                    QStringLiteral("--quit-after"), QStringLiteral("1")});
}

// What the sqlite3 tool needs to compact the same file safely: a copy by VACUUM INTO and a check of the copy.
double sqliteCompaction(const QString &database, const QString &copy)
{
    QFile::remove(copy);
    const double vacuum =
        runProcess(QStringLiteral("sqlite3"), {database, QStringLiteral("VACUUM INTO '%1'").arg(copy)});
    const double check = runProcess(QStringLiteral("sqlite3"), {copy, QStringLiteral("PRAGMA quick_check")});
    QFile::remove(copy);
    return vacuum < 0 || check < 0 ? -1 : vacuum + check;
}

// Frees about a fifth of the main file: the last fifth of the rows of every large table deleted, so that their
// pages become free pages (rows deleted here and there only leave pages emptier).
bool freeAFifth(const QString &home, double *freeShare)
{
    openInstallation(home);
    Recordset tables;
    bool ok = OpenRecordset(tables, QStringLiteral("select name from main.sqlite_master where type = 'table'"));
    for (tables.moveFirst(); ok && !tables.eof(); tables.moveNext()) {
        const QString name = tables.text(QStringLiteral("name"));
        if (rowCount(name) > 1000)
            ok = ExecuteRawSql(QStringLiteral("delete from main.") + name +
                               QStringLiteral(" where rowid > (select max(rowid) * 4 / 5 from main.") + name +
                               QStringLiteral(")"));
    }
    *freeShare = QueryValue(QStringLiteral("PRAGMA main.freelist_count")).toDouble() /
                 QueryValue(QStringLiteral("PRAGMA main.page_count")).toDouble();
    closeInstallation();
    return ok;
}

struct LaunchFigures
{
    double compactMs = 0, reclaimMs = 0, sqliteMs = 0, reclaimRatio = 0;
    double freeShare = 0;
    bool ok = false;
};

// Interleaved rounds: the compact installation, the one with a fifth free (restored before each launch) and the
// sqlite3 tool on that same file.
LaunchFigures measureLaunches(const QString &home, const QString &scratch, int rounds)
{
    LaunchFigures f;
    const QString db = home + QStringLiteral("/db/da.db");
    const QString compact = scratch + QStringLiteral("/compact.db");
    const QString reclaim = scratch + QStringLiteral("/reclaim.db");
    const QString copy = scratch + QStringLiteral("/copy.db");
    // One launch brings the installation to the state every later launch finds (upgraded, analysed, compact).
    if (launchToLogin(home) < 0 || !copyFile(db, compact) || !freeAFifth(home, &f.freeShare) || !copyFile(db, reclaim))
        return f;
    QList<double> compactMs, reclaimMs, sqliteMs, ratios;
    for (int r = 0; r < rounds; ++r) {
        if (!copyFile(compact, db))
            return f;
        compactMs << launchToLogin(home);
        if (!copyFile(reclaim, db))
            return f;
        reclaimMs << launchToLogin(home);
        sqliteMs << sqliteCompaction(reclaim, copy);
        if (compactMs.last() < 0 || reclaimMs.last() < 0 || sqliteMs.last() < 0)
            return f;
        ratios << reclaimMs.last() / sqliteMs.last();
    }
    f.compactMs = median(compactMs);
    f.reclaimMs = median(reclaimMs);
    f.sqliteMs = median(sqliteMs);
    f.reclaimRatio = median(ratios);
    f.ok = true;
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    int scale = 160;
    if (const int at = int(args.indexOf(QStringLiteral("--scale"))); at > 0 && at + 1 < args.size())
        scale = qMax(1, args.at(at + 1).toInt());
    int rounds = 5;
    if (const int at = int(args.indexOf(QStringLiteral("--rounds"))); at > 0 && at + 1 < args.size())
        rounds = qMax(1, args.at(at + 1).toInt());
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

    // 0. The real program's launch, on a copy of the large installation.
    const QString scratch = root.filePath(QStringLiteral("scratch"));
    if (!QDir().mkpath(scratch))
        return 1;
    const LaunchFigures launch = measureLaunches(large, scratch, rounds);
    // The in-process figures below start from the compact file again.
    if (!launch.ok || !copyFile(scratch + QStringLiteral("/compact.db"), large + QStringLiteral("/db/da.db")))
        return 1;
    std::printf("launch to the management login window (korvath --manage --quit-after 1), da.db %.1f MB, "
                "median of %d interleaved rounds\n",
                largeMb, rounds);
    std::printf("  nothing to reclaim:          %8.1f ms (goal 500 ms)\n", launch.compactMs);
    std::printf("  %4.1f %% of the file free:     %8.1f ms\n", launch.freeShare * 100, launch.reclaimMs);
    std::printf("  sqlite3 VACUUM INTO + quick_check of that file: %8.1f ms\n", launch.sqliteMs);
    std::printf("  ratio launch with compaction / sqlite3 tool: %.2f (goal 1.3)\n", launch.reclaimRatio);

    int smallLinked = 0, largeLinked = 0;
    const qint64 smallStartMs = timeStartup(small, 3, &smallLinked);
    const qint64 largeStartMs = timeStartup(large, 2, &largeLinked);
    if (smallStartMs < 0 || largeStartMs < 0)
        return 1;

    std::printf(
        "start-up sequence in process (RunStartupSequence, nothing to reclaim after the first run; best run)\n");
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
    const bool goals = launch.compactMs <= 500 && launch.reclaimRatio <= 1.3;
    return f20.complete && f4.complete ? (goals ? 0 : 2) : 1;
}
