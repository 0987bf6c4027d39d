// End to end on the demo installation: a filling unit declares rescue projects linked to its survey items, an
// acquisition and a protection project through the entry windows; the survey-link check made before reporting
// upward passes, and its county office collects the package with the projects and their full texts.
#include "ExchangeFixture.h"

#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "declaration/ProtectionProjectWindow.h"
#include "declaration/RescueProjectWindow.h"
#include "demo/DemoData.h"
#include "exchange/Collector.h"
#include "exchange/UploadChecks.h"
#include "support/TestInstallation.h"
#include "support/WindowDriver.h"
#include "widgets/WindowRegistry.h"

#include <QComboBox>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using test::WindowDriver;

namespace {

// The same year and unit codes serve both homes, and the year matches the 2009 suffix of the
// tables queried below.
const QString kYear = QStringLiteral("2009");
const QString kUnit = QStringLiteral("410122001");
const QString kCounty = QStringLiteral("410122X");

// Takes the place of the window registered as frm_抢救工作内容 in this test. It keeps whatever setGZNR
// is given and returns it from getGZNR, so declare() can feed each project's full text through the
// modal handler.
class TextEditorDouble : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;
    Q_INVOKABLE void setGZNR(const QString &text) { m_text = text; }
    Q_INVOKABLE QString getGZNR() const { return m_text; }
    // Exists so that calling setReadOnly by name succeeds; the flag has no effect here.
    Q_INVOKABLE void setReadOnly(bool) {}

private:
    QString m_text;
};

// Switches the process to another installation. It closes the open databases, points the home
// directory at home, resets the session to default values, sets year and unit, and opens the main
// and survey databases. It returns false at the first failed step, before ApplicationDate is read
// for the year and unit.
bool openHome(const QString &home, const QString &unit)
{
    CloseDatabases(true);
    SetHomeDir(home);
    Session() = SessionValues();
    Session().CurrentYear = kYear;
    Session().CurrentUnitCode = unit;
    if (!InitDatabaseParameters() || !OpenMainDatabase() || !OpenSurveyDatabase())
        return false;
    Session().ApplicationDate = GetApplicationDate(kYear, unit);
    return true;
}

// Fills the fields in the order of `controls`, chooses the period and saves.
bool declare(WindowDriver &d, const QStringList &controls, const QStringList &values, const QString &fullText,
             ScriptedInteraction &ui)
{
    // The lambda captures fullText by value, so it stays valid after declare returns. Every modal
    // dialog opened afterwards gets the text through setGZNR and reports Accepted.
    ui.modalHandler = [fullText](QObject *dialog) {
        QMetaObject::invokeMethod(dialog, "setGZNR", Q_ARG(QString, fullText));
        return int(QDialog::Accepted);
    };
    QComboBox *period = nullptr;
    // Each step stops the declaration at its first failure, and the period pointer is only set
    // once find has filled it.
    if (!d.click(QStringLiteral("CMDZJ")) || !d.fill(controls, values) || !d.find(QStringLiteral("COMSSZQ"), &period))
        return false;
    period->setCurrentIndex(11);
    // Messages are cleared just before cmdXX and CMDBC, so lastText checks this save's message and
    // not one left from an earlier project.
    ui.clear();
    return d.click(QStringLiteral("cmdXX")) && d.click(QStringLiteral("CMDBC")) &&
           ui.lastText() == QStringLiteral("信息保存成功");
}

// Each project of the unit becomes qjbh-xmls|name|toqcid|zysbjf|full text, ordered by qjbh then
// xmls and joined with ';'. The full text is joined from tblbz2009 by qjgznr and unit, and
// coalesce turns a missing link or text into an empty field. The result reads like
// "0-1|民国档案修裱|...", so two homes compare as one string.
QString projectLines(const QString &unit)
{
    return QueryValue(QStringLiteral("select group_concat(line, ';') from (select p.qjbh||'-'||p.xmls||'|'||p.xmmc||'|'"
                                     "||coalesce(p.toqcid,'')||'|'||p.zysbjf||'|'||coalesce(b.bz,'') as line from "
                                     "tblxm2009 p left join tblbz2009 b on b.bm=p.qjgznr and b.dwbm=p.dwbm "
                                     "where p.dwbm=? order by p.qjbh, p.xmls)"),
                      {unit})
        .toString();
}

} // namespace

class TestDeclarationDemo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Registered once, before any window is built, so every declaration in the run opens this
        // dialog under that name.
        RegisterWindow(QStringLiteral("frm_抢救工作内容"),
                       [](QWidget *parent) -> QDialog * { return new TextEditorDouble(parent); });
    }
    void cleanupTestCase() { CloseDatabases(true); }

    void unitDeclaresAndCountyCollects()
    {
        // All three directories are removed when the test function returns.
        QTemporaryDir unitHome, countyHome, transfer;
        // Both homes are built from the same demo data, so the county starts with its own copy of
        // the unit's rows.
        for (QTemporaryDir *home : {&unitHome, &countyHome}) {
            QString error;
            QVERIFY2(BuildDemoInstallation(home->path(), DemoOptions(), &error), qPrintable(error));
        }
        QVERIFY(openHome(unitHome.path(), kUnit));
        QVERIFY(!Session().ApplicationDate.isEmpty());
        // The unit starts its declaration of the year afresh.
        QVERIFY(test::Exec(QStringLiteral("delete from tblbz2009 where dwbm=? and bm in (select qjgznr from tblxm2009 "
                                          "where dwbm=?)"),
                           {kUnit, kUnit}));
        // Texts go first because their bm values are found through the projects' qjgznr, which
        // this delete removes.
        QVERIFY(test::Exec(QStringLiteral("delete from tblxm2009 where dwbm=?"), {kUnit}));

        ScopedScriptedInteraction ui;
        {
            // Each window sits in its own block, so it is destroyed before the next one is built.
            RescueProjectWindow w;
            // The first two survey items link the two rescue projects; the third project is
            // declared without one.
            const QStringList items = w.surveyItems();
            QVERIFY(items.size() >= 2);
            WindowDriver d(&w);
            const QStringList controls = {
                QStringLiteral("TXTXMLS"),   QStringLiteral("TXTXMMC"),   QStringLiteral("TXTQJFS"),
                QStringLiteral("TxtQCID"),   QStringLiteral("txtQJGZNR"), QStringLiteral("TXTQJSL"),
                QStringLiteral("TXTSQJFZY"), QStringLiteral("TXTSQJFSJ"), QStringLiteral("TXTSQJFQT")};
            // Values are given in the same order as controls.
            QVERIFY(declare(d, controls,
                            {"1", "民国档案修裱", "修裱", items.at(0), "修裱破损案卷", "300", "6", "1", "0.5"},
                            QStringLiteral("修裱全文"), ui.scripted));
            QVERIFY(declare(d, controls, {"2", "婚姻档案缩微", "缩微", items.at(1), "缩微拍摄", "800", "4.5", "1", "0"},
                            QStringLiteral("缩微全文"), ui.scripted));
            QVERIFY(declare(d, controls, {"3", "散存档案征集", "档案征集", "", "征集散存档案", "50", "2", "0", "0"},
                            QStringLiteral("征集全文"), ui.scripted));
        }
        {
            ProtectionProjectWindow w;
            WindowDriver d(&w);
            QVERIFY(declare(d,
                            {QStringLiteral("TXTXMLS"), QStringLiteral("TXTXMMC"), QStringLiteral("TXTJZBHRL"),
                             QStringLiteral("TXTSQJFZY"), QStringLiteral("TXTSQJFSJ"), QStringLiteral("TXTSQJFQT"),
                             QStringLiteral("txtBHGZNR")},
                            {"1", "特藏库改造", "2000", "20", "5", "1", "改造库房"}, QStringLiteral("改造全文"),
                            ui.scripted));
        }
        // Four projects give three separators.
        const QString declared = projectLines(kUnit);
        QCOMPARE(declared.count(QLatin1Char(';')), 3);
        // The first rescue project is expected under qjbh 0 with xmls 1.
        QVERIFY2(declared.startsWith(QStringLiteral("0-1|民国档案修裱|")), qPrintable(declared));
        // Every year that the survey-link check covers must pass for the unit.
        for (const QString &year : UploadChecks::surveyLinkYears(kYear))
            QVERIFY2(UploadChecks::surveyLinksComplete(kUnit, year), qPrintable(year));
        // The demo leaves room under the county's control number for what the unit declared.
        QVERIFY(UploadChecks::withinControlNumber(kUnit, kYear, false));

        const QString package = transfer.filePath(QStringLiteral("unit.ws"));
        // The package is written from the unit's home before the process switches to the county's.
        QVERIFY(test::WriteUpwardPackage(kUnit, kYear, package));
        QVERIFY(openHome(countyHome.path(), kCounty));
        // Before collection the county's rows for the unit differ, so the equality at the end
        // shows that the collection brought the declared projects and texts.
        QVERIFY(projectLines(kUnit) != declared);
        const CollectionOutcome outcome =
            Collector(PackageKind::Upward, kCounty).run({package}, kYear, [](const QString &) { return false; });
        QCOMPARE(outcome.status, CollectionOutcome::Completed);
        QCOMPARE(projectLines(kUnit), declared);
    }
};

QTEST_MAIN(TestDeclarationDemo)
#include "tst_declaration_demo.moc"
