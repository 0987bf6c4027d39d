// The demo installation's hierarchy, level by level: a county filling unit reports to its county office, the
// county office to the city, the city (an X unit) to the province. Every level starts from the same demo data;
// the filling unit changes its projects first, so each collection must carry those changes up unchanged.
#include "ExchangeFixture.h"

#include "core/Database.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "demo/DemoData.h"
#include "exchange/Collector.h"
#include "support/TestInstallation.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::test;

namespace {

const QString Year = QStringLiteral("2009");
const QString FillingUnit = QStringLiteral("410122001"); // 中牟县档案馆
const QString CountyOffice = QStringLiteral("410122X");
const QString CityOffice = QStringLiteral("410100X");
const QString ProvinceOffice = QStringLiteral("410000X");

bool openHome(const QString &home)
{
    CloseDatabases(true);
    SetHomeDir(home);
    Session() = SessionValues();
    Session().CurrentYear = Year;
    return InitDatabaseParameters() && OpenMainDatabase() && OpenSurveyDatabase();
}

// Every row of the year's tables (and tbldw) that belongs to `units`.
QMap<QString, QStringList> snapshot(const QStringList &units)
{
    return Snapshot(units, Year);
}

QStringList codes(const QString &sql, const QVariantList &values)
{
    QStringList out;
    Recordset rs;
    if (OpenRecordset(rs, sql, values))
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.text(QStringLiteral("dwbm"));
    return out;
}

// The units an X unit's package carries: one and two levels below it.
QStringList unitsBelow(const QString &office)
{
    return codes(QStringLiteral("select dwbm from tbldw where sjdwbm = ? or sjdwbm in "
                                "(select dwbm from tbldw where sjdwbm = ?) order by dwbm"),
                 {office, office});
}

QStringList unitsOutside(const QStringList &units)
{
    QStringList all = codes(QStringLiteral("select dwbm from tbldw order by dwbm"), {});
    for (const QString &u : units)
        all.removeAll(u);
    return all;
}

bool collect(const QString &package)
{
    int questions = 0;
    const CollectionOutcome outcome =
        Collector(PackageKind::Upward).run({package}, Year, [&questions] { return ++questions, false; });
    return outcome.status == CollectionOutcome::Completed && questions == 0;
}

} // namespace

class TestExchangeDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { CloseDatabases(true); }
    void unitReportsCountyOfficeCollects();
    void countyOfficeReportsCityCollects();
    void cityReportsProvinceCollects();

private:
    QTemporaryDir m_unitHome, m_countyHome, m_cityHome, m_provinceHome, m_transfer;
    QMap<QString, QStringList> m_sent; // what the last package carried, per table
    QStringList m_sentUnits;
};

void TestExchangeDemo::initTestCase()
{
    for (QTemporaryDir *home : {&m_unitHome, &m_countyHome, &m_cityHome, &m_provinceHome}) {
        QString error;
        QVERIFY2(BuildDemoInstallation(home->path(), DemoOptions(), &error), qPrintable(error));
    }
}

void TestExchangeDemo::unitReportsCountyOfficeCollects()
{
    // The filling unit revises a project, adds one and withdraws its protection project.
    QVERIFY(openHome(m_unitHome.path()));
    const QString projects = YearTable(QStringLiteral("tblxm"), Year);
    QVERIFY(Exec(QStringLiteral("update ") + projects +
                     QStringLiteral(" set xmmc = xmmc || '（修订）', sl = sl + 10 "
                                    "where dwbm = ? and qjbh = '0' and xmls = 1"),
                 {FillingUnit}));
    QVERIFY(Exec(QStringLiteral("insert into ") + projects +
                     QStringLiteral(" (xmls, qjbh, dwbm, xmmc, qjfs, sl, zysbjf, sjsbjf, qtjf, toqcid) "
                                    "values (9, '0', ?, '馆藏婚姻档案修裱（补报）', '修裱', 800, 12.5, 3, 1, '3')"),
                 {FillingUnit}));
    QVERIFY(Exec(QStringLiteral("delete from ") + projects + QStringLiteral(" where dwbm = ? and qjbh = '1'"),
                 {FillingUnit}));
    QVERIFY(Exec(QStringLiteral("update tbldw set lxdh = '0371-62190000' where dwbm = ?"), {FillingUnit}));
    m_sentUnits = {FillingUnit};
    m_sent = snapshot(m_sentUnits);
    const QString package = m_transfer.filePath(QStringLiteral("unit.ws"));
    QVERIFY(WriteUpwardPackage(FillingUnit, Year, package));

    QVERIFY(openHome(m_countyHome.path()));
    const QStringList others = unitsOutside(m_sentUnits);
    const auto othersBefore = snapshot(others);
    QVERIFY(snapshot(m_sentUnits) != m_sent); // the office still holds the unit's old rows
    QVERIFY(collect(package));
    QCOMPARE(snapshot(m_sentUnits), m_sent);
    QCOMPARE(snapshot(others), othersBefore);
}

void TestExchangeDemo::countyOfficeReportsCityCollects()
{
    QVERIFY(openHome(m_countyHome.path()));
    m_sentUnits = unitsBelow(CountyOffice);
    QVERIFY(m_sentUnits.contains(FillingUnit));
    m_sent = snapshot(m_sentUnits);
    const QString package = m_transfer.filePath(QStringLiteral("county.ws"));
    QVERIFY(WriteUpwardPackage(CountyOffice, Year, package));

    QVERIFY(openHome(m_cityHome.path()));
    const QStringList others = unitsOutside(m_sentUnits + QStringList{CountyOffice});
    const auto othersBefore = snapshot(others);
    QVERIFY(snapshot(m_sentUnits) != m_sent); // the city still holds the filling unit's old rows
    QVERIFY(collect(package));
    QCOMPARE(snapshot(m_sentUnits), m_sent);
    QCOMPARE(snapshot(others), othersBefore);
}

void TestExchangeDemo::cityReportsProvinceCollects()
{
    QVERIFY(openHome(m_cityHome.path()));
    m_sentUnits = unitsBelow(CityOffice);
    QVERIFY(m_sentUnits.contains(CountyOffice) && m_sentUnits.contains(FillingUnit));
    m_sent = snapshot(m_sentUnits);
    const QString package = m_transfer.filePath(QStringLiteral("city.ws"));
    QVERIFY(WriteUpwardPackage(CityOffice, Year, package));

    QVERIFY(openHome(m_provinceHome.path()));
    // The city office's own project row at the province must survive the city's package.
    QVERIFY(
        Exec(QStringLiteral("insert into ") + YearTable(QStringLiteral("tblxm"), Year) +
                 QStringLiteral(" (xmls, qjbh, dwbm, xmmc, qjfs, sl) values (1, '0', ?, '市本级档案抢救', '缩微', 50)"),
             {CityOffice}));
    const QStringList others = unitsOutside(m_sentUnits + QStringList{CityOffice});
    const auto othersBefore = snapshot(others);
    const auto ownBefore = snapshot({CityOffice});
    QVERIFY(snapshot(m_sentUnits) != m_sent);
    QVERIFY(m_sent.value(YearTable(QStringLiteral("tblxm"), Year)).size() > 20);
    QVERIFY(collect(package));
    QCOMPARE(snapshot(m_sentUnits), m_sent);
    QCOMPARE(snapshot(others), othersBefore);
    const auto ownAfter = snapshot({CityOffice});
    for (const QString &t : YearTables(Year))
        if (t != QLatin1String("tbldw"))
            QCOMPARE(ownAfter.value(t), ownBefore.value(t));
    // The filling unit's changes arrived at the province as it made them.
    QCOMPARE(QueryValue(QStringLiteral("select xmmc from ") + YearTable(QStringLiteral("tblxm"), Year) +
                            QStringLiteral(" where dwbm = ? and qjbh = '0' and xmls = 9"),
                        {FillingUnit})
                 .toString(),
             QStringLiteral("馆藏婚姻档案修裱（补报）"));
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from ") + YearTable(QStringLiteral("tblxm"), Year) +
                            QStringLiteral(" where dwbm = ? and qjbh = '1'"),
                        {FillingUnit})
                 .toInt(),
             0);
}

QTEST_MAIN(TestExchangeDemo)
#include "tst_exchange_demo.moc"
