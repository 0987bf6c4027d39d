// Survey entry: add, modify, delete, validation, serial range, duplicate check, the record acted on, leaving add
// mode, Excel export and import.
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "support/Fixtures.h"
#include "support/TestInstallation.h"
#include "support/WindowDriver.h"
#include "survey/SurveyEntryWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace kv;
using test::WindowDriver;

namespace {

// Tests the survey entry window through its controls and public methods, against a fresh
// installation made for each test. Helpers seed the survey table for a unit with SurveyItemRecord
// and read it back as "serial:name" pairs. A ScopedScriptedInteraction in each test records the
// messages shown and the questions asked, and supplies the answers and file names. WindowDriver
// finds controls by objectName and fails a step with a description when one is missing. All tests
// work on unit 410101 unless they pass another unit.
const QString kUnit = QStringLiteral("410101");
const QString kTree = QStringLiteral("TreeMain");
// The order matches kGood, so an index into one list names the same field in the other; the
// validation test also uses it to know which field should get focus.
const QStringList kFields = {QStringLiteral("TXTXMLS"),   QStringLiteral("TXTXMMC"),   QStringLiteral("TXTDAZL"),
                             QStringLiteral("TXTYNQJSL"), QStringLiteral("TXTYIQJSL"), QStringLiteral("TXTDQJSL"),
                             QStringLiteral("TXTZYSBJF"), QStringLiteral("TXTSJSBJF"), QStringLiteral("TXTQTJF")};

// A set of values that passes validation: serial 7, a name, four counts and three amounts.
const QStringList kGood = {QStringLiteral("7"),    QStringLiteral("民国时期土地档案"),
                           QStringLiteral("1200"), QStringLiteral("800"),
                           QStringLiteral("300"),  QStringLiteral("500"),
                           QStringLiteral("12.5"), QStringLiteral("3"),
                           QStringLiteral("0.75")};

// Every item gets the same counts (100, 50, 20, 30), amounts (1.5, 2, 0) and year 2008, so tests
// can tell stored years and amounts apart from what the window writes. The flag becomes the item's
// second key value. Returns the insert result so callers can QVERIFY it.
bool addItem(int serial, const QString &name, const QString &unit = kUnit, const QString &flag = QStringLiteral("0"))
{
    return test::SurveyItemRecord(unit, serial, flag)
        .name(name)
        .counts(100, 50, 20, 30)
        .amounts(1.5, 2, 0)
        .year(2008)
        .insert();
}

QString items(const QString &unit = kUnit)
{
    // Lists one unit's items ordered by serial and then by flag, for example "1:甲;2:乙". It gives
    // an empty string when the unit has no rows, which the validation test relies on.
    return QueryValue(QStringLiteral("select group_concat(xmls||':'||xmmc, ';') from (select * from tblxm "
                                     "where dwbm=? order by xmls, qjbh)"),
                      {unit}, Db::Survey)
        .toString();
}

QVariantList itemKey(int serial, const QString &flag = QStringLiteral("0"))
{
    // Key values in the order the tree stores them: unit, flag, serial. The driver compares them
    // as text, so the int serial matches a stored "7".
    return {kUnit, flag, serial};
}

// Writes a workbook with the exchange sheet's layout (headings in rows 1-2, items from row 3) to an .xlsx file.
QString writeExchangeFile(const QString &folder, const QList<QStringList> &rows)
{
    // The first row of data lands in sheet row 3 and columns start at 1; headings are placed in
    // rows 1 and 2 only so that the file looks like an exported one.
    Workbook book;
    book.setColumnCount(10, 0);
    book.setRowCount(3 + int(rows.size()), 0);
    book.setCellText(1, 1, 0, QStringLiteral("项目编码"));
    book.setCellText(3, 2, 0, QStringLiteral("总量"));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            book.setCellText(c + 1, 3 + r, 0, rows.at(r).at(c));
    const QString path = folder + QStringLiteral("/items.xlsx");
    // An empty path means the write failed; the import tests check for it before they use the
    // file.
    return book.exportExcel(path) == 1 ? path : QString();
}

// The seven values after serial and name are all "1", which passes every numeric check on import,
// so only the serial and the name vary between rows.
QStringList row(const QString &serial, const QString &name)
{
    return {serial,
            name,
            QStringLiteral("1"),
            QStringLiteral("1"),
            QStringLiteral("1"),
            QStringLiteral("1"),
            QStringLiteral("1"),
            QStringLiteral("1"),
            QStringLiteral("1")};
}

} // namespace

class TestSurveyEntry : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Each test gets its own installation, so items added by one test never reach the next.
        m_inst.reset(new test::TestInstallation);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        // Session unit and year; the window saves new items for this unit and with this year, as
        // the stored "2009" below shows.
        Session().CurrentUnitCode = kUnit;
        Session().CurrentYear = QStringLiteral("2009");
    }
    // Releasing the installation removes its temporary folder after each test.
    void cleanup() { m_inst.reset(); }

    void addSavesAndStaysReadyForTheNextItem()
    {
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        WindowDriver d(&w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Korvath清查录入"));
        bool enabled = true;
        // Save starts disabled: there is nothing to save before 增加 or 修改.
        DRIVE(d, isEnabled(QStringLiteral("CMDBC"), &enabled));
        QVERIFY(!enabled);
        DRIVE(d, click(QStringLiteral("CMDZJ")));
        DRIVE(d, fill(kFields, kGood));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("信息保存成功")});
        // Stored values read back joined with '|'; the flag column is "0" and the year comes from
        // the session, not from any field.
        QCOMPARE(QueryValue(QStringLiteral("select xmmc||'|'||dazl||'|'||zysbjf||'|'||qtjf||'|'||nd||'|'||qjbh "
                                           "from tblxm where dwbm=? and xmls=7"),
                            {kUnit}, Db::Survey)
                     .toString(),
                 QStringLiteral("民国时期土地档案|1200|12.5|0.75|2009|0"));
        // After a successful save the window stays in add mode, with an empty and editable serial
        // field, ready for the next item.
        QVERIFY(w.AddMode());
        QLineEdit *serial = nullptr;
        DRIVE(d, find(QStringLiteral("TXTXMLS"), &serial));
        QVERIFY(serial->text().isEmpty());
        QVERIFY(!serial->isReadOnly());
        DRIVE(d, isEnabled(QStringLiteral("CMDBC"), &enabled));
        QVERIFY(enabled);
        DRIVE(d, isEnabled(QStringLiteral("CMDZJ"), &enabled)); // "增加" is enabled again after an add
        QVERIFY(enabled);
        QTreeWidget *tree = nullptr;
        DRIVE(d, find(kTree, &tree));
        QTreeWidgetItem *node = nullptr;
        // The new item appears in the tree at once, under its full key.
        DRIVE(d, findNode(tree, itemKey(7), WindowDriver::DefaultKeyRole, &node));
        QCOMPARE(node->text(0), QStringLiteral("民国时期土地档案"));
    }

    void fieldsShowWhetherTheyCanBeEdited()
    {
        QVERIFY(addItem(1, QStringLiteral("甲")));
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        WindowDriver d(&w);
        QLineEdit *name = nullptr;
        DRIVE(d, find(QStringLiteral("TXTXMMC"), &name));
        const QColor editable = QApplication::palette().color(QPalette::Base);
        const QColor readOnly = QApplication::palette().color(QPalette::Window);
        // Without two different palette colours, the colour checks below could not tell the two
        // states apart.
        QVERIFY(editable != readOnly);
        QVERIFY(name->isReadOnly());
        // A read-only field shows the window colour as its background; after 修改 it gets the normal
        // editable colour.
        QCOMPARE(name->palette().color(QPalette::Base), readOnly);
        DRIVE(d, selectNode(kTree, itemKey(1)));
        DRIVE(d, click(QStringLiteral("CMDXG")));
        QVERIFY(!name->isReadOnly());
        QCOMPARE(name->palette().color(QPalette::Base), editable);
    }

    void validationStopsAtTheFirstFault_data()
    {
        // index picks the field from kFields, value replaces the good value there, and message is
        // the only text expected.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // A space counts as empty, so the value is trimmed before the check.
        QTest::newRow("serial empty") << 0 << " "
                                      << "项目流水不许空";
        QTest::newRow("serial text") << 0 << "a1"
                                     << "项目流水请填写数字";
        // The serial must fit in 16 bits: 32767 passes and 32768 fails, as does -32769.
        QTest::newRow("serial too big") << 0 << "32768"
                                        << "项目流水请填写-32768至32767之间的整数";
        QTest::newRow("serial too small") << 0 << "-32769"
                                          << "项目流水请填写-32768至32767之间的整数";
        QTest::newRow("name empty") << 1 << ""
                                    << "项目名称不许空";
        QTest::newRow("total empty") << 2 << ""
                                     << "档案总量不许空";
        // inf, nan, -inf and 1e400 are not taken as numbers, so each of them fails like ordinary
        // text.
        QTest::newRow("total inf") << 2 << "inf"
                                   << "档案总量请填写数字";
        QTest::newRow("should text") << 3 << "x"
                                     << "应抢救数量请填写数字";
        QTest::newRow("rescued empty") << 4 << ""
                                       << "已抢救数量不许空";
        QTest::newRow("to rescue text") << 5 << "-"
                                        << "待抢救数量请填写数字";
        QTest::newRow("central empty") << 6 << ""
                                       << "已投入资金（中央）不许空";
        QTest::newRow("central nan") << 6 << "nan"
                                     << "已投入资金（中央）请填写数字";
        QTest::newRow("provincial text") << 7 << "1..2"
                                         << "已投入资金（省级）请填写数字";
        QTest::newRow("provincial 1e400") << 7 << "1e400"
                                          << "已投入资金（省级）请填写数字";
        QTest::newRow("other -inf") << 8 << "-inf"
                                    << "已投入资金（其他）请填写数字";
        QTest::newRow("other empty") << 8 << ""
                                     << "已投入资金（其他）不许空";
    }
    void validationStopsAtTheFirstFault()
    {
        QFETCH(int, index);
        QFETCH(QString, value);
        QFETCH(QString, message);
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        WindowDriver d(&w);
        // The window is shown and made active so that focus can move; the faulty field must end up
        // with focus.
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        DRIVE(d, click(QStringLiteral("CMDZJ")));
        QStringList values = kGood;
        values[index] = value;
        DRIVE(d, fill(kFields, values));
        // All other fields are good, so the message shown must come from the one field changed,
        // and nothing is stored.
        QVERIFY(!w.save());
        QCOMPARE(ui->texts(), QStringList{message});
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), kFields.at(index));
        QVERIFY(items().isEmpty());
    }

    void duplicateCheckOnlyWhenTheSerialChanges()
    {
        QVERIFY(addItem(1, QStringLiteral("甲")));
        QVERIFY(addItem(2, QStringLiteral("乙")));
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        WindowDriver d(&w);
        DRIVE(d, selectNode(kTree, itemKey(1)));
        // Selecting a node loads its item; LoadedSerial reports which item later saves and deletes
        // will act on.
        QCOMPARE(w.LoadedSerial(), 1);
        QString text;
        DRIVE(d, text(QStringLiteral("TXTZYSBJF"), &text));
        // The stored 1.5 is shown with two decimals.
        QCOMPARE(text, QStringLiteral("1.50"));
        DRIVE(d, click(QStringLiteral("CMDXG")));
        DRIVE(d, fill(QStringLiteral("TXTXMMC"), QStringLiteral("甲（改）")));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("信息保存成功")});
        // Saving with the same serial raises no duplicate error against the item itself.
        QCOMPARE(items(), QStringLiteral("1:甲（改）;2:乙"));

        // Clears the recorded texts so the check that follows sees only the new message.
        ui->clear();
        DRIVE(d, click(QStringLiteral("CMDXG")));
        DRIVE(d, fill(QStringLiteral("TXTXMLS"), QStringLiteral("2")));
        QVERIFY(!w.save());
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("项目编号重复,请重新填写")});
        DRIVE(d, fill(QStringLiteral("TXTXMLS"), QStringLiteral("5")));
        QVERIFY(w.save());
        // Changing the serial moves the item instead of copying it: serial 1 is gone, and the
        // loaded serial follows to 5.
        QCOMPARE(items(), QStringLiteral("2:乙;5:甲（改）"));
        QCOMPARE(w.LoadedSerial(), 5);
        // Another unit's item with the same serial is no conflict, and stays as it is.
        QVERIFY(addItem(9, QStringLiteral("别单位"), QStringLiteral("410102")));
        // A serial taken by another unit's item is not treated as a duplicate for this unit.
        DRIVE(d, click(QStringLiteral("CMDXG")));
        DRIVE(d, fill(QStringLiteral("TXTXMLS"), QStringLiteral("9")));
        QVERIFY(w.save());
        QCOMPARE(items(QStringLiteral("410102")), QStringLiteral("9:别单位"));
        QCOMPARE(items(), QStringLiteral("2:乙;9:甲（改）"));
    }

    // The arrow keys move the current node: the item under it is loaded, and 删除 and 修改 act on that item.
    void keyboardMovesLoadTheItemActedOn()
    {
        QVERIFY(addItem(1, QStringLiteral("甲")));
        QVERIFY(addItem(2, QStringLiteral("乙")));
        QVERIFY(addItem(3, QStringLiteral("丙")));
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        WindowDriver d(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Clicking a node needs a shown window, which is why the window is shown first.
        DRIVE(d, clickNode(kTree, itemKey(1)));
        QCOMPARE(w.LoadedSerial(), 1);
        DRIVE(d, press(kTree, Qt::Key_Down));
        QCOMPARE(w.LoadedSerial(), 2);
        QString text;
        DRIVE(d, text(QStringLiteral("TXTXMMC"), &text));
        QCOMPARE(text, QStringLiteral("乙"));
        // The status bar panel shows the name of the loaded item as well.
        DRIVE(d, text(QStringLiteral("SB_panel1"), &text));
        QCOMPARE(text, QStringLiteral("乙"));

        ui->answers.enqueue(true);
        DRIVE(d, click(QStringLiteral("CMDSC")));
        // The delete question names the item by serial and name, so it names the item under the
        // cursor.
        QCOMPARE(ui->questionsAsked, QStringList{QStringLiteral("确认要删除该项目？\n2 乙")});
        QCOMPARE(items(), QStringLiteral("1:甲;3:丙"));

        // From the root, down twice: the third item.
        DRIVE(d, press(kTree, Qt::Key_Down));
        DRIVE(d, press(kTree, Qt::Key_Down));
        QCOMPARE(w.LoadedSerial(), 3);
        DRIVE(d, click(QStringLiteral("CMDXG")));
        DRIVE(d, fill(QStringLiteral("TXTXMMC"), QStringLiteral("丙（改）")));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(items(), QStringLiteral("1:甲;3:丙（改）"));
        QVariantList current;
        // After the save, the current node is still item 3.
        DRIVE(d, currentNodeKey(kTree, &current));
        QCOMPARE(current, itemKey(3));
        // Item 2 was deleted, so Up from item 3 goes straight to item 1.
        DRIVE(d, press(kTree, Qt::Key_Up));
        QCOMPARE(w.LoadedSerial(), 1);
        DRIVE(d, text(QStringLiteral("TXTXMMC"), &text));
        QCOMPARE(text, QStringLiteral("甲"));
    }

    // Keys whose joined texts are the same ("01" + "1" and "0" + "11") are two items; the second in the tree is the
    // one asked for.
    void nodesAreFoundByTheirThreeKeyValues()
    {
        // Flag "01" with serial 1 against flag "0" with serial 11.
        QVERIFY(addItem(1, QStringLiteral("一号"), kUnit, QStringLiteral("01")));
        QVERIFY(addItem(11, QStringLiteral("十一号")));
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        WindowDriver d(&w);
        DRIVE(d, selectNode(kTree, itemKey(11)));
        QString text;
        DRIVE(d, text(QStringLiteral("TXTXMMC"), &text));
        QCOMPARE(text, QStringLiteral("十一号"));
        DRIVE(d, click(QStringLiteral("CMDXG")));
        DRIVE(d, fill(QStringLiteral("TXTXMMC"), QStringLiteral("十一号（改）")));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        // Only the item with serial 11 changes; the item with flag "01" keeps its name.
        QCOMPARE(items(), QStringLiteral("1:一号;11:十一号（改）"));
        QVariantList current;
        DRIVE(d, currentNodeKey(kTree, &current));
        QCOMPARE(current, itemKey(11));
        ui->answers.enqueue(true);
        DRIVE(d, click(QStringLiteral("CMDSC")));
        QCOMPARE(items(), QStringLiteral("1:一号"));
    }

    // Clicking another node while adding asks first; Yes saves the typed item, then loads the
    // clicked one and leaves add mode.
    void clickWhileAddingOffersToSave()
    {
        QVERIFY(addItem(1, QStringLiteral("甲")));
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        WindowDriver d(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        DRIVE(d, click(QStringLiteral("CMDZJ")));
        DRIVE(d, fill(kFields, kGood));
        ui->answers.enqueue(true);
        DRIVE(d, clickNode(kTree, itemKey(1)));
        QCOMPARE(ui->questionsAsked, QStringList{QStringLiteral("现在处于增加状态是否要保存已填写内容？")});
        QCOMPARE(items(), QStringLiteral("1:甲;7:民国时期土地档案"));
        QVERIFY(!w.AddMode());
        QString text;
        DRIVE(d, text(QStringLiteral("TXTXMMC"), &text));
        QCOMPARE(text, QStringLiteral("甲"));
    }

    // Every way out of add mode asks; a Yes whose save fails keeps the window, the mode and the typed values.
    void leavingAddModeAsks_data()
    {
        // way names how the user leaves: Escape in a field, the close box, the 退出 button, or Down
        // in the tree.
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("serial"); // "x" fails validation
        QTest::addColumn<bool>("stays");     // the window stays in add mode with the typed values
        QTest::addColumn<QString>("stored");
        QTest::newRow("Esc, No") << "esc" << false << "7" << false << "1:甲";
        QTest::newRow("Esc, Yes") << "esc" << true << "7" << false << "1:甲;7:民国时期土地档案";
        QTest::newRow("close box, Yes, fault") << "close" << true << "x" << true << "1:甲";
        QTest::newRow("close box, No") << "close" << false << "7" << false << "1:甲";
        QTest::newRow("退出, Yes") << "exit" << true << "7" << false << "1:甲;7:民国时期土地档案";
        QTest::newRow("arrow key, Yes, fault") << "down" << true << "x" << true << "1:甲";
        QTest::newRow("arrow key, No") << "down" << false << "7" << false << "1:甲";
    }
    void leavingAddModeAsks()
    {
        QFETCH(QString, way);
        QFETCH(bool, answer);
        QFETCH(QString, serial);
        QFETCH(bool, stays);
        QFETCH(QString, stored);
        QVERIFY(addItem(1, QStringLiteral("甲")));
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        WindowDriver d(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        DRIVE(d, click(QStringLiteral("CMDZJ")));
        QStringList values = kGood;
        values[0] = serial;
        DRIVE(d, fill(kFields, values));
        ui->answers.enqueue(answer);
        if (way == QLatin1String("esc"))
            DRIVE(d, press(QStringLiteral("TXTXMMC"), Qt::Key_Escape));
        else if (way == QLatin1String("close"))
            w.close();
        else if (way == QLatin1String("exit"))
            DRIVE(d, click(QStringLiteral("CMDTC")));
        else
            DRIVE(d, press(kTree, Qt::Key_Down));
        // Lets a close started by the key or the button finish before the checks.
        QApplication::processEvents();
        QCOMPARE(ui->questionsAsked, QStringList{QStringLiteral("现在处于增加状态是否要保存已填写内容？")});
        QCOMPARE(items(), stored);
        // Down only moves within the tree; the other three ways close the window unless a failed
        // save keeps it open.
        const bool leavesTheWindow = way != QLatin1String("down");
        QCOMPARE(w.isVisible(), stays || !leavesTheWindow);
        if (stays) {
            QVERIFY(w.AddMode());
            QCOMPARE(ui->lastText(), QStringLiteral("项目流水请填写数字"));
            QString text;
            DRIVE(d, text(QStringLiteral("TXTXMMC"), &text));
            QCOMPARE(text, QStringLiteral("民国时期土地档案"));
        } else if (!leavesTheWindow) {
            QVERIFY(!w.AddMode());
            // With a No, or a Yes that saves, Down goes on to the first item.
            QCOMPARE(w.LoadedSerial(), 1); // the arrow key went on to the first item
        }
    }

    void deleteAsksAndRemovesTheItem()
    {
        QVERIFY(addItem(1, QStringLiteral("甲")));
        QVERIFY(addItem(2, QStringLiteral("乙")));
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        WindowDriver d(&w);
        DRIVE(d, selectNode(kTree, itemKey(1)));
        // Nothing is queued in answers, so the question is answered No and both items stay.
        DRIVE(d, click(QStringLiteral("CMDSC"))); // answered No
        QCOMPARE(items(), QStringLiteral("1:甲;2:乙"));
        ui->answers.enqueue(true);
        DRIVE(d, click(QStringLiteral("CMDSC")));
        QCOMPARE(ui->questionsAsked.last(), QStringLiteral("确认要删除该项目？\n1 甲"));
        QCOMPARE(ui->lastText(), QStringLiteral("删除项目成功"));
        QCOMPARE(items(), QStringLiteral("2:乙"));
        // After the delete the node is gone, so this step is expected to fail.
        QVERIFY(!d.selectNode(kTree, itemKey(1)));
        bool enabled = true;
        // With no item loaded, delete is disabled.
        DRIVE(d, isEnabled(QStringLiteral("CMDSC"), &enabled));
        QVERIFY(!enabled);
    }

    void excelExportThenImportRoundTrips()
    {
        QVERIFY(addItem(3, QStringLiteral("甲")));
        QVERIFY(addItem(4, QStringLiteral("乙")));
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        WindowDriver d(&w);
        // The path comes from the scripted file dialog instead of from a user.
        const QString path = m_inst->path(QStringLiteral("OUTFILE/out.xlsx"));
        ui->fileNames.enqueue(path);
        QVERIFY(w.exportExcel());
        QCOMPARE(ui->lastText(), QStringLiteral("成功转出Excel文件"));

        Workbook book;
        QCOMPARE(book.importExcel(path), 1);
        // cellText takes column then row: column 1 of row 3 holds the first serial, and column 7
        // the central amount, written as "1.5" rather than the form's "1.50".
        QCOMPARE(book.cellText(1, 1), QStringLiteral("项目编码"));
        QCOMPARE(book.cellText(1, 3), QStringLiteral("3"));
        QCOMPARE(book.cellText(2, 4), QStringLiteral("乙"));
        QCOMPARE(book.cellText(7, 3), QStringLiteral("1.5"));

        // Empties the survey table on the survey connection, so only the import can bring the
        // items back.
        QVERIFY(test::Exec(QStringLiteral("delete from tblxm"), {}, true));
        ui->fileNames.enqueue(path);
        ui->answers.enqueue(true);
        QVERIFY(w.importExcel());
        QCOMPARE(ui->lastText(), QStringLiteral("成功转入Excel文件数据"));
        QCOMPARE(items(), QStringLiteral("3:甲;4:乙"));
        DRIVE(d, selectNode(kTree, itemKey(4)));
    }

    void importTakesHyphenatedSerialsAndEmptyNames()
    {
        QVERIFY(addItem(1, QStringLiteral("旧项目")));
        const QString path = writeExchangeFile(
            m_inst->home(),
            {
                {QStringLiteral("1-2"), QStringLiteral("新项目"), QStringLiteral("10"), QStringLiteral("5"),
                 QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1.25"), QStringLiteral("0"),
                 QStringLiteral("0")},
                {QStringLiteral("13"), QString(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"),
                 QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")},
            });
        QVERIFY(!path.isEmpty());
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        ui->fileNames.enqueue(path);
        ui->answers.enqueue(true);
        QVERIFY(w.importExcel());
        QCOMPARE(ui->questionsAsked, QStringList{QStringLiteral("转入Excel数据将覆盖原始数据,是否继续?")});
        // "1-2" is read as serial 12 and the empty name is stored as an empty string; the old item
        // 1 is gone because the import replaces what was there.
        QCOMPARE(items(), QStringLiteral("12:新项目;13:"));
        QCOMPARE(
            QueryValue(QStringLiteral("select count(*) from tblxm where xmls=13 and xmmc=''"), {}, Db::Survey).toInt(),
            1);
    }

    // An item the unit had keeps its year; a new one gets the current year, as 增加 gives it.
    void importedItemsKeepAYear()
    {
        QVERIFY(addItem(1, QStringLiteral("甲"))); // year 2008
        QVERIFY(addItem(2, QStringLiteral("乙")));
        // Another unit's item with serial 1 gets year 2006, so a year taken from the wrong unit
        // would show in the result.
        QVERIFY(addItem(1, QStringLiteral("别单位"), QStringLiteral("410102")));
        QVERIFY(test::Exec(QStringLiteral("update tblxm set nd=2006 where dwbm='410102'"), {}, true));
        const QString path = writeExchangeFile(m_inst->home(), {row(QStringLiteral("1"), QStringLiteral("甲（新）")),
                                                                row(QStringLiteral("5"), QStringLiteral("戊"))});
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        ui->fileNames.enqueue(path);
        ui->answers.enqueue(true);
        QVERIFY(w.importExcel());
        QCOMPARE(QueryValue(QStringLiteral("select group_concat(xmls||':'||nd, ';') from (select * from tblxm "
                                           "where dwbm=? order by xmls)"),
                            {kUnit}, Db::Survey)
                     .toString(),
                 QStringLiteral("1:2008;5:2009"));
    }

    void failingImportLeavesEveryItemUntouched_data()
    {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("message");
        // Each row changes one column of a good row; the error is always reported for row 3, the
        // first data row.
        const QStringList good = row(QStringLiteral("5"), QStringLiteral("x"));
        auto with = [&good](int column, const QString &value) {
            QStringList changed = good;
            changed[column] = value;
            return changed;
        };
        QTest::newRow("serial empty") << with(0, QString()) << "Excel导入文件中第3行数据请填写序号";
        QTest::newRow("serial decimal") << with(0, QStringLiteral("1.5")) << "Excel导入文件中第3行数据的序号请填写整数";
        QTest::newRow("serial out of range")
            << with(0, QStringLiteral("40000")) << "Excel导入文件中第3行数据的序号请填写-32768至32767之间的整数";
        QTest::newRow("total decimal") << with(2, QStringLiteral("2.5"))
                                       << "Excel导入文件中第3行数据的（档案数量）总量请填写整数";
        QTest::newRow("to rescue text") << with(5, QStringLiteral("多"))
                                        << "Excel导入文件中第3行数据的（档案数量）待抢救请填写数字";
        QTest::newRow("central inf") << with(6, QStringLiteral("inf"))
                                     << "Excel导入文件中第3行数据的（已投入资金）中央财政请填写数字";
        QTest::newRow("provincial empty")
            << with(7, QString()) << "Excel导入文件中第3行数据的(已投入资金)省级财政不许空";
        QTest::newRow("provincial text") << with(7, QStringLiteral("a"))
                                         << "Excel导入文件中第3行数据的（已投入资金)省级财政请填写数字";
        // A group separator makes the value fail as a number.
        QTest::newRow("other with group separator")
            << with(8, QStringLiteral("1,000")) << "Excel导入文件中第3行数据的（已投入资金）其他请填写数字";
    }
    void failingImportLeavesEveryItemUntouched()
    {
        QFETCH(QStringList, row);
        QFETCH(QString, message);
        QVERIFY(addItem(1, QStringLiteral("甲")));
        QVERIFY(addItem(2, QStringLiteral("乙")));
        // A good second row follows the bad one, yet the whole import is refused. The helper is
        // called as ::row because the fetched local row hides it.
        const QString path = writeExchangeFile(m_inst->home(), {row, ::row(QStringLiteral("6"), QStringLiteral("y"))});
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        ui->fileNames.enqueue(path);
        ui->answers.enqueue(true);
        // The import fails and both existing items remain unchanged.
        QVERIFY(!w.importExcel());
        QCOMPARE(ui->lastText(), message);
        QCOMPARE(items(), QStringLiteral("1:甲;2:乙"));
    }

    void importRefusesAnUnreadableFile()
    {
        QVERIFY(addItem(1, QStringLiteral("甲")));
        QFile bad(m_inst->path(QStringLiteral("bad.xlsx")));
        // The file has an .xlsx name but holds plain text.
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a workbook");
        bad.close();
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        ui->fileNames.enqueue(bad.fileName());
        ui->answers.enqueue(true);
        QVERIFY(!w.importExcel());
        QCOMPARE(ui->lastText(), QStringLiteral("转入Excel文件失败"));
        QCOMPARE(items(), QStringLiteral("1:甲"));
    }

private:
    // Created in init and released in cleanup, so each test has its own installation.
    std::unique_ptr<test::TestInstallation> m_inst;
};

QTEST_MAIN(TestSurveyEntry)
#include "tst_survey_entry.moc"
