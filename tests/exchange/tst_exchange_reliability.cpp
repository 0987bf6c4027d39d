// A collection either happens whole or not at all: killed at random points, or hit by an I/O error at any
// write, the database is left in the state before or after the collection and passes its integrity check.
#include "ExchangeFixture.h"

#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "exchange/CollectionWindow.h"
#include "exchange/Collector.h"
#include "support/TestInstallation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <cstdio>
#include <sqlite3.h>

using namespace kv;
using namespace kv::test;

namespace {

const QString Year = QStringLiteral("2009");

// --- A VFS that wraps the default one and fails the n-th write. -------------------------------------------------

sqlite3_vfs *g_real = nullptr;
// The wrapping VFS; registered as the default in RegisterFailingVfs, so SQLite uses it whenever a
// database is opened without naming another VFS.
sqlite3_vfs g_failing;
// One method table shared by every file the wrapper opens successfully; vfsOpen installs it as
// each file's pMethods.
sqlite3_io_methods g_io;
// Counts xWrite calls across all wrapped files. collectInWindow resets it just before the
// collection starts and reads it just after.
int g_writes = 0;
// The counter is incremented before the comparison, so it is at least 1 there and 0 never matches.
// Any other value fails exactly one write per count.
int g_failAt = 0; // 0: never

// `base` must be the first member: SQLite hands the wrapper a pointer to it, and real() casts that
// pointer back to the whole struct.
struct FailingFile
{
    sqlite3_file base;
    sqlite3_file *real;
};

// Returns the default VFS's file object, which vfsOpen placed in the same allocation right after
// the FailingFile.
sqlite3_file *real(sqlite3_file *f)
{
    return reinterpret_cast<FailingFile *>(f)->real;
}

// Every io method except xWrite forwards its call unchanged to the wrapped file's own method
// table.
int ioClose(sqlite3_file *f)
{
    return real(f)->pMethods->xClose(real(f));
}
int ioRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o)
{
    return real(f)->pMethods->xRead(real(f), b, n, o);
}
// With g_failAt = 3, the first two writes reach the file, the third returns SQLITE_IOERR_WRITE
// without touching it, and the fourth and later writes pass again.
int ioWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
{
    if (++g_writes == g_failAt)
        return SQLITE_IOERR_WRITE;
    return real(f)->pMethods->xWrite(real(f), b, n, o);
}
int ioTruncate(sqlite3_file *f, sqlite3_int64 s)
{
    return real(f)->pMethods->xTruncate(real(f), s);
}
int ioSync(sqlite3_file *f, int flags)
{
    return real(f)->pMethods->xSync(real(f), flags);
}
int ioFileSize(sqlite3_file *f, sqlite3_int64 *s)
{
    return real(f)->pMethods->xFileSize(real(f), s);
}
int ioLock(sqlite3_file *f, int l)
{
    return real(f)->pMethods->xLock(real(f), l);
}
int ioUnlock(sqlite3_file *f, int l)
{
    return real(f)->pMethods->xUnlock(real(f), l);
}
int ioCheckReserved(sqlite3_file *f, int *r)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), r);
}
int ioFileControl(sqlite3_file *f, int op, void *a)
{
    return real(f)->pMethods->xFileControl(real(f), op, a);
}
int ioSectorSize(sqlite3_file *f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int ioDevice(sqlite3_file *f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int ioShmMap(sqlite3_file *f, int i, int s, int e, void volatile **p)
{
    return real(f)->pMethods->xShmMap(real(f), i, s, e, p);
}
int ioShmLock(sqlite3_file *f, int o, int n, int fl)
{
    return real(f)->pMethods->xShmLock(real(f), o, n, fl);
}
void ioShmBarrier(sqlite3_file *f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int ioShmUnmap(sqlite3_file *f, int d)
{
    return real(f)->pMethods->xShmUnmap(real(f), d);
}
int ioFetch(sqlite3_file *f, sqlite3_int64 o, int n, void **p)
{
    return real(f)->pMethods->xFetch(real(f), o, n, p);
}
int ioUnfetch(sqlite3_file *f, sqlite3_int64 o, void *p)
{
    return real(f)->pMethods->xUnfetch(real(f), o, p);
}

// `f + 1` is the space past the FailingFile in the szOsFile bytes SQLite allocated, where the
// default VFS builds its file object. A null pMethods on failure tells SQLite that there is no
// open file to close.
int vfsOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *f = reinterpret_cast<FailingFile *>(file);
    f->real = reinterpret_cast<sqlite3_file *>(f + 1);
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    f->base.pMethods = rc == SQLITE_OK && f->real->pMethods ? &g_io : nullptr;
    return rc;
}
// Every VFS method except xOpen forwards to the default VFS captured in g_real.
int vfsDelete(sqlite3_vfs *, const char *n, int s)
{
    return g_real->xDelete(g_real, n, s);
}
int vfsAccess(sqlite3_vfs *, const char *n, int fl, int *r)
{
    return g_real->xAccess(g_real, n, fl, r);
}
int vfsFullPath(sqlite3_vfs *, const char *n, int size, char *out)
{
    return g_real->xFullPathname(g_real, n, size, out);
}
void *vfsDlOpen(sqlite3_vfs *, const char *n)
{
    return g_real->xDlOpen(g_real, n);
}
void vfsDlError(sqlite3_vfs *, int n, char *m)
{
    g_real->xDlError(g_real, n, m);
}
void (*vfsDlSym(sqlite3_vfs *, void *h, const char *s))(void)
{
    return g_real->xDlSym(g_real, h, s);
}
void vfsDlClose(sqlite3_vfs *, void *h)
{
    g_real->xDlClose(g_real, h);
}
int vfsRandomness(sqlite3_vfs *, int n, char *o)
{
    return g_real->xRandomness(g_real, n, o);
}
int vfsSleep(sqlite3_vfs *, int us)
{
    return g_real->xSleep(g_real, us);
}
int vfsCurrentTime(sqlite3_vfs *, double *t)
{
    return g_real->xCurrentTime(g_real, t);
}
int vfsLastError(sqlite3_vfs *, int n, char *m)
{
    return g_real->xGetLastError(g_real, n, m);
}
int vfsCurrentTime64(sqlite3_vfs *, sqlite3_int64 *t)
{
    return g_real->xCurrentTimeInt64(g_real, t);
}

// Runs only once: g_real doubles as the registered flag, so later calls in the same process return
// at once.
void RegisterFailingVfs()
{
    if (g_real)
        return;
    // Must be read before registering: once the wrapper is the default, a lookup with nullptr
    // would return the wrapper itself.
    g_real = sqlite3_vfs_find(nullptr);
    g_io = {};
    // Version 3 exposes the shared-memory and memory-map methods to SQLite; each of them forwards
    // as well.
    g_io.iVersion = 3;
    g_io.xClose = ioClose;
    g_io.xRead = ioRead;
    g_io.xWrite = ioWrite;
    g_io.xTruncate = ioTruncate;
    g_io.xSync = ioSync;
    g_io.xFileSize = ioFileSize;
    g_io.xLock = ioLock;
    g_io.xUnlock = ioUnlock;
    g_io.xCheckReservedLock = ioCheckReserved;
    g_io.xFileControl = ioFileControl;
    g_io.xSectorSize = ioSectorSize;
    g_io.xDeviceCharacteristics = ioDevice;
    g_io.xShmMap = ioShmMap;
    g_io.xShmLock = ioShmLock;
    g_io.xShmBarrier = ioShmBarrier;
    g_io.xShmUnmap = ioShmUnmap;
    g_io.xFetch = ioFetch;
    g_io.xUnfetch = ioUnfetch;
    g_failing = {};
    // Version 2 gives SQLite access to xCurrentTimeInt64, which version 1 lacks.
    g_failing.iVersion = 2;
    // Room for both the wrapper's header and the default VFS's own file object, which vfsOpen
    // places directly after it.
    g_failing.szOsFile = int(sizeof(FailingFile)) + g_real->szOsFile;
    g_failing.mxPathname = g_real->mxPathname;
    g_failing.zName = "korvath-failing";
    g_failing.xOpen = vfsOpen;
    g_failing.xDelete = vfsDelete;
    g_failing.xAccess = vfsAccess;
    g_failing.xFullPathname = vfsFullPath;
    g_failing.xDlOpen = vfsDlOpen;
    g_failing.xDlError = vfsDlError;
    g_failing.xDlSym = vfsDlSym;
    g_failing.xDlClose = vfsDlClose;
    g_failing.xRandomness = vfsRandomness;
    g_failing.xSleep = vfsSleep;
    g_failing.xCurrentTime = vfsCurrentTime;
    g_failing.xGetLastError = vfsLastError;
    g_failing.xCurrentTimeInt64 = vfsCurrentTime64;
    // The second argument 1 makes the wrapper the default VFS.
    sqlite3_vfs_register(&g_failing, 1);
}

// --- Fixture -----------------------------------------------------------------------------------------------

const QStringList AllUnits = {Province, City, CityUnit, County, CountyUnitA, CountyUnitB, OtherCity, OtherUnit};
// Rows of these units come from the package after a collection; rows of every other fixture unit
// must stay as the receiver had them.
const QStringList SentUnits = {City, CityUnit, County, CountyUnitA, CountyUnitB}; // the city's unit sheet

// Every row of the year's tables, by table, sorted: rows of the units of the fixture (every row there is).
QMap<QString, QStringList> State()
{
    // Both sides of every before/after comparison in this file go through this one function, so
    // they cover the same units and tables.
    return Snapshot(AllUnits, Year);
}

// The city office's package of the units below it, and a receiver (the province) holding older rows of those
// units. `expectedAfter` is the receiver's state after a complete collection, put together without the
// collection: the sender's rows of the units the package carries with the receiver's rows of every other unit.
bool PrepareCollection(const QString &packagePath, int projectsPerUnit, QMap<QString, QStringList> *expectedAfter)
{
    {
        // The sender's hierarchy and rows are committed together, and the package is written only
        // after that commit.
        Transaction tx;
        if (!InsertHierarchy())
            return false;
        // The callers size `projectsPerUnit` from the work each test does: large enough that a
        // killed run can stop midway, small enough that failing each write in turn is affordable.
        for (const QString &unit : {CityUnit, CountyUnitA, CountyUnitB})
            if (!InsertUnitData(Year, unit, projectsPerUnit, QStringLiteral("新")))
                return false;
        if (!tx.commit())
            return false;
    }
    // The package is written while the database still holds the sender's rows; the rest of this
    // function turns the same database into the receiver.
    if (!WriteUpwardPackage(City, Year, packagePath))
        return false;
    // Taken after the package is written: these are exactly the rows the package carries.
    const QMap<QString, QStringList> sent = Snapshot(SentUnits, Year);
    Transaction tx;
    // Clears every year table except the unit registry, which the receiver keeps.
    for (const QString &t : YearTables(Year))
        if (t != QLatin1String("tbldw") && !Exec(QStringLiteral("delete from ") + t))
            return false;
    // Marks every unit name so that the receiver's registry rows differ from the ones the package
    // carries.
    if (!Exec(QStringLiteral("update tbldw set dwmc = dwmc || '（旧）'")))
        return false;
    // CityUnit and CountyUnitA get older rows that the collection must replace. OtherUnit is not
    // in the package, so its rows must survive. CountyUnitB has no rows at the receiver at all.
    for (const QString &unit : {CityUnit, CountyUnitA, OtherUnit})
        if (!InsertUnitData(Year, unit, 7, QStringLiteral("旧")))
            return false;
    if (!tx.commit())
        return false;
    // Leaves Province, OtherCity and OtherUnit, whose receiver rows form the base of the expected
    // state.
    QStringList untouched = AllUnits;
    for (const QString &unit : SentUnits)
        untouched.removeAll(unit);
    *expectedAfter = Snapshot(untouched, Year);
    // The sender's rows are added table by table and sorted to match Snapshot's order. The older
    // rows of the sent units never enter the expected state, because `untouched` excluded them.
    for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
        QStringList &rows = (*expectedAfter)[it.key()];
        rows += it.value();
        rows.sort();
    }
    return true;
}

// Drops the current connections and reads the state back through new ones, so that no connection
// that saw a failed write is reused.
bool Reopen()
{
    CloseDatabases(true);
    return OpenMainDatabase() && OpenSurveyDatabase();
}

// Only the main database file is replaced. The journal is deleted first, so that a journal left by
// an interrupted run cannot be treated as a hot journal and applied to the restored copy.
bool RestoreDatabase(const QString &backup)
{
    CloseDatabases(true);
    QFile::remove(MainDatabasePath() + QStringLiteral("-journal"));
    QFile::remove(MainDatabasePath());
    return QFile::copy(backup, MainDatabasePath()) && OpenMainDatabase() && OpenSurveyDatabase();
}

// Returns "ok" for a healthy database; otherwise it returns the text of the first problem found.
QString IntegrityCheck()
{
    return QueryValue(QStringLiteral("PRAGMA integrity_check")).toString();
}

} // namespace

// Each slot builds its own TestInstallation, so no state carries over between them.
class TestExchangeReliability : public QObject
{
    Q_OBJECT

private slots:
    void killedCollection();
    void ioFailureAtEveryWrite();
    void damagedMemberRolledBack();
};

void TestExchangeReliability::killedCollection()
{
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    const QString package = inst.path(QStringLiteral("city.ws"));
    QMap<QString, QStringList> after;
    // 3000 projects per unit make the collection long enough for kills to land inside it.
    QVERIFY(PrepareCollection(package, 3000, &after));
    const QMap<QString, QStringList> before = State();
    // Without this check, a state check that accepts either before or after could never fail.
    QVERIFY(after != before);
    const QString backup = inst.path(QStringLiteral("before.db"));
    // The databases are closed so the copied file holds everything committed so far.
    CloseDatabases(true);
    QVERIFY(QFile::copy(MainDatabasePath(), backup));
    // KORVATH_KILL_SEED repeats a run.
    const quint32 seed = qEnvironmentVariableIsSet("KORVATH_KILL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("KORVATH_KILL_SEED"))
                             : QRandomGenerator::system()->generate();
    qInfo().noquote() << QStringLiteral("kill points seeded with %1 (KORVATH_KILL_SEED=%1 repeats them)").arg(seed);
    QRandomGenerator random(seed);

    qint64 fullRun = 0;     // from the child's "ready" line to its end
    qint64 transaction = 0; // from its first merged sheet to its end
    QByteArray childOutput;
    // Reads the child's output until `marker` appears (or the child ends); false when it never came.
    auto waitFor = [&](QProcess &child, const QByteArray &marker) {
        while (!childOutput.contains(marker)) {
            if (!child.waitForReadyRead(60000))
                return false;
            childOutput += child.readAllStandardOutput();
        }
        return true;
    };
    // Kills the child `killAfterMs` after its "ready" line, or after its first merged sheet with `inside`, so
    // that most kills land inside the transaction however fast the machine is; -1 lets it finish.
    auto runChild = [&](int killAfterMs, bool inside = false) {
        QProcess child;
        childOutput.clear();
        // The child is this same executable in its --collect mode (see main), working on the
        // installation's home and the package.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--collect"), inst.home(), package});
        if (!child.waitForStarted() || !waitFor(child, "ready"))
            return -1;
        QElapsedTimer timer;
        timer.start();
        // The calibration run measures `fullRun` and `transaction`, which the loop below uses to
        // scale its kill delays.
        if (killAfterMs < 0) {
            waitFor(child, "sheet");
            const qint64 firstSheet = timer.elapsed();
            child.waitForFinished(120000);
            fullRun = timer.elapsed();
            transaction = fullRun - firstSheet;
        } else {
            if (inside)
                waitFor(child, "sheet");
            QThread::msleep(ulong(killAfterMs));
            child.kill(); // SIGKILL
        }
        // Reaps the killed child and collects the last of its output, so that the markers it
        // printed are counted.
        child.waitForFinished(120000);
        childOutput += child.readAllStandardOutput();
        // 9 stands for a crash exit; otherwise the value is the child's exit code, which is 0 only
        // for a completed collection.
        return child.exitStatus() == QProcess::CrashExit ? 9 : child.exitCode();
    };
    // The uninterrupted run must complete and produce exactly the state PrepareCollection
    // assembled on its own.
    QCOMPARE(runChild(-1), 0);
    QVERIFY(OpenMainDatabase() && OpenSurveyDatabase());
    QCOMPARE(State(), after);

    const int points = 24;
    int sawBefore = 0, sawAfter = 0, killedInTransaction = 0, killedAfterCommit = 0;
    for (int i = 0; i < points; ++i) {
        QVERIFY(RestoreDatabase(backup));
        CloseDatabases(true);
        // Every fourth kill anywhere in the run, the others inside the transaction.
        const bool inside = i % 4 != 0;
        // The points are stratified. For example, i = 5 with a random draw of 0.3 gives at = 5.3 /
        // 24 ≈ 0.22. The 1.05 factor on `fullRun` lets the last points fall after the end of the
        // run.
        const double at = (i + random.generateDouble()) / points;
        const int delay = int(inside ? transaction * at : fullRun * 1.05 * at);
        runChild(delay, inside);
        // A run is classified by the last marker the child printed before it died.
        if (childOutput.contains("committed"))
            ++killedAfterCommit;
        else if (childOutput.contains("sheet"))
            ++killedInTransaction;
        QVERIFY(OpenMainDatabase() && OpenSurveyDatabase());
        QCOMPARE(IntegrityCheck(), QStringLiteral("ok"));
        const QMap<QString, QStringList> state = State();
        // Any other state means the kill left a partial merge; the seed in the message reproduces
        // the run.
        QVERIFY2(
            state == before || state == after,
            qPrintable(QStringLiteral("kill after %1 ms (seed %2) left a partial collection").arg(delay).arg(seed)));
        ++(state == before ? sawBefore : sawAfter);
    }
    qInfo().noquote() << QStringLiteral("collection killed at %1 points over %2 ms (%3 inside the transaction, %4 "
                                        "after the commit): database as before %5 times, as after %6 times, "
                                        "integrity ok every time")
                             .arg(points)
                             .arg(fullRun)
                             .arg(killedInTransaction)
                             .arg(killedAfterCommit)
                             .arg(sawBefore)
                             .arg(sawAfter);
}

void TestExchangeReliability::ioFailureAtEveryWrite()
{
    // Registered before the installation is set up, so its databases can be opened through the
    // wrapper.
    RegisterFailingVfs();
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    const QString package = inst.path(QStringLiteral("city.ws"));
    QMap<QString, QStringList> after;
    // The loop below repeats the whole collection once per counted write, so a small package keeps
    // the number of runs down.
    QVERIFY(PrepareCollection(package, 40, &after));
    QVERIFY(Reopen());
    const QMap<QString, QStringList> before = State();
    QVERIFY(after != before);
    const QString backup = inst.path(QStringLiteral("before.db"));
    CloseDatabases(true);
    QVERIFY(QFile::copy(MainDatabasePath(), backup));
    QVERIFY(OpenMainDatabase() && OpenSurveyDatabase());

    Session().CurrentUnitCode = Province;
    Session().CurrentYear = Year;
    // g_writes is reset only after the selection, so only the collection's own writes are counted.
    // Clearing g_failAt afterwards lets restoring and checking write normally.
    auto collectInWindow = [&](ScriptedInteraction &ui) {
        CollectionWindow win;
        win.setFolder(inst.home());
        win.findChild<QPushButton *>(QStringLiteral("cmdSelectAll"))->click();
        g_writes = 0;
        win.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
        const int writes = g_writes;
        g_failAt = 0;
        Q_UNUSED(ui)
        return writes;
    };
    int writes = 0;
    {
        ScopedScriptedInteraction ui;
        writes = collectInWindow(ui.scripted);
        QCOMPARE(ui->lastText(), QStringLiteral("收集完成"));
    }
    // Makes sure the loop below injects failures at more than a handful of points.
    QVERIFY(writes > 10);
    QCOMPARE(State(), after);

    int rolledBack = 0;
    // Each pass fails exactly one write. For example, if the clean run made 120 writes, write k
    // fails in pass k, for every k from 1 to 120.
    for (int k = 1; k <= writes; ++k) {
        QVERIFY(RestoreDatabase(backup));
        ScopedScriptedInteraction ui;
        g_failAt = k;
        collectInWindow(ui.scripted);
        QVERIFY2(ui->lastText() == QStringLiteral("收集失败"),
                 qPrintable(QStringLiteral("write %1: %2").arg(k).arg(ui->lastText())));
        // A failed write must end the run with the failure message, without first asking the user
        // anything.
        QVERIFY(ui->questionsAsked.isEmpty());
        QVERIFY(Reopen());
        QCOMPARE(IntegrityCheck(), QStringLiteral("ok"));
        // Each pass must leave the receiver exactly as it was before the collection.
        QVERIFY2(State() == before, qPrintable(QStringLiteral("write %1 left a partial merge").arg(k)));
        ++rolledBack;
    }
    qInfo().noquote() << QStringLiteral("I/O error injected at each of %1 writes of a collection: %2 rolled back, "
                                        "\"收集失败\" shown every time")
                             .arg(writes)
                             .arg(rolledBack);
}

// The member's checksum, stored in its local header and in the central directory, no longer fits its bytes: the
// damage shows only when the decompressing thread reaches the member's end, after every row has been merged.
void TestExchangeReliability::damagedMemberRolledBack()
{
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    const QString package = inst.path(QStringLiteral("city.ws"));
    QMap<QString, QStringList> after;
    // 1500 projects per unit make the member large enough for the length check below.
    QVERIFY(PrepareCollection(package, 1500, &after));
    const QMap<QString, QStringList> before = State();

    QFile file(package);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray zip = file.readAll();
    // The package is a ZIP file that starts with its first member's local header.
    QVERIFY(zip.startsWith("PK\x03\x04"));
    // Finds the last central directory entry. The equality check below confirms that this entry
    // describes the same member as the local header.
    const qsizetype central = zip.lastIndexOf("PK\x01\x02");
    QVERIFY(central > 0);
    // Reads a little-endian 32-bit field. In a ZIP local header, offset 14 is the CRC-32 and
    // offset 22 is the uncompressed size; in a central entry, offset 16 is the CRC-32.
    const auto le32 = [&zip](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
    // Longer than the four chunks of 256 KB the thread reads ahead: rows are merged while it still decompresses.
    QVERIFY(le32(22) > 4 * 256 * 1024);
    QCOMPARE(le32(14), le32(central + 16));
    // XOR changes the same byte in both copies of the CRC. The two copies still agree with each
    // other, but no longer with the data.
    zip[14] = char(zip.at(14) ^ 0x5a);
    zip[central + 16] = char(zip.at(central + 16) ^ 0x5a);
    QVERIFY(file.seek(0) && file.write(zip) == zip.size());
    file.close();

    // The province is above the city. Without the damage, this collection would be accepted and
    // merged.
    const CollectionOutcome outcome = Collector(PackageKind::Upward, Province).run({package}, Year, {});
    QCOMPARE(outcome.status, CollectionOutcome::Failed);
    QCOMPARE(outcome.files.size(), 1);
    // Every row was merged before the damage showed, so an unchanged state below proves that the
    // merge was rolled back.
    QCOMPARE(outcome.files.first().error, QStringLiteral("上报文件已损坏"));
    QVERIFY(!outcome.files.first().merged);
    QCOMPARE(IntegrityCheck(), QStringLiteral("ok"));
    QCOMPARE(State(), before);
}

// The child mode collects one package into an installation and exits; the parent kills it on the way.
int main(int argc, char **argv)
{
    // Child mode: exactly three arguments, namely the flag, the installation home and the package.
    if (argc == 4 && qstrcmp(argv[1], "--collect") == 0) {
        QCoreApplication app(argc, argv);
        SetHomeDir(QString::fromLocal8Bit(argv[2]));
        // Exit code 2 marks a failed set-up, which the parent can tell apart from 1 for a
        // collection that did not complete.
        if (!InitDatabaseParameters() || !OpenMainDatabase() || !OpenSurveyDatabase())
            return 2;
        Session().CurrentYear = Year;
        // Printed once the databases are open; the parent starts its timer when it reads this
        // line.
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        // Sheet progress is reported inside the transaction; "committed" once the run has ended.
        const CollectionOutcome outcome =
            Collector(PackageKind::Upward, Province)
                .run({QString::fromLocal8Bit(argv[3])}, Year, {}, [](int value, const QString &status) {
                    // Only calls with an empty status and a value above 1 print a line, so the
                    // parent's "sheet" marker appears only once this progress has begun.
                    if (status.isEmpty() && value > 1)
                        std::printf("sheet %d\n", value);
                    std::fflush(stdout);
                });
        // Printed after run returns, whatever the outcome was; the parent counts a kill after this
        // line as a kill after the commit.
        std::fputs("committed\n", stdout);
        std::fflush(stdout);
        CloseDatabases(true);
        return outcome.status == CollectionOutcome::Completed ? 0 : 1;
    }
    // Test mode needs a QApplication, because the tests create widget windows.
    QApplication app(argc, argv);
    TestExchangeReliability test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exchange_reliability.moc"
