// Schema, year script, views, start-up and compaction on temporary installations.
#include "core/Database.h"
#include "core/Installation.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "support/Fixtures.h"
#include "support/TestInstallation.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>

using namespace kv;
using kv::test::Exec;
using kv::test::ProjectRecord;
using kv::test::SurveyItemRecord;
using kv::test::TestInstallation;
using kv::test::UnitRecord;

namespace {

// "limit 0" returns the columns without reading any rows. The name is pasted in as it is, so it
// may carry a schema such as dak. An empty list comes back when the table cannot be opened, for
// example when it does not exist.
QStringList columnsOf(const QString &table)
{
    Recordset rs;
    if (!OpenRecordset(rs, "select * from " + table + " limit 0"))
        return {};
    return rs.fieldNames();
}

// These are the 31 columns of a year's project table, in table order and in the letter case the
// year script uses. Comparisons against this list check both order and case.
const QStringList kProjectColumns = {"xmls",     "qjbh",     "dwbm",     "xmmc",     "sqsj",   "sszq",     "qjfs",
                                     "sl",       "tckmj",    "zjsb",     "zysbjf",   "sjsbjf", "qtjf",     "sjhdzyjf",
                                     "sjhdsjjf", "sjhdqtjf", "qjgznrjj", "qjgznr",   "SFZC",   "SJZJSHZT", "SJZJSHLY",
                                     "ZYZJSHZT", "ZYZJSHYJ", "ZJHDJF",   "ZYZZHDJF", "ZYSFZC", "XMBZ",     "ZYZZSHZT",
                                     "ZYZZSHYJ", "ZYZJSFZC", "TOQCID"};

// The file's identity: a compaction replaces the file, so a new inode tells that it ran.
ino_t inodeOf(const QString &file)
{
    // The stat buffer is zeroed, and 0 comes back when the file cannot be examined.
    struct stat st = {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

// SQLite answers the integrity check with the single row "ok" when it finds no damage.
QString integrity()
{
    return QueryValue("PRAGMA integrity_check").toString();
}

} // namespace

// QTest calls cleanup after every test function and every data row, so each one starts without the
// single-instance hold left by the one before.
class CoreSchemaTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { ReleaseSingleInstance(); }
    void yearScriptCreatesTheTablesInPackageOrder();
    void yearScriptStatements();
    void yearScriptStopsAtTheFirstFailure();
    void upgradeAddsTheMissingColumnsOnce();
    void upgradeIndexesTheUnitTablesAndAnalysesOnce();
    void viewsLinkOnlyMatchingItemsAndSkipGapYears();
    void viewsFailWithoutAnyYearTable();
    void startupPreparesTheSession();
    void startupWithoutValidYearUsesToday();
    void startupReadsSbFlag_data();
    void startupReadsSbFlag();
    void startupCompactsOnlyWhenItPays_data();
    void startupCompactsOnlyWhenItPays();
    void compactionFailureAtAnyStepKeepsTheDatabase_data();
    void compactionFailureAtAnyStepKeepsTheDatabase();
    void secondStartIsRefusedWithoutTouchingTheDatabase();
};

void CoreSchemaTest::yearScriptCreatesTheTablesInPackageOrder()
{
    // With the years 2008 and 2009 installed, 2009 becomes the valid year. It gets the full
    // project table, the five other year tables and one tblnd row per year.
    TestInstallation inst({"2008", "2009"});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QCOMPARE(columnsOf("tblxm2009"), kProjectColumns);
    // base is a QString built from each const char* in the braced list.
    for (const QString base : {"tblbz", "tblly", "tbltjdashyj", "tbltjczshyj", "tblkzs"})
        QVERIFY2(ObjectExists(base + "2009"), qPrintable(base));
    QCOMPARE(QueryValue("select count(*) from tblnd").toInt(), 2);
    QCOMPARE(QueryValue("select dqnd from tblnd where valid=1").toInt(), 2009);
    // The table in the dak schema has 12 columns, ending with nd.
    QCOMPARE(columnsOf("dak.tblxm").last(), QString("nd"));
    QCOMPARE(columnsOf("dak.tblxm").size(), 12);
}

void CoreSchemaTest::yearScriptStatements()
{
    const QString script = "-- tblxm[year] is made here\n"
                           "# another comment [YEAR]\n"
                           "\n"
                           "CREATE TABLE t[YEAR] (\n"
                           "  a INTEGER,\n"
                           "  b TEXT\n"
                           ");\n"
                           "create index [year1]_i on t[year] (a)\n"
                           "/\n"
                           "/* old */\n"
                           "insert into tblnd (DQND, valid) values ([year], 0);\n";
    const QStringList statements = YearScriptStatements(script, "2011");
    QCOMPARE(statements.size(), 3);
    QCOMPARE(statements.at(0), QString("CREATE TABLE t2011 (\r\na INTEGER,\r\nb TEXT\r\n)"));
    QCOMPARE(statements.at(1), QString("create index Y2011_i on t2011 (a)\r\n"));
    QCOMPARE(statements.at(2), QString("insert into tblnd (DQND, valid) values (2011, 0)"));
}

void CoreSchemaTest::yearScriptStopsAtTheFirstFailure()
{
    TestInstallation inst({"2009"});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    const QString path = inst.path("script/broken.sql");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The second statement is not valid SQL, so it is the first one to fail.
    f.write("create table first[year] (a integer);\ncreate tablo broken[year] (a);\ncreate table third[year] (a);\n");
    f.close();
    QString error;
    // The statements run in order and stop at the first failure. The function returns false and
    // fills error; what ran before stays, and nothing after runs.
    QVERIFY(!RunYearScript(path, "2010", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(ObjectExists("first2010")); // statements already run stay
    QVERIFY(!ObjectExists("third2010"));
    QVERIFY(!RunYearScript(inst.path("script/missing.sql"), "2010", &error));
    // With only a year, the installation's own script runs and creates tblxm2010 with all 31
    // columns.
    QVERIFY(RunYearScript("2010"));
    QCOMPARE(columnsOf("tblxm2010"), kProjectColumns);
}

void CoreSchemaTest::upgradeAddsTheMissingColumnsOnce()
{
    TestInstallation inst({"2009"});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    // An old year whose project table predates the last four columns.
    QStringList old = kProjectColumns.mid(0, 27);
    QVERIFY(Exec("create table tblxm2007 (" + old.join(", ") + ")"));
    QVERIFY(Exec("insert into tblnd (DQND, valid) values (2007, 0)"));
    QVERIFY(Exec("insert into tblnd (DQND, valid) values (NULL, 0)"));
    QVERIFY(Exec("insert into tblnd (DQND, valid) values (2005, 0)")); // listed without a table: skipped
    // The upgrade goes through the years in tblnd. A NULL year and a year without a table must not
    // make it fail.
    QVERIFY(UpgradeSchema());
    QStringList upper;
    // The names are compared in upper case, because the letter case of the added columns is not
    // what is checked.
    for (const QString &c : columnsOf("tblxm2007"))
        upper << c.toUpper();
    QCOMPARE(upper.mid(27), (QStringList{"ZYZZSHZT", "ZYZZSHYJ", "ZYZJSFZC", "TOQCID"}));
    // A second run adds nothing, so the table stays at 31 columns, and the current year's table is
    // untouched.
    QVERIFY(UpgradeSchema());
    QCOMPARE(columnsOf("tblxm2007").size(), 31);
    QCOMPARE(columnsOf("tblxm2009"), kProjectColumns);
}

void CoreSchemaTest::upgradeIndexesTheUnitTablesAndAnalysesOnce()
{
    TestInstallation inst({"2009"});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    // An installation made before the unit indexes existed and never analysed.
    for (const QString schema : {"main", "dak"})
        for (const QString index : {"ix_tbldw_xzqhbm", "ix_tbldw_sjdwbm"})
            QVERIFY(Exec("drop index if exists " + schema + "." + index));
    QVERIFY(Exec("insert into tbldw (dwbm, xzqhbm, sjdwbm) values ('410102', '410102', '410100')"));
    QVERIFY(UpgradeSchema());
    for (const QString schema : {"main", "dak"}) {
        // "sql is not null" leaves out the indexes SQLite makes itself for keys and unique
        // constraints. The ordered subquery makes group_concat list the names alphabetically.
        const QString indexes = "select group_concat(name) from (select name from " + schema +
                                ".sqlite_master where tbl_name = 'tbldw' and type = 'index' and sql is not null "
                                "order by name)";
        QCOMPARE(QueryValue(indexes).toString(), QString("ix_tbldw_sjdwbm,ix_tbldw_xzqhbm"));
    }
    // In sqlite_stat1 the first number is the number of rows in the index and the next is the
    // average number of rows per distinct key. With one tbldw row this gives "1 1".
    QCOMPARE(QueryValue("select stat from main.sqlite_stat1 where idx = 'ix_tbldw_xzqhbm'").toString(), QString("1 1"));
    // Statistics taken once stay as they are: the program refreshes them where sizes changed.
    QVERIFY(Exec("insert into tbldw (dwbm, xzqhbm, sjdwbm) values ('410103', '410102', '410100')"));
    QVERIFY(UpgradeSchema());
    // After a second row with the same xzqhbm, a fresh analysis would give "2 2". The unchanged "1
    // 1" shows that the second upgrade did not analyse again.
    QCOMPARE(QueryValue("select stat from main.sqlite_stat1 where idx = 'ix_tbldw_xzqhbm'").toString(), QString("1 1"));
}

void CoreSchemaTest::viewsLinkOnlyMatchingItemsAndSkipGapYears()
{
    // The view covers only the year tables that exist, so the missing 2007 and 2008 must not stop
    // it.
    TestInstallation inst({"2006", "2009"}); // 2007 and 2008 missing
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    Session().CurrentYear = "2009";
    auto addProject = [](const QString &year, int serial, const QString &kind, const QString &unit, const QString &name,
                         const QVariant &method, int quantity, const QVariant &item) {
        return ProjectRecord(year, unit, serial, kind)
            .name(name)
            .method(method)
            .quantity(quantity)
            .surveyItem(item)
            .insert();
    };
    // Rows 2 to 5 each differ from row 1 in the survey item, the unit, the method or the kind, and
    // none of them may appear in the view.
    QVERIFY(addProject("2009", 1, "0", "410102", "linked", "修裱", 100, "7"));
    QVERIFY(addProject("2009", 2, "0", "410102", "no link", "修裱", 50, QVariant()));
    QVERIFY(addProject("2009", 3, "0", "410103", "other unit's item", "修裱", 10, "7"));
    QVERIFY(addProject("2009", 4, "0", "410102", "acquisition", "征集", 5, "7"));
    QVERIFY(addProject("2009", 5, "1", "410102", "protection", QVariant(), 5, "7"));
    QVERIFY(addProject("2006", 1, "0", "410102", "old year", "缩微", 30, "7"));
    // The survey item's year, 2008, is neither project year, yet the 2009 row still picks up its
    // name and dazl.
    QVERIFY(SurveyItemRecord("410102", 7).name("item").set("dazl", 1000).year(2008).insert());
    // The query below selects a.xzqhbm, which the view has in the WithDivision shape.
    QVERIFY(BuildViews(AllDataShape::WithDivision));
    Recordset rs;
    QVERIFY(OpenRecordset(rs, "select a.xmmc, a.nd, a.qc_xmmc, a.qc_dazl, a.xzqhbm from alldata a order by a.nd"));
    // One row per year: "old year" from 2006 sorts first by nd, then "linked" from 2009.
    QCOMPARE(rs.recordCount(), 2);
    QCOMPARE(rs.text("xmmc"), QString("old year"));
    QCOMPARE(rs.number("nd"), 2006.0);
    rs.moveNext();
    QCOMPARE(rs.text("xmmc"), QString("linked"));
    QCOMPARE(rs.text("qc_xmmc"), QString("item"));
    QCOMPARE(rs.number("qc_dazl"), 1000.0);
    // Views live on the connection: they survive the compaction's reopening.
    QVERIFY(CompactMainDatabase());
    QCOMPARE(QueryValue("select count(*) from alldata").toInt(), 2);
}

void CoreSchemaTest::viewsFailWithoutAnyYearTable()
{
    TestInstallation inst(QStringList{});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    Session().CurrentYear = "2009";
    // With no year tables at all, BuildViews fails, and start-up fails with its view error
    // message.
    QVERIFY(!BuildViews());
    const StartupResult result = RunStartupSequence();
    QVERIFY(!result.ok);
    QCOMPARE(result.failureMessage, QString("初始化数据出错,无法建立视图"));
}

void CoreSchemaTest::startupPreparesTheSession()
{
    TestInstallation inst({"2008", "2009"}, false);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    // Start-up takes the current year from the valid tblnd row and the amount limits and colours
    // from the installation's tables. It also removes the compaction file and creates ALLDATA.
    const StartupResult result = RunStartupSequence();
    QVERIFY2(result.ok, qPrintable(result.failureMessage));
    QCOMPARE(Session().CurrentYear, QString("2009"));
    QCOMPARE(Session().AmountLimits[0], 1.0);
    QCOMPARE(Session().AmountLimits[1], 0.0);
    QCOMPARE(Session().StandardColours[0], quint32(0xC8DDF6)); // 200, 221, 246
    QVERIFY(!QFileInfo::exists(inst.path("db/tmpda.db")));
    QCOMPARE(integrity(), QString("ok"));
    QVERIFY(ObjectExists("ALLDATA"));
}

// Only the exact lower-case "true" turns the flag on. "True", "1" and a missing key all give
// false.
void CoreSchemaTest::startupReadsSbFlag_data()
{
    QTest::addColumn<QString>("stored"); // "" leaves the key out
    QTest::addColumn<bool>("filter");
    QTest::newRow("true") << "true" << true;
    QTest::newRow("false") << "false" << false;
    QTest::newRow("other case") << "True" << false;
    QTest::newRow("number") << "1" << false;
    QTest::newRow("missing") << "" << false;
}

void CoreSchemaTest::startupReadsSbFlag()
{
    QFETCH(QString, stored);
    QFETCH(bool, filter);
    TestInstallation inst({"2009"}, false);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    // A main.ini written as an administrator would write it.
    QFile ini(MainIniPath());
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is written directly with CRLF line ends. An empty stored value keeps the [sys]
    // section but leaves SBFlag out.
    ini.write(stored.isEmpty() ? "[sys]\r\nOther=1\r\n" : "[sys]\r\nSBFlag=" + stored.toUtf8() + "\r\n");
    ini.close();
    // The flag is preset to the opposite value, so the comparison shows that start-up set it.
    Session().SBFlag = !filter;
    const StartupResult result = RunStartupSequence();
    QVERIFY2(result.ok, qPrintable(result.failureMessage));
    QCOMPARE(Session().SBFlag, filter);
}

void CoreSchemaTest::startupWithoutValidYearUsesToday()
{
    TestInstallation inst({"2009"});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    // With no valid row in tblnd and no SBJELX=0 row, the year falls back to today's date and the
    // first amount limit falls back to 0.
    QVERIFY(Exec("update tblnd set valid=0"));
    QVERIFY(Exec("delete from TBLSBJE where SBJELX=0"));
    // The connections are closed so that start-up opens the files itself, as a fresh program start
    // would.
    CloseDatabases(true);
    const StartupResult result = RunStartupSequence();
    QVERIFY2(result.ok, qPrintable(result.failureMessage));
    QCOMPARE(Session().CurrentYear, QString::number(QDate::currentDate().year()));
    QCOMPARE(Session().AmountLimits[0], 0.0);
    QCOMPARE(QueryValue("select count(*) from tblnd where valid=1").toInt(), 0); // no row for this year
}

void CoreSchemaTest::startupCompactsOnlyWhenItPays_data()
{
    // The filler is 400 rows of 4000 characters. Deleting 2 rows frees 1 in 200, which is too
    // little to compact. Deleting 300 frees three quarters, which is enough.
    QTest::addColumn<int>("deletedRows");
    QTest::addColumn<bool>("compacted");
    // 400 rows of 4 KB: the filler is most of the file.
    QTest::newRow("nothing free") << 0 << false;
    QTest::newRow("one row in two hundred free") << 2 << false;
    QTest::newRow("three quarters free") << 300 << true;
}

void CoreSchemaTest::startupCompactsOnlyWhenItPays()
{
    QFETCH(int, deletedRows);
    QFETCH(bool, compacted);
    TestInstallation inst({"2009"});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(Exec("create table filler (n integer primary key, body text)"));
    // The recursive CTE counts n from 1 to 400. printf with %.4000c repeats 'x' 4000 times.
    QVERIFY(Exec("with recursive r(n) as (select 1 union all select n + 1 from r where n < 400) "
                 "insert into filler select n, printf('%.4000c', 'x') from r"));
    // The deleted rows leave free pages in the file until a compaction runs.
    QVERIFY(Exec("delete from filler where n <= ?", {deletedRows}));
    // Closing first means that the inode and size read next are those of the file on disk before
    // start-up.
    CloseDatabases(true);
    const QString db = inst.path("db/da.db");
    const ino_t before = inodeOf(db);
    const qint64 sizeBefore = QFileInfo(db).size();

    const StartupResult result = RunStartupSequence();
    QVERIFY2(result.ok, qPrintable(result.failureMessage));
    QCOMPARE(inodeOf(db) != before, compacted);
    // After 300 of the 400 rows are gone, the compacted file must be less than half its old size.
    // Without compaction the size must stay at least half.
    QCOMPARE(QFileInfo(db).size() < sizeBefore / 2, compacted);
    QCOMPARE(QueryValue("select count(*) from filler").toInt(), 400 - deletedRows);
    QVERIFY(!QFileInfo::exists(inst.path("db/tmpda.db")));
    QCOMPARE(integrity(), QString("ok"));
}

void CoreSchemaTest::compactionFailureAtAnyStepKeepsTheDatabase_data()
{
    QTest::addColumn<int>("step");
    // Each row makes compaction fail at a different one of its five steps.
    for (int step = 1; step <= 5; ++step)
        QTest::addRow("step %d", step) << step;
}

void CoreSchemaTest::compactionFailureAtAnyStepKeepsTheDatabase()
{
    QFETCH(int, step);
    TestInstallation inst({"2009"});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(UnitRecord("410102", "中原区档案馆").insert());
    // What an earlier compaction on a full disk left behind.
    for (const char *leftover : {"db/tmpda.db-journal", "db/tmpda.db-wal"}) {
        QFile file(inst.path(leftover));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("partial") == 7);
    }
    {
        // The injected failure lasts only inside these braces, so the compaction further down runs
        // normally.
        CompactionFailureForTest failure(step);
        QVERIFY(!CompactMainDatabase());
    }
    // After a failure at any step, the main connection is open again, the unit row is still there
    // and no tmpda.db file remains.
    QVERIFY(IsOpen(Db::Main));
    QCOMPARE(QueryValue("select dwmc from tbldw where dwbm='410102'").toString(), QString("中原区档案馆"));
    QCOMPARE(integrity(), QString("ok"));
    QCOMPARE(QDir(inst.path("db")).entryList({"tmpda.db*"}, QDir::Files | QDir::Hidden), QStringList());
    // A later compaction succeeds and keeps the single unit row.
    QVERIFY(CompactMainDatabase());
    QCOMPARE(QueryValue("select count(*) from tbldw").toInt(), 1);
}

void CoreSchemaTest::secondStartIsRefusedWithoutTouchingTheDatabase()
{
    TestInstallation inst({"2009"}, false);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    // This start is not released until cleanup, so the child process below finds the program
    // already running.
    QVERIFY(RunStartupSequence().ok);
    // The connections are closed so that the file's bytes and time stamp are settled before they
    // are recorded.
    CloseDatabases(true);
    const QFileInfo before(inst.path("db/da.db"));
    const QByteArray content = [&] {
        QFile f(inst.path("db/da.db"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QProcess second;
    // The child is this same test executable, which main turns into a plain start-up for the given
    // home directory.
    second.start(QCoreApplication::applicationFilePath(), {"--second-start", inst.home()});
    QVERIFY(second.waitForFinished(30000));
    // The child prints the start-up failure message, which here must be the refusal text.
    QCOMPARE(QString::fromUtf8(second.readAllStandardOutput()).trimmed(), QString("软件已运行"));
    QFile after(inst.path("db/da.db"));
    QVERIFY(after.open(QIODevice::ReadOnly));
    // The refused start must not have written to da.db: both its bytes and its modification time
    // stay as they were.
    QCOMPARE(after.readAll(), content);
    QCOMPARE(QFileInfo(inst.path("db/da.db")).lastModified(), before.lastModified());
}

// The test executable doubles as the second program start.
int main(int argc, char *argv[])
{
    // Exactly two arguments after the program name, the flag and a home directory, select the
    // second-start mode. It prints "started" or the failure message and exits with 0 or 1.
    if (argc == 3 && qstrcmp(argv[1], "--second-start") == 0) {
        QCoreApplication app(argc, argv);
        SetHomeDir(QString::fromLocal8Bit(argv[2]));
        const StartupResult result = RunStartupSequence();
        std::printf("%s\n", result.ok ? "started" : qPrintable(result.failureMessage));
        return result.ok ? 0 : 1;
    }
    // In every other case the test class runs as usual. A custom main replaces QTEST_MAIN so that
    // the flag can be checked first.
    QCoreApplication app(argc, argv);
    CoreSchemaTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_core_schema.moc"
