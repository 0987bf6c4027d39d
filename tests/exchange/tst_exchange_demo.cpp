// The demo installation's hierarchy, level by level: a county filling unit reports to its county office, the
// county office to the city, the city (an X unit) to the province. Each level is its own case on two fresh demo
// installations: the sender first revises the filling unit's projects, so the receiver holds older rows of that
// unit and the collection must carry the revision up unchanged.
#include "ExchangeFixture.h"

#include "core/Database.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "demo/DemoData.h"
#include "exchange/Collector.h"
#include "support/TestInstallation.h"

#include <QSqlQuery>
#include <QSqlRecord>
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

// The same without the units' password hashes: two installations built alike hold the same units with hashes
// of different salts, so only this tells whether the receiver's rows differ from what is sent.
QMap<QString, QStringList> snapshotWithoutPasswords(const QStringList &units)
{
    QMap<QString, QStringList> rows = snapshot(units);
    QSqlQuery q(Connection());
    const int password = q.exec(QStringLiteral("select * from tbldw where 0")) ? q.record().indexOf("mm") : -1;
    QStringList &unitRows = rows[QStringLiteral("tbldw")];
    for (QString &row : unitRows) {
        QStringList cells = row.split(QLatin1Char('|'));
        if (password >= 0 && password < cells.size())
            cells[password] = QStringLiteral("*");
        row = cells.join(QLatin1Char('|'));
    }
    unitRows.sort();
    return rows;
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

// The units a package of `sender` carries: the unit itself, or an X unit's units one and two levels below it.
QStringList unitsSent(const QString &sender)
{
    if (!sender.endsWith(QLatin1Char('X')))
        return {sender};
    return codes(QStringLiteral("select dwbm from tbldw where sjdwbm = ? or sjdwbm in "
                                "(select dwbm from tbldw where sjdwbm = ?) order by dwbm"),
                 {sender, sender});
}

QStringList unitsOutside(const QStringList &units)
{
    QStringList all = codes(QStringLiteral("select dwbm from tbldw order by dwbm"), {});
    for (const QString &u : units)
        all.removeAll(u);
    return all;
}

// The filling unit revises a project, adds one, withdraws its protection project and changes its telephone.
bool reviseFillingUnit()
{
    const QString projects = YearTable(QStringLiteral("tblxm"), Year);
    return Exec(QStringLiteral("update ") + projects +
                    QStringLiteral(" set xmmc = xmmc || '（修订）', sl = sl + 10 "
                                   "where dwbm = ? and qjbh = '0' and xmls = 1"),
                {FillingUnit}) &&
           Exec(QStringLiteral("insert into ") + projects +
                    QStringLiteral(" (xmls, qjbh, dwbm, xmmc, qjfs, sl, zysbjf, sjsbjf, qtjf, toqcid) "
                                   "values (9, '0', ?, '馆藏婚姻档案修裱（补报）', '修裱', 800, 12.5, 3, 1, '3')"),
                {FillingUnit}) &&
           Exec(QStringLiteral("delete from ") + projects + QStringLiteral(" where dwbm = ? and qjbh = '1'"),
                {FillingUnit}) &&
           Exec(QStringLiteral("update tbldw set lxdh = '0371-62190000' where dwbm = ?"), {FillingUnit});
}

} // namespace

class TestExchangeDemo : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { CloseDatabases(true); }
    void levelCollectsLevelBelow_data();
    void levelCollectsLevelBelow();
};

void TestExchangeDemo::levelCollectsLevelBelow_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("receiver");
    QTest::newRow("filling unit to county office") << FillingUnit << CountyOffice;
    QTest::newRow("county office to city office") << CountyOffice << CityOffice;
    QTest::newRow("city office to province office") << CityOffice << ProvinceOffice;
}

void TestExchangeDemo::levelCollectsLevelBelow()
{
    QFETCH(QString, sender);
    QFETCH(QString, receiver);
    QTemporaryDir senderHome, receiverHome, transfer;
    for (QTemporaryDir *home : {&senderHome, &receiverHome}) {
        QString error;
        QVERIFY2(BuildDemoInstallation(home->path(), DemoOptions(), &error), qPrintable(error));
    }

    QVERIFY(openHome(senderHome.path()));
    QVERIFY(reviseFillingUnit());
    const QStringList sentUnits = unitsSent(sender);
    QVERIFY(sentUnits.contains(FillingUnit));
    const auto sent = snapshot(sentUnits);
    const auto sentWithoutPasswords = snapshotWithoutPasswords(sentUnits);
    const QString package = transfer.filePath(QStringLiteral("package.ws"));
    QVERIFY(WriteUpwardPackage(sender, Year, package));

    QVERIFY(openHome(receiverHome.path()));
    // An office's own project at the receiver must survive its package.
    const bool office = sender.endsWith(QLatin1Char('X'));
    QVERIFY(
        !office ||
        Exec(QStringLiteral("insert into ") + YearTable(QStringLiteral("tblxm"), Year) +
                 QStringLiteral(" (xmls, qjbh, dwbm, xmmc, qjfs, sl) values (91, '0', ?, '本级档案抢救', '缩微', 50)"),
             {sender}));
    const QStringList others = unitsOutside(sentUnits + QStringList{sender});
    const auto othersBefore = snapshot(others);
    const auto ownBefore = snapshot({sender});
    QVERIFY(snapshotWithoutPasswords(sentUnits) != sentWithoutPasswords); // the receiver holds older rows

    int questions = 0;
    const CollectionOutcome outcome =
        Collector(PackageKind::Upward, receiver).run({package}, Year, [&questions](const QString &) {
            ++questions;
            return false;
        });
    QCOMPARE(outcome.status, CollectionOutcome::Completed);
    QCOMPARE(questions, 0);
    QCOMPARE(snapshot(sentUnits), sent);
    QCOMPARE(snapshot(others), othersBefore);
    if (office) {
        const auto ownAfter = snapshot({sender});
        for (const QString &t : YearTables(Year))
            if (t != QLatin1String("tbldw"))
                QCOMPARE(ownAfter.value(t), ownBefore.value(t));
    }
    // The filling unit's revision arrived as it was made (literal values, not read back from the sender).
    const QString projects = YearTable(QStringLiteral("tblxm"), Year);
    QCOMPARE(QueryValue(QStringLiteral("select xmmc from ") + projects +
                            QStringLiteral(" where dwbm = ? and qjbh = '0' and xmls = 9"),
                        {FillingUnit})
                 .toString(),
             QStringLiteral("馆藏婚姻档案修裱（补报）"));
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from ") + projects +
                            QStringLiteral(" where dwbm = ? and qjbh = '1'"),
                        {FillingUnit})
                 .toInt(),
             0);
    QCOMPARE(QueryValue(QStringLiteral("select lxdh from tbldw where dwbm = ?"), {FillingUnit}).toString(),
             QStringLiteral("0371-62190000"));
}

QTEST_MAIN(TestExchangeDemo)
#include "tst_exchange_demo.moc"
