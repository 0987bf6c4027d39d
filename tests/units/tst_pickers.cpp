// Division and unit pickers: trees, single and multiple choice, remembered division, summary-unit mode.
#include "core/Interaction.h"
#include "core/Settings.h"
#include "support/Fixtures.h"
#include "support/TestInstallation.h"
#include "units/CodeTree.h"
#include "units/DivisionPicker.h"
#include "units/UnitPicker.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace kv;

namespace {

// Tests the division and unit pickers: how their trees are built from the division and unit
// tables, single and multiple choice, presetting and confirming, and the remembered division. The
// helpers find a picker's treeMain widget, find a node by its code through CodeTree and click
// buttons by object name. Each test builds its own installation. Settings are redirected to a
// temporary config folder, and the remembered division code is cleared before every test, so one
// test's choice never preselects a node in another.
QTreeWidget *treeOf(QWidget *w)
{
    return w->findChild<QTreeWidget *>(QStringLiteral("treeMain"));
}

QTreeWidgetItem *node(QWidget *w, const QString &code)
{
    return CodeTree::find(treeOf(w), code);
}

void click(QWidget *w, const char *name)
{
    w->findChild<QPushButton *>(QLatin1String(name))->click();
}

bool addUnit(const QString &code, const QString &name, const QString &kind, const QString &upper)
{
    // All units share division 410000. Kind and upper unit decide where each one hangs in the unit
    // tree and whether it is shown.
    return test::UnitRecord(code, name).kind(kind).upper(upper).division(QStringLiteral("410000")).insert();
}

} // namespace

class TestPickers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // XDG_CONFIG_HOME is pointed at the temporary folder before any setting is written, so the
        // tests never touch the user's own settings.
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }
    // Clears the remembered division, so the preselection checked in
    // singleChoiceReturnsTheNodeAndRemembersIt comes only from that test.
    void init() { SetUserSetting(QStringLiteral("XZQHBM"), QString()); }

    void divisionTreeHangsCitiesAndCountiesUnderTheirParents()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        // A county whose city is missing hangs under its province.
        QVERIFY(test::Exec(QStringLiteral("insert into tblxzqh(xzqhbm,xzqhmc) values('419901','孤县')")));
        DivisionPicker picker;
        QTreeWidgetItem *root = treeOf(&picker)->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("000000 - 中央"));
        // The root carries its own key, a0, separate from its code.
        QCOMPARE(CodeTree::keyOf(root), QStringLiteral("a0"));
        QCOMPARE(node(&picker, QStringLiteral("410000"))->parent(), root);
        QCOMPARE(node(&picker, QStringLiteral("410100"))->parent(), node(&picker, QStringLiteral("410000")));
        QCOMPARE(node(&picker, QStringLiteral("410102"))->parent(), node(&picker, QStringLiteral("410100")));
        QCOMPARE(node(&picker, QStringLiteral("410102"))->text(0), QStringLiteral("410102 - 中原区"));
        QCOMPARE(node(&picker, QStringLiteral("419901"))->parent(), node(&picker, QStringLiteral("410000")));
    }

    void singleChoiceReturnsTheNodeAndRemembersIt()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        {
            DivisionPicker picker;
            treeOf(&picker)->setCurrentItem(treeOf(&picker)->topLevelItem(0));
            click(&picker, "CMDQR");
            QCOMPARE(picker.result(), int(QDialog::Accepted));
            QCOMPARE(picker.getBM(), QStringLiteral("000000"));
            QCOMPARE(picker.getMC(), QStringLiteral("中央"));
        }
        DivisionPicker first;
        treeOf(&first)->setCurrentItem(node(&first, QStringLiteral("410102")));
        // Releasing Enter in the tree confirms.
        QTest::keyRelease(treeOf(&first), Qt::Key_Return);
        QCOMPARE(first.getBM(), QStringLiteral("410102"));
        QCOMPARE(first.getMC(), QStringLiteral("中原区"));
        QCOMPARE(UserSetting(QStringLiteral("XZQHBM")).toString(), QStringLiteral("410102"));

        DivisionPicker second;
        // A new picker preselects the remembered node but returns no code until confirmed.
        // Cancelling keeps it empty.
        QCOMPARE(CodeTree::codeOf(treeOf(&second)->currentItem()), QStringLiteral("410102"));
        QVERIFY(second.getBM().isEmpty());
        click(&second, "CMDQX");
        QCOMPARE(second.result(), int(QDialog::Rejected));
        QVERIFY(second.getBM().isEmpty());
    }

    void multipleChoiceJoinsTickedNodes()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        ScopedScriptedInteraction ui;
        DivisionPicker picker;
        // Flag 1 switches to ticks. Confirming with nothing ticked shows a message and does not
        // accept.
        picker.setFlag(1);
        click(&picker, "CMDQR");
        QCOMPARE(ui->lastText(), QStringLiteral("请选择行政区划"));
        QVERIFY(picker.result() != int(QDialog::Accepted));

        for (const char *code : {"410100", "410102", "410200"})
            node(&picker, QLatin1String(code))->setCheckState(0, Qt::Checked);
        click(&picker, "CMDQR");
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        // Codes and names are joined with commas in the same order.
        QCOMPARE(picker.getBM(), QStringLiteral("410100,410102,410200"));
        QCOMPARE(picker.getMC(), QStringLiteral("郑州市,中原区,开封市"));
    }

    void selectAllTicksProvincesAndClearAllClears()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        DivisionPicker picker;
        picker.setFlag(1);
        node(&picker, QStringLiteral("410102"))->setCheckState(0, Qt::Checked);
        // Select all ticks provinces only: the 410102 tick set before it is not extended to
        // 410100, which stays unticked. Clear unticks every node.
        click(&picker, "cmdSELALL");
        QCOMPARE(node(&picker, QStringLiteral("410000"))->checkState(0), Qt::Checked);
        QCOMPARE(node(&picker, QStringLiteral("410100"))->checkState(0), Qt::Unchecked);
        click(&picker, "cmdCLEAR");
        for (QTreeWidgetItem *item : CodeTree::allItems(treeOf(&picker)))
            QCOMPARE(item->checkState(0), Qt::Unchecked);
    }

    void unitTreeAttachesRowsInAnyOrder_data()
    {
        QTest::addColumn<int>("flag");
        // Flag 1 lists every unit. Flag 0 lists only kind-1 units, which are drawn red.
        QTest::newRow("all units") << 1;
        QTest::newRow("summary units") << 0;
    }
    void unitTreeAttachesRowsInAnyOrder()
    {
        QFETCH(int, flag);
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        // The city office's code sorts before its province's, so it is read before its upper unit.
        QVERIFY(addUnit(QStringLiteral("410000X"), QStringLiteral("河南省档案局"), QStringLiteral("1"),
                        QStringLiteral("0")));
        QVERIFY(addUnit(QStringLiteral("4000AX"), QStringLiteral("郑州市档案局"), QStringLiteral("1"),
                        QStringLiteral("410000X")));
        QVERIFY(addUnit(QStringLiteral("400001"), QStringLiteral("郑州市第一档案馆"), QStringLiteral("0"),
                        QStringLiteral("4000AX")));
        UnitPicker picker;
        picker.setFlag(flag);
        QTreeWidgetItem *root = treeOf(&picker)->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("单位"));
        QTreeWidgetItem *province = node(&picker, QStringLiteral("410000X"));
        QTreeWidgetItem *city = node(&picker, QStringLiteral("4000AX"));
        QCOMPARE(province->parent(), root);
        QCOMPARE(city->parent(), province);
        QCOMPARE(city->foreground(0).color(), QColor(255, 0, 0));
        QTreeWidgetItem *filling = node(&picker, QStringLiteral("400001"));
        if (flag == 0) {
            // In summary mode the kind-0 unit is absent altogether, not just hidden.
            QVERIFY(!filling);
        } else {
            QCOMPARE(filling->parent(), city);
            QVERIFY(filling->foreground(0).color() != QColor(255, 0, 0));
        }
    }

    void unitPickerPresetAndConfirm()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(addUnit(QStringLiteral("410000X"), QStringLiteral("河南省档案局"), QStringLiteral("1"),
                        QStringLiteral("0")));
        QVERIFY(addUnit(QStringLiteral("410101"), QStringLiteral("郑州市档案馆"), QStringLiteral("0"),
                        QStringLiteral("410000X")));
        ScopedScriptedInteraction ui;
        UnitPicker picker;
        picker.setFlag(1);
        treeOf(&picker)->setCurrentItem(treeOf(&picker)->topLevelItem(0));
        // The root is not a unit, so confirming it shows 请选择单位 and returns no code.
        click(&picker, "CMDQR");
        QCOMPARE(ui->lastText(), QStringLiteral("请选择单位"));
        QVERIFY(picker.getBM().isEmpty());

        // setDWBM selects the unit's node, makes it current and expands its parent, so confirming
        // then returns that code.
        picker.setDWBM(QStringLiteral("410101"));
        QTreeWidgetItem *unit = node(&picker, QStringLiteral("410101"));
        QVERIFY(unit->parent()->isExpanded());
        QCOMPARE(treeOf(&picker)->currentItem(), unit);
        click(&picker, "CMDQR");
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.getBM(), QStringLiteral("410101"));
    }

    void brokenHierarchyStillShowsEveryUnit()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        // Two units naming each other as upper unit, and one whose upper unit does not exist.
        QVERIFY(addUnit(QStringLiteral("A1"), QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("B1")));
        QVERIFY(addUnit(QStringLiteral("B1"), QStringLiteral("乙"), QStringLiteral("1"), QStringLiteral("A1")));
        QVERIFY(addUnit(QStringLiteral("C1"), QStringLiteral("丙"), QStringLiteral("0"), QStringLiteral("ZZ")));
        UnitPicker picker;
        QTreeWidgetItem *root = treeOf(&picker)->topLevelItem(0);
        QCOMPARE(CodeTree::allItems(treeOf(&picker)).size(), 4);
        // A unit whose upper unit is missing hangs under the root. The pair in a cycle is only
        // required to have some parent.
        QCOMPARE(node(&picker, QStringLiteral("C1"))->parent(), root);
        QVERIFY(node(&picker, QStringLiteral("A1"))->parent());
        QVERIFY(node(&picker, QStringLiteral("B1"))->parent());
    }

private:
    // The temporary config folder lives for the whole test case and is removed with it.
    QTemporaryDir m_config;
};

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
