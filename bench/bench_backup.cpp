// Backup benchmark, ratio measured in one run: backing up a large working database (about 200 MB at the default
// scale) through the backup window's routine against the sqlite3 command-line tool's .backup of the same file.
// The routine also checks the structure of every page of the copy before it renames it; the tool does not.
//
//   bench_backup [--scale N] [--home DIR]
// --home reuses (or, when empty, keeps) a generated installation instead of a temporary one.
#include "core/Database.h"
#include "core/Settings.h"
#include "demo/DemoData.h"
#include "exchange/DatabaseBackup.h"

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

namespace {

double megabytes(const QString &file)
{
    return QFileInfo(file).size() / (1024.0 * 1024.0);
}

double cliBackupMs(const QString &source, const QString &target)
{
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    QProcess cli;
    cli.start(QStringLiteral("sqlite3"), {source, QStringLiteral(".backup '") + target + QStringLiteral("'")});
    if (!cli.waitForFinished(600000) || cli.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

double routineBackupMs(const QString &target)
{
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    DatabaseBackup backup;
    if (!backup.run(target)) {
        std::fprintf(stderr, "backup failed: %s\n", qPrintable(backup.errorString()));
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int scale = 740;
    QString home;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--scale") == 0)
            scale = std::max(1, atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--home") == 0)
            home = QString::fromLocal8Bit(argv[i + 1]);
    }
    QTemporaryDir temporary;
    if (home.isEmpty())
        home = temporary.path() + QStringLiteral("/inst");
    if (!QFileInfo::exists(home + QStringLiteral("/db/da.db"))) {
        DemoOptions options;
        options.scale = scale;
        QString error;
        std::printf("generating the installation at scale %d in %s ...\n", scale, qPrintable(home));
        std::fflush(stdout);
        if (!BuildDemoInstallation(home, options, &error)) {
            std::fprintf(stderr, "generation failed: %s\n", qPrintable(error));
            return 1;
        }
    }
    SetHomeDir(home);
    if (!InitDatabaseParameters() || !OpenMainDatabase()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(MainDatabasePath()));
        return 1;
    }
    const QString source = MainDatabasePath();
    const QString out = QDir(temporary.path()).filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    std::printf("database: %.1f MB\n", megabytes(source));

    // Alternating runs, the best of five each: both read the file from the same warm cache.
    double cli = 1e18, routine = 1e18;
    for (int i = 0; i < 5; ++i) {
        const double c = cliBackupMs(source, out + QStringLiteral("/cli.bk"));
        const double r = routineBackupMs(out + QStringLiteral("/routine.bk"));
        if (c < 0 || r < 0)
            return 1;
        cli = std::min(cli, c);
        routine = std::min(routine, r);
        std::printf("run %d: sqlite3 .backup %.0f ms, backup routine %.0f ms\n", i + 1, c, r);
    }
    std::printf("backup of %.1f MB: routine %.0f ms, sqlite3 .backup %.0f ms, ratio %.2f (limit 1.50)\n",
                megabytes(out + QStringLiteral("/routine.bk")), routine, cli, routine / cli);
    CloseDatabases(true);
    return routine / cli <= 1.5 ? 0 : 2;
}
