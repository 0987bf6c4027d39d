// The code table windows, the rescue-method picker and the correction of a project's attributes.
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "declaration/CodeTableWindow.h"
#include "declaration/OtherChangeWindow.h"
#include "declaration/RescueMethodPicker.h"
#include "support/TestInstallation.h"
#include "support/WindowDriver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

using namespace kv;
using test::WindowDriver;

Q_DECLARE_METATYPE(kv::CodeTableKind)

namespace {

// Object name of the tree widget that selectNode and find look up in every window tested here, the
// picker included.
const QString kTree = QStringLiteral("TreeMain");

// Runs the statement with the bound values and joins field 0 of every row with '|', so a
// one-column result compares as one string. A statement that fails to open gives an empty string,
// the same as a query with no rows.
QString column(const QString &statement, const QVariantList &values = {})
{
    QStringList texts;
    Recordset rs;
    if (OpenRecordset(rs, statement, values)) {
        // Rows are walked from moveFirst until eof. Only field 0 is read, so any further columns
        // are ignored.
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            texts << rs.value(0).toString();
    }
    return texts.join(QLatin1Char('|'));
}

} // namespace

class TestCodeTables : public QObject
{
    Q_OBJECT
private slots:
    // Each test function gets a fresh installation, so rows written by one function never reach
    // the next. The unit code and year are set in the session only after the installation exists,
    // and the year matches the 2009 suffix of the tables queried below.
    void init()
    {
        m_inst.reset(new test::TestInstallation);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        Session().CurrentUnitCode = QStringLiteral("410102A");
        Session().CurrentYear = QStringLiteral("2009");
    }
    // Pairs with init: the installation is dropped after every test function.
    void cleanup() { m_inst.reset(); }

    // Each row gives the window kind, a COMZT index to choose first (-1 leaves the combo alone),
    // the text box to fill, the text typed, and the one message expected.
    void refusedEntries_data()
    {
        QTest::addColumn<CodeTableKind>("kind");
        QTest::addColumn<int>("state"); // index in the state list; -1: none
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // A single space is expected to be refused with the same message as no text at all.
        QTest::newRow("method empty") << CodeTableKind::RescueMethods << -1 << "TXTQJFS"
                                      << " "
                                      << "抢救方式不许空";
        // The text is refused as a duplicate, so this row depends on the installation already
        // holding that method.
        QTest::newRow("method exists") << CodeTableKind::RescueMethods << -1 << "TXTQJFS"
                                       << "修裱"
                                       << "抢救方式已存在";
        QTest::newRow("state empty") << CodeTableKind::ReviewStates << -1 << "TXTSHZT"
                                     << ""
                                     << "审核状态不许空";
        // No state is chosen while the reason text is filled, and the state message is expected,
        // so the state is checked before the reason text.
        QTest::newRow("reason without state") << CodeTableKind::ReviewReasons << -1 << "TXTLY"
                                              << "材料齐全"
                                              << "审核状态不许空";
        // Index 0 picks a state, which leaves only the empty reason text to refuse.
        QTest::newRow("reason empty") << CodeTableKind::ReviewReasons << 0 << "TXTLY"
                                      << ""
                                      << "审核理由不许空";
    }
    void refusedEntries()
    {
        QFETCH(CodeTableKind, kind);
        QFETCH(int, state);
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // The scripted interaction records each message and question the window raises; the
        // comparisons below read them from it.
        ScopedScriptedInteraction ui;
        CodeTableWindow w(kind);
        WindowDriver d(&w);
        DRIVE(d, click(QStringLiteral("CMDZJ")));
        // The combo is set only for rows with a non-negative index; find fills the pointer before
        // it is used.
        if (state >= 0) {
            QComboBox *states = nullptr;
            DRIVE(d, find(QStringLiteral("COMZT"), &states));
            states->setCurrentIndex(state);
        }
        DRIVE(d, fill(control, text));
        // The counts of all three code tables are taken in one query, giving three numbers joined
        // by '|'. Whichever kind a row tests, the same string after the save shows that a refused
        // entry wrote to none of them.
        const QString before = column(QStringLiteral("select count(*) from tblqjfs union all select count(*) from "
                                                     "tblshzt union all select count(*) from tblshly"));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        // Exactly one message is expected. Because texts() has just shown there is one,
        // messages.first() is safe to read and must be critical.
        QCOMPARE(ui->texts(), QStringList{message});
        QCOMPARE(ui->messages.first().kind, MessageKind::Critical);
        // Same three counts as before the save, in the same order.
        QCOMPARE(column(QStringLiteral("select count(*) from tblqjfs union all select count(*) from tblshzt union "
                                       "all select count(*) from tblshly")),
                 before);
    }

    void methodsAreAddedModifiedAndDeleted()
    {
        ScopedScriptedInteraction ui;
        CodeTableWindow w(CodeTableKind::RescueMethods);
        WindowDriver d(&w);
        QCOMPARE(w.objectName(), QStringLiteral("frm_抢救方式维护"));
        QCOMPARE(w.windowTitle(), QStringLiteral("抢救方式"));
        DRIVE(d, click(QStringLiteral("CMDZJ")));
        // The name is typed with spaces around it, but the lookup below matches it without them,
        // so the save is expected to store the trimmed text.
        DRIVE(d, fill(QStringLiteral("TXTQJFS"), QStringLiteral(" 装订 ")));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(ui->lastText(), QStringLiteral("信息保存成功"));
        // The new row's bm becomes the node key for selectNode below. Any value that is not
        // positive fails the next check.
        const qint64 added =
            QueryValue(QStringLiteral("select bm from tblqjfs where qjfs='装订'"), {}, Db::Main, -1).toLongLong();
        QVERIFY(added > 0);

        // Saving a method under its own text is no duplicate; another method's text is.
        ui->clear();
        // Selecting the node by its bm loads the saved method back into the window before CMDXG is
        // clicked.
        DRIVE(d, selectNode(kTree, {added}));
        DRIVE(d, click(QStringLiteral("CMDXG")));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("信息保存成功")});
        DRIVE(d, click(QStringLiteral("CMDXG")));
        // This text belongs to another method of the installation, which the picker test also
        // ticks.
        DRIVE(d, fill(QStringLiteral("TXTQJFS"), QStringLiteral("去酸")));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(ui->lastText(), QStringLiteral("抢救方式已存在"));
        // No second CMDXG click comes before this fill, so a refused save is expected to leave the
        // window editing the same row.
        DRIVE(d, fill(QStringLiteral("TXTQJFS"), QStringLiteral("线装")));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        // The rename is looked up through bm, so the row keeps its code.
        QCOMPARE(column(QStringLiteral("select qjfs from tblqjfs where bm=?"), {added}), QStringLiteral("线装"));

        ui->clear();
        // The queued true answers the one confirmation question asked on delete.
        ui->answers.enqueue(true);
        DRIVE(d, selectNode(kTree, {added}));
        DRIVE(d, click(QStringLiteral("CMDSC")));
        QCOMPARE(ui->questionsAsked, QStringList{QStringLiteral("确认要删除该抢救方式？")});
        QCOMPARE(ui->lastText(), QStringLiteral("删除抢救方式成功"));
        QCOMPARE(column(QStringLiteral("select count(*) from tblqjfs where bm=?"), {added}), QStringLiteral("0"));
    }

    void statesKeepTheirReportFlag()
    {
        ScopedScriptedInteraction ui;
        CodeTableWindow w(CodeTableKind::ReviewStates);
        WindowDriver d(&w);
        DRIVE(d, click(QStringLiteral("CMDZJ")));
        DRIVE(d, fill(QStringLiteral("TXTSHZT"), QStringLiteral("退回修改")));
        QRadioButton *notReported = nullptr;
        DRIVE(d, find(QStringLiteral("optBSB"), &notReported));
        // Checking optBSB before the save is what the stored sb value of 0 below reflects.
        notReported->setChecked(true);
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(column(QStringLiteral("select sb from tblshzt where zt='退回修改'")), QStringLiteral("0"));
        // Showing a state sets the option buttons from its flag.
        DRIVE(d, selectNode(kTree, {1}));
        QRadioButton *reported = nullptr;
        DRIVE(d, find(QStringLiteral("optSB"), &reported));
        QVERIFY(reported->isChecked());
        DRIVE(d, selectNode(kTree, {3}));
        // The optBSB pointer found before the save is reused, since the window and its buttons are
        // the same.
        QVERIFY(notReported->isChecked());
    }

    void deletingAStateDeletesItsReasonsTogether()
    {
        ScopedScriptedInteraction ui;
        CodeTableWindow w(CodeTableKind::ReviewStates);
        WindowDriver d(&w);
        // One queued true answers the delete confirmation.
        ui->answers.enqueue(true);
        DRIVE(d, selectNode(kTree, {2}));
        DRIVE(d, click(QStringLiteral("CMDSC")));
        QCOMPARE(ui->questionsAsked,
                 QStringList{QStringLiteral("确认要删除同意调整后立项？删除该状态将连带删除该状态下的理由，删除后有可能"
                                            "影响针对该状态的查询统计")});
        QCOMPARE(ui->lastText(), QStringLiteral("删除审核状态成功"));
        // Both the reasons under state code 2 and the state row itself are expected gone.
        QCOMPARE(column(QStringLiteral("select count(*) from tblshly where ztbm=2 union all select count(*) from "
                                       "tblshzt where ztbm=2")),
                 QStringLiteral("0|0"));
        // The total of 4 left depends on how many reasons the installation holds under the other
        // states.
        QCOMPARE(column(QStringLiteral("select count(*) from tblshly")), QStringLiteral("4"));

        // When the state itself cannot be deleted, its reasons stay too.
        QVERIFY(test::Exec(QStringLiteral("create trigger keep_state before delete on tblshzt begin "
                                          "select raise(abort, 'kept'); end")));
        // The trigger created above makes SQLite abort every delete from tblshzt, which is what
        // makes this delete report failure.
        ui->clear();
        ui->answers.enqueue(true);
        DRIVE(d, selectNode(kTree, {3}));
        DRIVE(d, click(QStringLiteral("CMDSC")));
        QCOMPARE(ui->lastText(), QStringLiteral("删除审核状态失败"));
        // The two reasons under code 3 remain, so they are never removed apart from their state.
        QCOMPARE(column(QStringLiteral("select count(*) from tblshly where ztbm=3")), QStringLiteral("2"));
    }

    void reasonsHangUnderTheirStates()
    {
        ScopedScriptedInteraction ui;
        CodeTableWindow w(CodeTableKind::ReviewReasons);
        WindowDriver d(&w);
        QTreeWidget *tree = nullptr;
        DRIVE(d, find(kTree, &tree));
        // The single top-level node is the root. Its four children are states, and each state's
        // children are its reasons, so child(1)->child(1) is the second reason of the second
        // state.
        QTreeWidgetItem *root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("审核理由"));
        QCOMPARE(root->childCount(), 4);
        QCOMPARE(root->child(1)->text(0), QStringLiteral("同意调整后立项"));
        QCOMPARE(root->child(1)->childCount(), 2);
        QCOMPARE(root->child(1)->child(1)->text(0), QStringLiteral("抢救数量核减后立项"));

        // A reason shows its state; moving it to another state and deleting it.
        DRIVE(d, selectNode(kTree, {3}));
        QComboBox *states = nullptr;
        DRIVE(d, find(QStringLiteral("COMZT"), &states));
        // Selecting reason 3 sets the combo to its state, written as the code in brackets followed
        // by the name.
        QCOMPARE(states->currentText(), QStringLiteral("[2]同意调整后立项"));
        DRIVE(d, click(QStringLiteral("CMDXG")));
        // Index 3 is expected to be the state with code 4, as the ztbm check below shows.
        states->setCurrentIndex(3);
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(ui->lastText(), QStringLiteral("信息保存成功"));
        QCOMPARE(column(QStringLiteral("select ztbm from tblshly where bm=3")), QStringLiteral("4"));
        ui->answers.enqueue(true);
        // The reason is selected again after the save, before the delete.
        DRIVE(d, selectNode(kTree, {3}));
        DRIVE(d, click(QStringLiteral("CMDSC")));
        QCOMPARE(ui->questionsAsked.last(),
                 QStringLiteral("确认要删除抢救数量核减后立项？删除后有可能影响针对该理由的查询统计"));
        QCOMPARE(column(QStringLiteral("select count(*) from tblshly where bm=3")), QStringLiteral("0"));
    }

    void pickerJoinsTheTickedMethods()
    {
        RescueMethodPicker picker;
        QCOMPARE(picker.objectName(), QStringLiteral("frm_选择抢救方式"));
        // The project windows reach the picker by name and invokable methods only.
        QVERIFY(
            QMetaObject::invokeMethod(&picker, "setSelection", Q_ARG(QString, QStringLiteral("缩微、修裱、无此方式"))));
        // setSelection takes methods joined by '、'. The third entry matches no method and ticks
        // nothing, and tickedMethods lists the ticked ones in tree order rather than in the order
        // given.
        QCOMPARE(picker.tickedMethods(), (QStringList{QStringLiteral("修裱"), QStringLiteral("缩微")}));
        auto *tree = picker.findChild<QTreeWidget *>(kTree);
        // Ticking the root's second child adds one more method, which appears between the other
        // two in the joined result below.
        tree->topLevelItem(0)->child(1)->setCheckState(0, Qt::Checked);
        WindowDriver d(&picker);
        DRIVE(d, click(QStringLiteral("CMDQR")));
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QString joined;
        // The selection is read back by name through the meta-object. It joins the ticked methods
        // with '、' in tree order.
        QVERIFY(QMetaObject::invokeMethod(&picker, "selection", Q_RETURN_ARG(QString, joined)));
        QCOMPARE(joined, QStringLiteral("修裱、去酸、缩微"));

        // A cancelled picker gives back an empty selection, even though one was set before.
        RescueMethodPicker cancelled;
        cancelled.setSelection(QStringLiteral("修裱"));
        WindowDriver c(&cancelled);
        DRIVE(c, click(QStringLiteral("CMDQX")));
        QCOMPARE(cancelled.result(), int(QDialog::Rejected));
        QCOMPARE(cancelled.selection(), QString());
    }

    void attributeCorrection_data()
    {
        QTest::addColumn<QString>("name");
        // Index 0 keeps the project's qjbh of '0'; index 1 gives it qjbh '1', as
        // aKindChangeMovesTheProject shows.
        QTest::addColumn<int>("kind"); // index in COMXMLX
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored"); // the rescue project 2's row afterwards, or the protection project's
        // A single space counts as no name, and the stored row stays as inserted.
        QTest::newRow("name empty") << " " << 0 << "3"
                                    << "请填写项目名称"
                                    << "0|旧名称|旧简介|1.5";
        // A comma instead of a decimal point is refused as not a number.
        QTest::newRow("amount not a number") << "新名称" << 0 << "3,5"
                                             << "省级审核中央财政请填写数字"
                                             << "0|旧名称|旧简介|1.5";
        // qjbh '1' is already held by the protection row inserted for the same unit and xmls, so
        // the kind change is refused.
        QTest::newRow("kind taken") << "新名称" << 1 << "3"
                                    << "该单位的保护项目中已有相同编号的项目，不能修改项目类型"
                                    << "0|旧名称|旧简介|1.5";
        QTest::newRow("changed") << "新名称" << 0 << "3.25"
                                 << "修改成功！"
                                 << "0|新名称|新简介|3.25";
        // An emptied amount stores no value. NULL and '' both come out of ifnull as an empty last
        // field.
        QTest::newRow("amount emptied") << "新名称" << 0 << ""
                                        << "修改成功！"
                                        << "0|新名称|新简介|";
    }
    void attributeCorrection()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        // Both rows share xmls 2 and the unit. The one with qjbh '0' is corrected; the one with
        // qjbh '1' is the protection project that the kind-taken row collides with.
        QVERIFY(test::Exec(QStringLiteral("insert into tblxm2009(xmls,qjbh,dwbm,xmmc,qjgznrjj,sjhdzyjf) values "
                                          "(2,'0','410102A','旧名称','旧简介',1.5),(2,'1','410102A','保护','',0)")));
        ScopedScriptedInteraction ui;
        OtherChangeWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("项目属性修改"));
        // invokeMethod returns false unless the argument types, here QString, QString and qint64,
        // match the invokable's parameters.
        QVERIFY(QMetaObject::invokeMethod(&w, "setProject", Q_ARG(QString, QStringLiteral("410102A")),
                                          Q_ARG(QString, QStringLiteral("0")), Q_ARG(qint64, 2)));
        WindowDriver d(&w);
        QString shown;
        DRIVE(d, text(QStringLiteral("TXTZYCZ"), &shown));
        // The stored 1.5 is expected to be shown with two decimals.
        QCOMPARE(shown, QStringLiteral("1.50"));
        DRIVE(d, fill(QStringLiteral("TXTXMMC"), name));
        DRIVE(d, fill(QStringLiteral("TXTQJNR"), QStringLiteral("新简介")));
        DRIVE(d, fill(QStringLiteral("TXTZYCZ"), amount));
        QComboBox *kinds = nullptr;
        DRIVE(d, find(QStringLiteral("COMXMLX"), &kinds));
        kinds->setCurrentIndex(kind);
        DRIVE(d, click(QStringLiteral("cmdOk")));
        QCOMPARE(ui->texts(), QStringList{message});
        // The protection row is left out by its name, so only the corrected row's qjbh, name, text
        // and amount are compared.
        QCOMPARE(column(QStringLiteral("select qjbh||'|'||xmmc||'|'||qjgznrjj||'|'||ifnull(sjhdzyjf,'') from "
                                       "tblxm2009 where xmls=2 and xmmc<>'保护'")),
                 stored);
    }

    void aKindChangeMovesTheProject()
    {
        // Only one row uses xmls 5, so no other project holds qjbh '1' to block the change.
        QVERIFY(test::Exec(QStringLiteral("insert into tblxm2009(xmls,qjbh,dwbm,xmmc) values(5,'0','410102A','甲')")));
        ScopedScriptedInteraction ui;
        OtherChangeWindow w;
        w.setProject(QStringLiteral("410102A"), QStringLiteral("0"), 5);
        QVERIFY(w.isLoaded());
        w.findChild<QComboBox *>(QStringLiteral("COMXMLX"))->setCurrentIndex(1);
        // confirm is called directly instead of clicking cmdOk, and it is expected to return true
        // when the change is stored.
        QVERIFY(w.confirm());
        QCOMPARE(column(QStringLiteral("select qjbh from tblxm2009 where xmls=5")), QStringLiteral("1"));
    }

private:
    // Created in init and dropped in cleanup for every test function.
    std::unique_ptr<test::TestInstallation> m_inst;
};

QTEST_MAIN(TestCodeTables)
#include "tst_code_tables.moc"
