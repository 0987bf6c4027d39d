// Painting benchmark: a 1,000-page table written to PDF (pages per second, peak memory), and the cost of one
// screen frame of the sheet view on a long sheet against a short one (the ratio should stay near 1).
#include "component/Paginator.h"
#include "component/Sheet.h"
#include "component/SheetView.h"
#include "component/Workbook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>

using namespace kv;

namespace {

// Returns the number of the given /proc/self/status field in kB, or -1 if the file cannot be
// opened or the field is missing.
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// A bordered list: number, name, quantity and three amounts with 2 decimals.
void buildList(Sheet &sheet, int rows)
{
    // Rows and columns are filled from index 1, so the row count is rows + 1 and the column count
    // is 8, which makes row `rows` and column 7 exist.
    sheet.setColumnCount(8);
    sheet.setRowCount(rows + 1);
    sheet.setColumnWidth(2, 220);
    CellFormat amount;
    amount.numberStyle = NumberStyle::Fixed;
    amount.decimals = 2;
    CellFormat centred;
    centred.horizontal = HorizontalAlignment::Center;
    for (int row = 1; row <= rows; ++row) {
        sheet.setRowHeight(row, 22);
        sheet.setFormat(1, row, centred);
        sheet.setNumber(1, row, row);
        sheet.setText(2, row, QStringLiteral("民国档案抢救修复第%1批").arg(row));
        sheet.setNumber(3, row, 100 + row % 900);
        for (int column = 4; column <= 7; ++column) {
            sheet.setFormat(column, row, amount);
            // For example, row 3, column 4 gives 12 % 10000 / 100 = 0.12, shown with two decimals.
            sheet.setNumber(column, row, (row * column % 10000) / 100.0);
        }
    }
    // The thin black border covers columns 1 to 7 and rows 1 to `rows`.
    sheet.setBorders(CellRange{1, 1, 7, rows}, BorderStyle::Thin, qRgb(0, 0, 0));
}

double framePaintMs(int rows, int frames)
{
    SheetView view;
    view.resize(1000, 700);
    buildList(view.workbook()->sheet(0), rows);
    view.refresh();
    // Selecting the last row moves the view to the far end, so the long sheet is painted where its
    // rows lie furthest from the start.
    view.setCurrentCell(1, rows); // the far end of the sheet
    QPixmap target(view.viewport()->size());
    QElapsedTimer timer;
    timer.start();
    // Repaints the same viewport into one pixmap each time. The total is averaged per frame.
    for (int i = 0; i < frames; ++i)
        view.viewport()->render(&target);
    return double(timer.nsecsElapsed()) / 1e6 / frames;
}

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless one is already chosen, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // VmHWM is the peak resident size so far, so each later reading includes every earlier peak.
    const long rssStart = statusKb("VmHWM:");
    Workbook book;
    QElapsedTimer timer;
    timer.start();
    PrintSetup setup;
    setup.margins = {100, 100, 100, 100};
    // Rows per page at these settings, to size the sheet for 1,000 pages.
    const int rowsPerPage = int(((297 - 20) / 25.4 * 96) / 22);
    buildList(book.sheet(0), rowsPerPage * 1000);
    const double buildMs = timer.nsecsElapsed() / 1e6;
    const long rssBuilt = statusKb("VmHWM:");

    timer.restart();
    const Paginator paginator(book.sheet(0), setup);
    const double paginateMs = timer.nsecsElapsed() / 1e6;

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));
    timer.restart();
    QString error;
    if (!paginator.writePdf(pdf, &error)) {
        std::fprintf(stderr, "PDF failed: %s\n", qPrintable(error));
        return 1;
    }
    const double pdfSeconds = timer.nsecsElapsed() / 1e9;
    // Subtracting the peak after building, as printed below, gives the memory added by pagination
    // and PDF painting.
    const long rssPeak = statusKb("VmHWM:");

    std::printf("sheet: %d rows x 7 columns, built in %.0f ms\n", book.sheet(0).rowCount() - 1, buildMs);
    std::printf("pages: %d, paginated in %.1f ms\n", paginator.pageCount(), paginateMs);
    std::printf("pdf: %.2f s, %.1f pages/s, %.2f ms/page, %.1f MB file\n", pdfSeconds,
                paginator.pageCount() / pdfSeconds, pdfSeconds * 1000 / paginator.pageCount(),
                QFile(pdf).size() / 1048576.0);
    std::printf("peak RSS (VmHWM): start %ld KB, sheet built %ld KB, after PDF %ld KB (+%ld KB for painting)\n",
                rssStart, rssBuilt, rssPeak, rssPeak - rssBuilt);

    const double shortFrame = framePaintMs(100, 50);
    // The same 100-row wait is avoided by giving both views the same frame count. A ratio near 1
    // means the frame cost does not grow with the sheet's length.
    const double longFrame = framePaintMs(100000, 50);
    std::printf("view frame: 100 rows %.2f ms, 100,000 rows %.2f ms, ratio %.2f\n", shortFrame, longFrame,
                longFrame / shortFrame);
    return 0;
}
