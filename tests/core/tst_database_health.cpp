// Database files that cannot be written or are damaged are named at start-up, and a report query that fails on a
// damaged file says so.
#include "core/Database.h"
#include "core/DatabaseHealth.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "support/TestInstallation.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QtTest>

using namespace kv;
using namespace kv::test;

namespace {

QString pathOf(Db db)
{
    return QFileInfo(db == Db::Main ? MainDatabasePath() : SurveyDatabasePath()).absoluteFilePath();
}

// Reopens one connection the way SQLite opens a file it may not write (read-only file, mount or immutable file).
bool ReopenReadOnly(Db db)
{
    QSqlDatabase con = Connection(db);
    con.close();
    con.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    return con.open();
}

// A table over many pages; returns the page size.
int FillBigTable()
{
    if (!Exec(QStringLiteral("create table big (id integer primary key, t text)")))
        return 0;
    for (int i = 0; i < 400; ++i)
        if (!Exec(QStringLiteral("insert into big (t) values (?)"), {QString(300, QLatin1Char('a' + i % 26))}))
            return 0;
    return QueryValue(QStringLiteral("PRAGMA page_size")).toInt();
}

// Overwrites page `page` (1-based) of the closed main file with garbage.
bool Scribble(int page, int pageSize)
{
    QFile file(MainDatabasePath());
    if (!file.open(QIODevice::ReadWrite) || !file.seek(qint64(page - 1) * pageSize))
        return false;
    return file.write(QByteArray(pageSize, '\xA5')) == pageSize;
}

} // namespace

class DatabaseHealthTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { ReleaseSingleInstance(); }

    void unwritableFileIsNamed_data()
    {
        QTest::addColumn<bool>("main");
        QTest::newRow("main database") << true;
        QTest::newRow("survey database") << false;
    }
    void unwritableFileIsNamed()
    {
        QFETCH(bool, main);
        TestInstallation inst({QStringLiteral("2009")});
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QCOMPARE(UnwritableDatabaseMessage(), QString());
        const Db db = main ? Db::Main : Db::Survey;
        QVERIFY(ReopenReadOnly(db));
        QCOMPARE(UnwritableDatabaseMessage(),
                 QStringLiteral("数据库文件不能写入：") + pathOf(db) +
                     QStringLiteral("\n文件或所在磁盘是只读的，程序不能在只读状态下运行。请取消只读后重新启动。"));
        // The check leaves no transaction or file behind.
        QVERIFY(QueryValue(QStringLiteral("select count(*) from tblnd"), {}, Db::Main, -1).toInt() >= 0);
        QCOMPARE(QDir(QFileInfo(pathOf(db)).path())
                     .entryList({QStringLiteral(".korvath-write-*")}, QDir::Hidden | QDir::Files),
                 QStringList());
    }

    // The root page of a table damaged: the start-up check finds it without reading the whole file.
    void damagedFirstPageIsFoundAtStartup()
    {
        TestInstallation inst({QStringLiteral("2009")});
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        const int pageSize = FillBigTable();
        QVERIFY(pageSize > 0);
        const int root = QueryValue(QStringLiteral("select rootpage from sqlite_master where name = 'big'")).toInt();
        QVERIFY(root > 1);
        QCOMPARE(DamagedDatabaseCheck(), QString());
        CloseDatabases(true);
        QVERIFY(Scribble(root, pageSize));
        const StartupResult result = RunStartupSequence();
        QVERIFY(!result.ok);
        QCOMPARE(result.failureMessage, QStringLiteral("数据库文件已损坏：") + pathOf(Db::Main) +
                                            QStringLiteral("\n请用“数据恢复”恢复最近一次备份的数据后重新登录。"));
    }

    // A page in the middle of a table: the survey start-up does not see it, the management start-up's compaction
    // (which runs when there is room to reclaim) does, and a query that reaches it says the file is damaged; other
    // failures keep their own words.
    void damageInTheMiddleIsNamed()
    {
        TestInstallation inst({QStringLiteral("2009")});
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        const int pageSize = FillBigTable();
        const int pages = QueryValue(QStringLiteral("PRAGMA page_count")).toInt();
        QVERIFY(pageSize > 0 && pages > 20);
        // Free pages after the table's, so that the start-up finds room to reclaim and compacts.
        QVERIFY(ExecuteSql(QStringLiteral("create table spare as select * from big")));
        QVERIFY(ExecuteSql(QStringLiteral("drop table spare")));
        CloseDatabases(true);
        QVERIFY(Scribble(pages - 5, pageSize));
        const QString damaged = QStringLiteral("数据库文件已损坏：") + pathOf(Db::Main) +
                                QStringLiteral("\n请用“数据恢复”恢复最近一次备份的数据后重新登录。");

        StartupOptions survey;
        survey.compact = false;
        QVERIFY(RunStartupSequence(survey).ok);
        Recordset rs;
        QVERIFY(!OpenRecordset(rs, QStringLiteral("select sum(length(t)) from big")));
        QCOMPARE(WithDamageHint(QStringLiteral("统计查询无法执行")), QStringLiteral("统计查询无法执行\n") + damaged);
        QVERIFY(!OpenRecordset(rs, QStringLiteral("select nothing from nowhere")));
        QCOMPARE(WithDamageHint(QStringLiteral("统计查询无法执行")), QStringLiteral("统计查询无法执行"));
        CloseDatabases(true);
        ReleaseSingleInstance();

        const StartupResult management = RunStartupSequence();
        QVERIFY(!management.ok);
        QCOMPARE(management.failureMessage, damaged);
    }
};

QTEST_MAIN(DatabaseHealthTest)
#include "tst_database_health.moc"
