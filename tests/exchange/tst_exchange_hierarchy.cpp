// Collection across the hierarchy: an office collects only the packages of the units one and two levels below it,
// units created or moved below it arrive once, and survey packages find the hierarchy on installations whose
// survey unit table was filled only by logins and by its synchronisation with the registry.
#include "ExchangeFixture.h"

#include "core/Database.h"
#include "core/Session.h"
#include "core/SurveyRegistry.h"
#include "exchange/CollectionWindow.h"
#include "exchange/Collector.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::test;

namespace {

const QString Year = QStringLiteral("2009");
const QString Central = QStringLiteral("411001X");
const QString County2 = QStringLiteral("410103X");     // a second county office of the city
const QString NewUnit = QStringLiteral("410102003");   // created at the county after the city's last package
const QString OtherCounty = QStringLiteral("410202X"); // a county office of the other city
const QString OtherCountyUnit = QStringLiteral("410202001");
const QString StrayUnit = QStringLiteral("410202009"); // unknown to the city, under the other city's county
const QStringList FillingUnits = {CityUnit, CountyUnitA, CountyUnitB, NewUnit, OtherUnit, OtherCountyUnit, StrayUnit};

// The hierarchy as the senders know it: the fixture's, under the central office, with a second county of the city
// to which unit B has moved, a county of the other city, and two units the city has not heard of yet.
bool InsertSenderHierarchy()
{
    return InsertHierarchy() &&
           InsertUnit(Central, QStringLiteral("国家档案局"), QStringLiteral("0"), QStringLiteral("110000"), 1) &&
           Exec(QStringLiteral("update tbldw set sjdwbm = ? where dwbm = ?"), {Central, Province}) &&
           InsertUnit(County2, QStringLiteral("二七区档案局"), City, QStringLiteral("410103"), 3) &&
           InsertUnit(OtherCounty, QStringLiteral("龙亭区档案局"), OtherCity, QStringLiteral("410202"), 3) &&
           InsertUnit(OtherCountyUnit, QStringLiteral("龙亭区档案馆"), OtherCounty, QStringLiteral("410202"), 3) &&
           InsertUnit(NewUnit, QStringLiteral("中原区新档案馆"), County, QStringLiteral("410102"), 3) &&
           InsertUnit(StrayUnit, QStringLiteral("龙亭区新档案馆"), OtherCounty, QStringLiteral("410202"), 3) &&
           Exec(QStringLiteral("update tbldw set sjdwbm = ? where dwbm = ?"), {County2, CountyUnitB});
}

// The receiver's registry before the packages arrive: unit B still under its first county, the two new units
// unknown.
bool TurnIntoReceiverRegistry(bool survey = false)
{
    return Exec(QStringLiteral("update tbldw set sjdwbm = ? where dwbm = ?"), {County, CountyUnitB}, survey) &&
           Exec(QStringLiteral("delete from tbldw where dwbm in (?, ?)"), {NewUnit, StrayUnit}, survey);
}

// The units a package of `sender` carries, as the sender's registry places them.
QStringList UnitsSent(const QString &sender, bool survey = false)
{
    if (!sender.endsWith(QLatin1Char('X')))
        return {sender};
    QStringList out;
    Recordset rs;
    if (OpenRecordset(rs,
                      QStringLiteral("select dwbm from tbldw where sjdwbm = ? or sjdwbm in "
                                     "(select dwbm from tbldw where sjdwbm = ?)"),
                      {sender, sender}, survey ? Db::Survey : Db::Main))
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.text(QStringLiteral("dwbm"));
    return out;
}

QStringList AllUnits()
{
    QStringList out;
    Recordset rs;
    if (OpenRecordset(rs, QStringLiteral("select dwbm from tbldw")))
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.text(QStringLiteral("dwbm"));
    return out;
}

QString RefusalText(const QString &sender, const QString &receiver)
{
    return QStringLiteral("上报文件的单位") + sender + QStringLiteral("不是本单位（") + receiver +
           QStringLiteral("）的下级单位，该文件未收集");
}

void AddSenderCases()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("unit directly below") << CityUnit << City << true;
    QTest::newRow("unit of a county below") << CountyUnitA << City << true;
    QTest::newRow("county office below") << County << City << true;
    QTest::newRow("county the moved unit joined") << County2 << City << true;
    QTest::newRow("county of another city") << OtherCounty << City << false;
    QTest::newRow("unit of another city's county") << OtherCountyUnit << City << false;
    QTest::newRow("province above") << Province << City << false;
    QTest::newRow("the office itself") << City << City << false;
    QTest::newRow("central office collects a province") << Province << Central << true;
}

} // namespace

class TestExchangeHierarchy : public QObject
{
    Q_OBJECT

private slots:
    void upwardPackageFromBelow_data();
    void upwardPackageFromBelow();
    void surveyPackageFromBelow_data();
    void surveyPackageFromBelow();
    void refusedFileDoesNotStopTheRun();
};

void TestExchangeHierarchy::upwardPackageFromBelow_data()
{
    AddSenderCases();
    QTest::newRow("unit created at the county") << NewUnit << City << true;
    QTest::newRow("unknown unit under another city") << StrayUnit << City << false;
}

void TestExchangeHierarchy::upwardPackageFromBelow()
{
    QFETCH(QString, sender);
    QFETCH(QString, receiver);
    QFETCH(bool, accepted);
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(InsertSenderHierarchy());
    for (const QString &unit : FillingUnits)
        QVERIFY(InsertUnitData(Year, unit, 2, QStringLiteral("新")));
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("p.ws"));
    QVERIFY(WriteUpwardPackage(sender, Year, package));
    const QStringList sentUnits = UnitsSent(sender);
    const auto sent = Snapshot(sentUnits, Year);

    // The receiver: its own registry and older rows of every unit it knows.
    QVERIFY(TurnIntoReceiverRegistry());
    for (const QString &t : YearTables(Year))
        if (t != QLatin1String("tbldw"))
            QVERIFY(Exec(QStringLiteral("delete from ") + t));
    for (const QString &unit : AllUnits())
        QVERIFY(InsertUnitData(Year, unit, 1, QStringLiteral("旧")));
    const QString before = Digest(YearTables(Year));
    QStringList others = AllUnits();
    for (const QString &unit : sentUnits + QStringList{sender})
        others.removeAll(unit);
    const auto othersBefore = Snapshot(others, Year);

    int questions = 0;
    const CollectionOutcome outcome =
        Collector(PackageKind::Upward, receiver).run({package}, Year, [&](const QString &) {
            return ++questions, false;
        });
    QCOMPARE(questions, 0);
    QCOMPARE(outcome.files.size(), 1);
    const FileMergeResult &file = outcome.files.first();
    if (!accepted) {
        QCOMPARE(outcome.status, CollectionOutcome::Failed);
        QVERIFY(file.senderRefused);
        QCOMPARE(file.error, RefusalText(sender, receiver));
        QCOMPARE(Digest(YearTables(Year)), before);
        return;
    }
    QCOMPARE(outcome.status, CollectionOutcome::Completed);
    QVERIFY(file.merged);
    QCOMPARE(Snapshot(sentUnits, Year), sent);
    QCOMPARE(Snapshot(others, Year), othersBefore);
    if (sender == County2) {
        // The moved unit is once in the registry, under its new county, with its rows once.
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from tbldw where dwbm = ?"), {CountyUnitB}).toInt(), 1);
        QCOMPARE(QueryValue(QStringLiteral("select sjdwbm from tbldw where dwbm = ?"), {CountyUnitB}).toString(),
                 County2);
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from tblxm2009 where dwbm = ?"), {CountyUnitB}).toInt(), 2);
    }
}

void TestExchangeHierarchy::surveyPackageFromBelow_data()
{
    AddSenderCases();
    // Survey packages carry no unit sheet: the receiving registry must know the sender (through the county's
    // upward package for a new unit).
    QTest::newRow("unit created at the county, known") << NewUnit << City << true;
    QTest::newRow("unit the registry does not know") << StrayUnit << City << false;
}

void TestExchangeHierarchy::surveyPackageFromBelow()
{
    QFETCH(QString, sender);
    QFETCH(QString, receiver);
    QFETCH(bool, accepted);
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(InsertSenderHierarchy());
    // As in a real installation, the survey unit table holds only what its synchronisation brings.
    QVERIFY(Exec(QStringLiteral("delete from tbldw"), {}, true));
    QVERIFY(SynchroniseSurveyRegistry());
    for (const QString &unit : FillingUnits)
        for (int serial = 1; serial <= 2; ++serial)
            QVERIFY(InsertSurveyItem(unit, serial, QStringLiteral("新")));
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("p.wz"));
    QVERIFY(WriteSurveyPackage(sender, package));
    const QStringList sentUnits = UnitsSent(sender, true);
    const QStringList sent = Rows(QStringLiteral("tblxm"), sentUnits, true);

    // The receiver: its survey unit table from before unit B moved and the new unit was created (the registry has
    // heard of both from the county's upward package since), the stray unit unknown, older items of every unit.
    QVERIFY(TurnIntoReceiverRegistry(true));
    QVERIFY(Exec(QStringLiteral("delete from tbldw where dwbm = ?"), {StrayUnit}));
    QVERIFY(Exec(QStringLiteral("delete from tblxm"), {}, true));
    for (const QString &unit : AllUnits())
        QVERIFY(InsertSurveyItem(unit, 1, QStringLiteral("旧")));
    const QString before = Digest({QStringLiteral("tblxm")}, true);
    QStringList others = AllUnits();
    for (const QString &unit : sentUnits + QStringList{sender})
        others.removeAll(unit);
    const QStringList othersBefore = Rows(QStringLiteral("tblxm"), others, true);

    int questions = 0;
    const CollectionOutcome outcome =
        Collector(PackageKind::Survey, receiver).run({package}, Year, [&](const QString &) {
            return ++questions, false;
        });
    QCOMPARE(questions, 0);
    QCOMPARE(outcome.files.size(), 1);
    const FileMergeResult &file = outcome.files.first();
    if (!accepted) {
        QCOMPARE(outcome.status, CollectionOutcome::Failed);
        QVERIFY(file.senderRefused);
        QCOMPARE(file.error, RefusalText(sender, receiver));
        QCOMPARE(Digest({QStringLiteral("tblxm")}, true), before);
        return;
    }
    QCOMPARE(outcome.status, CollectionOutcome::Completed);
    QVERIFY2(file.merged, qPrintable(file.error));
    QCOMPARE(Rows(QStringLiteral("tblxm"), sentUnits, true), sent);
    QCOMPARE(Rows(QStringLiteral("tblxm"), others, true), othersBefore);
    if (sender == County2) {
        QCOMPARE(
            QueryValue(QStringLiteral("select sjdwbm from tbldw where dwbm = ?"), {CountyUnitB}, Db::Survey).toString(),
            County2);
        QCOMPARE(
            QueryValue(QStringLiteral("select count(*) from tblxm where dwbm = ?"), {CountyUnitB}, Db::Survey).toInt(),
            2);
    }
}

void TestExchangeHierarchy::refusedFileDoesNotStopTheRun()
{
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(InsertSenderHierarchy());
    for (const QString &unit : {CityUnit, CountyUnitA, OtherUnit})
        QVERIFY(InsertUnitData(Year, unit, 2, QStringLiteral("新")));
    QTemporaryDir dir;
    // In list order: another city's unit between two units of the city.
    QVERIFY(WriteUpwardPackage(CityUnit, Year, dir.filePath(QStringLiteral("1.ws"))));
    QVERIFY(WriteUpwardPackage(OtherUnit, Year, dir.filePath(QStringLiteral("2.ws"))));
    QVERIFY(WriteUpwardPackage(CountyUnitA, Year, dir.filePath(QStringLiteral("3.ws"))));
    const auto sent = Snapshot({CityUnit, CountyUnitA}, Year);
    for (const QString &t : YearTables(Year))
        if (t != QLatin1String("tbldw"))
            QVERIFY(Exec(QStringLiteral("delete from ") + t));
    QVERIFY(InsertUnitData(Year, OtherUnit, 1, QStringLiteral("旧")));
    const auto otherBefore = Snapshot({OtherUnit}, Year);

    ScopedScriptedInteraction ui;
    Session().CurrentUnitCode = City;
    Session().CurrentYear = Year;
    CollectionWindow win;
    win.setFolder(dir.path());
    win.findChild<QPushButton *>(QStringLiteral("cmdSelectAll"))->click();
    win.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    QCOMPARE(ui->texts(),
             QStringList({QStringLiteral("2.ws：") + RefusalText(OtherUnit, City), QStringLiteral("收集完成")}));
    QCOMPARE(win.statusText(), QStringLiteral("完成"));
    QCOMPARE(Snapshot({CityUnit, CountyUnitA}, Year), sent);
    QCOMPARE(Snapshot({OtherUnit}, Year), otherBefore);
    // The result table: seven sheets for each collected file, one line without counts for the refused one.
    auto *table = win.findChild<QTableWidget *>(QStringLiteral("tblResult"));
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 15);
    QCOMPARE(table->item(7, 0)->text(), QStringLiteral("2.ws"));
    QCOMPARE(table->item(7, 3)->text(), QString());
    QCOMPARE(table->item(7, 7)->text(), QStringLiteral("未收集：") + RefusalText(OtherUnit, City));
    QCOMPARE(table->item(9, 7)->text(), QStringLiteral("已收集"));
    // KORVATH_SCREENSHOTS=<folder> keeps a picture of the window for a look.
    if (qEnvironmentVariableIsSet("KORVATH_SCREENSHOTS")) {
        win.resize(900, 600);
        win.grab().save(QDir(qEnvironmentVariable("KORVATH_SCREENSHOTS")).filePath(QStringLiteral("refused.png")));
    }
}

QTEST_MAIN(TestExchangeHierarchy)
#include "tst_exchange_hierarchy.moc"
