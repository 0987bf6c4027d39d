// Control numbers: the shipped templates, saving (insert, then update) and its refusals, deleting after the
// question, and the Excel import: the exported table imports back, a bad row refuses the whole file.
#include "ReportChecks.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "reports/ControlNumberTemplates.h"
#include "reports/ControlNumberWindow.h"
#include "reports/ControlNumbers.h"
#include "session/ReportYears.h"
#include "support/TestInstallation.h"
#include "support/WindowDriver.h"
#include "units/CodeTree.h"

#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

using namespace kv;
using namespace kv::test;

namespace {

// The control numbers of a year as "code kzs kzbl" lines, read with plain SQL.
QStringList stored(const QString &year = QStringLiteral("2009"))
{
    QStringList rows;
    Recordset rs;
    // A table that cannot be opened gives the single line "unreadable". No expected list contains
    // that line, so the comparison fails instead of matching an empty table. Ordering by xzqhbm
    // makes the list independent of insertion order.
    if (!OpenRecordset(rs, QStringLiteral("select xzqhbm, kzs, kzbl from tblkzs%1 order by xzqhbm").arg(year)))
        return {QStringLiteral("unreadable")};
    // Each row becomes its three texts joined by spaces, for example "410100 12.5 0.8".
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows << QStringLiteral("%1 %2 %3")
                    .arg(rs.text(QStringLiteral("xzqhbm")), rs.text(QStringLiteral("kzs")),
                         rs.text(QStringLiteral("kzbl")));
    return rows;
}

// Returns false when the tree is missing or has no node for code. The caller's QVERIFY then fails
// at the choice rather than later at a save.
bool chooseDivision(ControlNumberWindow &window, const QString &code)
{
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeMain"));
    QTreeWidgetItem *node = tree ? CodeTree::find(tree, code) : nullptr;
    if (!node)
        return false;
    tree->setCurrentItem(node);
    return true;
}

// A workbook of rows of cell texts saved as .xlsx (Excel's A1 at (1, 1)).
bool writeWorkbook(const QString &path, const QList<QStringList> &rows)
{
    // Row and column counts are one larger than the data, because cells are addressed from 1. Cell
    // (c, r) of rows goes to (c + 1, r + 1), so rows[0][0] lands in A1. Columns 1 to 4 are
    // available. exportExcel must return 1 for success.
    Workbook book;
    book.setRowCount(int(rows.size()) + 1, 0);
    book.setColumnCount(5, 0);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            book.setCellText(c + 1, r + 1, 0, rows.at(r).at(c));
    return book.exportExcel(path) == 1;
}

} // namespace

// init() runs before every test function and builds a fresh installation with 2009 as the current
// year. Control numbers saved by one test therefore never reach the next.
class TestControlNumbers : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The previous installation is released before the new one is created, so two never exist
        // at the same time.
        m_inst.reset();
        m_inst.reset(new test::TestInstallation);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        Session().CurrentYear = QStringLiteral("2009");
    }

    void shippedTemplatesAreTheGeneratedOnes()
    {
        // Compares the templates built in code with the ones in the installation's cll folder.
        CompareShippedTemplates(ControlNumberTemplates(), m_inst->path(QStringLiteral("cll")));
    }

    // The first save of a division inserts, the next one updates the same record; the table shows it. A year
    // added by the program has its table too.
    void saveInsertsThenUpdates()
    {
        // CMDXG is clicked before the fields are filled, and CMDBC saves them. The second round
        // changes only TXTKZS. 12.5 becomes 20 while the stored ratio stays 0.8, and still only
        // one row exists, so the second save updated the first record instead of adding another.
        ScopedScriptedInteraction ui;
        ControlNumberWindow window;
        test::WindowDriver d(&window);
        QVERIFY(chooseDivision(window, QStringLiteral("410100")));
        DRIVE(d, click(QStringLiteral("CMDXG")));
        DRIVE(d, fill({QStringLiteral("TXTKZS"), QStringLiteral("TXTKZBL")},
                      {QStringLiteral("12.5"), QStringLiteral("0.8")}));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(ui->lastText(), QStringLiteral("信息保存成功"));
        QCOMPARE(stored(), QStringList{QStringLiteral("410100 12.5 0.8")});
        DRIVE(d, click(QStringLiteral("CMDXG")));
        DRIVE(d, fill(QStringLiteral("TXTKZS"), QStringLiteral("20")));
        DRIVE(d, click(QStringLiteral("CMDBC")));
        QCOMPARE(stored(), QStringList{QStringLiteral("410100 20 0.8")});
        // The table: name, code, number with two places, ratio.
        const Workbook &book = window.workbook();
        // With one division stored, the list holds a single row at FirstListRow and the sheet ends
        // right after it.
        const int row = ControlNumberLayout::FirstListRow;
        QCOMPARE(book.cellText(ControlNumberLayout::NameColumn, row, 0), QStringLiteral("郑州市"));
        QCOMPARE(book.cellText(ControlNumberLayout::CodeColumn, row, 0), QStringLiteral("410100"));
        // The stored 20 is shown as "20.00", while the ratio keeps the form it was stored in.
        QCOMPARE(book.cellText(ControlNumberLayout::NumberColumn, row, 0), QStringLiteral("20.00"));
        QCOMPARE(book.cellText(ControlNumberLayout::RatioColumn, row, 0), QStringLiteral("0.8"));
        QCOMPARE(book.rowCount(0), row + 1); // no template row left behind
        QCOMPARE(book.cellText(1, ControlNumberLayout::YearRow, 0), QStringLiteral("2009年度"));
        // Choosing the division again shows its stored values.
        QVERIFY(chooseDivision(window, QStringLiteral("410122")));
        QVERIFY(chooseDivision(window, QStringLiteral("410100")));
        QString shown;
        DRIVE(d, text(QStringLiteral("TXTKZS"), &shown));
        QCOMPARE(shown, QStringLiteral("20.00"));

        // After AddReportYear, a store for 2010 reads and writes tblkzs2010.
        QVERIFY(AddReportYear(QStringLiteral("2010")));
        QVERIFY(ControlNumberStore(QStringLiteral("2010")).save({QStringLiteral("410122"), {}, 3, 0.5}));
        QCOMPARE(stored(QStringLiteral("2010")), QStringList{QStringLiteral("410122 3 0.5")});
    }

    // Each row expects the first check that fails. An empty number outranks a missing division. A
    // blank ratio (" ") outranks a malformed number ("x"). A malformed number outranks a malformed
    // ratio. A missing division is reported when number and ratio are both acceptable. "1.2.3" and
    // "1e5" are both refused as not numbers.
    void refusals_data()
    {
        QTest::addColumn<QString>("division");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<QString>("message");
        const QString d = QStringLiteral("410100");
        QTest::newRow("both empty, no division") << QString() << ""
                                                 << ""
                                                 << "控制数不许空";
        QTest::newRow("ratio empty before a bad number") << d << "x"
                                                         << " "
                                                         << "控制比例不许空";
        QTest::newRow("number not a number") << d << "1.2.3"
                                             << "abc"
                                             << "控制数请填写数字";
        QTest::newRow("ratio not a number") << d << "12"
                                            << "1e5"
                                            << "控制比例请填写数字";
        QTest::newRow("no division") << QString() << "12"
                                     << "0.5"
                                     << "请选择行政区划";
    }

    // Each refusal comes in its order and nothing is written.
    void refusals()
    {
        QFETCH(QString, division);
        QFETCH(QString, number);
        QFETCH(QString, ratio);
        QFETCH(QString, message);
        // CheckControlNumberInput is called directly as well as through the window's save, so both
        // must give the same message.
        ControlNumber checked;
        QCOMPARE(CheckControlNumberInput(division, number, ratio, &checked), message);

        ScopedScriptedInteraction ui;
        ControlNumberWindow window;
        test::WindowDriver d(&window);
        if (!division.isEmpty())
            QVERIFY(chooseDivision(window, division));
        DRIVE(d, click(QStringLiteral("CMDXG")));
        window.findChild<QLineEdit *>(QStringLiteral("TXTKZS"))->setText(number);
        window.findChild<QLineEdit *>(QStringLiteral("TXTKZBL"))->setText(ratio);
        // save() must return false after showing exactly one message, and the table must stay
        // empty.
        QVERIFY(!window.save());
        QCOMPARE(ui->texts(), QStringList{message});
        QCOMPARE(stored(), QStringList());
    }

    void deleteAsksFirst()
    {
        // The row is seeded through the store, so the deletion is tested against a record the
        // window did not write itself.
        QVERIFY(ControlNumberStore(QStringLiteral("2009")).save({QStringLiteral("410100"), {}, 8, 0.6}));
        ScopedScriptedInteraction ui;
        ControlNumberWindow window;
        test::WindowDriver d(&window);
        QVERIFY(chooseDivision(window, QStringLiteral("410100")));
        // A queued false answers the confirmation with no, so the row must survive. The question
        // names the division by its name, 郑州市.
        ui->answers.enqueue(false);
        DRIVE(d, click(QStringLiteral("CMDSC")));
        QCOMPARE(ui->questionsAsked, QStringList{QStringLiteral("确认要删除郑州市控制数？")});
        QCOMPARE(stored(), QStringList{QStringLiteral("410100 8 0.6")});
        // A queued true answers yes. The row is deleted and TXTKZS is cleared.
        ui->answers.enqueue(true);
        DRIVE(d, click(QStringLiteral("CMDSC")));
        QCOMPARE(ui->lastText(), QStringLiteral("删除控制数成功"));
        QCOMPARE(stored(), QStringList());
        QString shown;
        DRIVE(d, text(QStringLiteral("TXTKZS"), &shown));
        QVERIFY(shown.isEmpty());
    }

    // What the window exports imports back into an emptied table; a plain three-column list with a heading
    // row imports too.
    void exportedTableImportsBack()
    {
        const ControlNumberStore store(QStringLiteral("2009"));
        QVERIFY(store.saveAll({{QStringLiteral("410100"), {}, 120.5, 0.75}, {QStringLiteral("410122"), {}, 30, 1}}));
        const QStringList before = stored();
        ScopedScriptedInteraction ui;
        ControlNumberWindow window;
        test::WindowDriver d(&window);
        // The export is given the .xls name, and the import below reads the .xlsx name in the same
        // folder, where the test expects the exported file to be.
        const QString exported = m_inst->path(QStringLiteral("OUTFILE/控制数.xls"));
        ui->fileNames.enqueue(exported);
        DRIVE(d, click(QStringLiteral("cmdEXCELOUT")));
        QCOMPARE(ui->lastText(), QStringLiteral("成功转出Excel文件"));
        // The table is emptied between export and import. Matching before afterwards therefore
        // shows that the import alone restored both rows.
        QVERIFY(test::Exec(QStringLiteral("delete from tblkzs2009")));

        ui->fileNames.enqueue(m_inst->path(QStringLiteral("OUTFILE/控制数.xlsx")));
        DRIVE(d, click(QStringLiteral("cmdEXCELIN")));
        QCOMPARE(ui->lastText(), QStringLiteral("成功转入Excel数据"));
        QCOMPARE(stored(), before);
        // The second list row holds 410122, after 410100.
        QCOMPARE(window.workbook().cellText(ControlNumberLayout::CodeColumn, ControlNumberLayout::FirstListRow + 1, 0),
                 QStringLiteral("410122"));

        const QString plain = m_inst->path(QStringLiteral("OUTFILE/plain.xlsx"));
        // The heading row has no code and is passed over. Afterwards 410100 is replaced by 99 and
        // 0.5, and 410122 keeps 30 and 1 because it is not in the file. 410181 is added. The
        // import therefore updates and adds rows but does not delete any.
        QVERIFY(writeWorkbook(plain, {{QStringLiteral("编码"), QStringLiteral("控制数"), QStringLiteral("比例")},
                                      {QStringLiteral("410100"), QStringLiteral("99"), QStringLiteral("0.5")},
                                      {QStringLiteral("410181"), QStringLiteral("7.25"), QStringLiteral("0.1")}}));
        ui->fileNames.enqueue(plain);
        DRIVE(d, click(QStringLiteral("cmdEXCELIN")));
        QCOMPARE(ui->lastText(), QStringLiteral("成功转入Excel数据"));
        QCOMPARE(stored(), (QStringList{QStringLiteral("410100 99 0.5"), QStringLiteral("410122 30 1"),
                                        QStringLiteral("410181 7.25 0.1")}));
    }

    // A list an office typed in a spreadsheet program: a merged title, a heading, codes and amounts as numbers,
    // the name column first.
    void importsAWorkbookFromAnotherProgram()
    {
        // Debian's interpreter first: the project installs openpyxl for it.
        QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
        // Falls back to a search of PATH when /usr/bin has no python3.
        if (python.isEmpty())
            python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        const QString path = m_inst->path(QStringLiteral("OUTFILE/typed.xlsx"));
        // The script prints NO-OPENPYXL and exits with 0 when the module is missing, so the test
        // can skip instead of failing. Codes and amounts are written as numbers, the name column
        // comes first, and A1:D1 is a merged title.
        const QString script = QStringLiteral(R"(
import sys
try:
    import openpyxl
except ImportError:
    print("NO-OPENPYXL"); sys.exit(0)
book = openpyxl.Workbook()
sheet = book.active
sheet["A1"] = "2009年各地控制数"
sheet.merge_cells("A1:D1")
sheet.append(["行政区划", "编码", "控制数（万元）", "控制比例"])
sheet.append(["郑州市", 410100, 120.5, 0.75])
sheet.append(["中牟县", 410122, 30, 1])
book.save(sys.argv[1])
)");
        QProcess process;
        process.start(python, {QStringLiteral("-c"), script, path});
        // Waits up to 60 seconds for the script to finish.
        QVERIFY(process.waitForFinished(60000));
        if (process.readAllStandardOutput().startsWith("NO-OPENPYXL"))
            QSKIP("python3-openpyxl is not installed");
        QCOMPARE(process.exitCode(), 0);

        ScopedScriptedInteraction ui;
        ControlNumberWindow window;
        ui->fileNames.enqueue(path);
        // importExcel is called directly and takes its path from the queued file name.
        QVERIFY(window.importExcel());
        QCOMPARE(ui->lastText(), QStringLiteral("成功转入Excel数据"));
        // Codes written as spreadsheet numbers are stored as "410100" and "410122", and 30 and 1
        // keep no decimals.
        QCOMPARE(stored(), (QStringList{QStringLiteral("410100 120.5 0.75"), QStringLiteral("410122 30 1")}));
    }

    // Row numbers in the messages count the file's rows from 1. The bad row follows the good one
    // and is row 2, except in "short code", where it comes first and is row 1. 41010 is reported
    // as an unknown code rather than passed over as a heading, because it holds a number. "12,5"
    // is refused as not a number. A file with only text cells has no code at all.
    void refusedImport_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("message");
        const QStringList good = {QStringLiteral("410122"), QStringLiteral("3"), QStringLiteral("0.2")};
        QTest::newRow("unknown code") << QList<QStringList>{good, {"419999", "1", "0.1"}}
                                      << "Excel转入失败：第2行：行政区划编码419999不存在";
        QTest::newRow("bad number") << QList<QStringList>{good, {"410100", "12,5", "0.1"}}
                                    << "Excel转入失败：第2行：控制数请填写数字";
        QTest::newRow("missing ratio") << QList<QStringList>{good, {"410100", "12", ""}}
                                       << "Excel转入失败：第2行：控制比例不许空";
        // A mistyped code above the first good one is a row, not a heading: it holds a number.
        QTest::newRow("short code before the list")
            << QList<QStringList>{{"41010", "5", "0.1"}, good} << "Excel转入失败：第1行：行政区划编码41010不存在";
        QTest::newRow("no codes at all") << QList<QStringList>{{"甲", "乙"}} << "Excel转入失败：文件中没有行政区划编码";
    }

    // A faulty row refuses the whole file, names the row, and leaves every control number as it was.
    void refusedImport()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, message);
        // The seeded row is the only one that may remain. Even the good row 410122, which comes
        // before or after the faulty one, must not be stored.
        QVERIFY(ControlNumberStore(QStringLiteral("2009")).save({QStringLiteral("410100"), {}, 8, 0.6}));
        const QString path = m_inst->path(QStringLiteral("OUTFILE/bad.xlsx"));
        QVERIFY(writeWorkbook(path, rows));
        ScopedScriptedInteraction ui;
        ControlNumberWindow window;
        ui->fileNames.enqueue(path);
        // importExcel must return false and show exactly one message.
        QVERIFY(!window.importExcel());
        QCOMPARE(ui->texts(), QStringList{message});
        QCOMPARE(stored(), QStringList{QStringLiteral("410100 8 0.6")});
    }

private:
    // Reset in init(), so each test function has its own installation.
    std::unique_ptr<test::TestInstallation> m_inst;
};

QTEST_MAIN(TestControlNumbers)
#include "tst_control_numbers.moc"
