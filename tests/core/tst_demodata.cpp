// The demo installation: one correct unit tree, linked projects, hashed passwords, years, and a working start-up.
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "demo/DemoData.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;

namespace {

// Opens a built installation the way the program does, restoring the home folder afterwards.
class OpenedInstallation
{
public:
    // Captures the current home folder before SetHomeDir replaces it, so the destructor can put it
    // back.
    explicit OpenedInstallation(const QString &home) : m_previous(HomeDir())
    {
        SetHomeDir(home);
        // The three steps run in order and stop at the first that fails, leaving m_ok false; the
        // destructor still runs its steps in every case.
        m_ok = InitDatabaseParameters() && OpenMainDatabase() && OpenSurveyDatabase();
    }
    ~OpenedInstallation()
    {
        // Runs in reverse of the constructor: close, release, then restore the home folder
        // captured at construction, so the next installation opened in this process starts from
        // the earlier home.
        CloseDatabases(true);
        ReleaseSingleInstance();
        SetHomeDir(m_previous);
    }
    bool ok() const { return m_ok; }

private:
    QString m_previous;
    bool m_ok = false;
};

// Runs a query that yields one value, on the main database unless db is given, and converts that
// value with toInt; the tests use it for counts, minimums and other single numbers.
int count(const QString &sql, const QVariantList &values = {}, Db db = Db::Main)
{
    return QueryValue(sql, values, db, -1).toInt();
}

// A digest of the rows of a few tables, in key order.
QByteArray contentDigest()
{
    // One SHA-256 runs over every table in turn, so a change in any row of any listed table
    // changes the result.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Each query has an order by, so the digest does not depend on the order rows come back in;
    // tbldw is read through an explicit column list that leaves out mm.
    const QList<QPair<QString, Db>> tables = {
        {"select dwbm, dwmc, dwlx, xzqhbm, sjdwbm, fzr, lxdh, gcdazl from tbldw order by dwbm", Db::Main},
        {"select * from tblxm2009 order by dwbm, qjbh, xmls", Db::Main},
        {"select * from tblbz2008 order by bm", Db::Main},
        {"select * from tblkzs2007 order by xzqhbm", Db::Main},
        {"select * from tblxm order by dwbm, xmls", Db::Survey}};
    for (const auto &[sql, db] : tables) {
        Recordset rs;
        // An empty result marks a failed query, which the caller can tell apart from any real
        // digest.
        if (!OpenRecordset(rs, sql, {}, db))
            return {};
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            for (int i = 0; i < rs.fieldCount(); ++i)
                hash.addData(rs.value(i).toString().toUtf8() + '\x1f');
            // A newline closes each row, so rows stay apart in the same way.
            hash.addData("\n");
        }
    }
    return hash.result();
}

} // namespace

// QtTest runs initTestCase before the other slots, so every test finds the shared installation
// already built.
class DemoDataTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void unitsFormOneTree();
    void rescueProjectsLinkToItemsOfTheirUnit();
    void surveyItemsKeepTheirQuantitiesConsistent();
    void everyReviewStateAndTextIsPresent();
    void passwordsAreHashed();
    void yearsRunTo2009();
    void oneDivisionIsOverItsControlNumber();
    void startupFindsLinkedData();
    void sameSeedGivesSameData();
    void scaleMultipliesUnitsAndItems();

private:
    // m_dir holds every installation the tests build and is removed with the test object; m_home
    // is the default build.
    QTemporaryDir m_dir;
    QString m_home;
};

void DemoDataTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_home = m_dir.filePath("demo");
    QString error;
    // Built once with default options; sameSeedGivesSameData builds a second copy the same way and
    // compares the two.
    QVERIFY2(BuildDemoInstallation(m_home, DemoOptions{}, &error), qPrintable(error));
    QVERIFY2(!IsOpen(Db::Main) && !IsOpen(Db::Survey), "the generator leaves both connections closed");
    // The generator must leave the process's home folder elsewhere, so each test depends on
    // OpenedInstallation to switch to m_home.
    QVERIFY(HomeDir() != m_home);
}

void DemoDataTest::unitsFormOneTree()
{
    OpenedInstallation inst(m_home);
    QVERIFY(inst.ok());
    Recordset units;
    QVERIFY(OpenRecordset(units, "select dwbm, dwlx, xzqhbm, sjdwbm, dwjc, sheng, shi, xian, dwmc from tbldw"));
    QHash<QString, QStringList> byCode; // code -> kind, division, upper
    for (units.moveFirst(); !units.eof(); units.moveNext())
        byCode.insert(units.text("dwbm"), {units.text("dwlx"), units.text("xzqhbm"), units.text("sjdwbm")});
    // The default build holds more than 20 units.
    QVERIFY(byCode.size() > 20);
    // 411001X is the root: kind 1, division 410000, upper '0'; the next check requires it to be
    // the only unit whose upper is '0'.
    QCOMPARE(byCode.value("411001X"), QStringList({"1", "410000", "0"}));
    QCOMPARE(count("select count(*) from tbldw where sjdwbm='0'"), 1);

    for (units.moveFirst(); !units.eof(); units.moveNext()) {
        const QString code = units.text("dwbm");
        const QString division = units.text("xzqhbm");
        const QString what = code + " " + units.text("dwmc");
        QVERIFY2(!units.text("dwmc").isEmpty(), qPrintable(what));
        // dwlx is '1' exactly for codes IsXUnit accepts and '0' for every other code.
        QCOMPARE(units.text("dwlx"), IsXUnit(code) ? QString("1") : QString("0"));
        // dwjc holds the level of the unit's division, compared as a double because number()
        // returns one.
        QCOMPARE(units.number("dwjc"), double(DivisionLevel(division)));
        // sheng is always filled; shi is empty exactly at level 1 and xian exactly below level 3,
        // so a level-2 unit has shi but no xian.
        QVERIFY2(!units.text("sheng").isEmpty() && units.text("shi").isEmpty() == (DivisionLevel(division) == 1) &&
                     units.text("xian").isEmpty() == (DivisionLevel(division) < 3),
                 qPrintable(what));
        // The unit's division must appear exactly once in tblxzqh.
        QCOMPARE(count("select count(*) from tblxzqh where xzqhbm=?", {division}), 1);
        // Walking up reaches the root without a cycle, through offices whose division contains the unit's.
        QString at = code;
        // The walk climbs through sjdwbm until '0'; the bound of six steps turns a cycle into a
        // failure instead of an endless loop, and contains() catches an upper code with no unit
        // row.
        for (int steps = 0; at != "0"; ++steps) {
            QVERIFY2(steps < 6 && byCode.contains(at), qPrintable(what));
            const QString upper = byCode.value(at).at(2);
            if (upper != "0") {
                // Any upper other than the root must be of kind 1.
                QCOMPARE(byCode.value(upper).at(0), QString("1"));
                // The child's division must begin with the prefix DivisionPrefix gives for its
                // upper's division, so each unit sits inside its office's area.
                QVERIFY2(byCode.value(at).at(1).startsWith(DivisionPrefix(byCode.value(upper).at(1))),
                         qPrintable(what));
            }
            at = upper;
        }
    }
    // These offices must exist besides the root.
    for (const QString code : {"410000X", "410100X", "410300X"})
        QVERIFY2(byCode.contains(code), qPrintable(code));
    // At least one filling unit (dwlx '0') sits at level 3.
    QVERIFY(count("select count(*) from tbldw where dwlx='0' and dwjc=3") > 0);
    QVERIFY(count("select count(*) from tbldw where dwmc in ('河南省档案馆', '郑州市档案馆', '郑州市城建档案馆')") ==
            3);

    // The survey database carries the same units.
    Recordset survey;
    QVERIFY(OpenRecordset(survey, "select dwbm, sjdwbm, mm from tbldw", {}, Db::Survey));
    QCOMPARE(survey.recordCount(), byCode.size());
    // Run on the main connection, where the survey database is reached as dak; each unit must
    // match on dwbm, sjdwbm and mm, so the count equals the unit count only when no row differs.
    QCOMPARE(count("select count(*) from dak.tbldw s join main.tbldw m on m.dwbm = s.dwbm and m.sjdwbm = s.sjdwbm "
                   "and m.mm = s.mm"),
             int(byCode.size()));
}

void DemoDataTest::rescueProjectsLinkToItemsOfTheirUnit()
{
    OpenedInstallation inst(m_home);
    QVERIFY(inst.ok());
    // Each year from 2006 to 2009 has its own project table, named through YearTable.
    for (int year = 2006; year <= 2009; ++year) {
        const QString table = YearTable("tblxm", QString::number(year));
        // Linked projects: qjbh '0' and any method other than '征集'.
        const QString linked = "from " + table + " p where p.qjbh='0' and p.qjfs <> '征集'";
        // Each year must hold at least one linked project, so the checks that follow cannot pass
        // on an empty set.
        QVERIFY(count("select count(*) " + linked) > 0);
        // Each linked project's toqcid, trimmed, must equal the xmls of a survey item of the same
        // unit with qjbh '0'; xmls is cast to text because toqcid is compared as text.
        QCOMPARE(count("select count(*) " + linked +
                       " and not exists (select 1 from dak.tblxm i where i.dwbm = p.dwbm and i.qjbh = '0' and "
                       "CAST(i.xmls AS TEXT) = trim(p.toqcid))"),
                 0);
        // No item is linked twice by one unit in one year; acquisitions and protection projects carry no link.
        QCOMPARE(count("select count(*) from (select dwbm, toqcid " + linked +
                       " group by dwbm, toqcid having count(*) > 1)"),
                 0);
        // '征集' projects must exist each year, and they and every qjbh '1' row must leave toqcid
        // null.
        QVERIFY(count("select count(*) from " + table + " where qjfs='征集'") > 0);
        QCOMPARE(count("select count(*) from " + table + " where (qjfs='征集' or qjbh='1') and toqcid is not null"), 0);
        // Projects only belong to filling units.
        QCOMPARE(count("select count(*) from " + table + " p join tbldw u on u.dwbm = p.dwbm where u.dwlx <> '0'"), 0);
    }
    // Every rescue method of the code table is used.
    QCOMPARE(count("select count(*) from tblqjfs where qjfs not in (select qjfs from tblxm2009 union "
                   "select qjfs from tblxm2008)"),
             0);
}

void DemoDataTest::surveyItemsKeepTheirQuantitiesConsistent()
{
    OpenedInstallation inst(m_home);
    QVERIFY(inst.ok());
    const Db s = Db::Survey;
    QVERIFY(count("select count(*) from tblxm", {}, s) > 20);
    // An item passes when DAZL >= YNQJSL, YNQJSL = YIQJSL + DQJSL with DQJSL >= 0, nd lies in
    // 2007..2009 and qjbh is '0'; for YNQJSL 10 and YIQJSL 6, DQJSL must be 4 and DAZL at least
    // 10. No item may fail that.
    QCOMPARE(count("select count(*) from tblxm where not (DAZL >= YNQJSL and YNQJSL = YIQJSL + DQJSL and DQJSL >= 0 "
                   "and nd between 2007 and 2009 and qjbh = '0')",
                   {}, s),
             0);
    // Every survey item belongs to a survey tbldw row of kind '0'.
    QCOMPARE(count("select count(*) from tblxm i where not exists (select 1 from tbldw u where u.dwbm = i.dwbm and "
                   "u.dwlx = '0')",
                   {}, s),
             0);
}

void DemoDataTest::everyReviewStateAndTextIsPresent()
{
    OpenedInstallation inst(m_home);
    QVERIFY(inst.ok());
    // Per flag and state: not reviewed, passed and failed at the province, the central experts and the approval.
    for (const QString condition :
         {"SFZC is null", "SFZC='1'", "SFZC='0'", "ZYZJSFZC=''", "ZYZJSFZC='1'", "ZYZJSFZC='0'",
          "ZYZJSFZC='1' and ZYZZSHZT is null", "ZYZZSHZT='同意立项' and ZYSFZC='1' and ZYZZHDJF > 0",
          "ZYZZSHZT='同意调整后立项' and ZYZZHDJF > 0", "ZYZZSHZT='不予立项' and ZYSFZC='0' and ZYZZHDJF = 0",
          "qjbh='1' and tckmj > 0", "qjbh='1' and zjsb > 0"})
        QVERIFY2(count("select count(*) from (select * from tblxm2008 union all select * from tblxm2009) where " +
                       condition) > 0,
                 qPrintable(condition));
    // Every text number points to a text of the same unit.
    const QList<QPair<QString, QString>> references = {
        {"tblxm2009", "qjgznr"}, {"tblly2009", "gznr"}, {"tbltjdashyj2009", "tjdayj"}, {"tbltjczshyj2009", "tjczyj"}};
    // Each referencing table must be non-empty, and each of its text numbers must find a tblbz2009
    // row with the same bm and dwbm whose bz is longer than 10 characters.
    for (const auto &[table, column] : references) {
        QVERIFY(count("select count(*) from " + table) > 0);
        QCOMPARE(count("select count(*) from " + table +
                       " r where not exists (select 1 from tblbz2009 b where b.bm = "
                       "r." +
                       column + " and b.dwbm = r.dwbm and length(b.bz) > 10)"),
                 0);
    }
    // The shortest bm in tblbz2009 has 18 characters.
    QVERIFY(count("select min(length(cast(bm as text))) from tblbz2009") == 18);
    // Each underscore matches one character, so sqsj must be '2009' followed by exactly four more
    // characters.
    QCOMPARE(count("select count(*) from tblly2009 where sqsj not like '2009____'"), 0);
    // At least four control rows have kzs positive and kzbl strictly between 0 and 1.
    QVERIFY(count("select count(*) from tblkzs2009 where kzs > 0 and kzbl > 0 and kzbl < 1") >= 4);
    // The root unit 411001X has at least one tblzj row with entries in tblzjqx.
    QVERIFY(count("select count(*) from tblzj z join tblzjqx q on q.zjbm = z.zjbm where z.dwbm='411001X'") > 0);
}

void DemoDataTest::passwordsAreHashed()
{
    OpenedInstallation inst(m_home);
    QVERIFY(inst.ok());
    for (const QString table : {"tbldw", "tblzj"}) {
        // mm must be filled, differ from the demo password itself, and start with '$argon2'.
        QCOMPARE(count("select count(*) from " + table + " where mm is null or mm = ? or mm not like '$argon2%'",
                       {QString::fromLatin1(kDemoPassword)}),
                 0);
        Recordset hashes;
        QVERIFY(OpenRecordset(hashes, "select distinct mm from " + table));
        for (hashes.moveFirst(); !hashes.eof(); hashes.moveNext()) {
            // Each distinct hash verifies against the demo password and rejects another string, so
            // the stored values are real hashes of that password.
            QVERIFY(VerifyPassword(hashes.text("mm"), QString::fromLatin1(kDemoPassword)));
            QVERIFY(!VerifyPassword(hashes.text("mm"), "889"));
        }
    }
}

void DemoDataTest::yearsRunTo2009()
{
    OpenedInstallation inst(m_home);
    QVERIFY(inst.ok());
    Recordset years;
    // Rows are ordered by dqnd, so the comparison checks both the years and their order.
    QVERIFY(OpenRecordset(years, "select dqnd, valid from tblnd order by dqnd"));
    QStringList seen;
    for (years.moveFirst(); !years.eof(); years.moveNext())
        seen << years.text("dqnd") + ":" + years.text("valid");
    // Four years, 2006 to 2009, with valid set only on 2009.
    QCOMPARE(seen, QStringList({"2006:0", "2007:0", "2008:0", "2009:1"}));
}

// Every office's division but one county may report; that one is over its control number. The sum is the
// reporting check's: applied central funds of the division's units, for the province the approved ones.
void DemoDataTest::oneDivisionIsOverItsControlNumber()
{
    OpenedInstallation inst(m_home);
    QVERIFY(inst.ok());
    // One control row per office is expected in each tblkzs year table: all codes ending in X
    // except the root 411001X.
    const int offices = count("select count(*) from tbldw where dwbm like '%X' and dwbm <> '411001X'");
    for (const QString year : {"2006", "2007", "2008", "2009"}) {
        Recordset rs;
        // For each control row, asked sums the year's projects of units whose division shares the
        // control division's prefix: 2 characters when the code ends in '0000', 4 when it ends in
        // '00', else 6. For 410100, substr from 3 is '0100' and from 5 is '00', so units whose
        // division starts with '4101' count.
        QVERIFY(OpenRecordset(rs, "select k.xzqhbm, k.kzs, (select sum(case when substr(k.xzqhbm, 3) = '0000' then "
                                  "b.sjhdzyjf else b.zysbjf end) from tbldw a, tblxm" +
                                      year +
                                      " b where a.dwbm = b.dwbm and substr(a.xzqhbm, 1, case when substr(k.xzqhbm, "
                                      "3) = '0000' then 2 when substr(k.xzqhbm, 5) = '00' then 4 else 6 end) = "
                                      "substr(k.xzqhbm, 1, case when substr(k.xzqhbm, 3) = '0000' then 2 when "
                                      "substr(k.xzqhbm, 5) = '00' then 4 else 6 end)) as asked from tblkzs" +
                                      year + " k"));
        QCOMPARE(rs.recordCount(), offices);
        QStringList over;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            // Every division must have some funds asked for.
            QVERIFY2(rs.number("asked") > 0, qPrintable(rs.text("xzqhbm")));
            // The 1e-6 margin keeps a sum equal to kzs, give or take rounding, from counting as
            // over.
            if (rs.number("asked") > rs.number("kzs") + 1e-6)
                over << rs.text("xzqhbm");
        }
        QCOMPARE(over.size(), 1);
        QVERIFY2(!over.first().endsWith("00"), qPrintable(over.first())); // a county
    }
}

void DemoDataTest::startupFindsLinkedData()
{
    OpenedInstallation inst(m_home);
    // Runs the program's start-up on the opened installation; failureMessage goes to the test
    // output when it does not succeed.
    const StartupResult result = RunStartupSequence();
    QVERIFY2(result.ok, qPrintable(result.failureMessage));
    // The current year is the one year marked valid in tblnd.
    QCOMPARE(Session().CurrentYear, QString("2009"));
    const int rows = count("select count(*) from alldata");
    QVERIFY(rows > 0);
    // alldata and mytableview must hold the same number of rows, and that number must be positive.
    QCOMPARE(rows, count("select count(*) from mytableview"));
    // nd in alldata covers four years, as many as tblnd holds.
    QCOMPARE(count("select count(distinct nd) from alldata"), 4);
}

void DemoDataTest::sameSeedGivesSameData()
{
    const QString again = m_dir.filePath("again");
    const QString other = m_dir.filePath("other");
    QString error;
    QVERIFY2(BuildDemoInstallation(again, DemoOptions{}, &error), qPrintable(error));
    DemoOptions otherSeed;
    // Seed 7 builds the third copy, whose digest must differ from the default one.
    otherSeed.seed = 7;
    QVERIFY2(BuildDemoInstallation(other, otherSeed, &error), qPrintable(error));
    // Each installation opens in its own block, so its destructor closes it and restores the home
    // folder before the next one opens.
    QByteArray first, second, third;
    {
        OpenedInstallation inst(m_home);
        first = contentDigest();
    }
    {
        OpenedInstallation inst(again);
        second = contentDigest();
    }
    {
        OpenedInstallation inst(other);
        third = contentDigest();
    }
    // A failed query gives an empty digest; requiring the first to be non-empty keeps two failures
    // from comparing equal.
    QVERIFY(!first.isEmpty());
    QCOMPARE(second, first);
    QVERIFY(third != first);
}

void DemoDataTest::scaleMultipliesUnitsAndItems()
{
    const QString home = m_dir.filePath("scaled");
    DemoOptions options;
    // Scale 3 with lastYear 2007 must triple filling units, survey items and 2007 projects, keep
    // the offices as they are, and leave two years in tblnd instead of four.
    options.scale = 3;
    options.lastYear = 2007;
    QString error;
    QVERIFY2(BuildDemoInstallation(home, options, &error), qPrintable(error));
    int offices = 0, fillingUnits = 0, items = 0, projects = 0;
    {
        // The counts to compare against come from the default build in m_home.
        OpenedInstallation inst(m_home);
        offices = count("select count(*) from tbldw where dwlx='1'");
        fillingUnits = count("select count(*) from tbldw where dwlx='0'");
        items = count("select count(*) from tblxm", {}, Db::Survey);
        projects = count("select count(*) from tblxm2007");
    }
    OpenedInstallation inst(home);
    QCOMPARE(count("select count(*) from tbldw where dwlx='0'"), 3 * fillingUnits);
    QCOMPARE(count("select count(*) from tbldw where dwlx='1'"), offices);
    QCOMPARE(count("select count(*) from tblxm", {}, Db::Survey), 3 * items);
    QCOMPARE(count("select count(*) from tblxm2007"), 3 * projects);
    QCOMPARE(count("select count(*) from tblnd"), 2);
}

QTEST_GUILESS_MAIN(DemoDataTest)
#include "tst_demodata.moc"
