// Rescue and protection project entry: the validation order of both windows, saving a project with its full text
// in one transaction, the survey item link, units other than the logged-in one, projects without a text
// identifier, the preset project and the method picker.
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "declaration/ProtectionProjectWindow.h"
#include "declaration/RescueProjectWindow.h"
#include "support/TestInstallation.h"
#include "support/WindowDriver.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace kv;
using test::WindowDriver;

namespace {

// kUnit is the logged-in unit set in init and owns the survey items and preset project 5.
// kOtherUnit owns the projects that tests acting as kOffice open. kOffice becomes the current unit
// code in those tests.
const QString kUnit = QStringLiteral("410122001");
const QString kOtherUnit = QStringLiteral("410122002");
const QString kOffice = QStringLiteral("410122X");

// Stand-ins for the work-content editor and the method picker, reached by window name as the real ones are.
class TextEditorDouble : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;
    // Whatever the window passes to setGZNR before the dialog runs is what answerEditor reports as
    // shown. The text held here after acceptance is what the window saves as the work content.
    Q_INVOKABLE void setGZNR(const QString &text) { m_text = text; }
    Q_INVOKABLE QString getGZNR() const { return m_text; }
    Q_INVOKABLE void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool readOnly() const { return m_readOnly; }

private:
    QString m_text;
    bool m_readOnly = false;
};

class MethodPickerDouble : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;
    // The window puts the current method here before the picker runs and reads it back after
    // acceptance. methodPickerFillsTheMethod checks both directions.
    Q_INVOKABLE void setSelection(const QString &text) { m_selection = text; }
    Q_INVOKABLE QString selection() const { return m_selection; }

private:
    QString m_selection;
};

// The editor is answered by typing `text` and confirming; the text it was opened with is kept in `shown`.
void answerEditor(ScriptedInteraction &ui, const QString &text, QString *shown = nullptr)
{
    // The text and the pointer are captured by value, so the handler outlives this call, but
    // *shown must still be alive when the editor opens. Any other modal dialog gets 0, the value
    // of QDialog::Rejected.
    ui.modalHandler = [text, shown](QObject *dialog) {
        auto *editor = qobject_cast<TextEditorDouble *>(dialog);
        if (!editor)
            return 0;
        if (shown)
            *shown = editor->getGZNR();
        editor->setGZNR(text);
        return int(QDialog::Accepted);
    };
}

QString projectsTable()
{
    return QStringLiteral("tblxm2009");
}

// Reads the first column of the first row of a query, with positional bindings, through
// QueryValue.
QVariant value(const QString &sql, const QVariantList &values = {})
{
    return QueryValue(sql, values);
}

// Counts one kind of project across all units: qjbh '0' is rescue and '1' is protection here. The
// preset project 5 makes the rescue count start at 1.
int projectCount(const QString &flag)
{
    return value(QStringLiteral("select count(*) from tblxm2009 where qjbh=?"), {flag}).toInt();
}

// Inserts a project with fixed method, period 6, quantity 10 and applied amounts 8/2/1. textId
// goes into qjgznr, so QVariant() leaves the project without a text identifier. surveyItem goes
// into toqcid as the bare code, such as "2".
bool addProject(const QString &unit, const QString &flag, int serial, const QString &name, const QVariant &textId,
                const QString &surveyItem = QString())
{
    return test::Exec(
        QStringLiteral("insert into tblxm2009(xmls,qjbh,dwbm,xmmc,sszq,qjfs,sl,zysbjf,sjsbjf,qtjf,qjgznrjj,"
                       "qjgznr,toqcid) values(?,?,?,?,6,'修裱',10,8,2,1,'简述',?,?)"),
        {serial, flag, unit, name, textId, surveyItem});
}

// Survey items always belong to kUnit and year 2009. The window refers to them as "[serial]name",
// such as "[1]民国档案".
bool addSurveyItem(int serial, const QString &name)
{
    return test::Exec(QStringLiteral("insert into tblxm(xmls,qjbh,dwbm,xmmc,nd) values(?,'0',?,?,2009)"),
                      {serial, kUnit, name}, true);
}

// findText returns -1 for a text the list lacks, and setCurrentIndex(-1) clears the choice. That
// is how an empty period text leaves the period unchosen.
bool choosePeriod(WindowDriver &d, const QString &text)
{
    QComboBox *period = nullptr;
    if (!d.find(QStringLiteral("COMSSZQ"), &period))
        return false;
    period->setCurrentIndex(period->findText(text));
    return true;
}

// kRescueControls and kRescueGood pair up index by index, and fillCase relies on that order. The
// good amounts 10/2/1 clear the limits 5/1/0.5 set in init, and item [1] is not yet linked to any
// project.
const QStringList kRescueControls = {
    QStringLiteral("TXTXMLS"),   QStringLiteral("TXTXMMC"),   QStringLiteral("TXTQJFS"),
    QStringLiteral("TxtQCID"),   QStringLiteral("txtQJGZNR"), QStringLiteral("TXTQJSL"),
    QStringLiteral("TXTSQJFZY"), QStringLiteral("TXTSQJFSJ"), QStringLiteral("TXTSQJFQT")};
const QStringList kRescueGood = {QStringLiteral("7"),
                                 QStringLiteral("婚姻登记档案抢救"),
                                 QStringLiteral("修裱"),
                                 QStringLiteral("[1]民国档案"),
                                 QStringLiteral("修复破损案卷"),
                                 QStringLiteral("120"),
                                 QStringLiteral("10"),
                                 QStringLiteral("2"),
                                 QStringLiteral("1")};
// The same pairing holds for the protection controls. Serial 3 is free, while protectionValidation
// takes 8, and the last control is the work-content text.
const QStringList kProtectionControls = {
    QStringLiteral("TXTXMLS"),   QStringLiteral("TXTXMMC"),   QStringLiteral("TXTJZBHRL"),
    QStringLiteral("TXTTCKMJ"),  QStringLiteral("TXTZJSB"),   QStringLiteral("TXTSQJFZY"),
    QStringLiteral("TXTSQJFSJ"), QStringLiteral("TXTSQJFQT"), QStringLiteral("txtBHGZNR")};
const QStringList kProtectionGood = {QStringLiteral("3"),  QStringLiteral("特藏库建设"), QStringLiteral("500"),
                                     QStringLiteral("80"), QStringLiteral("12"),         QStringLiteral("20"),
                                     QStringLiteral("5"),  QStringLiteral("1"),          QStringLiteral("密集架")};

// Applies "CONTROL=value" changes to a row of good values; "COMSSZQ=" leaves the period unchosen.
bool fillCase(WindowDriver &d, const QStringList &controls, QStringList values, const QStringList &changes)
{
    // The period defaults to "06" unless a change names COMSSZQ. section(…, 1) keeps everything
    // after the first '=', so a value may itself contain '='. For example, {"TXTQJSL=许多",
    // "TXTSQJFZY="} replaces entries 5 and 6 of the good row.
    QString period = QStringLiteral("06");
    for (const QString &change : changes) {
        const QString control = change.section(QLatin1Char('='), 0, 0);
        const QString text = change.section(QLatin1Char('='), 1);
        if (control == QLatin1String("COMSSZQ"))
            period = text;
        else
            values[controls.indexOf(control)] = text;
    }
    // The text controls are filled before the period is chosen, and either step failing fails the
    // case.
    return d.fill(controls, values) && choosePeriod(d, period);
}

} // namespace

// Each test starts from a fresh installation and session built in init. The window under test
// opens its helper dialogs by name, and the scripted interaction answers them.
class TestProjectEntry : public QObject
{
    Q_OBJECT
private slots:
    // The factories are registered once for the whole run. The windows then find these dialogs
    // under the same names in every test.
    void initTestCase()
    {
        RegisterWindow(QStringLiteral("frm_抢救工作内容"),
                       [](QWidget *parent) -> QDialog * { return new TextEditorDouble(parent); });
        RegisterWindow(QStringLiteral("frm_选择抢救方式"),
                       [](QWidget *parent) -> QDialog * { return new MethodPickerDouble(parent); });
    }

    // AmountLimits are the minimum central, provincial and other amounts, matching the 5, 1 and
    // 0.5 in the messages. ApplicationDate becomes the stored sqsj. Project 5's text id is the one
    // deleteRemovesProjectAndItsText gives a text.
    void init()
    {
        m_inst.reset(new test::TestInstallation);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        Session().CurrentUnitCode = kUnit;
        Session().CurrentYear = QStringLiteral("2009");
        Session().ApplicationDate = QStringLiteral("20090310");
        Session().AmountLimits = {5, 1, 0.5};
        QVERIFY(addSurveyItem(1, QStringLiteral("民国档案")));
        QVERIFY(addSurveyItem(2, QStringLiteral("土地档案")));
        // Project 5 already rescues item 2.
        QVERIFY(addProject(kUnit, QStringLiteral("0"), 5, QStringLiteral("土地档案修复"), 200903100000000001LL,
                           QStringLiteral("2")));
    }
    void cleanup() { m_inst.reset(); }

    // Each row breaks one or two fields of the good row, and exactly one message must appear.
    // Paired rows pin the order of checks. An empty quantity is reported before an empty central
    // amount. An empty central amount is reported before a non-numeric quantity.
    void rescueValidation_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const auto row = [](const char *name, const QStringList &changes, const char *message, const char *focus) {
            QTest::newRow(name) << changes << QString::fromUtf8(message) << QString::fromUtf8(focus);
        };
        row("serial empty", {"TXTXMLS="}, "项目编码不许空", "TXTXMLS");
        row("serial not a number", {"TXTXMLS=七"}, "项目编码请填写数字", "TXTXMLS");
        row("name empty", {"TXTXMMC="}, "项目名称不许空", "TXTXMMC");
        row("method empty", {"TXTQJFS="}, "抢救方式不许空", "TXTQJFS");
        row("survey item empty", {"TxtQCID="}, "清查项目不许空", "TxtQCID");
        row("survey item without brackets", {"TxtQCID=民国档案"}, "清查项目输入不合法,格式为 '[代码]名称' ", "TxtQCID");
        // Code 1 exists but under another name, so the code and the name must match together.
        row("survey item unknown", {"TxtQCID=[1]土地档案"}, "清查项目不存在,请重新填写", "TxtQCID");
        // Item 2 is already linked by project 5, so a new project may not take it.
        row("survey item linked twice", {"TxtQCID=[2]土地档案"}, "清查项目重复,请重新填写", "TxtQCID");
        row("work content empty", {"txtQJGZNR="}, "抢救工作内容不许空", "txtQJGZNR");
        row("quantity empty", {"TXTQJSL=", "TXTSQJFZY="}, "抢救数量不许空", "TXTQJSL");
        row("central empty before a bad quantity", {"TXTQJSL=许多", "TXTSQJFZY="}, "申请经费（中央）不许空",
            "TXTSQJFZY");
        row("quantity not a number", {"TXTQJSL=许多"}, "抢救数量请填写数字", "TXTQJSL");
        row("central not a number", {"TXTSQJFZY=十"}, "申请经费（中央）请填写数字", "TXTSQJFZY");
        row("central below its minimum", {"TXTSQJFZY=4.99"}, "申请经费（中央）不能小于5万元", "TXTSQJFZY");
        // An empty provincial amount gets the "fill in a number" message, not the "may not be
        // empty" one.
        row("provincial empty", {"TXTSQJFSJ="}, "申请经费（省级）请填写数字", "TXTSQJFSJ");
        row("provincial below its minimum", {"TXTSQJFSJ=0.9"}, "申请经费（省级）不能小于1万元", "TXTSQJFSJ");
        row("other not a number", {"TXTSQJFQT=一"}, "申请经费（其他）请填写数字", "TXTSQJFQT");
        row("other below its minimum", {"TXTSQJFQT=0.1"}, "申请经费（其他）不能小于0.5万元", "TXTSQJFQT");
        row("period not chosen", {"COMSSZQ="}, "实施周期不许空", "COMSSZQ");
        // Item [1] is used so that only the duplicate serial 5 can fail.
        row("serial taken", {"TXTXMLS=5", "TxtQCID=[1]民国档案"}, "项目编码重复,请重新填写", "TXTXMLS");
    }
    // Each case enters add mode, fills the row and saves. save() must return false and show one
    // message. Focus must move to the failing control, and only the preset project may remain.
    void rescueValidation()
    {
        QFETCH(QStringList, changes);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ScopedScriptedInteraction ui;
        RescueProjectWindow w;
        WindowDriver d(&w);
        w.show();
        // The window must be active, or focusWidget() would not reflect where the window put
        // focus.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        DRIVE(d, click(QStringLiteral("CMDZJ")));
        QVERIFY(fillCase(d, kRescueControls, kRescueGood, changes));
        QVERIFY(!w.save());
        QCOMPARE(ui->texts(), QStringList{message});
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(projectCount(QStringLiteral("0")), 1);
    }

    // In this window the name is checked before the serial, the reverse of the rescue order.
    // Capacity and central amount follow the same empty-before-number order as quantity does.
    void protectionValidation_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const auto row = [](const char *name, const QStringList &changes, const char *message, const char *focus) {
            QTest::newRow(name) << changes << QString::fromUtf8(message) << QString::fromUtf8(focus);
        };
        row("name empty before the serial", {"TXTXMMC=", "TXTXMLS="}, "项目名称不许空", "TXTXMMC");
        row("serial empty", {"TXTXMLS="}, "项目流水不许空", "TXTXMLS");
        row("serial not a number", {"TXTXMLS=三"}, "项目流水请填写数字", "TXTXMLS");
        row("capacity empty", {"TXTJZBHRL=", "TXTSQJFZY="}, "净增保护容量不许空", "TXTJZBHRL");
        row("central empty before a bad capacity", {"TXTJZBHRL=多", "TXTSQJFZY="}, "申请经费（中央）不许空",
            "TXTSQJFZY");
        row("capacity not a number", {"TXTJZBHRL=多"}, "净增保护容量请填写数字", "TXTJZBHRL");
        row("store area not a number", {"TXTTCKMJ=大"}, "建成特藏库面积请填写数字", "TXTTCKMJ");
        row("fittings not a number", {"TXTZJSB=几"}, "购置重点档案保护装具或设备请填写数字", "TXTZJSB");
        row("central not a number", {"TXTSQJFZY=十"}, "申请经费（中央）请填写数字", "TXTSQJFZY");
        row("central below its minimum", {"TXTSQJFZY=1"}, "申请经费（中央）不能小于5万元", "TXTSQJFZY");
        row("provincial empty", {"TXTSQJFSJ="}, "申请经费（省级）请填写数字", "TXTSQJFSJ");
        row("provincial below its minimum", {"TXTSQJFSJ=0"}, "申请经费（省级）不能小于1万元", "TXTSQJFSJ");
        row("other empty", {"TXTSQJFQT="}, "申请经费（其他）请填写数字", "TXTSQJFQT");
        row("other below its minimum", {"TXTSQJFQT=0.25"}, "申请经费（其他）不能小于0.5万元", "TXTSQJFQT");
        row("period not chosen", {"COMSSZQ="}, "实施周期不许空", "COMSSZQ");
        // Serial 8 is the project protectionValidation inserts before each case.
        row("serial taken", {"TXTXMLS=8"}, "项目流水重复,请重新填写", "TXTXMLS");
    }
    // Project 8 is added first so that "serial taken" has a duplicate to hit. That makes it the
    // single protection project the count expects afterwards.
    void protectionValidation()
    {
        QFETCH(QStringList, changes);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QVERIFY(addProject(kUnit, QStringLiteral("1"), 8, QStringLiteral("库房改造"), QVariant()));
        ScopedScriptedInteraction ui;
        ProtectionProjectWindow w;
        WindowDriver d(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        DRIVE(d, click(QStringLiteral("CMDZJ")));
        QVERIFY(fillCase(d, kProtectionControls, kProtectionGood, changes));
        QVERIFY(!w.save());
        QCOMPARE(ui->texts(), QStringList{message});
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(projectCount(QStringLiteral("1")), 1);
    }

    // The period "06" is stored as 6, the survey item "[1]民国档案" as code 1, and sqsj comes from
    // ApplicationDate. The approved amounts are stored equal to the applied 10/2/1. The text row
    // is under kUnit and joined through qjgznr.
    void rescueSaveWritesProjectAndTextAndStaysInAddMode()
    {
        ScopedScriptedInteraction ui;
        RescueProjectWindow w;
        WindowDriver d(&w);
        QCOMPARE(w.windowTitle(), QStringLiteral("抢救项目填报"));
        QTreeWidget *tree = nullptr;
        DRIVE(d, find(QStringLiteral("TreeMain"), &tree));
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("2009年度已填抢救项目"));
        DRIVE(d, click(QStringLiteral("CMDZJ")));
        QVERIFY(fillCase(d, kRescueControls, kRescueGood, {}));
        answerEditor(ui.scripted, QStringLiteral("第一步清点，第二步修裱"));
        DRIVE(d, click(QStringLiteral("cmdXX")));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("信息保存成功")});
        QCOMPARE(value(QStringLiteral("select p.xmmc||'|'||p.toqcid||'|'||p.sqsj||'|'||p.sszq||'|'||p.sl||'|'||"
                                      "p.sjhdzyjf||'|'||p.sjhdsjjf||'|'||p.sjhdqtjf||'|'||b.dwbm||'|'||b.bz "
                                      "from tblxm2009 p join tblbz2009 b on b.bm=p.qjgznr "
                                      "where p.dwbm=? and p.qjbh='0' and p.xmls=7"),
                       {kUnit})
                     .toString(),
                 QStringLiteral("婚姻登记档案抢救|1|20090310|6|120|10.0|2.0|1.0|410122001|第一步清点，第二步修裱"));
        // After saving, the window stays in add mode with the serial cleared, ready for the next
        // project.
        QVERIFY(w.AddMode());
        QString serial;
        DRIVE(d, text(QStringLiteral("TXTXMLS"), &serial));
        QVERIFY(serial.isEmpty());
        QVERIFY(!w.pendingFullText()); // the text went with the project
    }

    // The trigger makes every text insert fail. The unchanged project count shows the project
    // insert was undone together with the text.
    void failedTextWriteLeavesNoProject()
    {
        QVERIFY(test::Exec(QStringLiteral("create trigger refuse_text before insert on tblbz2009 "
                                          "begin select raise(abort, 'disk full'); end")));
        ScopedScriptedInteraction ui;
        RescueProjectWindow w;
        WindowDriver d(&w);
        DRIVE(d, click(QStringLiteral("CMDZJ")));
        QVERIFY(fillCase(d, kRescueControls, kRescueGood, {}));
        answerEditor(ui.scripted, QStringLiteral("全文"));
        DRIVE(d, click(QStringLiteral("cmdXX")));
        QVERIFY(!w.save());
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("信息保存失败")});
        QCOMPARE(projectCount(QStringLiteral("0")), 1);
        QVERIFY(w.AddMode()); // the typed values stay for another try
        // The pending text is kept, so a retry does not need the editor again.
        QCOMPARE(*w.pendingFullText(), QStringLiteral("全文"));
    }

    // Each row edits project 5, which links item 2. An acquisition method may have no item.
    // Keeping its own item is not a duplicate, even under a new serial. Any other method with no
    // item is refused.
    void surveyLinkRules_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("saved");
        QTest::newRow("acquisition without an item") << "档案征集"
                                                     << ""
                                                     << "5" << true;
        QTest::newRow("own item kept") << "修裱"
                                       << "[2]土地档案"
                                       << "5" << true;
        QTest::newRow("own item kept with a new serial") << "修裱"
                                                         << "[2]土地档案"
                                                         << "9" << true;
        QTest::newRow("another method needs an item") << "修裱"
                                                      << ""
                                                      << "5" << false;
    }
    // The node key is unit, flag and serial, and CMDXG switches to edit mode. The query reads
    // every rescue project of kUnit, which here is only the edited one. On failure it must still
    // read 5|修裱|2.
    void surveyLinkRules()
    {
        QFETCH(QString, method);
        QFETCH(QString, item);
        QFETCH(QString, serial);
        QFETCH(bool, saved);
        ScopedScriptedInteraction ui;
        RescueProjectWindow w;
        WindowDriver d(&w);
        DRIVE(d, selectNode(QStringLiteral("TreeMain"), {kUnit, QStringLiteral("0"), 5}));
        QString shownItem;
        DRIVE(d, text(QStringLiteral("TxtQCID"), &shownItem));
        QCOMPARE(shownItem, QStringLiteral("[2]土地档案"));
        DRIVE(d, click(QStringLiteral("CMDXG")));
        DRIVE(d, fill({QStringLiteral("TXTQJFS"), QStringLiteral("TxtQCID"), QStringLiteral("TXTXMLS")},
                      {method, item, serial}));
        QCOMPARE(w.save(), saved);
        const QString stored = value(QStringLiteral("select xmls||'|'||qjfs||'|'||toqcid from tblxm2009 where "
                                                    "dwbm=? and qjbh='0'"),
                                     {kUnit})
                                   .toString();
        QCOMPARE(stored, saved ? serial + QLatin1Char('|') + method + QLatin1Char('|') + BracketCodeOf(item)
                               : QStringLiteral("5|修裱|2"));
    }

    // The list always starts with an empty entry. It then lists the items whose name contains the
    // text, whose code matches, or whose "[code]name" form starts with it. "[3]" matches nothing
    // and leaves only the empty entry.
    void surveyItemListFollowsTheTypedText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("nothing") << "" << QStringList{"", "[1]民国档案", "[2]土地档案"};
        QTest::newRow("name part") << "土地" << QStringList{"", "[2]土地档案"};
        QTest::newRow("code") << "1" << QStringList{"", "[1]民国档案"};
        QTest::newRow("bracket form") << "[2]土" << QStringList{"", "[2]土地档案"};
        QTest::newRow("bracket form of another code") << "[3]" << QStringList{""};
    }
    void surveyItemListFollowsTheTypedText()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        ScopedScriptedInteraction ui;
        RescueProjectWindow w;
        WindowDriver d(&w);
        DRIVE(d, click(QStringLiteral("CMDZJ")));
        QLineEdit *item = nullptr;
        DRIVE(d, find(QStringLiteral("TxtQCID"), &item));
        // Typed through the input method, as Chinese text is.
        QInputMethodEvent typing;
        // A commit-only event inserts the whole string at once, as a finished input-method
        // composition would.
        typing.setCommitString(typed);
        QApplication::sendEvent(item, &typing);
        QCOMPARE(item->text(), typed);
        QComboBox *list = nullptr;
        DRIVE(d, find(QStringLiteral("CoBQCID"), &list));
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->itemText(i);
        QCOMPARE(shown, listed);
        // Index 1 is the first real entry after the empty one.
        if (listed.size() > 1) { // choosing an entry copies it into the text
            list->setCurrentIndex(1);
            QCOMPARE(item->text(), listed.at(1));
        }
    }

    // The office opens another unit's rescue list: the project loads, but every editing button and
    // the Excel import are disabled.
    void anotherUnitsRescueProjectsAreReadOnly()
    {
        QVERIFY(addProject(kOtherUnit, QStringLiteral("0"), 1, QStringLiteral("下级单位项目"), QVariant()));
        Session().CurrentUnitCode = kOffice;
        ScopedScriptedInteraction ui;
        RescueProjectWindow w;
        // The unit is set before the driver and tree are used, so the tree loads that unit's
        // projects.
        w.setDWBM(kOtherUnit);
        WindowDriver d(&w);
        DRIVE(d, selectNode(QStringLiteral("TreeMain"), {kOtherUnit, QStringLiteral("0"), 1}));
        QString name;
        DRIVE(d, text(QStringLiteral("TXTXMMC"), &name));
        QCOMPARE(name, QStringLiteral("下级单位项目"));
        for (const char *button : {"CMDZJ", "CMDXG", "CMDSC", "CMDBC", "cmdExcelIN"}) {
            bool enabled = true;
            DRIVE(d, isEnabled(QString::fromLatin1(button), &enabled));
            QVERIFY2(!enabled, button);
        }
    }

    // An office corrects a unit's protection project: the project and its new text stay under that unit.
    void officeChangesAUnitsProtectionProjectUnderThatUnit()
    {
        // The protection key has the form unit-flag-serial. processEvents lets the load the key
        // starts finish before the controls are read.
        QVERIFY(addProject(kOtherUnit, QStringLiteral("1"), 4, QStringLiteral("库房改造"), QVariant()));
        Session().CurrentUnitCode = kOffice;
        ScopedScriptedInteraction ui;
        ProtectionProjectWindow w;
        w.setDWBM(kOtherUnit);
        QVERIFY(w.setProjectKey(kOtherUnit + QStringLiteral("-1-4")));
        QApplication::processEvents();
        WindowDriver d(&w);
        bool enabled = true;
        DRIVE(d, isEnabled(QStringLiteral("CMDZJ"), &enabled));
        QVERIFY(!enabled); // offices declare nothing for their units
        DRIVE(d, click(QStringLiteral("CMDXG")));
        // Clearing the store area is allowed: it is stored as NULL, shown as 'null' by the
        // coalesce below.
        DRIVE(d, fill(QStringLiteral("TXTTCKMJ"), QString()));
        answerEditor(ui.scripted, QStringLiteral("改造说明"));
        DRIVE(d, click(QStringLiteral("cmdXX")));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("信息保存成功")});
        // The project had no text identifier: it got one with its first text.
        QCOMPARE(value(QStringLiteral("select coalesce(p.tckmj,'null')||'|'||b.dwbm||'|'||b.bz from tblxm2009 p "
                                      "join tblbz2009 b on b.bm=p.qjgznr where p.dwbm=? and p.qjbh='1'"),
                       {kOtherUnit})
                     .toString(),
                 QStringLiteral("null|410122002|改造说明"));
    }

    // A text row with bm 1 belongs to no project here. Deleting a project without a text
    // identifier must leave that row alone, so one text row remains.
    void projectWithoutTextIdCanBeDeleted()
    {
        QVERIFY(addProject(kUnit, QStringLiteral("1"), 2, QStringLiteral("收集来的项目"), QVariant()));
        QVERIFY(test::Exec(QStringLiteral("insert into tblbz2009(bm,dwbm,bz) values(1,?,'别的文字')"), {kUnit}));
        ScopedScriptedInteraction ui;
        // The queued true answers the delete confirmation.
        ui->answers.enqueue(true);
        ProtectionProjectWindow w;
        WindowDriver d(&w);
        DRIVE(d, selectNode(QStringLiteral("TreeMain"), {kUnit, QStringLiteral("1"), 2}));
        QVERIFY(w.textId().isEmpty());
        DRIVE(d, click(QStringLiteral("CMDSC")));
        QCOMPARE(ui->lastText(), QStringLiteral("删除项目成功"));
        QCOMPARE(projectCount(QStringLiteral("1")), 0);
        QCOMPARE(value(QStringLiteral("select count(*) from tblbz2009")).toInt(), 1);
    }

    void deleteRemovesProjectAndItsText()
    {
        QVERIFY(test::Exec(QStringLiteral("insert into tblbz2009(bm,dwbm,bz) values(200903100000000001,?,'全文')"),
                           {kUnit}));
        ScopedScriptedInteraction ui;
        ui->answers.enqueue(true);
        RescueProjectWindow w;
        // The rescue key is the unit code followed directly by flag 0 and serial 5.
        QVERIFY(w.setProjectKey(kUnit + QStringLiteral("05")));
        QApplication::processEvents();
        WindowDriver d(&w);
        QCOMPARE(w.LoadedSerial(), 5);
        // The editor shows the stored text, read-only while browsing.
        DRIVE(d, click(QStringLiteral("CMDXG")));
        QString shown;
        answerEditor(ui.scripted, QStringLiteral("全文"), &shown);
        DRIVE(d, click(QStringLiteral("cmdXX")));
        QCOMPARE(shown, QStringLiteral("全文"));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        // clear drops what was recorded so far, so the single question counted below is the delete
        // confirmation.
        ui->clear();
        ui->answers.enqueue(true);
        DRIVE(d, click(QStringLiteral("CMDSC")));
        QCOMPARE(ui->questionsAsked.size(), 1);
        QVERIFY(ui->questionsAsked.first().startsWith(QStringLiteral("确认要删除该项目？")));
        // The project and its text 200903100000000001 both go.
        QCOMPARE(projectCount(QStringLiteral("0")), 0);
        QCOMPARE(value(QStringLiteral("select count(*) from tblbz2009")).toInt(), 0);
    }

    // The picker is offered the current method and its accepted selection replaces it. A rejected
    // picker leaves the method as it was.
    void methodPickerFillsTheMethod()
    {
        ScopedScriptedInteraction ui;
        RescueProjectWindow w;
        WindowDriver d(&w);
        DRIVE(d, click(QStringLiteral("CMDZJ")));
        DRIVE(d, fill(QStringLiteral("TXTQJFS"), QStringLiteral("修裱")));
        QString offered;
        // offered is captured by reference and lives until the end of the test, after the last
        // picker runs.
        ui->modalHandler = [&offered](QObject *dialog) {
            auto *picker = qobject_cast<MethodPickerDouble *>(dialog);
            if (!picker)
                return 0;
            offered = picker->selection();
            picker->setSelection(QStringLiteral("修裱、仿真复制"));
            return int(QDialog::Accepted);
        };
        DRIVE(d, click(QStringLiteral("CMDQJFS")));
        QCOMPARE(offered, QStringLiteral("修裱"));
        QString method;
        DRIVE(d, text(QStringLiteral("TXTQJFS"), &method));
        QCOMPARE(method, QStringLiteral("修裱、仿真复制"));
        // Cancelled: the method stays.
        ui->modalHandler = [](QObject *) { return int(QDialog::Rejected); };
        DRIVE(d, click(QStringLiteral("CMDQJFS")));
        DRIVE(d, text(QStringLiteral("TXTQJFS"), &method));
        QCOMPARE(method, QStringLiteral("修裱、仿真复制"));
    }

private:
    // Takes the single character after '[', so "[2]土地档案" gives "2" and an empty item gives an
    // empty code. This is enough for the one-digit codes used here.
    static QString BracketCodeOf(const QString &item) { return item.isEmpty() ? QString() : item.mid(1, 1); }

    // Owns the installation built in init; cleanup destroys it after each test.
    std::unique_ptr<test::TestInstallation> m_inst;
};

// QTEST_MAIN builds the QApplication the windows need. The .moc include is required because
// Q_OBJECT classes are declared in this file.
QTEST_MAIN(TestProjectEntry)
#include "tst_project_entry.moc"
