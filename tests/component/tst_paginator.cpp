// Cutting sheets into pages: whole rows, page counts, merged blocks at page breaks, and a printed table.
#include "component/Paginator.h"
#include "component/Sheet.h"
#include "component/Workbook.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;

namespace {

// A4 portrait, 10 mm margins, natural size, top-left aligned: 1046.9 logical pixels of room, 52 rows of 20.
PrintSetup a4Setup()
{
    PrintSetup setup;
    setup.paperCode = PrintSetup::PaperA4;
    setup.margins = {100, 100, 100, 100};
    setup.scale = 1;
    setup.hAlign = PrintSetup::AlignStart;
    setup.vAlign = PrintSetup::AlignStart;
    return setup;
}

// Row 0 is never filled: data goes in rows 1..rows, which is why one extra row and column are
// allocated. std::max keeps a column count that an earlier call made wider.
void fillRows(Sheet &sheet, int rows, int columns = 1)
{
    sheet.setRowCount(rows + 1);
    sheet.setColumnCount(std::max(sheet.columnCount(), columns + 1));
    for (int row = 1; row <= rows; ++row) {
        // At 20 pixels a row, the 1046.9 pixels of an A4 page hold 52 rows (1040), and a 53rd row
        // (1060) spills onto a second page.
        sheet.setRowHeight(row, 20);
        for (int column = 1; column <= columns; ++column)
            sheet.setText(column, row, QStringLiteral("%1-%2").arg(column).arg(row));
    }
}

// Every format built here is vertically centred. Only size, weight and horizontal alignment vary
// between callers.
CellFormat plainFormat(double size, bool bold, HorizontalAlignment align)
{
    CellFormat format;
    format.fontSize = size;
    format.bold = bold;
    format.horizontal = align;
    format.vertical = VerticalAlignment::Center;
    return format;
}

// An official-looking two-page table: merged title, two header rows with borders, amounts with 2 decimals and a
// totals row made of formulas.
void buildOfficialTable(Workbook &book, int projects)
{
    // reset() makes a second build start from an empty workbook instead of adding to old cells and
    // merges.
    book.reset();
    Sheet &sheet = book.sheet(0);
    // Rows 1 to 4 hold the title and the two header rows, so data starts at row 5. With 60
    // projects the totals row is 65 and the sheet has 66 rows.
    const int firstData = 5;
    const int totals = firstData + projects;
    sheet.setColumnCount(8);
    sheet.setRowCount(totals + 1);
    // Row 0 and column 0 are hidden, so only rows and columns from 1 take room on the page.
    sheet.hideRows(0, 0);
    sheet.hideColumns(0, 0);
    // Entry 0 only pads the array so that widths[column] lines up with the 1-based columns. The
    // seven widths add up to 664 pixels, less than the 718 pixels of A4 width, so the table needs
    // one column band.
    const int widths[] = {0, 44, 200, 72, 84, 84, 84, 96};
    for (int column = 1; column <= 7; ++column)
        sheet.setColumnWidth(column, widths[column]);

    // CellRange is {firstColumn, firstRow, lastColumn, lastRow}, so this merges row 1 across
    // columns 1 to 7.
    sheet.merge(CellRange{1, 1, 7, 1});
    sheet.setRowHeight(1, 44);
    sheet.setFormat(1, 1, plainFormat(16, true, HorizontalAlignment::Center));
    sheet.setText(1, 1, QStringLiteral("2009年度档案抢救项目经费申请明细表"));
    // Row 2 is split into a left block (columns 1–4) and a right block (columns 5–7), each merged
    // and holding one text.
    sheet.merge(CellRange{1, 2, 4, 2});
    sheet.setText(1, 2, QStringLiteral("填报单位：河南省档案局（盖章）"));
    sheet.merge(CellRange{5, 2, 7, 2});
    sheet.setFormat(5, 2, plainFormat(10, false, HorizontalAlignment::Right));
    sheet.setText(5, 2, QStringLiteral("单位：万元"));

    CellFormat head = plainFormat(10.5, true, HorizontalAlignment::Center);
    head.background = qRgb(0xe8, 0xee, 0xf4);
    head.wrapText = true;
    // The header format is applied to every cell of rows 3 and 4 before the merges, so merged and
    // unmerged header cells look the same.
    for (int row = 3; row <= 4; ++row) {
        sheet.setRowHeight(row, 26);
        for (int column = 1; column <= 7; ++column)
            sheet.setFormat(column, row, head);
    }
    const QStringList spanning = {QStringLiteral("序号"), QStringLiteral("项目名称"), QStringLiteral("数量（卷）")};
    // Columns 1 to 3 each span both header rows. The text goes into the top cell of each merge.
    for (int column = 1; column <= 3; ++column) {
        sheet.merge(CellRange{column, 3, column, 4});
        sheet.setText(column, 3, spanning[column - 1]);
    }
    // Columns 4 to 6 share one group header in row 3, with one sub-header per column in row 4.
    // Column 7 spans both rows, like columns 1 to 3.
    sheet.merge(CellRange{4, 3, 6, 3});
    sheet.setText(4, 3, QStringLiteral("申请经费"));
    sheet.setText(4, 4, QStringLiteral("中央"));
    sheet.setText(5, 4, QStringLiteral("省级"));
    sheet.setText(6, 4, QStringLiteral("其他"));
    sheet.merge(CellRange{7, 3, 7, 4});
    sheet.setText(7, 3, QStringLiteral("合计"));

    CellFormat amount = plainFormat(10, false, HorizontalAlignment::Right);
    amount.numberStyle = NumberStyle::Fixed;
    amount.decimals = 2;
    const CellFormat text = plainFormat(10, false, HorizontalAlignment::Left);
    const CellFormat centred = plainFormat(10, false, HorizontalAlignment::Center);
    // The fixed seed makes the generated quantities and amounts the same on every run, so the
    // layout and page count are repeatable.
    QRandomGenerator random(2009);
    for (int i = 0; i < projects; ++i) {
        const int row = firstData + i;
        sheet.setRowHeight(row, 22);
        sheet.setFormat(1, row, centred);
        sheet.setNumber(1, row, i + 1);
        sheet.setFormat(2, row, text);
        sheet.setText(2, row, QStringLiteral("民国档案抢救修复第%1批").arg(i + 1));
        sheet.setFormat(3, row, centred);
        // bounded(900) gives 0..899, so quantities run from 100 to 999.
        sheet.setNumber(3, row, 100 + random.bounded(900));
        for (int column = 4; column <= 6; ++column) {
            sheet.setFormat(column, row, amount);
            // bounded(10000) / 100.0 gives amounts from 0.00 to 99.99, shown with the two fixed
            // decimals of the amount format.
            sheet.setNumber(column, row, random.bounded(10000) / 100.0);
        }
        sheet.setFormat(7, row, amount);
        // %1 is used three times with one argument, so row 5 gives "D5+E5+F5".
        sheet.setFormula(7, row, QStringLiteral("D%1+E%1+F%1").arg(row));
    }
    // The totals format copies the fixed two-decimal amount style and only adds bold.
    CellFormat total = amount;
    total.bold = true;
    sheet.setRowHeight(totals, 24);
    sheet.merge(CellRange{1, totals, 2, totals});
    sheet.setFormat(1, totals, plainFormat(10.5, true, HorizontalAlignment::Center));
    sheet.setText(1, totals, QStringLiteral("合  计"));
    sheet.setFormat(3, totals, plainFormat(10, true, HorizontalAlignment::Center));
    // Column 3 keeps the centred bold format set just above. Columns 4 to 7 get the bold amount
    // format. Every column from 3 to 7 gets a sum formula.
    for (int column = 3; column <= 7; ++column) {
        if (column > 3)
            sheet.setFormat(column, totals, total);
        // The letter is derived from the column number: column 3 gives 'C' and column 7 gives 'G'.
        // With 60 projects the formula reads SUM(C5:C64).
        const QString letter(QChar(u'A' + column - 1));
        sheet.setFormula(column, totals, QStringLiteral("SUM(%1%2:%1%3)").arg(letter).arg(firstData).arg(totals - 1));
    }
    // Both border calls cover the header rows through the totals row, so the title rows 1 and 2
    // get no borders.
    sheet.setBorders(CellRange{1, 3, 7, totals}, BorderStyle::Thin, qRgb(0, 0, 0));
    sheet.setBorders(CellRange{1, 3, 7, totals}, BorderStyle::Medium, qRgb(0, 0, 0), true);
    // Formulas are only evaluated here. The test later checks that the totals cell G65 has text.
    book.recalculate();
}

// Uses pdfinfo when it is found on the PATH and its output has a "Pages:" line. Otherwise it scans
// the raw bytes for page objects. Latin-1 decoding maps every byte to one character, so binary
// streams cannot break the scan. \b keeps "/Type /Pages" tree nodes out of the count. Returns -1
// if the file cannot be opened.
int pdfPageCount(const QString &path)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (!pdfinfo.isEmpty()) {
        QProcess process;
        process.start(pdfinfo, {path});
        // waitForFinished() uses Qt's default 30-second timeout. If pdfinfo produces no matching
        // output, the raw-byte count below is used instead.
        process.waitForFinished();
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const auto match = QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))")).match(out);
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(file.readAll()).count(QRegularExpression(QStringLiteral(R"(/Type\s*/Page\b)"))));
}

} // namespace

class PaginatorTest : public QObject
{
    Q_OBJECT

private slots:
    void pageCount_data();
    void pageCount();
    void rowsAreNeverCut();
    void wideSheetRunsDownThenAcross();
    void breakMovesAboveMergedBlock();
    void blockTallerThanPageIsCutAndClosed();
    void officialTablePdfHasTwoPages();
};

// Worked counts: 1000 rows at 52 a page need 20 pages. Landscape leaves 190 mm, about 718 pixels,
// which is 35 rows, so 100 rows need 3 pages. Scale 0.5 halves each row to 10 pixels, giving 104
// rows a page and 10 pages for 1000 rows. 50 hidden rows leave 50 × 20 = 1000 pixels, which fits
// one page.
void PaginatorTest::pageCount_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("hiddenRows");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("pages");
    QTest::newRow("one page") << 52 << 0 << 0 << 1.0 << 1;
    QTest::newRow("one row more") << 53 << 0 << 0 << 1.0 << 2;
    QTest::newRow("tall sheet") << 1000 << 0 << 0 << 1.0 << 20;
    QTest::newRow("landscape") << 100 << 0 << 1 << 1.0 << 3;
    QTest::newRow("half scale") << 1000 << 0 << 0 << 0.5 << 10;
    QTest::newRow("hidden rows take no room") << 100 << 50 << 0 << 1.0 << 1;
    QTest::newRow("scale 0 is natural size") << 100 << 0 << 0 << 0.0 << 2;
}

void PaginatorTest::pageCount()
{
    QFETCH(int, rows);
    QFETCH(int, hiddenRows);
    QFETCH(int, orientation);
    QFETCH(double, scale);
    QFETCH(int, pages);
    Workbook book;
    Sheet &sheet = book.sheet(0);
    fillRows(sheet, rows);
    // hideRows takes a first and a last row, so the first half of the sheet is hidden.
    if (hiddenRows > 0)
        sheet.hideRows(1, hiddenRows);
    PrintSetup setup = a4Setup();
    setup.orientation = orientation;
    setup.scale = scale;
    const Paginator paginator(sheet, setup);
    QCOMPARE(paginator.pageCount(), pages);
    // The print area still runs to the last filled row even when rows are hidden. It covers only
    // column 1, because column 0 is hidden.
    QCOMPARE(paginator.printArea(), (CellRange{1, 1, 1, rows}));
}

// Row heights from 10 to 199 pixels are each smaller than a page, so every row can be placed
// whole. The test checks that pages are contiguous, never overfilled and always filled as far as
// the next row allows.
void PaginatorTest::rowsAreNeverCut()
{
    Workbook book;
    Sheet &sheet = book.sheet(0);
    fillRows(sheet, 400, 3);
    QRandomGenerator random(7);
    for (int row = 1; row <= 400; ++row)
        sheet.setRowHeight(row, 10 + random.bounded(190));
    const Paginator paginator(sheet, a4Setup());
    // With an average height near 105 pixels, the 400 rows need roughly 40 pages. The bound only
    // confirms that many breaks occurred.
    QVERIFY(paginator.pageCount() > 10);
    int expectedFirst = 1;
    for (const CellRange &page : paginator.pages()) {
        QCOMPARE(page.firstRow, expectedFirst);
        int height = 0;
        for (int row = page.firstRow; row <= page.lastRow; ++row)
            height += sheet.rowHeight(row);
        QVERIFY2(height <= paginator.pageRoom().height(), "a page holds more rows than fit");
        // The next row would not have fitted: pages are filled.
        if (page.lastRow < 400)
            QVERIFY(height + sheet.rowHeight(page.lastRow + 1) > paginator.pageRoom().height());
        expectedFirst = page.lastRow + 1;
    }
    // 401 means the last page ended at row 400, so no row was dropped.
    QCOMPARE(expectedFirst, 401);
}

void PaginatorTest::wideSheetRunsDownThenAcross()
{
    Workbook book;
    Sheet &sheet = book.sheet(0);
    fillRows(sheet, 60, 40); // 72 pixels a column: 9 columns in 718 pixels of width
    const Paginator paginator(sheet, a4Setup());
    // 60 rows split into bands of 52 and 8. 40 columns at 9 a band split into bands of 9, 9, 9, 9
    // and 4.
    QCOMPARE(paginator.pageCount(), 10); // 2 row bands x 5 column bands
    // Pages run down a column band before moving across: page 1 is the lower part of columns 1–9,
    // and page 2 starts the next column band.
    const QList<CellRange> pages = paginator.pages();
    QCOMPARE(pages[0], (CellRange{1, 1, 9, 52}));
    QCOMPARE(pages[1], (CellRange{1, 53, 9, 60}));
    QCOMPARE(pages[2], (CellRange{10, 1, 18, 52}));
    QCOMPARE(pages[9], (CellRange{37, 53, 40, 60}));
    // A break names the first column of each band after the first one.
    QCOMPARE(paginator.columnBreaks(), (QList<int>{10, 19, 28, 37}));
}

void PaginatorTest::breakMovesAboveMergedBlock()
{
    Workbook book;
    Sheet &sheet = book.sheet(0);
    fillRows(sheet, 100, 2);
    // The merged block covers rows 50–54, so moving the break to its top leaves page 1 with rows 1
    // to 49.
    sheet.merge(CellRange{1, 50, 2, 54}); // the natural break (row 53) falls inside
    const Paginator paginator(sheet, a4Setup());
    QCOMPARE(paginator.rowBreaks(), (QList<int>{50}));
    QCOMPARE(paginator.pages()[0].lastRow, 49);
}

void PaginatorTest::blockTallerThanPageIsCutAndClosed()
{
    Workbook book;
    Sheet &sheet = book.sheet(0);
    fillRows(sheet, 150, 2);
    // The block spans 111 rows of 20 pixels, 2220 pixels in all, which is more than two pages.
    // Breaks at 62 and 114 give the block pages of 52 rows each, and the last page holds rows 114
    // to 150.
    sheet.merge(CellRange{1, 10, 1, 120});
    sheet.setBorders(CellRange{1, 10, 1, 120}, BorderStyle::Thin, qRgb(0, 0, 0), true);
    const Paginator paginator(sheet, a4Setup());
    // The page before the block ends above it; the block then fills whole pages.
    QCOMPARE(paginator.rowBreaks(), (QList<int>{10, 62, 114}));

    // The cut block is closed with a line at the bottom of its first page (rows 10..61).
    QImage page(794, 1123, QImage::Format_RGB32); // A4 at 96 dpi
    // The white fill makes every pixel the painter leaves untouched read gray 255.
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        // Page index 1 is the second page, rows 10 to 61, where the block starts.
        paginator.paintPage(painter, 1);
    }
    // 100 tenths of a millimetre is 10 mm, which at 96 dpi is about 37.8 pixels. 52 rows end 1040
    // pixels lower, at y 1078. The left margin equals the top one, so middle (about 74) is used as
    // the x coordinate at the centre of the 72-pixel column 1.
    const double top = 100 / 10.0 * 96 / 25.4;
    const int bottom = qRound(top + 52 * 20);
    const int middle = qRound(top + 36);
    int darkest = 255;
    // Four rows of pixels around the page edge are checked to allow for rounding and antialiasing
    // of the line.
    for (int y = bottom - 2; y <= bottom + 1; ++y)
        darkest = std::min(darkest, qGray(page.pixel(middle, y)));
    QVERIFY2(darkest < 100, "the cut block has no closing line at the page edge");
    // Below the table the page is empty.
    QCOMPARE(qGray(page.pixel(middle, bottom + 6)), 255);
}

// The 60 data rows alone take 60 × 22 = 1320 pixels, more than the 1046.9 of one page. The test
// expects the whole table to fit on exactly two pages.
void PaginatorTest::officialTablePdfHasTwoPages()
{
    Workbook book;
    buildOfficialTable(book, 60);
    PrintSetup setup = a4Setup();
    setup.hAlign = PrintSetup::AlignCentre;
    const Paginator paginator(book.sheet(0), setup);
    QCOMPARE(paginator.pageCount(), 2);
    QCOMPARE(book.sheet(0).text(7, 65).isEmpty(), false);

    QTemporaryDir dir;
    // Setting KORVATH_KEEP_PDF writes the file to that path so it can be inspected. Otherwise it
    // goes into the temporary directory, which is removed at the end of the test.
    const QString out = qEnvironmentVariableIsSet("KORVATH_KEEP_PDF") ? qEnvironmentVariable("KORVATH_KEEP_PDF")
                                                                      : dir.filePath(QStringLiteral("table.pdf"));
    QString error;
    QVERIFY2(paginator.writePdf(out, &error), qPrintable(error));
    QVERIFY(QFile(out).size() > 1000);
    // The page count is read from the written file itself, not from the paginator.
    QCOMPARE(pdfPageCount(out), 2);
}

QTEST_MAIN(PaginatorTest)
#include "tst_paginator.moc"
