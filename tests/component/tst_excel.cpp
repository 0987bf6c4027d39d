/*
 * Tests the Excel export and import of Workbook. Some tests build a workbook in memory, write it
 * as .xlsx and read it back or open it with Python's openpyxl. Others read fixture files in .xlsx
 * and .xls, or small .xlsx packages assembled with libzip from the fixed XML parts below. Most
 * imports run twice, once for stored values and once for the texts shown with
 * ExcelNumbers::Displayed. Every file a test writes goes under the object's temporary directory,
 * and the hostile cases check that a failed import keeps the cell text the workbook already held.
 */
#include "component/Workbook.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <zip.h>

using namespace kv;

namespace {

// The filled detail table as the report windows export it.
void buildReport(Workbook &book)
{
    // Cells are addressed as (column, row, sheet), and row and column 0 are header cells. Nine
    // rows give indices up to 8; row 8 stays empty, so the round-trip test gets one row fewer
    // back.
    book.setColumnCount(7);
    book.setRowCount(9);
    book.setCellText(1, 1, 0, QStringLiteral("Korvath抢救明细项目表"));
    // Merges columns 1 to 6 of row 1. Column 1 maps to A, so openpyxl must report this as the
    // single range A1:F1.
    book.mergeCells(1, 1, 6, 1);
    book.setCellText(1, 2, 0, QStringLiteral("项目编号"));
    book.setCellText(2, 2, 0, QStringLiteral("项目名称"));
    book.setCellText(3, 2, 0, QStringLiteral("数量"));
    book.setCellText(4, 2, 0, QStringLiteral("中央"));
    // Each pass fills one body row. For row 3 the code text is "410103-0-30", the quantity is 300
    // with no decimals and column 4 holds 3.75 with two decimals. Over rows 3 to 6 the quantities
    // sum to 1800 and column 4 sums to 3.75 + 5 + 6.25 + 7.5 = 22.5.
    for (int row = 3; row <= 6; ++row) {
        book.setCellText(1, row, 0, QStringLiteral("41010%1-0-%2").arg(row).arg(row * 10));
        book.setCellText(2, row, 0, QStringLiteral("档案抢救 %1").arg(row));
        book.setCellDecimal(3, row, 0, 0);
        book.setCellDouble(3, row, 0, row * 100);
        book.setCellDecimal(4, row, 0, 2);
        book.setCellDouble(4, row, 0, row * 1.25);
        // Column 6 is hidden below, so openpyxl must list F as the only hidden column.
        book.setCellText(6, row, 0, QStringLiteral("完整工作内容 %1").arg(row));
    }
    book.setCellText(2, 7, 0, QStringLiteral("合计"));
    book.setFormula(3, 7, 0, QStringLiteral("SUM(C3:C6)"));
    book.setCellDecimal(4, 7, 0, 2);
    book.setFormula(4, 7, 0, QStringLiteral("SUM(D3:D6)"));
    // A division by zero, so both the Displayed import and openpyxl's cached values must give the
    // error text #DIV/0!.
    book.setFormula(5, 7, 0, QStringLiteral("D7/0"));
    book.hideColumns(6, 6, 0); // the full text column
    // Hides body row 5 and then the header row and header column. openpyxl must report only row 5
    // hidden and only column F hidden, since the header cells are not written here.
    book.hideRows(5, 5, 0);
    book.hideRows(0, 0, 0);
    book.hideColumns(0, 0, 0);
    book.sheet(0).setColumnWidth(2, 180);
    book.sheet(0).setRowHeight(2, 36);
    // The openpyxl test expects a thin left border on B3 from this call.
    book.drawGridLines(1, 2, 6, 7, 5, 2, -1, 0);
    // A2 gets yellow, and openpyxl must report a fill colour whose last six hex digits are FFFF00.
    book.setCellBackColour(1, 2, 0, book.paletteIndex(qRgb(255, 255, 0)));
}

// Returns an empty string when no python3 is found, which makes the openpyxl test skip.
QString python()
{
    // /usr/bin is searched first, and the PATH lookup is the fallback.
    const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : system;
}

// Writes a zip archive with the given members.
bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &members)
{
    // ZIP_TRUNCATE replaces any earlier archive at this path, so test rows that reuse a file name
    // each start from an empty archive.
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto &m : members) {
        // Each member's bytes are copied into a malloc'd block because zip_source_buffer with a
        // final argument of 1 gives the block to libzip, which frees it.
        char *copy = static_cast<char *>(malloc(size_t(m.second.size()) + 1));
        memcpy(copy, m.second.constData(), size_t(m.second.size()));
        zip_source_t *source = zip_source_buffer(zip, copy, zip_uint64_t(m.second.size()), 1);
        // ZIP_FL_OVERWRITE makes a later member with the same name replace the earlier one instead
        // of failing.
        if (!source || zip_file_add(zip, m.first.toUtf8().constData(), source, ZIP_FL_OVERWRITE) < 0)
            return false;
    }
    // libzip writes the members only on zip_close, so a write error shows up here as false.
    return zip_close(zip) == 0;
}

// A workbook with one sheet named S under relationship id rId7. The relationships below map that
// id to worksheets/data.xml and the shared strings to the absolute /xl/strings.xml. Because these
// names are not the usual ones, the importer can only find the parts by following the
// relationships.
const QByteArray WorkbookXml =
    R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId7"/></sheets></workbook>)";
const QByteArray RelsXml =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/data.xml"/><Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/strings.xml"/><Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";
// Four cell formats. The import test expects style 1 to show 12.5 as "12.50", style 2 to show
// 1234567.5 as "1,234,567.500" through the custom code 164, and style 3 to show 40179 as
// "2010-01-01".
const QByteArray StylesXml =
    R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="#,##0.000;[Red]-#,##0.000"/></numFmts><cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="2"/><xf numFmtId="164"/><xf numFmtId="14"/></cellXfs></styleSheet>)";
// Two shared strings. Index 0 is plain. Index 1 has two runs, whose preserved space joins them
// into "加粗 文字", and a phonetic run that must not appear in the cell text.
const QByteArray StringsXml =
    R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>单位</t></si><si><r><rPr><b/></rPr><t>加粗</t></r><r><t xml:space="preserve"> 文字</t></r><rPh><t>ジ</t></rPh></si></sst>)";

// One member of a zip archive, empty when it is missing.
QByteArray readZipMember(const QString &path, const char *member)
{
    // Returns an empty array when the archive cannot be opened, the member is absent or fewer
    // bytes are read than zip_stat reported.
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_stat(zip, member, 0, &stat) == 0) {
        if (zip_file_t *file = zip_fopen(zip, member, 0)) {
            bytes.resize(qsizetype(stat.size));
            if (zip_fread(file, bytes.data(), stat.size) != zip_int64_t(stat.size))
                bytes.clear();
            zip_fclose(file);
        }
    }
    // zip_discard closes the archive without writing anything back to it.
    zip_discard(zip);
    return bytes;
}

// The dimension claims the whole A1:XFD1048576 grid. The import tests still expect counts taken
// from the cells actually present, so the importer must not size the sheet from this element.
QByteArray sheetXml(const QByteArray &rows)
{
    return R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:XFD1048576"/><sheetData>)" +
           rows + "</sheetData></worksheet>";
}

} // namespace

// Each private slot is one test, and the slots ending in _data supply rows to the slot of the same
// name without the suffix.
class ExcelTest : public QObject
{
    Q_OBJECT

private:
    // One temporary directory for the whole test object, removed with it. Tests share it, so each
    // test writes under its own file name.
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Round trip of the report from buildReport. The loops start at 1 because the header row and
    // column are not exported.
    void exportThenImportGivesTheSameTexts()
    {
        Workbook book;
        buildReport(book);
        const QString file = path(QStringLiteral("Korvath抢救明细项目表.xlsx"));
        QCOMPARE(book.exportExcel(file), 1);
        Workbook imported;
        QVERIFY2(imported.importExcel(file, ExcelNumbers::Displayed) == 1, qPrintable(imported.errorString()));
        QCOMPARE(imported.columnCount(), book.columnCount());
        // Nine rows exported with row 8 empty come back as eight rows.
        QCOMPARE(imported.rowCount(), book.rowCount() - 1); // the last row holds nothing
        for (int row = 1; row < imported.rowCount(); ++row)
            for (int column = 1; column < book.columnCount(); ++column)
                QCOMPARE(imported.cellText(column, row), book.cellText(column, row));
        // Cell (4, 3) holds 3 × 1.25 with two decimals, so the shown text is "3.75".
        QCOMPARE(imported.cellText(4, 3), QStringLiteral("3.75"));
        // 300 + 400 + 500 + 600 = 1800, the cached result of SUM(C3:C6).
        QCOMPARE(imported.cellText(3, 7), QStringLiteral("1800"));
        QCOMPARE(imported.cellText(5, 7), QStringLiteral("#DIV/0!"));
        Workbook values;
        // The default import gives stored values, so numbers lose the padding their decimal places
        // would show.
        QVERIFY2(values.importExcel(file) == 1, qPrintable(values.errorString()));
        QCOMPARE(values.cellText(4, 4), QStringLiteral("5")); // shown as 5.00
        // 3.75 + 5 + 6.25 + 7.5 = 22.5, the stored total of column 4.
        QCOMPARE(values.cellText(4, 7), QStringLiteral("22.5"));
    }

    // Every number format against the stored value and the shown text, in a workbook openpyxl wrote
    // (tests/component/fixtures, made by make_number_formats_xlsx.py): row 2, one format per column.
    void importReadsStoredValuesOrShownTexts_data()
    {
        // Each row names a column of the fixture's row 2 and gives its two expected texts. Where
        // they differ, the shown text follows the format: 0.75 rounds to 0.8, 1e20 shows as 1E+20
        // while the stored text spells out all 21 digits, and 0.5 shows as 50%. A date comes back
        // as 2010-01-01 in both modes, and a formula that was never calculated is empty in both.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("General") << 1 << "1234"
                                 << "1234";
        QTest::newRow("#,##0") << 2 << "1234"
                               << "1,234";
        QTest::newRow("0.0") << 3 << "0.75"
                             << "0.8";
        QTest::newRow("formula with cached value") << 4 << "2468"
                                                   << "2,468";
        QTest::newRow("formula never calculated") << 5 << ""
                                                  << "";
        QTest::newRow("0.0, seven digits") << 6 << "1234567.26"
                                           << "1234567.3";
        QTest::newRow("General, 1e20") << 7 << "100000000000000000000"
                                       << "1E+20";
        QTest::newRow("General, 1.5e-7") << 8 << "0.00000015"
                                         << "1.5E-07";
        QTest::newRow("0%") << 9 << "0.5"
                            << "50%";
        QTest::newRow("date") << 10 << "2010-01-01"
                              << "2010-01-01";
        QTest::newRow("#,##0.00, negative") << 11 << "-1234.5"
                                            << "-1,234.50";
    }
    // The same fixture is imported twice so each mode is checked on a fresh workbook.
    void importReadsStoredValuesOrShownTexts()
    {
        QFETCH(int, column);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        const QString file = QStringLiteral(KORVATH_SOURCE_DIR "/tests/component/fixtures/number_formats.xlsx");
        Workbook values;
        QVERIFY2(values.importExcel(file) == 1, qPrintable(values.errorString()));
        QCOMPARE(values.cellText(column, 2), stored);
        Workbook texts;
        QVERIFY2(texts.importExcel(file, ExcelNumbers::Displayed) == 1, qPrintable(texts.errorString()));
        QCOMPARE(texts.cellText(column, 2), shown);
    }

    // One workbook three ways (tests/component/fixtures, made by make_import_cases.sh): as python3-xlwt wrote
    // it, and as LibreOffice saved it in .xlsx and in .xls. Each case is read from every file that carries it,
    // as the stored value and as the shown text; xlwt writes no formula results, so those come from
    // LibreOffice's files only.
    void importCasesAgreeOverFormatsAndWriters_data()
    {
        // The long text is 6000 copies of a two-character string, 12000 characters in all, which
        // is enough to need several records in .xls.
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("formula");
        const QString longText = QStringLiteral("档案").repeated(6000);
        const struct
        {
            const char *name;
            int column, row;
            QString stored, shown;
            bool formula;
        } cases[] = {
            {"text in the sheet named in Chinese", 1, 2, QStringLiteral("民国时期地籍档案"),
             QStringLiteral("民国时期地籍档案"), false},
            {"General", 2, 2, QStringLiteral("1234.5"), QStringLiteral("1234.5"), false},
            {"General, 0.1", 2, 3, QStringLiteral("0.1"), QStringLiteral("0.1"), false},
            {"General, negative", 2, 6, QStringLiteral("-0.5"), QStringLiteral("-0.5"), false},
            {"#,##0", 3, 2, QStringLiteral("1234567"), QStringLiteral("1,234,567"), false},
            {"#,##0, nine digits", 3, 3, QStringLiteral("100876239"), QStringLiteral("100,876,239"), false},
            {"0.0", 4, 2, QStringLiteral("0.75"), QStringLiteral("0.8"), false},
            {"0.0, two places stored", 4, 3, QStringLiteral("12.25"), QStringLiteral("12.3"), false},
            {"date", 6, 2, QStringLiteral("2010-01-01"), QStringLiteral("2010-01-01"), false},
            {"boolean true", 7, 2, QStringLiteral("TRUE"), QStringLiteral("TRUE"), false},
            {"boolean false", 7, 3, QStringLiteral("FALSE"), QStringLiteral("FALSE"), false},
            {"text over several records", 1, 4, longText, longText, false},
            {"merged cells keep their text", 1, 5, QStringLiteral("合并单元格"), QStringLiteral("合并单元格"), false},
            {"formula", 5, 2, QStringLiteral("2469.75"), QStringLiteral("2469.75"), true},
            {"formula over a range", 5, 3, QStringLiteral("1234.6"), QStringLiteral("1234.6"), true},
            {"formula over another sheet", 5, 4, QStringLiteral("42"), QStringLiteral("42"), true},
        };
        // Each case becomes one data row under its own name.
        for (const auto &c : cases)
            QTest::newRow(c.name) << c.column << c.row << c.stored << c.shown << c.formula;
    }
    void importCasesAgreeOverFormatsAndWriters()
    {
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(bool, formula);
        // Both .xlsx and .xls files carry formula results; the xlwt file joins only for
        // non-formula cases.
        QStringList files = {QStringLiteral("import_cases_lo.xlsx"), QStringLiteral("import_cases_lo.xls")};
        if (!formula)
            files << QStringLiteral("import_cases_xlwt.xls");
        for (const QString &name : files) {
            const QString file = QStringLiteral(KORVATH_SOURCE_DIR "/tests/component/fixtures/") + name;
            Workbook values;
            // The file name is prefixed to every failure message so a failing row shows which file
            // disagreed.
            QVERIFY2(values.importExcel(file) == 1, qPrintable(name + values.errorString()));
            QVERIFY2(values.cellText(column, row) == stored, qPrintable(name + u' ' + values.cellText(column, row)));
            Workbook texts;
            QVERIFY2(texts.importExcel(file, ExcelNumbers::Displayed) == 1, qPrintable(name + texts.errorString()));
            QVERIFY2(texts.cellText(column, row) == shown, qPrintable(name + u' ' + texts.cellText(column, row)));
        }
    }

    // Cells other programs write that hold nothing readable load as empty cells, their neighbours intact.
    void cellsWithoutReadableContentLoadEmpty_data()
    {
        // Each row puts one unreadable A1 cell before a readable B1. The shared text rows use
        // indices outside the two-entry table: 99, -1 and an empty one.
        QTest::addColumn<QByteArray>("cell");
        QTest::newRow("empty value element") << QByteArray(R"(<c r="A1"><v/></c>)");
        QTest::newRow("empty value") << QByteArray(R"(<c r="A1"><v></v></c>)");
        QTest::newRow("formula without value") << QByteArray(R"(<c r="A1"><f>1+1</f><v></v></c>)");
        QTest::newRow("shared text beyond the table") << QByteArray(R"(<c r="A1" t="s"><v>99</v></c>)");
        QTest::newRow("negative shared text") << QByteArray(R"(<c r="A1" t="s"><v>-1</v></c>)");
        QTest::newRow("empty shared text number") << QByteArray(R"(<c r="A1" t="s"><v/></c>)");
        QTest::newRow("empty boolean") << QByteArray(R"(<c r="A1" t="b"><v></v></c>)");
    }
    void cellsWithoutReadableContentLoadEmpty()
    {
        QFETCH(QByteArray, cell);
        const QString file = path(QStringLiteral("lenient.xlsx"));
        // B1 refers to shared string 0, "单位", which must still load after whatever A1 held.
        const QByteArray rows = R"(<row r="1">)" + cell + R"(<c r="B1" t="s"><v>0</v></c></row>)";
        // This package has no styles.xml even though the relationships name it, so the import must
        // also cope with a missing styles part.
        QVERIFY(writeZip(file, {{QStringLiteral("xl/workbook.xml"), WorkbookXml},
                                {QStringLiteral("xl/_rels/workbook.xml.rels"), RelsXml},
                                {QStringLiteral("xl/strings.xml"), StringsXml},
                                {QStringLiteral("xl/worksheets/data.xml"), sheetXml(rows)}}));
        Workbook book;
        QVERIFY2(book.importExcel(file) == 1, qPrintable(book.errorString()));
        QCOMPARE(book.cellText(1, 1), QString());
        QCOMPARE(book.cellText(2, 1), QStringLiteral("单位"));
    }

    // Opens the exported report in openpyxl, once for formulas and once with data_only for cached
    // values. The script prints the results as one JSON object. The JSON indices are 0-based, so
    // values[2][1] is cell B3.
    void exportedWorkbookReadsInOpenpyxl()
    {
        const QString interpreter = python();
        if (interpreter.isEmpty())
            QSKIP("python3 is not installed");
        Workbook book;
        buildReport(book);
        const QString file = path(QStringLiteral("openpyxl.xlsx"));
        QCOMPARE(book.exportExcel(file), 1);
        // The script exits with status 0 after printing NO-OPENPYXL when openpyxl is absent, so
        // the test skips instead of failing.
        const QString script = QStringLiteral(R"(
import json, sys
try:
    import openpyxl
except ImportError:
    print("NO-OPENPYXL"); sys.exit(0)
f = openpyxl.load_workbook(sys.argv[1]).active
v = openpyxl.load_workbook(sys.argv[1], data_only=True).active
print(json.dumps({
  "values": [[v.cell(r, c).value for c in range(1, 7)] for r in range(1, 8)],
  "formulas": [f.cell(7, c).value for c in range(3, 6)],
  "merges": sorted(str(m) for m in f.merged_cells.ranges),
  "hiddenRows": [r for r in range(1, 10) if f.row_dimensions[r].hidden],
  "hiddenColumns": [k for k, d in f.column_dimensions.items() if d.hidden],
  "format": f.cell(3, 4).number_format,
  "fill": f["A2"].fill.fgColor.rgb,
  "border": f["B3"].border.left.style,
}, ensure_ascii=False))
)");
        QProcess process;
        process.start(interpreter, {QStringLiteral("-c"), script, file});
        // Waits up to 60 seconds for the interpreter to finish.
        QVERIFY(process.waitForFinished(60000));
        const QByteArray out = process.readAllStandardOutput();
        if (out.startsWith("NO-OPENPYXL"))
            QSKIP("python3-openpyxl is not installed");
        QCOMPARE(process.exitCode(), 0);
        const QJsonObject result = QJsonDocument::fromJson(out).object();
        QVERIFY2(!result.isEmpty(), out.constData());
        const QJsonArray values = result[u"values"].toArray();
        QCOMPARE(values[0].toArray()[0].toString(), QStringLiteral("Korvath抢救明细项目表"));
        QCOMPARE(values[2].toArray()[1].toString(), QStringLiteral("档案抢救 3"));
        // Row 3 quantity: 3 × 100.
        QCOMPARE(values[2].toArray()[2].toDouble(), 300.0);
        QCOMPARE(values[2].toArray()[3].toDouble(), 3.75);
        QCOMPARE(values[6].toArray()[2].toDouble(), 1800.0); // cached formula result
        QCOMPARE(values[6].toArray()[3].toDouble(), 22.5);
        QCOMPARE(values[6].toArray()[4].toString(), QStringLiteral("#DIV/0!"));
        const QJsonArray formulas = result[u"formulas"].toArray();
        QCOMPARE(formulas[0].toString(), QStringLiteral("=SUM(C3:C6)"));
        QCOMPARE(formulas[1].toString(), QStringLiteral("=SUM(D3:D6)"));
        QCOMPARE(result[u"merges"].toArray(), QJsonArray({QStringLiteral("A1:F1")}));
        QCOMPARE(result[u"hiddenRows"].toArray(), QJsonArray({5}));
        QCOMPARE(result[u"hiddenColumns"].toArray(), QJsonArray({QStringLiteral("F")}));
        // D3 was given two decimal places, which openpyxl must read as the format 0.00.
        QCOMPARE(result[u"format"].toString(), QStringLiteral("0.00"));
        // Only the last six characters, the RGB part, are compared; whatever precedes them is
        // ignored.
        QCOMPARE(result[u"fill"].toString().right(6), QStringLiteral("FFFF00"));
        QCOMPARE(result[u"border"].toString(), QStringLiteral("thin"));
    }

    void exportUnderACommaLocaleStillWritesPoints()
    {
        // Copied into a QByteArray because a later setlocale call may overwrite the string the
        // first call returned.
        const QByteArray saved = setlocale(LC_NUMERIC, nullptr);
        // Tries a German locale first and then a French one; the test needs either.
        if (!setlocale(LC_NUMERIC, "de_DE.UTF-8") && !setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
            QSKIP("no locale with a decimal comma is installed");
        Workbook book;
        book.setCellDouble(1, 1, 0, 1.5);
        const QString file = path(QStringLiteral("locale.xlsx"));
        const int result = book.exportExcel(file);
        // The locale is restored before any QCOMPARE. A failed comparison returns from the
        // function, so comparing first could leave the decimal-comma locale set for later tests.
        setlocale(LC_NUMERIC, saved.constData());
        QCOMPARE(result, 1);
        Workbook imported;
        QVERIFY2(imported.importExcel(file) == 1, qPrintable(imported.errorString()));
        // Reads back as "1.5" only if the file holds a decimal point rather than a comma.
        QCOMPARE(imported.cellText(1, 1), QStringLiteral("1.5"));
    }

    // With these options the header cells are written as well, so every cell moves one place on
    // import: (0, 0) comes back at (1, 1) and (1, 1) at (2, 2).
    void headerCellsAreWrittenOnlyWhenAsked()
    {
        Workbook book;
        book.setCellText(0, 0, 0, QStringLiteral("2009"));
        book.setCellText(1, 1, 0, QStringLiteral("正文"));
        const QString file = path(QStringLiteral("headers.xlsx"));
        QCOMPARE(book.exportExcel(file, {true, false}), 1);
        Workbook imported;
        QVERIFY2(imported.importExcel(file) == 1, qPrintable(imported.errorString()));
        QCOMPARE(imported.cellText(1, 1), QStringLiteral("2009"));
        QCOMPARE(imported.cellText(2, 2), QStringLiteral("正文"));
    }

    // The target folder does not exist, so export must return 0 and set an error text.
    void exportFailureIsReported()
    {
        Workbook book;
        QCOMPARE(book.exportExcel(path(QStringLiteral("missing/folder/x.xlsx"))), 0);
        QVERIFY(!book.errorString().isEmpty());
    }

    // Several cells leave out their r attribute. The second cell of row 3 then becomes B3, and the
    // row element with no number becomes row 4, after row 3. The highest row used is 4 and the
    // highest column is F (6), so the counts are 5 rows and 7 columns: one more than the highest
    // index, because index 0 is the header.
    void importShowsNumbersAsExcelDoesWhenAsked()
    {
        const QByteArray rows =
            R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="inlineStr"><is><t>内联</t></is></c></row>)"
            R"(<row r="3"><c r="A3"><v>12</v></c><c><v>0.10000000000000001</v></c><c s="1"><v>12.5</v></c><c s="2"><v>1234567.5</v></c><c s="3"><v>40179</v></c></row>)"
            R"(<row><c r="B4" t="str"><f>A3&amp;"x"</f><v>12x</v></c><c r="C4" t="b"><v>1</v></c><c r="E4"><f>A3*2</f><v>24</v></c><c r="F4" t="e"><v>#N/A</v></c></row>)";
        const QString file = path(QStringLiteral("numbers.xlsx"));
        QVERIFY(writeZip(file, {{QStringLiteral("xl/workbook.xml"), WorkbookXml},
                                {QStringLiteral("xl/_rels/workbook.xml.rels"), RelsXml},
                                {QStringLiteral("xl/styles.xml"), StylesXml},
                                {QStringLiteral("xl/strings.xml"), StringsXml},
                                {QStringLiteral("xl/worksheets/data.xml"), sheetXml(rows)}}));
        Workbook book;
        QVERIFY2(book.importExcel(file, ExcelNumbers::Displayed) == 1, qPrintable(book.errorString()));
        // Row 2 is absent from the sheet and expects nothing. In row 4, D4 is skipped and must
        // stay empty. The long decimal 0.10000000000000001 must show as 0.1, the boolean 1 as
        // TRUE, and the t="e" cell as its error text.
        const QStringList expected[] = {{QStringLiteral("单位"), QStringLiteral("加粗 文字"), QStringLiteral("内联")},
                                        {},
                                        {QStringLiteral("12"), QStringLiteral("0.1"), QStringLiteral("12.50"),
                                         QStringLiteral("1,234,567.500"), QStringLiteral("2010-01-01")},
                                        {QString(), QStringLiteral("12x"), QStringLiteral("TRUE"), QString(),
                                         QStringLiteral("24"), QStringLiteral("#N/A")}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < expected[r].size(); ++c)
                QCOMPARE(book.cellText(c + 1, r + 1), expected[r][c]);
        QCOMPARE(book.rowCount(), 5);
        QCOMPARE(book.columnCount(), 7);
    }

    // A real Excel 97-2003 workbook (tests/component/fixtures, made by make_survey_items_xls.py).
    void xlsImportGivesTheTexts()
    {
        // A real .xls file read with the default import, which gives stored values.
        Workbook book;
        const QString file = QStringLiteral(KORVATH_SOURCE_DIR "/tests/component/fixtures/survey_items.xls");
        QVERIFY2(book.importExcel(file) == 1, qPrintable(book.errorString()));
        const QStringList expected[] = {
            {QStringLiteral("项目编码"), QStringLiteral("项目名称"), QStringLiteral("档案总量")},
            {QStringLiteral("1"), QStringLiteral("民国时期地籍档案"), QStringLiteral("1200"), QStringLiteral("800"),
             QStringLiteral("300"), QStringLiteral("500"), QStringLiteral("12.5"), QStringLiteral("3"),
             QStringLiteral("0.75")},
            {QStringLiteral("2"), QStringLiteral("建国初期婚姻登记档案")},
            {QStringLiteral("1-2"), QStringLiteral("老旧录音录像档案"), QStringLiteral("4800"), QStringLiteral("3200"),
             QStringLiteral("1200"), QStringLiteral("2000"), QStringLiteral("0.1"), QStringLiteral("1234567.5"),
             QStringLiteral("0")},
        };
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < expected[r].size(); ++c)
                QCOMPARE(book.cellText(c + 1, r + 1), expected[r][c]);
        // Column 1 of row 5 holds 3.
        QCOMPARE(book.cellText(1, 5), QStringLiteral("3"));
    }

    // The page set-up travels with the file: the sheet's own when the caller gives one, otherwise A4 turned to
    // landscape for a sheet wider than a portrait page; always one page wide, heading rows on every page.
    void exportCarriesPageSetup_data()
    {
        // Twelve columns of width 120 count as wide and get landscape, while width 50 keeps
        // portrait. Both use the paper "9" and a 10 mm left margin, written as 10 / 25.4 =
        // 0.3937007874015748 inch. When settings are given they win even on the wide sheet: A3
        // gives paper "8", and margins of 254 become 1 inch.
        QTest::addColumn<bool>("given");
        QTest::addColumn<int>("columnWidth");
        QTest::addColumn<QByteArray>("orientation");
        QTest::addColumn<QByteArray>("paper");
        QTest::addColumn<QByteArray>("leftMargin");
        QTest::newRow("wide sheet, no settings")
            << false << 120 << QByteArray("landscape") << QByteArray("9") << QByteArray("0.3937007874015748");
        QTest::newRow("narrow sheet, no settings")
            << false << 50 << QByteArray("portrait") << QByteArray("9") << QByteArray("0.3937007874015748");
        QTest::newRow("settings given: A3 portrait, 25.4 mm")
            << true << 120 << QByteArray("portrait") << QByteArray("8") << QByteArray("1");
    }
    void exportCarriesPageSetup()
    {
        QFETCH(bool, given);
        QFETCH(int, columnWidth);
        QFETCH(QByteArray, orientation);
        QFETCH(QByteArray, paper);
        QFETCH(QByteArray, leftMargin);
        Workbook book;
        // Column 0 is the header column, so columns 1 to 12 carry the width that decides the
        // orientation.
        book.setColumnCount(13);
        book.setRowCount(40);
        for (int c = 1; c < 13; ++c)
            book.sheet(0).setColumnWidth(c, columnWidth);
        book.setCellText(1, 1, 0, QStringLiteral("数量统计表"));
        book.setCellText(1, 2, 0, QStringLiteral("单位"));
        book.setCellText(1, 3, 0, QStringLiteral("项目"));
        // Heading rows 2 to 3 must come out as the workbook's print titles, the reference ending
        // in !$2:$3.
        book.sheet(0).setHeadingRows(2, 3);
        ExcelExportOptions options;
        if (given) {
            PrintSetup page;
            page.paperCode = PrintSetup::PaperA3;
            page.margins = {254, 254, 254, 254};
            options.page = page;
        }
        const QString file = path(QStringLiteral("page.xlsx"));
        QVERIFY2(book.exportExcel(file, options) == 1, qPrintable(book.errorString()));
        // The exporter writes its first sheet under the name sheet1.xml.
        const QByteArray sheet = readZipMember(file, "xl/worksheets/sheet1.xml");
        QVERIFY2(sheet.contains(R"(paperSize=")" + paper + '"'), sheet.right(600).constData());
        QVERIFY(sheet.contains(R"(orientation=")" + orientation + '"'));
        // fitToHeight 0 together with fitToPage 1 means one page wide with any number of pages
        // down.
        QVERIFY(sheet.contains(R"(fitToHeight="0")"));
        QVERIFY(sheet.contains(R"(<pageMargins left=")" + leftMargin + '"'));
        QVERIFY(sheet.contains(R"(<pageSetUpPr fitToPage="1"/>)"));
        const QByteArray workbookXml = readZipMember(file, "xl/workbook.xml");
        QVERIFY2(workbookXml.contains("_xlnm.Print_Titles") && workbookXml.contains("!$2:$3"), workbookXml.constData());
    }

    // What is written is .xlsx content, so the file gets that extension whatever name was chosen.
    void exportNamesTheFileXlsx_data()
    {
        // An .xls ending in any case gets an x appended while its case is kept, so .XLS becomes
        // .XLSx. A name already ending in .xlsx is left alone, and a name without an extension
        // gets .xlsx.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow(".xls") << "统计表.xls"
                              << "统计表.xlsx";
        QTest::newRow(".XLS") << "统计表.XLS"
                              << "统计表.XLSx";
        QTest::newRow(".xlsx") << "统计表.xlsx"
                               << "统计表.xlsx";
        QTest::newRow("no extension") << "统计表"
                                      << "统计表.xlsx";
    }
    void exportNamesTheFileXlsx()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        // A directory for this row alone, so the listing proves that only the renamed file was
        // written.
        QTemporaryDir dir;
        Workbook book;
        book.setCellText(1, 1, 0, QStringLiteral("内容"));
        QVERIFY2(book.exportExcel(dir.filePath(chosen)) == 1, qPrintable(book.errorString()));
        QVERIFY(QFile::exists(dir.filePath(written)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
        Workbook again;
        QVERIFY2(again.importExcel(dir.filePath(written)) == 1, qPrintable(again.errorString()));
        QCOMPARE(again.cellText(1, 1), QStringLiteral("内容"));
    }

    // Each row corrupts or invents one file that import must refuse while leaving the workbook
    // unchanged.
    void hostileFilesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not excel") << "text";
        QTest::newRow("truncated zip") << "truncated";
        QTest::newRow("zip without workbook") << "noworkbook";
        QTest::newRow("broken xml") << "brokenxml";
        QTest::newRow("row far away") << "hugerow";
        QTest::newRow("column far away") << "hugecolumn";
        QTest::newRow("bad cell reference") << "badref";
        QTest::newRow("bad number") << "badnumber";
        QTest::newRow("zip bomb") << "bomb";
        QTest::newRow("xls junk") << "xlsjunk";
        QTest::newRow("xls encrypted") << "xlsencrypted";
        QTest::newRow("xls cut in half") << "xlstruncated";
        QTest::newRow("xls sector table loops") << "xlsloop";
        QTest::newRow("missing file") << "missing";
    }
    void hostileFilesAreRefused()
    {
        QFETCH(QString, kind);
        // Every kind is written under a .xlsx name, even the .xls contents. The encrypted case
        // still expects its own error, so the reader must pick the format from the content.
        const QString file = path(kind + QStringLiteral(".xlsx"));
        auto xlsx = [&](const QByteArray &rows) {
            return writeZip(file, {{QStringLiteral("xl/workbook.xml"), WorkbookXml},
                                   {QStringLiteral("xl/_rels/workbook.xml.rels"), RelsXml},
                                   {QStringLiteral("xl/strings.xml"), StringsXml},
                                   {QStringLiteral("xl/worksheets/data.xml"), sheetXml(rows)}});
        };
        // Writes the bytes as they are, with no zip wrapping.
        auto raw = [&](const QByteArray &bytes) {
            QFile f(file);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        if (kind == u"text") {
            QVERIFY(raw("just some text"));
        } else if (kind == u"truncated") {
            QVERIFY(xlsx(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            f.close();
            // Keeps only the first half of a valid package.
            QVERIFY(raw(bytes.left(bytes.size() / 2)));
        } else if (kind == u"noworkbook") {
            // The only member's name climbs out of the archive's folder, and there is no workbook
            // part.
            QVERIFY(writeZip(file, {{QStringLiteral("../../etc/passwd"), "x"}}));
        } else if (kind == u"brokenxml") {
            // The closing tag does not match the opening one.
            QVERIFY(xlsx(R"(<row r="1"><c r="A1"><v>1</v></x></row>)"));
        } else if (kind == u"hugerow") {
            QVERIFY(xlsx(R"(<row r="99999999"><c><v>1</v></c></row>)"));
        } else if (kind == u"hugecolumn") {
            QVERIFY(xlsx(R"(<row r="1"><c r="ZZZZ1"><v>1</v></c></row>)"));
        } else if (kind == u"badref") {
            // The digits come before the letters in this cell reference.
            QVERIFY(xlsx(R"(<row r="1"><c r="1A"><v>1</v></c></row>)"));
        } else if (kind == u"badnumber") {
            // A comma as the decimal separator inside a numeric value.
            QVERIFY(xlsx(R"(<row r="1"><c r="A1"><v>1,5</v></c></row>)"));
        } else if (kind == u"bomb") {
            // 300 MB of one repeated row, a few hundred kilobytes compressed.
            const QByteArray row = R"(<row><c><v>1</v></c></row>)";
            // Each row element is 26 bytes, so about 12 million rows fill the 300 MB. Reserving
            // first avoids growing the array step by step.
            QByteArray rows;
            rows.reserve(300 * 1024 * 1024);
            while (rows.size() < 300 * 1024 * 1024)
                rows += row;
            QVERIFY(xlsx(rows));
        } else if (kind == u"xlsjunk") {
            // An eight-byte signature followed by 600 filler bytes.
            QVERIFY(raw(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x07')));
        } else if (kind.startsWith(u"xls")) {
            // The remaining .xls kinds start from a valid fixture and damage one part of it.
            QFile source(QStringLiteral(KORVATH_SOURCE_DIR "/tests/component/fixtures/import_cases_xlwt.xls"));
            QVERIFY(source.open(QIODevice::ReadOnly));
            QByteArray bytes = source.readAll();
            if (kind == u"xlsencrypted") {
                // The record after the workbook's BOF becomes FILEPASS, as a password-protected file has it.
                const qsizetype bof = bytes.indexOf(QByteArray("\x09\x08\x10\x00\x00\x06\x05\x00", 8));
                // The search must find the record before the bytes after it are changed.
                QVERIFY(bof > 0);
                bytes[bof + 20] = '\x2F';
                bytes[bof + 21] = '\x00';
            } else if (kind == u"xlstruncated") {
                // Cuts the valid .xls file in half.
                bytes.truncate(bytes.size() / 2);
            } else {
                // The first sector of the allocation table points to itself: the directory's chain loops.
                const qint64 fat = qFromLittleEndian<quint32>(bytes.constData() + 0x4C);
                const qint64 directory = qFromLittleEndian<quint32>(bytes.constData() + 0x30);
                // The header fills the first 512 bytes, so sector n starts at byte 512 × (n + 1),
                // and entries in the table sector are four bytes each. Writing the directory's own
                // index into its entry makes the chain point back to itself.
                qToLittleEndian<quint32>(quint32(directory), bytes.data() + 512 * (fat + 1) + 4 * directory);
            }
            QVERIFY(raw(bytes));
        }
        Workbook book;
        // Text set before the import must survive every refused file.
        book.setCellText(1, 1, 0, QStringLiteral("原有内容"));
        // In the missing case nothing is written, and the path names a file that was never
        // created.
        QCOMPARE(book.importExcel(kind == u"missing" ? path(QStringLiteral("nothing.xlsx")) : file), 0);
        QVERIFY(!book.errorString().isEmpty());
        if (kind == u"xlsencrypted")
            QVERIFY2(book.errorString().contains(QStringLiteral("密码")), qPrintable(book.errorString()));
        QCOMPARE(book.cellText(1, 1), QStringLiteral("原有内容"));
        // Removes this row's file; for the missing case there is none, and the call just returns
        // false.
        QFile::remove(file);
    }
};

// Supplies a main() with a QCoreApplication and no GUI. The moc output is included because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(ExcelTest)
#include "tst_excel.moc"
