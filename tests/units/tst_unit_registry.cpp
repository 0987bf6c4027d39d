// The unit registry: its checks in order, the derived division level and names, the unlock rules, deletion,
// renumbering and the tree.
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "support/TestInstallation.h"
#include "support/WindowDriver.h"
#include "units/UnitRegistryWindow.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace kv;
using test::WindowDriver;

namespace {

const QString kTree = QStringLiteral("TreeMain");
const QStringList kFields = {QStringLiteral("txtDWBM"),   QStringLiteral("TXTDWMC"),   QStringLiteral("TXTXZQH"),
                             QStringLiteral("TXTSJDWBM"), QStringLiteral("TXTKFJZMJ"), QStringLiteral("TXTSYMJ"),
                             QStringLiteral("TXTGCDAZL"), QStringLiteral("TXTGJZDDAS")};
const QStringList kGood = {QStringLiteral("410102C"), QStringLiteral("中原区城建档案馆"),
                           QStringLiteral("410102"),  QStringLiteral("410100X"),
                           QStringLiteral("500"),     QStringLiteral("500"),
                           QStringLiteral("9000"),    QStringLiteral("9000")};

// Inserts a unit straight into tbldw without going through the window. The name is always the code
// plus the suffix 名称, which is why tree labels read like "410100X - 410100X名称". The password
// column gets the fixed value 'x', which the locked-edit test later expects to find unchanged.
bool addUnit(const QString &code, const QString &kind, const QString &upper, const QString &division)
{
    return test::Exec(QStringLiteral("insert into tbldw(dwbm,dwmc,dwlx,sjdwbm,xzqhbm,mm) values(?,?,?,?,?,'x')"),
                      {code, code + QStringLiteral("名称"), kind, upper, division});
}

// Province office at the top, a city office under it, two filling units under the city.
bool addHierarchy()
{
    // Kind "1" marks a summary office and kind "0" a filling unit. The province takes "0" as its
    // upper code and so becomes the only child of the tree root. The && chain stops at the first
    // failed insert, and these four rows are why the counts below compare to 4.
    return addUnit(QStringLiteral("410000X"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("410000")) &&
           addUnit(QStringLiteral("410100X"), QStringLiteral("1"), QStringLiteral("410000X"),
                   QStringLiteral("410100")) &&
           addUnit(QStringLiteral("410102A"), QStringLiteral("0"), QStringLiteral("410100X"),
                   QStringLiteral("410102")) &&
           addUnit(QStringLiteral("410102B"), QStringLiteral("0"), QStringLiteral("410100X"), QStringLiteral("410102"));
}

// Joins the unit's columns with '|' so one string comparison checks a whole row. ifnull turns a
// missing sheng, shi or xian into an empty string, so a province-level unit yields "…|1|河南省|||…".
QString unitRow(const QString &code)
{
    return QueryValue(QStringLiteral("select dwmc||'|'||dwlx||'|'||xzqhbm||'|'||sjdwbm||'|'||dwjc||'|'||"
                                     "ifnull(sheng,'')||'|'||ifnull(shi,'')||'|'||ifnull(xian,'')||'|'||kfjzmj||'|'||"
                                     "symj||'|'||gcdazl||'|'||gjzddas from tbldw where dwbm=?"),
                      {code})
        .toString();
}

// Counts every unit row, so a test can compare the count before and after an action to show
// nothing was added or deleted.
int unitCount()
{
    return QueryValue(QStringLiteral("select count(*) from tbldw")).toInt();
}

// Removes the default-password setting from main.ini, as an installation set up by hand may lack it.
bool dropDefaultPasswordSetting()
{
    // Returns false if main.ini cannot be opened for reading, so the test fails instead of going
    // on with the setting still present.
    QFile file(MainIniPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QStringList kept;
    // Splits the file on '\n' and keeps every line except those that begin with the
    // DefaultUnitPassword key.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("DefaultUnitPassword")))
            kept << line;
    }
    file.close();
    // Reopens the file with Truncate so the old contents are replaced. The write must return more
    // than zero bytes, so a file holding nothing else would also report failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(kept.join(QLatin1Char('\n')).toUtf8()) > 0;
}

} // namespace

class TestUnitRegistry : public QObject
{
    Q_OBJECT
private slots:
    // Each test gets a new installation with the four units. The current unit is the city office
    // 410100X and the unlock flag is on; a test that needs the locked behaviour clears the flag
    // itself.
    void init()
    {
        m_inst.reset(new test::TestInstallation);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(addHierarchy());
        Session().CurrentUnitCode = QStringLiteral("410100X");
        Session().CurrentYear = QStringLiteral("2009");
        Session().UnlockFlag = 1;
    }
    void cleanup() { m_inst.reset(); }

    // Only the province has the root upper code, so the root has exactly one child. The city is
    // red because its kind is "1", and it is current because it is the session's unit.
    void treeShowsTheHierarchyWithOfficesInRedAndTheOwnUnitPicked()
    {
        ScopedScriptedInteraction ui;
        UnitRegistryWindow w;
        // Lets events queued while the window was being built run before the tree is read.
        QApplication::processEvents();
        WindowDriver d(&w);
        QTreeWidget *tree = nullptr;
        DRIVE(d, find(kTree, &tree));
        QTreeWidgetItem *root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("单位"));
        QCOMPARE(root->childCount(), 1);
        QTreeWidgetItem *province = root->child(0);
        QCOMPARE(province->text(0), QStringLiteral("410000X - 410000X名称"));
        QTreeWidgetItem *city = province->child(0);
        QCOMPARE(city->text(0), QStringLiteral("410100X - 410100X名称"));
        QCOMPARE(city->childCount(), 2);
        // The second child is 410102B, so the filling units are listed after 410102A.
        QCOMPARE(city->child(1)->text(0), QStringLiteral("410102B - 410102B名称"));
        QCOMPARE(city->foreground(0).color(), QColor(255, 0, 0));
        QVERIFY(city->child(0)->foreground(0).color() != QColor(255, 0, 0));
        QCOMPARE(tree->currentItem(), city);
        QCOMPARE(w.selectedUnitCode(), QStringLiteral("410100X"));
        QString text;
        // The kind combo shows the selected unit's kind as its text, here the summary kind of the
        // city.
        DRIVE(d, text(QStringLiteral("COMDWLX"), &text));
        QCOMPARE(text, QStringLiteral("汇总"));
    }

    // Each row gives an index into kFields and kGood, the value that replaces the good one there,
    // the single critical message expected, and the object name of the field that should then have
    // focus.
    void validationStopsAtTheFirstFault_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // A code made only of spaces counts as empty.
        QTest::newRow("code empty") << 0 << "  "
                                    << "单位编码不许空"
                                    << "txtDWBM";
        // 410102A already exists because addHierarchy inserted it.
        QTest::newRow("code exists") << 0 << "410102A"
                                     << "单位编码已存在"
                                     << "txtDWBM";
        QTest::newRow("name empty") << 1 << ""
                                    << "单位名称不许空"
                                    << "TXTDWMC";
        QTest::newRow("division empty") << 2 << ""
                                        << "行政区划不许空"
                                        << "TXTXZQH";
        QTest::newRow("division unknown") << 2 << "419999"
                                          << "行政区划编码错误"
                                          << "TXTXZQH";
        QTest::newRow("upper empty") << 3 << ""
                                     << "上级单位编码不许空"
                                     << "TXTSJDWBM";
        QTest::newRow("upper unknown") << 3 << "419999X"
                                       << "上级单位编码不存在"
                                       << "TXTSJDWBM";
        // "0" is the upper code the province carries, yet a new unit may not pick it;
        // aTopUnitKeepsItsRootUpperCode shows that an existing top unit may keep it.
        QTest::newRow("upper root of a new unit") << 3 << "0"
                                                  << "上级单位编码不存在"
                                                  << "TXTSJDWBM";
        // 410102A is a filling unit (kind "0"), so it cannot be an upper unit.
        QTest::newRow("upper filling unit") << 3 << "410102A"
                                            << "上级单位必须是上级汇总单位"
                                            << "TXTSJDWBM";
        QTest::newRow("building area text") << 4 << "a"
                                            << "库房建筑面积请填写数字"
                                            << "TXTKFJZMJ";
        // A comma decimal such as "1,5" is not read as a number.
        QTest::newRow("usable area text") << 5 << "1,5"
                                          << "使用面积请填写数字"
                                          << "TXTSYMJ";
        // 500.5 exceeds the 500 building area given in kGood. The equal value 500 passes.
        QTest::newRow("usable above building") << 5 << "500.5"
                                               << "使用面积不能大于库房建筑面积"
                                               << "TXTSYMJ";
        QTest::newRow("holdings text") << 6 << "x"
                                       << "馆藏档案总量请填写数字"
                                       << "TXTGCDAZL";
        QTest::newRow("key archives text") << 7 << "-"
                                           << "Korvath数请填写数字"
                                           << "TXTGJZDDAS";
        // 9001 exceeds the 9000 holdings given in kGood. The equal value 9000 passes.
        QTest::newRow("key archives above holdings") << 7 << "9001"
                                                     << "Korvath数不能大于馆藏档案总量"
                                                     << "TXTGJZDDAS";
    }
    void validationStopsAtTheFirstFault()
    {
        QFETCH(int, index);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ScopedScriptedInteraction ui;
        int pickersOpened = 0;
        // Answers every modal window with 0 and counts only the division pickers, found by their
        // object name.
        ui->modalHandler = [&pickersOpened](QObject *window) {
            pickersOpened += window->objectName() == QStringLiteral("frm_行政区划选择");
            return 0;
        };
        UnitRegistryWindow w;
        // The window must be shown and active, because the test reads QApplication::focusWidget.
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        WindowDriver d(&w);
        DRIVE(d, click(QStringLiteral("CMDZJ")));
        // Starts from the all-valid values and overwrites only the position under test, so the
        // first fault reported must be the injected one.
        QStringList values = kGood;
        values[index] = value;
        DRIVE(d, fill(kFields, values));
        const int before = unitCount();
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(ui->texts(), QStringList{message});
        QCOMPARE(ui->messages.first().kind, MessageKind::Critical);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // The unit count is unchanged and the window is still in add mode, so the failed save left
        // the typed values in place.
        QCOMPARE(unitCount(), before);
        QVERIFY(w.AddMode());
        // A missing or unknown division offers the division picker.
        QCOMPARE(pickersOpened, focus == QLatin1String("TXTXZQH") ? 1 : 0);
    }

    // Each row gives a division code and the expected dwjc|sheng|shi|xian part of the saved row. A
    // province code gives level 1 with only the province name, a city gives level 2, and a county
    // gives level 3 with all three names.
    void savedUnitCarriesTheLevelAndNamesOfItsDivision_data()
    {
        QTest::addColumn<QString>("division");
        QTest::addColumn<QString>("derived");
        QTest::newRow("province") << "410000"
                                  << "1|河南省||";
        QTest::newRow("city") << "410100"
                              << "2|河南省|郑州市|";
        QTest::newRow("county") << "410102"
                                << "3|河南省|郑州市|中原区";
    }
    void savedUnitCarriesTheLevelAndNamesOfItsDivision()
    {
        QFETCH(QString, division);
        QFETCH(QString, derived);
        // An installation whose main.ini lacks the default password still gives the documented one.
        QVERIFY(dropDefaultPasswordSetting());
        QCOMPARE(ReadMainIni(QStringLiteral("security"), QStringLiteral("DefaultUnitPassword")),
                 QStringLiteral("none"));
        ScopedScriptedInteraction ui;
        UnitRegistryWindow w;
        QApplication::processEvents();
        WindowDriver d(&w);
        DRIVE(d, click(QStringLiteral("CMDZJ")));
        // Empty numbers are saved as 0; equal areas pass.
        DRIVE(d, fill(kFields, {QStringLiteral(" 410102C "), QStringLiteral("城建档案馆"), division,
                                QStringLiteral("410100X")}));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("信息保存成功")});
        QCOMPARE(unitRow(QStringLiteral("410102C")),
                 QStringLiteral("城建档案馆|0|%1|410100X|%2|0.0|0.0|0|0").arg(division, derived));
        // mm holds a hash, so it is checked with VerifyPassword rather than compared as text.
        const QString hash = QueryValue(QStringLiteral("select mm from tbldw where dwbm='410102C'")).toString();
        QVERIFY(VerifyPassword(hash, QStringLiteral("888")));
        // The new unit is shown, read-only, in its place in the tree.
        QApplication::processEvents();
        QVERIFY(!w.AddMode());
        QCOMPARE(w.selectedUnitCode(), QStringLiteral("410102C"));
        QLineEdit *name = nullptr;
        DRIVE(d, find(QStringLiteral("TXTDWMC"), &name));
        QVERIFY(name->isReadOnly());
        // The new node hangs under the city office, the upper unit that was typed in.
        QCOMPARE(w.findNode(RecordKey({QStringLiteral("410102C")}))->parent()->text(0),
                 QStringLiteral("410100X - 410100X名称"));
    }

    // With the unlock flag cleared, add and delete are hidden, and modify locks the code, division
    // and upper fields and their pickers. Only descriptive fields such as the name and fzr reach
    // the database.
    void withoutTheUnlockFlagOnlyTheDescriptiveFieldsChange()
    {
        Session().UnlockFlag = 0;
        ScopedScriptedInteraction ui;
        UnitRegistryWindow w;
        w.show();
        WindowDriver d(&w);
        DRIVE(d, selectNode(kTree, {QStringLiteral("410102A")}));
        QAbstractButton *add = nullptr;
        QAbstractButton *remove = nullptr;
        DRIVE(d, find(QStringLiteral("CMDZJ"), &add));
        DRIVE(d, find(QStringLiteral("CMDSC"), &remove));
        QVERIFY(add->isHidden());
        QVERIFY(remove->isHidden());
        DRIVE(d, click(QStringLiteral("CMDXG")));
        // The fields that place the unit in the hierarchy must be read-only while modifying.
        for (const char *structural : {"txtDWBM", "TXTXZQH", "TXTSJDWBM"}) {
            QLineEdit *field = nullptr;
            DRIVE(d, find(QLatin1String(structural), &field));
            QVERIFY2(field->isReadOnly(), structural);
        }
        bool enabled = true;
        for (const char *control : {"COMDWLX", "CMDXZQH", "CMDSJDWBM"}) {
            DRIVE(d, isEnabled(QLatin1String(control), &enabled));
            QVERIFY2(!enabled, control);
        }
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("TXTDWMC"));
        DRIVE(d, fill(QStringLiteral("TXTDWMC"), QStringLiteral("中原区档案馆")));
        DRIVE(d, fill(QStringLiteral("TXTFZR"), QStringLiteral("王强")));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("信息保存成功")});
        QCOMPARE(unitRow(QStringLiteral("410102A")),
                 QStringLiteral("中原区档案馆|0|410102|410100X|3|河南省|郑州市|中原区|0.0|0.0|0|0"));
        // fzr holds the new value and mm is still the 'x' from addUnit, so a save in this mode
        // leaves the password alone.
        QCOMPARE(QueryValue(QStringLiteral("select fzr||mm from tbldw where dwbm='410102A'")).toString(),
                 QStringLiteral("王强x"));
    }

    // The city has two child units, so delete is refused at once: no confirmation is asked and the
    // count stays 4. The leaf 410102B is then deleted after a yes answer.
    void aParentCannotBeDeletedALeafCan()
    {
        ScopedScriptedInteraction ui;
        UnitRegistryWindow w;
        QApplication::processEvents();
        WindowDriver d(&w);
        DRIVE(d, selectNode(kTree, {QStringLiteral("410100X")}));
        DRIVE(d, click(QStringLiteral("CMDSC")));
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("该单位存在子单位不能删除")});
        QVERIFY(ui->questionsAsked.isEmpty());
        QCOMPARE(unitCount(), 4);

        ui->clear();
        // Queues a yes for the confirmation question the delete will ask.
        ui->answers.enqueue(true);
        DRIVE(d, selectNode(kTree, {QStringLiteral("410102B")}));
        DRIVE(d, click(QStringLiteral("CMDSC")));
        QCOMPARE(ui->questionsAsked, QStringList{QStringLiteral("确认要删除该单位？")});
        QCOMPARE(ui->lastText(), QStringLiteral("删除单位成功"));
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from tbldw where dwbm='410102B'")).toInt(), 0);
        // Deleting removes the row and also the node from the tree.
        QVERIFY(!w.findNode(RecordKey({QStringLiteral("410102B")})));
    }

    // The province's upper code is "0", the value a new unit may not choose. Saving a changed name
    // must keep it as "0" and keep the derived level-1 columns.
    void aTopUnitKeepsItsRootUpperCode()
    {
        ScopedScriptedInteraction ui;
        UnitRegistryWindow w;
        QApplication::processEvents();
        WindowDriver d(&w);
        DRIVE(d, selectNode(kTree, {QStringLiteral("410000X")}));
        DRIVE(d, click(QStringLiteral("CMDXG")));
        DRIVE(d, fill(QStringLiteral("TXTDWMC"), QStringLiteral("河南省档案局")));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("信息保存成功")});
        QCOMPARE(unitRow(QStringLiteral("410000X")), QStringLiteral("河南省档案局|1|410000|0|1|河南省|||0.0|0.0|0|0"));
    }

    // "unit below" makes the province the child of its own child, the city 410100X.
    void upperUnitMayNotBeTheUnitItselfOrBelowIt_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("upper");
        QTest::newRow("itself") << "410100X"
                                << "410100X";
        QTest::newRow("unit below") << "410000X"
                                    << "410100X";
    }
    void upperUnitMayNotBeTheUnitItselfOrBelowIt()
    {
        QFETCH(QString, unit);
        QFETCH(QString, upper);
        ScopedScriptedInteraction ui;
        UnitRegistryWindow w;
        QApplication::processEvents();
        WindowDriver d(&w);
        DRIVE(d, selectNode(kTree, {unit}));
        DRIVE(d, click(QStringLiteral("CMDXG")));
        DRIVE(d, fill(QStringLiteral("TXTSJDWBM"), upper));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("上级单位不能是本单位或其下级单位")});
        // After the refusal, the stored upper code is still not the rejected value.
        QVERIFY(QueryValue(QStringLiteral("select sjdwbm from tbldw where dwbm=?"), {unit}).toString() != upper);
    }

    // Each row gives a unit, an optional insert that binds the unit's code into a table that
    // refers to it, and whether renaming the code must be refused. 410100X already has units below
    // it, so it needs no insert.
    void aCodeChangesOnlyWhileNothingRefersToIt_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("dependant"); // a statement giving the unit something that refers to it
        QTest::addColumn<bool>("refused");
        QTest::newRow("units below") << "410100X"
                                     << "" << true;
        QTest::newRow("a project") << "410102B"
                                   << "insert into tblxm2008(xmls,qjbh,dwbm) values(1,'0',?)" << true;
        QTest::newRow("a reason") << "410102B"
                                  << "insert into tblly2009(dwbm,gznr) values(?,1)" << true;
        QTest::newRow("an opinion") << "410102B"
                                    << "insert into tbltjczshyj2009(dwbm,tjczyj) values(?,1)" << true;
        QTest::newRow("an expert") << "410102B"
                                   << "insert into tblzj(yhm,dwbm) values('zj',?)" << true;
        QTest::newRow("nothing") << "410102B"
                                 << "" << false;
    }
    void aCodeChangesOnlyWhileNothingRefersToIt()
    {
        QFETCH(QString, unit);
        QFETCH(QString, dependant);
        QFETCH(bool, refused);
        // The referring row is inserted before the window is built.
        if (!dependant.isEmpty())
            QVERIFY(test::Exec(dependant, {unit}));
        ScopedScriptedInteraction ui;
        UnitRegistryWindow w;
        QApplication::processEvents();
        WindowDriver d(&w);
        DRIVE(d, selectNode(kTree, {unit}));
        DRIVE(d, click(QStringLiteral("CMDXG")));
        DRIVE(d, fill(QStringLiteral("txtDWBM"), QStringLiteral("410102Z")));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        // A refusal keeps the row under its old code. An accepted change moves the row to 410102Z.
        QCOMPARE(ui->texts(), QStringList{refused ? QStringLiteral("该单位已有下级单位或数据，不能修改单位编码")
                                                  : QStringLiteral("信息保存成功")});
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from tbldw where dwbm=?"), {unit}).toInt(),
                 refused ? 1 : 0);
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from tbldw where dwbm='410102Z'")).toInt(),
                 refused ? 0 : 1);
    }

    // Leaving add mode asks nothing when only the mail field is filled, and the window then loads
    // the chosen unit. Once the name is filled, leaving asks the save question; no answer is
    // queued and no unit is added.
    void leavingAnAddWithOnlyTheMailFilledAsksNothing()
    {
        ScopedScriptedInteraction ui;
        UnitRegistryWindow w;
        QApplication::processEvents();
        WindowDriver d(&w);
        DRIVE(d, click(QStringLiteral("CMDZJ")));
        DRIVE(d, fill(QStringLiteral("TXTDZYX"), QStringLiteral("a@b.cn")));
        DRIVE(d, selectNode(kTree, {QStringLiteral("410102A")}));
        QVERIFY(ui->questionsAsked.isEmpty());
        QVERIFY(!w.AddMode());
        QCOMPARE(w.selectedUnitCode(), QStringLiteral("410102A"));

        DRIVE(d, click(QStringLiteral("CMDZJ")));
        DRIVE(d, fill(QStringLiteral("TXTDWMC"), QStringLiteral("新单位")));
        DRIVE(d, selectNode(kTree, {QStringLiteral("410102B")}));
        QCOMPARE(ui->questionsAsked, QStringList{QStringLiteral("现在处于增加状态是否要保存已填写内容？")});
        QCOMPARE(unitCount(), 4);
    }

private:
    // Owns the installation for one test. init replaces it and cleanup drops it.
    std::unique_ptr<test::TestInstallation> m_inst;
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestUnitRegistry)
#include "tst_unit_registry.moc"
