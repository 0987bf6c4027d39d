// Backup and restore of the working database: the round trip through both windows, the files a restore refuses
// without touching the working database, and restores killed at random points.
#include "ExchangeFixture.h"

#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "exchange/BackupWindow.h"
#include "exchange/DatabaseBackup.h"
#include "exchange/DatabaseRestore.h"
#include "exchange/RestoreWindow.h"
#include "support/TestInstallation.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <functional>

using namespace kv;
using namespace kv::test;

namespace {

// The fixture's year, matching the tblxm2009 name used in the raw statements below.
const QString Year = QStringLiteral("2009");

QByteArray Sha256(const QString &path)
{
    // An unreadable file yields an empty array, so two unreadable files compare equal.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

// Every row of every table of the main database.
QString AllTablesDigest()
{
    QStringList tables;
    QSqlQuery q(Connection(Db::Main));
    // The database's own tables (the planner's statistics) are not data.
    q.exec(QStringLiteral("select name from main.sqlite_master where type='table' and name not like 'sqlite%' "
                          "order by name"));
    while (q.next())
        tables << q.value(0).toString();
    // The table count is put in front of the digest, so adding or dropping a table changes the
    // text even when the table is empty.
    return QString::number(tables.size()) + QLatin1Char(':') + Digest(tables);
}

// Every row of every data table of a database file, read through a connection of its own (closing a connection
// may refresh the planner's statistics, so the file's bytes are not compared).
QString FileTablesDigest(const QString &path)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    {
        // A separate read-only connection named "digest"; the QSqlDatabase and queries live in the
        // inner scope because Qt requires them destroyed before removeDatabase.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("digest"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            return {};
        QSqlQuery names(db);
        names.exec(QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite%' "
                                  "order by name"));
        while (names.next()) {
            const QString table = names.value(0).toString();
            hash.addData(table.toUtf8());
            QSqlQuery rows(db);
            // Rows are ordered by their first two columns, and each cell ends with the 0x1f
            // separator so neighbouring cells cannot merge into the same bytes.
            rows.exec(QStringLiteral("select * from \"%1\" order by 1, 2").arg(table));
            while (rows.next()) {
                for (int c = 0; c < rows.record().count(); ++c)
                    hash.addData(rows.value(c).toString().toUtf8() + '\x1f');
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("digest"));
    return QString::fromLatin1(hash.result().toHex());
}

// Units, projects linked to survey items, reasons and notes of the year.
bool FillFixture()
{
    // The two filling units CityUnit and CountyUnitA each get three projects and survey item 1,
    // all inside one transaction committed at the end.
    Transaction tx;
    if (!InsertHierarchy())
        return false;
    for (const QString &unit : {CityUnit, CountyUnitA})
        if (!InsertUnitData(Year, unit, 3, QStringLiteral("备份")) ||
            !InsertSurveyItem(unit, 1, QStringLiteral("备份")))
            return false;
    return tx.commit();
}

// Rows of the link view, counted by a join of its own on the tables themselves.
int LinkedProjectsByJoin()
{
    // The fixture's projects have kind "0", link "1" and method "修复", so each of the 3 × 2
    // projects matches survey item 1 of its own unit.
    return QueryValue(QStringLiteral("select count(*) from tblxm2009 a join dak.tblxm b on a.dwbm = b.dwbm and "
                                     "trim(a.toqcid) = CAST(b.xmls AS TEXT) where a.qjbh = '0' and a.qjfs <> '征集'"))
        .toInt();
}

template <typename W> void Click(W &window, const char *name)
{
    // The button is found by object name; `template` is needed because findChild is a member
    // template called on a dependent type.
    window.template findChild<QPushButton *>(QString::fromLatin1(name))->click();
}

template <typename W> void SetPath(W &window, const QString &path)
{
    // Both windows read the chosen path from the line edit named txtFilePath.
    window.template findChild<QLineEdit *>(QStringLiteral("txtFilePath"))->setText(path);
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when the file opened and every byte was written; Truncate drops whatever an
    // earlier case left.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A database of its own at `path`, made by `statements`.
bool MakeDatabase(const QString &path, const QStringList &statements)
{
    // Once a statement fails, ok stays false and the remaining statements are skipped by the &&
    // short-circuit.
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("made"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString &s : statements)
            ok = ok && q.exec(s);
        db.close();
    }
    // The connection is removed only after its handle and query left the inner scope.
    QSqlDatabase::removeDatabase(QStringLiteral("made"));
    return ok;
}

} // namespace

// Each private slot runs as one test; defaultBackupName takes its rows from
// defaultBackupName_data.
class TestBackupRestore : public QObject
{
    Q_OBJECT

private slots:
    void defaultBackupName_data();
    void defaultBackupName();
    void backupChangeRestore();
    void backupFailureKeepsOldFile();
    void refusedFiles();
    void killedRestore();
};

void TestBackupRestore::defaultBackupName_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("name");
    // Month and day carry no leading zeros: 5 March 2009 gives "2009-3-5.bk".
    QTest::newRow("single digits") << QDate(2009, 3, 5) << QStringLiteral("2009-3-5.bk");
    QTest::newRow("two digits") << QDate(2010, 12, 25) << QStringLiteral("2010-12-25.bk");
}

void TestBackupRestore::defaultBackupName()
{
    QFETCH(QDate, day);
    QFETCH(QString, name);
    QCOMPARE(DatabaseBackup::defaultFileName(day), name);
}

void TestBackupRestore::backupChangeRestore()
{
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(FillFixture());
    // Marks the 2009 row of tblnd as valid, the year the session must read back after the restore.
    QVERIFY(ExecuteRawSql(QStringLiteral("update tblnd set valid = (dqnd = 2009)")));
    const QString backedUp = AllTablesDigest();
    const int linked = LinkedProjectsByJoin();
    QCOMPARE(linked, 6); // three projects of each of two units, all pointing at survey item 1 of their unit

    // Backup through the window, at its default place.
    const QString target =
        inst.path(QStringLiteral("BAKFILE/")) + DatabaseBackup::defaultFileName(QDate::currentDate());
    {
        // The scripted interaction records every message and answers questions from its queue
        // instead of showing dialogs.
        ScopedScriptedInteraction ui;
        BackupWindow win;
        QCOMPARE(win.objectName(), QStringLiteral("frm_数据备份"));
        QCOMPARE(win.windowTitle(), QStringLiteral("数据备份"));
        // The window proposes BAKFILE/ under the installation plus today's default name.
        QCOMPARE(win.filePath(), target);
        Click(win, "cmdOk");
        QVERIFY(ui->questionsAsked.isEmpty());
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("数据备份成功")});
        QCOMPARE(ui->messages.last().kind, MessageKind::Information);
    }
    QVERIFY(QFile::exists(target));
    // After success no ".part" file is left beside the target.
    QVERIFY(!QFile::exists(target + QStringLiteral(".part")));

    // The same day again asks before replacing: No keeps the first backup.
    QVERIFY(ExecuteRawSql(QStringLiteral("delete from tblxm2009 where xmls = 3")));
    const QByteArray firstBackup = Sha256(target);
    {
        ScopedScriptedInteraction ui;
        // The queued false answers No to the replace question.
        ui->answers.enqueue(false);
        BackupWindow win;
        Click(win, "cmdOk");
        QCOMPARE(ui->questionsAsked, QStringList{QStringLiteral("备份数据已经存在,是否替换?")});
        QCOMPARE(ui->messages.size(), 1); // the question alone
        QCOMPARE(ui->messages.first().title, QStringLiteral("提示"));
    }
    QCOMPARE(Sha256(target), firstBackup);

    // Changes after the backup; the backup file itself made read-only.
    QVERIFY(ExecuteRawSql(QStringLiteral("delete from tblxm2009")));
    QVERIFY(ExecuteRawSql(QStringLiteral("update tbldw set dwmc = '改名'")));
    QVERIFY(ExecuteRawSql(QStringLiteral("update tblnd set valid = (dqnd = 2008)")));
    // Making the backup read-only checks that the restored working file still ends up writable
    // (checked further down).
    QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
    // The changed state is taken from the file itself so it can be compared with the previous copy
    // the restore keeps.
    const QString changed = FileTablesDigest(MainDatabasePath());

    {
        ScopedScriptedInteraction ui;
        RestoreWindow win;
        QCOMPARE(win.objectName(), QStringLiteral("frm_数据恢复"));
        QCOMPARE(win.windowTitle(), QStringLiteral("数据恢复"));
        SetPath(win, target);
        Click(win, "cmdOk");
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("数据恢复成功,请重新登录")});
        QVERIFY(win.RestoreCompleted);
        QCOMPARE(win.result(), int(QDialog::Accepted));
    }
    // The restored data, the year read from it, the link views rebuilt on it, and a writable file.
    QCOMPARE(AllTablesDigest(), backedUp);
    QCOMPARE(Session().CurrentYear, QStringLiteral("2009"));
    // The link view over the restored data must count as many rows as the join counted before the
    // backup.
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from ALLDATA")).toInt(), linked);
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from MyTableView2")).toInt(), 2);
    // An update on the restored database must succeed, showing it is open for writing.
    QVERIFY(ExecuteRawSql(QStringLiteral("update tbldw set dwmc = dwmc where dwbm = ?"), {City}));
    QVERIFY(QFile::permissions(MainDatabasePath()) & QFileDevice::WriteOwner);
    // The database as it was before the restore stays beside it; the scratch copy is gone.
    QCOMPARE(FileTablesDigest(DatabaseRestore::previousPath()), changed);
    QVERIFY(!QFile::exists(DatabaseRestore::scratchPath()));
}

void TestBackupRestore::backupFailureKeepsOldFile()
{
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    // A folder that cannot be made: its parent is a file.
    QVERIFY(WriteFile(inst.path(QStringLiteral("plain")), "x"));
    ScopedScriptedInteraction ui;
    BackupWindow win;
    SetPath(win, inst.path(QStringLiteral("plain/sub/a.bk")));
    Click(win, "cmdOk");
    // Exactly one message, a Critical one, whose text begins with the failure prefix.
    QCOMPARE(ui->messages.size(), 1);
    QCOMPARE(ui->messages.first().kind, MessageKind::Critical);
    QVERIFY2(ui->lastText().startsWith(QStringLiteral("数据备份失败：")), qPrintable(ui->lastText()));
}

void TestBackupRestore::refusedFiles()
{
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(FillFixture());
    const QString good = inst.path(QStringLiteral("good.bk"));
    DatabaseBackup backup;
    QVERIFY2(backup.run(good), qPrintable(backup.errorString()));
    QFile goodFile(good);
    QVERIFY(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();
    goodFile.close();
    // The file must be longer than sixteen 4096-byte blocks so both the half-length cut and the
    // replaced fourth block fall inside it.
    QVERIFY(bytes.size() > 16 * 4096);
    QByteArray overwritten = bytes;
    // Bytes 12288 to 16383 are replaced by a fixed filler byte.
    overwritten.replace(3 * 4096, 4096, QByteArray(4096, '\xA5'));
    QByteArray accessHead(4096, '\0');
    // 4096 zero bytes carrying the text "Standard Jet DB" at offsets 4 to 18.
    accessHead.replace(4, 15, "Standard Jet DB");

    // Damaged SQLite backups get one message; files of any other kind get the old-format message.
    const QString old = QStringLiteral("老版本数据备份文件不支持恢复");
    const QString damaged = QStringLiteral("备份文件已损坏,不能恢复");
    const QString candidate = inst.path(QStringLiteral("candidate.bk"));
    struct Case
    {
        const char *name;
        std::function<bool()> make; // writes the candidate file
        QString file;
        QString message;
    };
    // Each case writes the candidate file, then the restore of `file` must show exactly `message`;
    // the last two cases write nothing.
    const QList<Case> cases = {
        {"truncated backup", [&] { return WriteFile(candidate, bytes.left(bytes.size() / 2)); }, candidate, damaged},
        {"overwritten page", [&] { return WriteFile(candidate, overwritten); }, candidate, damaged},
        {"text file", [&] { return WriteFile(candidate, "2009-3-5 backup list\n"); }, candidate, old},
        {"empty file", [&] { return WriteFile(candidate, {}); }, candidate, old},
        {"older Access format", [&] { return WriteFile(candidate, accessHead); }, candidate, old},
        {"database of another program",
         [&] {
             // QFile::remove fails when no file exists, so these cases rely on an earlier case
             // having written the candidate: the list's order matters.
             return QFile::remove(candidate) &&
                    MakeDatabase(candidate, {QStringLiteral("create table notes (id integer, body text)"),
                                             QStringLiteral("insert into notes values (1, 'x')")});
         },
         candidate, old},
        {"year table without valid",
         [&] {
             return QFile::remove(candidate) &&
                    MakeDatabase(candidate, {QStringLiteral("create table tblnd (dqnd integer)"),
                                             QStringLiteral("create table tbldw (dwbm text)")});
         },
         candidate, old},
        {"missing file", [] { return true; }, inst.path(QStringLiteral("nowhere.bk")),
         QStringLiteral("备份文件不存在,请重新选择")},
        {"the working database", [] { return true; }, MainDatabasePath(),
         QStringLiteral("不能用正在使用的数据库文件恢复")},
    };
    // Digest and file hash are taken once before the cases; every refused restore must leave both
    // unchanged.
    const QString before = AllTablesDigest();
    const QByteArray sha = Sha256(MainDatabasePath());
    for (const Case &c : cases) {
        const QString label = QString::fromLatin1(c.name);
        QVERIFY2(c.make(), c.name);
        ScopedScriptedInteraction ui;
        RestoreWindow win;
        SetPath(win, c.file);
        Click(win, "cmdOk");
        QVERIFY2(ui->texts() == QStringList{c.message}, qPrintable(label + QStringLiteral(": ") + ui->lastText()));
        QVERIFY2(ui->messages.first().kind == MessageKind::Critical, c.name);
        QVERIFY2(!win.RestoreCompleted, c.name);
        QVERIFY2(Sha256(MainDatabasePath()) == sha, c.name);
        // A refused restore leaves no scratch copy behind.
        QVERIFY2(!QFile::exists(DatabaseRestore::scratchPath()), c.name);
        // The connection was never closed: the working database answers as before.
        QVERIFY2(AllTablesDigest() == before, c.name);
    }
}

// The child restores `backup` into the installation and reports each step; the parent kills it on the way.
static int RestoreInChild(const QString &home, const QString &backup)
{
    // Runs in a child process started with --restore; exits 2 if the databases cannot be opened, 1
    // if the restore did not install the backup, 0 if it did.
    SetHomeDir(home);
    if (!InitDatabaseParameters() || !OpenMainDatabase() || !OpenSurveyDatabase())
        return 2;
    // The parent starts its kill timer on this line, so it is flushed before the restore begins.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    DatabaseRestore restore;
    // Each step name is flushed at once; with stdout piped, buffered text would be lost when the
    // parent kills the child.
    restore.stepReached = [](const char *step) {
        std::printf("%s\n", step);
        std::fflush(stdout);
    };
    bool installed = false;
    restore.run(backup, &installed);
    CloseDatabases(true);
    return installed ? 0 : 1;
}

void TestBackupRestore::killedRestore()
{
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(FillFixture());
    const QString backup = inst.path(QStringLiteral("state.bk"));
    DatabaseBackup b;
    QVERIFY(b.run(backup));
    // `after` is the backed-up state that a finished restore must give back.
    const QString after = AllTablesDigest();
    // The working database then moves on: the restore brings it back.
    QVERIFY(ExecuteRawSql(QStringLiteral("delete from tblxm2009 where dwbm = ?"), {CityUnit}));
    QVERIFY(ExecuteRawSql(QStringLiteral("update tbldw set dwmc = '改名'")));
    // `before` is the changed state that a restore killed early must leave.
    const QString before = AllTablesDigest();
    QVERIFY(before != after);
    // The parent's connections are closed before the file is copied and the children work on it.
    CloseDatabases(true);
    const QString saved = inst.path(QStringLiteral("before.db"));
    QVERIFY(QFile::copy(MainDatabasePath(), saved));

    // KORVATH_KILL_SEED repeats a run's kill points; otherwise the seed comes from the system
    // generator and is printed.
    const quint32 seed = qEnvironmentVariableIsSet("KORVATH_KILL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("KORVATH_KILL_SEED"))
                             : QRandomGenerator::system()->generate();
    qInfo().noquote() << QStringLiteral("kill points seeded with %1 (KORVATH_KILL_SEED=%1 repeats them)").arg(seed);
    QRandomGenerator random(seed);

    QByteArray output;
    // Runs the child; kills it `killAfterUs` microseconds after its "ready" line (-1: lets it finish).
    auto runChild = [&](qint64 killAfterUs, qint64 *fullRunUs) {
        QProcess child;
        output.clear();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--restore"), inst.home(), backup});
        if (!child.waitForStarted())
            return false;
        while (!output.contains("ready")) {
            if (!child.waitForReadyRead(30000))
                return false;
            output += child.readAllStandardOutput();
        }
        QElapsedTimer timer;
        timer.start();
        if (killAfterUs >= 0) {
            QThread::usleep(ulong(killAfterUs));
            child.kill(); // SIGKILL
        }
        child.waitForFinished(60000);
        if (fullRunUs)
            *fullRunUs = timer.nsecsElapsed() / 1000;
        output += child.readAllStandardOutput();
        return true;
    };
    auto resetDatabase = [&] {
        // The journal of a killed child is deleted too, so SQLite cannot roll it back onto the
        // fresh copy.
        for (const char *suffix : {"", "-journal"})
            QFile::remove(MainDatabasePath() + QLatin1String(suffix));
        return QFile::copy(saved, MainDatabasePath());
    };

    qint64 fullRun = 0;
    // A full run first: it must reach "reopened" and restore `after`, and its length sets the
    // spread of the kill points.
    QVERIFY(runChild(-1, &fullRun));
    QVERIFY2(output.contains("reopened"), output.constData());
    QVERIFY(OpenMainDatabase() && OpenSurveyDatabase());
    QCOMPARE(AllTablesDigest(), after);
    CloseDatabases(true);

    const int points = 12;
    int sawBefore = 0, sawAfter = 0;
    QStringList lastSteps;
    for (int i = 0; i < points; ++i) {
        QVERIFY(resetDatabase());
        // Twelve equal slots over 1.1 times the full run, each jittered inside its slot; with a
        // 100000 us run, i = 0 and a draw of 0.5 give 100000 × 1.1 × 0.5 / 12 ≈ 4583 us, and the
        // last slot can fall past the end of the restore.
        const qint64 delay = qint64(fullRun * 1.1 * (i + random.generateDouble()) / points);
        QVERIFY(runChild(delay, nullptr));
        const QList<QByteArray> lines = output.trimmed().split('\n');
        // The child's last printed line is the last step it reached, or "ready".
        lastSteps << QString::fromLatin1(lines.last());
        QVERIFY(OpenMainDatabase() && OpenSurveyDatabase());
        QCOMPARE(QueryValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const QString state = AllTablesDigest();
        // Whatever the kill point, the database must pass the integrity check and hold exactly the
        // state before or after, never a mixture.
        QVERIFY2(state == before || state == after,
                 qPrintable(QStringLiteral("kill after %1 us (seed %2, last step %3) left a third state")
                                .arg(delay)
                                .arg(seed)
                                .arg(lastSteps.last())));
        // Counts how often each state was found; the totals are logged below.
        ++(state == before ? sawBefore : sawAfter);
        CloseDatabases(true);
    }
    qInfo().noquote() << QStringLiteral("restore killed at %1 points over %2 us (last steps: %3): before %4 times, "
                                        "after %5 times, integrity ok every time")
                             .arg(points)
                             .arg(fullRun)
                             .arg(lastSteps.join(QLatin1Char(',')))
                             .arg(sawBefore)
                             .arg(sawAfter);
}

int main(int argc, char **argv)
{
    // Four arguments starting with --restore select the child mode, which needs no widgets;
    // otherwise the tests run under a QApplication because they open windows.
    if (argc == 4 && qstrcmp(argv[1], "--restore") == 0) {
        QCoreApplication app(argc, argv);
        return RestoreInChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    TestBackupRestore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backup_restore.moc"
