/*
 * Tests the .cll workbook format through Workbook and its streaming reader CllFile::scan. A
 * workbook built to use every part of the format must round-trip to identical bytes, save and open
 * through real files, and reset to an empty one. Malformed bytes must be refused with an error
 * while the loaded workbook stays as it was, and unknown keys must be ignored. The scan tests feed
 * bytes through a read callback in chunks of various sizes, so streaming and whole loading must
 * agree row by row.
 */
#include "component/CllFile.h"
#include "component/Workbook.h"

#include <algorithm>
#include <cstring>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;

namespace {

// A workbook that touches every part of the file format.
void buildRichWorkbook(Workbook &book)
{
    // Cell calls take column, row, then sheet. Column 0 and row 0 are each sheet's head: the
    // corner text and the notes at (0,0) and (1,0) come back through the head handed to
    // sheetStarted, and describe() lists rows only from 1.
    book.setSheetLabel(0, QStringLiteral("单位信息"));
    book.setCellText(0, 0, 0, QStringLiteral("2009"));
    book.setCellNote(0, 0, 0, QStringLiteral("411001X"));
    book.setCellNote(1, 0, 0, QStringLiteral("202"));
    // One text with a quote, a backslash, a newline, a tab, a control character and a character
    // outside the basic plane, all of which the writer has to escape or encode.
    book.setCellText(1, 1, 0, QStringLiteral("引号\"、反斜杠\\、换行\n、制表\t、控制\x01、表情😀"));
    book.setCellDouble(2, 1, 0, 0.1);
    book.setCellDouble(3, 1, 0, -1e-300);
    book.setCellDouble(4, 1, 0, 123456789012345.0);
    book.setCellDecimal(4, 1, 0, 2);
    book.setFormula(5, 1, 0, QStringLiteral("SUM(B1:D1)"));
    book.markFormula(5, 1, 0);
    book.setFormula(6, 1, 0, QStringLiteral("1/0"));
    book.sheet(0).setDropDown(7, 1, {QStringLiteral("同意立项"), QStringLiteral("不予立项")});
    book.setCellText(1, 2, 0, QStringLiteral("<Null>"));
    CellFormat f;
    f.fontFamily = QStringLiteral("Noto Serif CJK SC");
    f.fontSize = 14.5;
    f.bold = f.italic = f.underline = f.wrapText = f.thousands = true;
    f.horizontal = HorizontalAlignment::Right;
    f.vertical = VerticalAlignment::Bottom;
    f.numberStyle = NumberStyle::Fixed;
    f.decimals = 3;
    f.textColour = qRgb(1, 2, 3);
    f.background = qRgb(200, 210, 220);
    f.borders = {BorderStyle::Thin, BorderStyle::Medium, BorderStyle::Dashed, BorderStyle::Double};
    f.borderColours[2] = qRgb(255, 0, 0);
    book.sheet(0).setFormat(2, 3, f);
    book.sheet(0).merge({1, 4, 3, 5});
    book.sheet(0).setColumnWidth(2, 150);
    book.sheet(0).setRowHeight(3, 40);
    // Ranges are first, last, sheet: column 0 and rows 0, 6 and 7 of sheet 0 become hidden.
    book.hideColumns(0, 0, 0);
    book.hideRows(0, 0, 0);
    book.hideRows(6, 7, 0);
    book.setShowGridLines(false, 0);
    // A second sheet of 31 columns by 4 rows. Its row 3 holds the texts 1 to 30 in columns 1 to
    // 30, which the scan tests edit or damage.
    book.addSheets(1);
    book.setSheetLabel(1, QStringLiteral("项目表"));
    book.setColumnCount(31, 1);
    book.setRowCount(4, 1);
    for (int c = 1; c < 31; ++c)
        book.setCellText(c, 3, 1, QString::number(c));
    // Refers to the first sheet by its quoted label; the round-trip test expects it to show 1, ten
    // times the 0.1 in column 2, row 1 there.
    book.setFormula(1, 1, 1, QStringLiteral("'单位信息'!B1*10"));
    book.setShowPageBreaks(true, 1);
    book.setCurrentSheet(1);
    book.paletteIndex(qRgb(10, 20, 30));
    book.setShowSheetTabs(false);
}

// Writes down what a row-by-row scan hands over, in the shape `describe(workbook)` gives for a whole workbook.
class Recorder final : public CllFile::RowHandler
{
public:
    // Prints the same head line as describe(), which always writes 1 for the head, so every head
    // handed over must have at least one row.
    bool sheetStarted(int index, const Sheet &head) override
    {
        lines << QStringLiteral("sheet %1 %2 %3x%4 head %5 note %6")
                     .arg(index)
                     .arg(head.label())
                     .arg(head.columnCount())
                     .arg(head.rowCount() > 0 ? 1 : 0)
                     .arg(head.text(0, 0), head.annotation(1, 0));
        return true;
    }
    bool row(int index, const Sheet &head, int r, const Sheet::Row &data) override
    {
        QStringList cells;
        for (const Cell &cell : data.cells)
            cells << head.displayText(cell);
        lines << QStringLiteral("%1:%2 %3").arg(index).arg(r).arg(cells.join(QLatin1Char('|')));
        return true;
    }
    std::vector<bool> columnsWanted(int) override { return wanted; }
    bool wantsTexts(int) override { return texts; }
    // With texts set, plain cells are written from their UTF-8 bytes and other cells through
    // displayText. The line then equals describe() only if those bytes decode to the text read()
    // makes.
    bool textRow(int index, const Sheet &head, int r, const std::vector<Text> &plain, const Sheet::Row &data) override
    {
        // Plain entries and cells must pair one to one; a mismatch returns false without recording
        // a line.
        if (plain.size() != data.cells.size())
            return false;
        QStringList cells;
        for (size_t c = 0; c < plain.size(); ++c) {
            const QByteArrayView utf8(plain[c].utf8.data(), qsizetype(plain[c].utf8.size()));
            // The marker never appears in describe(), so handed-over bytes that are not valid
            // UTF-8 fail the comparison instead of being replaced quietly by fromUtf8.
            if (plain[c].plain && !utf8.isValidUtf8())
                cells << QStringLiteral("<not UTF-8>"); // the bytes go to the database as they are
            else
                cells << (plain[c].plain ? QString::fromUtf8(utf8) : head.displayText(data.cells[c]));
        }
        lines << QStringLiteral("%1:%2 %3").arg(index).arg(r).arg(cells.join(QLatin1Char('|')));
        return true;
    }
    QStringList lines;
    std::vector<bool> wanted; // empty: all
    bool texts = false;       // plain texts handed over as bytes
};

// Feeds the whole array to scan in chunks as large as the scan asks for. Each call copies at most
// the remaining bytes, and a return of 0 marks the end.
bool scanBytes(const QByteArray &bytes, Recorder &recorder, QString &error)
{
    qsizetype at = 0;
    return CllFile::scan(
        [&](char *buffer, qint64 size) {
            const qint64 n = std::min<qint64>(size, bytes.size() - at);
            std::memcpy(buffer, bytes.constData() + at, size_t(n));
            at += n;
            return n;
        },
        recorder, error);
}

// Gives the expected lines for bytes loaded whole, in the Recorder's format: one head line per
// sheet, then a line for each row from 1 that has cells.
QStringList describe(const Workbook &book)
{
    QStringList lines;
    for (int i = 0; i < book.sheetCount(); ++i) {
        const Sheet &sheet = book.sheet(i);
        lines << QStringLiteral("sheet %1 %2 %3x%4 head %5 note %6")
                     .arg(i)
                     .arg(sheet.label())
                     .arg(sheet.columnCount())
                     .arg(1)
                     .arg(sheet.text(0, 0), sheet.annotation(1, 0));
        for (int r = 1; r < sheet.rowCount(); ++r) {
            // Rows without cells are left out, so the scan must not hand any such row over.
            if (sheet.rowData(r).cells.empty())
                continue;
            QStringList cells;
            for (const Cell &cell : sheet.rowData(r).cells)
                cells << sheet.displayText(cell);
            lines << QStringLiteral("%1:%2 %3").arg(i).arg(r).arg(cells.join(QLatin1Char('|')));
        }
    }
    return lines;
}

} // namespace

class CllFileTest : public QObject
{
    Q_OBJECT

private slots:
    // The chunk sizes move the read boundaries through escapes, multi-byte characters and tokens;
    // texts=true takes the byte path of textRow.
    void scanHandsOverWhatReadReads_data()
    {
        QTest::addColumn<int>("chunk");
        QTest::addColumn<bool>("oneLine");
        QTest::addColumn<bool>("texts");
        QTest::newRow("one byte at a time") << 1 << false << false;
        QTest::newRow("seven bytes") << 7 << false << false;
        QTest::newRow("large chunks") << (1 << 20) << false << false;
        // Cell newlines are written escaped, since raw control characters are refused. Every raw
        // newline is therefore layout whitespace, and a space can replace it without changing the
        // content.
        QTest::newRow("a file without line breaks, small chunks") << 5 << true << false;
        QTest::newRow("texts as bytes, seven bytes") << 7 << false << true;
        QTest::newRow("texts as bytes, no line breaks") << 5 << true << true;
    }
    void scanHandsOverWhatReadReads()
    {
        QFETCH(int, chunk);
        QFETCH(bool, oneLine);
        QFETCH(bool, texts);
        Workbook book;
        buildRichWorkbook(book);
        // A leading ideographic space and trailing no-break and plain spaces; the expected line
        // below shows they were kept untrimmed.
        book.setCellText(2, 3, 1, QStringLiteral("\u3000档案\u00a0 "));
        book.setCellText(3, 4, 1, QStringLiteral("标记"));
        QByteArray bytes = book.toCll();
        if (oneLine)
            bytes.replace('\n', ' ');
        // Damaged UTF-8 and a surrogate escape without its pair (which takes the escape after it along): the
        // bytes handed over are those of the text read() makes.
        const qsizetype at30 = bytes.indexOf("\"30\"");
        QVERIFY(at30 > 0);
        // The expected line below shows that read() turns this damaged text of column 30 into "3"
        // followed by six U+FFFD.
        bytes.replace(at30, 4, "\"3\xff\xed\xa0\x80\\ud800\\u00e9\xc3\"");
        // The same without escapes: cut and valid sequences of every length, one cut by the closing quote.
        const qsizetype marked = bytes.indexOf("\"标记\"");
        QVERIFY(marked > 0);
        // This is the text of column 3, row 4; it is checked only through the comparison with
        // describe().
        bytes.replace(marked, qsizetype(strlen("\"标记\"")),
                      "\"标\xe6\x96"
                      "a\xf0\x9f\x98\x80\xef\xbc\x87\xc3\xa9\xe8\"");
        Workbook whole;
        // This is the reference load: fromCll accepts the damaged texts and replaces what it
        // cannot decode.
        QVERIFY2(whole.fromCll(bytes), qPrintable(whole.errorString()));
        qsizetype at = 0;
        Recorder recorder;
        recorder.texts = texts;
        QString error;
        const bool scanned = CllFile::scan(
            [&](char *buffer, qint64 size) {
                // Copies no more than was asked for, than the chunk, or than what remains, and
                // returns 0 once the bytes are used up.
                const qint64 n = std::min<qint64>({size, chunk, bytes.size() - at});
                std::memcpy(buffer, bytes.constData() + at, size_t(n));
                at += n;
                return n;
            },
            recorder, error);
        QVERIFY2(scanned, qPrintable(error));
        // Heads and rows must arrive in the same order and with the same display texts as in the
        // whole load.
        QCOMPARE(recorder.lines, describe(whole));
        QVERIFY2(
            recorder.lines.contains(QStringLiteral("1:3 |1|\u3000档案\u00a0 |3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|"
                                                   "18|19|20|21|22|23|24|25|26|27|28|29|3") +
                                    QString(6, QChar(0xfffd))),
            qPrintable(recorder.lines.join(QLatin1Char('\n'))));
    }

    void scanPassesOverTheColumnsNotWanted()
    {
        Workbook book;
        buildRichWorkbook(book);
        book.setCellText(3, 3, 1, QStringLiteral("转义\"\\\n\u00e9"));
        const QByteArray bytes = book.toCll();
        Recorder recorder;
        // Columns past the end of the vector count as not wanted. The expected line keeps columns
        // 1 and 3 and leaves column 0, column 2 and the 27 columns 4 to 30 empty.
        recorder.wanted = {false, true, false, true}; // columns 1 and 3
        QString error;
        QVERIFY2(scanBytes(bytes, recorder, error), qPrintable(error));
        const QString expected = QStringLiteral("1:3 |1||转义\"\\\n\u00e9") + QString(27, QLatin1Char('|'));
        QVERIFY2(recorder.lines.contains(expected), qPrintable(recorder.lines.join(QLatin1Char('\n'))));
        // The texts passed over are still checked.
        QByteArray broken = bytes;
        const qsizetype at = broken.indexOf("\"30\"");
        QVERIFY(at > 0);
        // Puts an invalid escape into column 30, which is not wanted; the scan must still refuse
        // the file with the invalid-escape message.
        broken.replace(at, 4, "\"\\x\"");
        Recorder again;
        again.wanted = recorder.wanted;
        QVERIFY(!scanBytes(broken, again, error));
        QVERIFY2(error.contains(QStringLiteral("转义无效")), qPrintable(error));
    }

    void scanReportsDamageAfterTheRowsItHandedOver()
    {
        Workbook book;
        buildRichWorkbook(book);
        const QByteArray bytes = book.toCll();
        const QByteArray cut = bytes.left(bytes.size() - 4); // the closing brackets missing
        qsizetype at = 0;
        Recorder recorder;
        QString error;
        QVERIFY(!CllFile::scan(
            [&](char *buffer, qint64 size) {
                const qint64 n = std::min<qint64>(size, cut.size() - at);
                std::memcpy(buffer, cut.constData() + at, size_t(n));
                at += n;
                return n;
            },
            recorder, error));
        QVERIFY(!error.isEmpty());
        // Rows are handed over as they are read, so the lines recorded before the missing end
        // remain alongside the error.
        QVERIFY(!recorder.lines.isEmpty());
        // A source that fails is an error too.
        Recorder none;
        // A read that returns -1 makes scan fail with an error before anything is handed over.
        QVERIFY(!CllFile::scan([](char *, qint64) { return qint64(-1); }, none, error));
        QVERIFY(!error.isEmpty());
    }

    void roundTripIsIdenticalAndDeterministic()
    {
        Workbook book;
        buildRichWorkbook(book);
        const QByteArray bytes = book.toCll();
        Workbook loaded;
        QVERIFY2(loaded.fromCll(bytes), qPrintable(loaded.errorString()));
        QVERIFY(loaded.sameContent(book));
        // Writing the loaded workbook again must give exactly the bytes it was read from.
        QCOMPARE(loaded.toCll(), bytes);
        // Column 5 sums columns 2 to 4 of row 1: 0.1, −1e-300 and 123456789012345 add up to
        // 123456789012345.1, shown with 15 significant digits.
        QCOMPARE(loaded.cellText(5, 1, 0), QStringLiteral("123456789012345")); // 15 significant digits
        // The 1/0 formula of column 6 shows the division error text.
        QCOMPARE(loaded.cellText(6, 1, 0), QStringLiteral("#DIV/0!"));
        QCOMPARE(loaded.cellText(1, 1, 1), QStringLiteral("1"));
        QCOMPARE(loaded.cellNote(0, 0, 0), QStringLiteral("411001X"));
        // The two decimals set on column 4 pad the number to 123456789012345.00.
        QCOMPARE(loaded.cellText(4, 1, 0), QStringLiteral("123456789012345.00"));
        QCOMPARE(loaded.currentSheet(), 1);

        Workbook again;
        buildRichWorkbook(again);
        // Building the same workbook anew gives the same bytes, so the output depends only on the
        // content.
        QCOMPARE(again.toCll(), bytes); // the same workbook gives the same bytes
    }

    void saveAndOpenThroughFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ws.cll"));
        Workbook book;
        buildRichWorkbook(book);
        QVERIFY(book.save(path));
        QVERIFY(book.save(path)); // overwrites
        Workbook loaded;
        QVERIFY2(loaded.open(path, QString()), qPrintable(loaded.errorString()));
        QVERIFY(loaded.sameContent(book));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).size() == 1); // no temporary left behind

        QVERIFY(!loaded.open(dir.filePath(QStringLiteral("missing.cll"))));
        QVERIFY(!loaded.errorString().isEmpty());
        // A save into a folder that does not exist fails with an error text.
        QVERIFY(!book.save(dir.filePath(QStringLiteral("no/such/folder/x.cll"))));
        QVERIFY(!book.errorString().isEmpty());
    }

    void resetGivesOneEmptySheet()
    {
        Workbook book;
        buildRichWorkbook(book);
        book.reset();
        QCOMPARE(book.sheetCount(), 1);
        QCOMPARE(book.cellText(1, 1), QString());
        // The reset workbook has the same content as a new one, so none of the rich content
        // remains.
        QVERIFY(book.sameContent(Workbook()));
    }

    void malformedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Valid openings that each case continues: head leaves the object open after the version,
        // and sheet leaves the first sheet open after its size.
        const QByteArray head = R"({"format":"korvath-cll","version":1,)";
        const QByteArray sheet = R"("sheets":[{"label":"a","columns":3,"rows":3,)";
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("PK\x03\x04 not a workbook");
        QTest::newRow("truncated") << head + sheet + R"("cells":[[1,["x")";
        QTest::newRow("other format") << QByteArray(R"({"format":"other","version":1,"sheets":[]})");
        QTest::newRow("no tag") << QByteArray(R"({"version":1,"sheets":[{"columns":1,"rows":1}]})");
        QTest::newRow("future version") << QByteArray(R"({"format":"korvath-cll","version":99,"sheets":[]})");
        QTest::newRow("no sheets") << head + R"("sheets":[]})";
        QTest::newRow("wrong type for rows") << head + R"("sheets":[{"columns":3,"rows":"3"}]})";
        QTest::newRow("fractional rows") << head + R"("sheets":[{"columns":3,"rows":2.5}]})";
        QTest::newRow("huge rows") << head + R"("sheets":[{"columns":3,"rows":99999999}]})";
        QByteArray many = head + R"("sheets":[)";
        for (int i = 0; i < 10; ++i)
            many += QByteArray(i ? "," : "") + R"({"columns":2,"rows":1048577})";
        QTest::newRow("huge in total") << many + "]}";
        // 100000 unclosed brackets: the reader must refuse deep nesting instead of descending into
        // it without limit.
        QTest::newRow("deep nesting") << head + R"("extra":)" + QByteArray(100000, '[');
        // A sheet's cells are refused when they come before its column and row counts, so the
        // order of keys matters here.
        QTest::newRow("cells before size") << head + R"("sheets":[{"cells":[[1,["x"]]],"columns":3,"rows":3}]})";
        // Columns and rows count from 0, so a sheet of 3 columns and 3 rows has no fourth cell in
        // a row and no row 3.
        QTest::newRow("cell beyond columns") << head + sheet + R"("cells":[[1,["a","b","c","d"]]]}]})";
        QTest::newRow("row beyond rows") << head + sheet + R"("cells":[[3,["a"]]]}]})";
        // Row numbers must be plain integers: neither 1.5 nor 1e9 is accepted.
        QTest::newRow("fractional row number") << head + sheet + R"("cells":[[1.5,["a"]]]}]})";
        QTest::newRow("row number in exponent form") << head + sheet + R"("cells":[[1e9,["a"]]]}]})";
        QTest::newRow("negative column width") << head + sheet + R"("columnWidths":[-2]}]})";
        QTest::newRow("rows out of order") << head + sheet + R"("cells":[[2,["a"]],[1,["b"]]]}]})";
        QTest::newRow("unknown format index") << head + sheet + R"("cells":[[1,[{"text":"a","format":7}]]]}]})";
        QTest::newRow("number and text") << head + sheet + R"("cells":[[1,[{"text":"a","number":1}]]]}]})";
        QTest::newRow("bad colour") << head + R"("palette":["red"],)" + sheet + R"("cells":[]}]})";
        QTest::newRow("overlapping merges") << head + sheet + R"("merges":[[0,0,1,1],[1,1,2,2]]}]})";
        QTest::newRow("merge beyond sheet") << head + sheet + R"("merges":[[0,0,5,1]]}]})";
        QTest::newRow("bad escape") << head + sheet + R"("label":"\q"}]})";
        // A raw control byte inside a string is refused; toCll writes such characters escaped.
        QTest::newRow("raw control character") << head + sheet + "\"label\":\"a\x01\"}]}";
        QTest::newRow("trailing garbage") << head + sheet + R"("cells":[]}]} xyz)";
        QTest::newRow("not finite") << head + sheet + R"("cells":[[1,[1e999]]]}]})";
        QTest::newRow("current sheet missing") << head + R"("currentSheet":4,)" + sheet + R"("cells":[]}]})";
        // The first entry of formats must be the default format, so a bold one is refused.
        QTest::newRow("first format not default")
            << head + R"("formats":[{"bold":true}],)" + sheet + R"("cells":[]}]})";
    }
    void malformedFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        Workbook book;
        book.setCellText(1, 1, 0, QStringLiteral("原有内容"));
        QVERIFY(!book.fromCll(bytes));
        QVERIFY(!book.errorString().isEmpty());
        QCOMPARE(book.cellText(1, 1, 0), QStringLiteral("原有内容")); // unchanged
    }

    void laterVersionsMayAddKeys()
    {
        // Unknown keys at file, sheet and cell level are skipped whatever their values. A null
        // cell is empty, and the escaped surrogate pair decodes to one character.
        const QByteArray bytes = R"({"format":"korvath-cll","version":1,"future":{"a":[1,2,{"b":null}]},
            "sheets":[{"label":"a","columns":3,"rows":3,"future":true,
            "cells":[[1,[null,{"text":"x","future":[1]},"\u4e2d\ud83d\ude00"]]]}]})";
        Workbook book;
        QVERIFY2(book.fromCll(bytes), qPrintable(book.errorString()));
        // Row 1 holds null, then x, then the escaped text, so column 1 holds x.
        QCOMPARE(book.cellText(1, 1), QStringLiteral("x"));
        QCOMPARE(book.cellText(2, 1), QStringLiteral("中😀"));
    }
};

QTEST_GUILESS_MAIN(CllFileTest)
#include "tst_cllfile.moc"
