// Survey exchange on installations set up as real ones: the survey unit table holds only what logins and its
// synchronisation with the registry bring. County units upload, the county office collects and uploads, the city
// collects; an office without units below is asked before it writes an empty package.
#include "ExchangeFixture.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "exchange/SurveyCollectionWindow.h"
#include "exchange/SurveyUploadWindow.h"
#include "support/TestInstallation.h"
#include "survey/SurveyLoginWindow.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::test;

namespace {

const QString Password = QStringLiteral("mima2009");

// A new installation whose registry holds the fixture hierarchy and whose survey unit table is empty, as the
// program's own set-up leaves it.
bool SetUpInstallation()
{
    return InsertHierarchy() && Exec(QStringLiteral("update tbldw set mm = ?"), {HashPassword(Password)}) &&
           Exec(QStringLiteral("delete from tbldw"), {}, true);
}

// Logs in through the survey login window.
bool LogIn(const QString &unit)
{
    ScopedScriptedInteraction ui;
    SurveyLoginWindow login(false, false);
    login.findChild<QLineEdit *>(QStringLiteral("TXTDW"))->setText(unit);
    login.findChild<QLineEdit *>(QStringLiteral("TXTMM"))->setText(Password);
    login.findChild<QPushButton *>(QStringLiteral("CMDDL"))->click();
    if (!ui->messages.isEmpty())
        qWarning() << ui->texts();
    return login.result() == QDialog::Accepted && Session().CurrentUnitCode == unit;
}

// Uploads through the upload window into `target`; the questions and messages shown are returned.
QStringList Upload(const QString &target, const QList<bool> &answers = {})
{
    ScopedScriptedInteraction ui;
    for (bool a : answers)
        ui->answers.enqueue(a);
    SurveyUploadWindow win;
    win.setFilePath(target);
    win.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    return ui->texts(); // questions included
}

QStringList Collect(const QString &folder)
{
    ScopedScriptedInteraction ui;
    SurveyCollectionWindow win;
    win.setFolder(folder);
    win.findChild<QPushButton *>(QStringLiteral("cmdSelectAll"))->click();
    win.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    return ui->texts(); // questions included
}

} // namespace

class TestExchangeInstallations : public QObject
{
    Q_OBJECT

private slots:
    void countyUnitsToCountyToCity();
    void officeWithoutUnitsBelowAsks();
};

void TestExchangeInstallations::countyUnitsToCountyToCity()
{
    QTemporaryDir toCounty, toCity;
    QStringList unitItems;
    // Each county unit in its own installation: log in, enter items, upload.
    for (const QString &unit : {CountyUnitA, CountyUnitB}) {
        TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(SetUpInstallation());
        QVERIFY(LogIn(unit));
        for (int serial = 1; serial <= 3; ++serial)
            QVERIFY(InsertSurveyItem(unit, serial, unit.right(1)));
        QCOMPARE(Upload(toCounty.filePath(unit + QStringLiteral(".wz"))), QStringList{QStringLiteral("上报完成")});
        unitItems += Rows(QStringLiteral("tblxm"), {unit}, true);
    }
    unitItems.sort();
    QCOMPARE(unitItems.size(), 6);

    // The county office collects both and uploads.
    {
        TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(SetUpInstallation());
        QVERIFY(LogIn(County));
        QCOMPARE(Collect(toCounty.path()), QStringList{QStringLiteral("收集完成")});
        QCOMPARE(Rows(QStringLiteral("tblxm"), {CountyUnitA, CountyUnitB}, true), unitItems);
        QCOMPARE(Upload(toCity.filePath(QStringLiteral("county.wz"))), QStringList{QStringLiteral("上报完成")});
    }

    // The city holds older items of the county's units and collects the county's package.
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(SetUpInstallation());
    QVERIFY(LogIn(City));
    QVERIFY(InsertSurveyItem(CountyUnitA, 7, QStringLiteral("过时")));
    QVERIFY(InsertSurveyItem(CityUnit, 1, QStringLiteral("市")));
    const QStringList cityOwn = Rows(QStringLiteral("tblxm"), {CityUnit}, true);
    QCOMPARE(Collect(toCity.path()), QStringList{QStringLiteral("收集完成")});
    QCOMPARE(Rows(QStringLiteral("tblxm"), {CountyUnitA, CountyUnitB}, true), unitItems);
    QCOMPARE(Rows(QStringLiteral("tblxm"), {CityUnit}, true), cityOwn);
}

void TestExchangeInstallations::officeWithoutUnitsBelowAsks()
{
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(SetUpInstallation());
    QVERIFY(Exec(QStringLiteral("delete from tbldw where sjdwbm = ?"), {County}));
    QVERIFY(LogIn(County));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("county.wz"));
    const QString question =
        QStringLiteral("单位信息中本单位没有下级单位，上报文件将不含任何单位的清查项目。是否仍要上报？");
    QCOMPARE(Upload(target, {false}), QStringList{question});
    QVERIFY(!QFile::exists(target));
    QCOMPARE(Upload(target, {true}),
             QStringList({question, QStringLiteral("上报完成，但上报文件不含任何下级单位的清查项目")}));
    QVERIFY(QFile::exists(target));
}

QTEST_MAIN(TestExchangeInstallations)
#include "tst_exchange_installations.moc"
