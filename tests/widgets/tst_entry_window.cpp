// The entry-window base on a small window of its own: read-only mode, a window that asks only when something was
// typed, and records that vanish under the window.
#include "core/Database.h"
#include "core/Interaction.h"
#include "support/Fixtures.h"
#include "support/TestInstallation.h"
#include "support/WindowDriver.h"
#include "widgets/EntryWindowBase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace kv;
using test::WindowDriver;

namespace {

// Every item the window lists or completes belongs to this unit, and items() and key() read the
// same code.
const QString kUnit = QStringLiteral("U1");
const QString kTree = QStringLiteral("TreeMain");

// Items of one unit in the survey table, edited by serial and name only.
class ItemWindow : public EntryWindowBase
{
public:
    // Builds the widgets before calling setUpEntry, using the object names the base and the driver
    // look up. The flag chooses between the base's answer and the typed-only rule.
    explicit ItemWindow(bool askOnlyWhenTyped = false) : m_askOnlyWhenTyped(askOnlyWhenTyped)
    {
        auto *layout = new QVBoxLayout(this);
        auto *tree = new QTreeWidget(this);
        tree->setObjectName(kTree);
        layout->addWidget(tree);
        for (const char *name : {"TXTXMLS", "TXTXMMC"}) {
            auto *edit = new QLineEdit(this);
            edit->setObjectName(QLatin1String(name));
            layout->addWidget(edit);
        }
        for (const char *name : {"CMDZJ", "CMDXG", "CMDBC", "CMDSC", "CMDTC"}) {
            auto *button = new QPushButton(QLatin1String(name), this);
            button->setObjectName(QLatin1String(name));
            layout->addWidget(button);
        }
        // Both fields are required. xmls is parsed as an integer.
        const FieldTable fields = {
            {.column = QStringLiteral("xmls"),
             .control = QStringLiteral("TXTXMLS"),
             .caption = QStringLiteral("编号"),
             .kind = FieldKind::Integer,
             .required = true},
            {.column = QStringLiteral("xmmc"),
             .control = QStringLiteral("TXTXMMC"),
             .caption = QStringLiteral("名称"),
             .required = true},
        };
        Texts texts;
        texts.root = QStringLiteral("项目");
        // The store's key columns are dwbm, qjbh and xmls, in the same order as key() builds them.
        setUpEntry(fields,
                   RecordStore::forFields(Db::Survey, QStringLiteral("tblxm"),
                                          {QStringLiteral("dwbm"), QStringLiteral("qjbh"), QStringLiteral("xmls")},
                                          fields),
                   texts);
    }
    using EntryWindowBase::setReadOnly;

protected:
    // Lists only kUnit's rows, ordered by serial and labelled by name. If the select fails, the
    // root stays empty.
    void fillTree(QTreeWidgetItem *root) override
    {
        QList<Record> rows;
        if (store().select({{QStringLiteral("dwbm"), kUnit}}, &rows, {QStringLiteral("xmls")})) {
            for (const Record &row : std::as_const(rows))
                addRecordNode(root, row.value(QStringLiteral("xmmc")).toString(), store().keyOf(row));
        }
    }
    // Fills the key columns the form does not show: the fixed unit and qjbh "0".
    void completeRecord(Record &record) const override
    {
        record.set(QStringLiteral("dwbm"), kUnit);
        record.set(QStringLiteral("qjbh"), QStringLiteral("0"));
    }
    // Without the flag this always asks. With the flag it asks only when the name is non-blank
    // after trimming, so a serial typed on its own asks nothing.
    bool askOnLeavingAdd() const override
    {
        return !m_askOnlyWhenTyped || !fieldText(QStringLiteral("xmmc")).trimmed().isEmpty();
    }

private:
    bool m_askOnlyWhenTyped;
};

bool addItem(int serial, const QString &name)
{
    return test::SurveyItemRecord(kUnit, serial).name(name).insert();
}

// Lists the unit's items in serial order as serial:name pairs joined by ';', for example
// "1:甲;2:乙".
QString items()
{
    return QueryValue(QStringLiteral("select group_concat(xmls||':'||xmmc, ';') from (select * from tblxm "
                                     "where dwbm=? order by xmls)"),
                      {kUnit}, Db::Survey)
        .toString();
}

QVariantList key(int serial)
{
    return {kUnit, QStringLiteral("0"), serial};
}

} // namespace

class EntryWindowTest : public QObject
{
    Q_OBJECT
private slots:
    // Every test starts with items 1 and 2 of kUnit.
    void init()
    {
        m_inst.reset(new test::TestInstallation);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(addItem(1, QStringLiteral("甲")));
        QVERIFY(addItem(2, QStringLiteral("乙")));
    }
    void cleanup() { m_inst.reset(); }

    void readOnlyShowsRecordsAndChangesNothing()
    {
        ScopedScriptedInteraction ui;
        ItemWindow w;
        WindowDriver d(&w);
        w.setReadOnly(true);
        DRIVE(d, selectNode(kTree, key(2)));
        QString text;
        DRIVE(d, text(QStringLiteral("TXTXMMC"), &text));
        QCOMPARE(text, QStringLiteral("乙"));
        for (const char *button : {"CMDZJ", "CMDXG", "CMDBC", "CMDSC"}) {
            bool enabled = true;
            DRIVE(d, isEnabled(QLatin1String(button), &enabled));
            QVERIFY2(!enabled, button);
        }
        // Direct calls must also do nothing in read-only mode, not only the disabled buttons.
        w.add();
        w.modify();
        QVERIFY(!w.remove());
        QVERIFY(!w.save());
        QVERIFY(!w.EditMode());
        QLineEdit *name = nullptr;
        DRIVE(d, find(QStringLiteral("TXTXMMC"), &name));
        QVERIFY(name->isReadOnly());
        QVERIFY(ui->questionsAsked.isEmpty());
        QCOMPARE(items(), QStringLiteral("1:甲;2:乙"));
    }

    void aWindowMayAskOnlyWhenSomethingWasTyped()
    {
        ScopedScriptedInteraction ui;
        // First, typing only a serial and leaving add asks nothing and loads item 1. Then, typing
        // a name asks the question, and with no answer queued nothing is saved.
        ItemWindow w(true);
        WindowDriver d(&w);
        DRIVE(d, click(QStringLiteral("CMDZJ")));
        DRIVE(d, fill(QStringLiteral("TXTXMLS"), QStringLiteral("9")));
        DRIVE(d, selectNode(kTree, key(1)));
        QVERIFY(ui->questionsAsked.isEmpty());
        QCOMPARE(w.loadedKey(), std::optional<RecordKey>(RecordKey(key(1))));

        DRIVE(d, click(QStringLiteral("CMDZJ")));
        DRIVE(d, fill(QStringLiteral("TXTXMMC"), QStringLiteral("丙")));
        DRIVE(d, selectNode(kTree, key(2)));
        QCOMPARE(ui->questionsAsked, QStringList{QStringLiteral("现在处于增加状态是否要保存已填写内容？")});
        QCOMPARE(items(), QStringLiteral("1:甲;2:乙"));
    }

    // A record deleted behind the window's back: neither its save nor its delete is reported as done.
    void vanishedRecordsAreNotReportedAsSaved()
    {
        ScopedScriptedInteraction ui;
        ItemWindow w;
        WindowDriver d(&w);
        DRIVE(d, selectNode(kTree, key(1)));
        // Removes the loaded item from the database while the window still shows it.
        QVERIFY(test::Exec(QStringLiteral("delete from tblxm where xmls=1"), {}, true));
        ui->answers.enqueue(true);
        // The confirmation was answered yes, yet the delete reports failure because the row is
        // gone. The question carries the item's name on a second line.
        QVERIFY(!w.remove());
        QCOMPARE(ui->lastText(), QStringLiteral("删除项目失败"));
        QCOMPARE(ui->questionsAsked, QStringList{QStringLiteral("确认要删除该项目？\n甲")});

        DRIVE(d, click(QStringLiteral("CMDXG")));
        DRIVE(d, fill(QStringLiteral("TXTXMMC"), QStringLiteral("甲（改）")));
        QVERIFY(!w.save());
        QCOMPARE(ui->lastText(), QStringLiteral("信息保存失败"));
        QVERIFY(w.EditMode()); // the typed values stay
        // Only item 2 remains, so neither the failed delete nor the failed save recreated item 1.
        QCOMPARE(items(), QStringLiteral("2:乙"));
    }

private:
    std::unique_ptr<test::TestInstallation> m_inst;
};

QTEST_MAIN(EntryWindowTest)
#include "tst_entry_window.moc"
