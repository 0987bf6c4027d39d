/*
 * Splits a sheet's used area into printed pages and paints them onto a printer or PDF writer. The
 * constructor measures the sheet with a layout, finds the used area, and turns the paper's
 * printable size into sheet pixels. It then cuts the area into column bands and row bands and
 * stores pages column band by column band, each band holding every row band. paintPage scales one
 * page's cells onto the device and repeats heading rows on later pages. print and writePdf set a
 * marginless full-page layout and drive paint over all pages.
 */
#include "component/Paginator.h"

#include "component/CellText.h"
#include "component/PdfTextLayer.h"
#include "component/Sheet.h"
#include "component/SheetPainter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <algorithm>
#include <climits>

namespace kv {

namespace {

// Sheet measurements are pixels at 96 per inch; this converts paper millimetres into them.
constexpr double kPixelsPerMm = 96.0 / 25.4;

// A cell belongs to the print area if it holds content or has a nonzero format index, so formatted
// empty cells are printed too.
bool isUsed(const Cell &cell)
{
    return !cell.isBlank() || cell.format != 0;
}

} // namespace

Paginator::Paginator(const Sheet &sheet, const PrintSetup &setup) : m_sheet(sheet), m_setup(setup)
{
    m_layout.rebuild(sheet, setup.printHeaders);
    findPrintArea();

    const QSizeF printable = printableMm().size();
    // Dividing by the scale turns printable millimetres into unscaled sheet pixels, so a larger
    // scale fits less of the sheet on each page.
    const double scale = m_setup.effectiveScale();
    // Margins wider than the paper leave at least a sliver, so that every row still gets a page.
    m_room = QSizeF(std::max(1.0, printable.width() * kPixelsPerMm / scale),
                    std::max(1.0, printable.height() * kPixelsPerMm / scale));

    const QList<QPair<int, int>> rowBands = bands(true);
    // Columns are the outer loop, so pages run down one column band before moving right; rowBreaks
    // and columnBreaks rely on this order.
    for (const auto &columns : bands(false)) {
        for (const auto &rows : rowBands)
            m_pages.append(CellRange{columns.first, rows.first, columns.second, rows.second});
    }
}

QSizeF Paginator::paperSizeMm() const
{
    const QSizeF portrait = m_setup.pageSize().size(QPageSize::Millimeter);
    return m_setup.orientation == PrintSetup::Landscape ? portrait.transposed() : portrait;
}

QRectF Paginator::printableMm() const
{
    const auto &margins = m_setup.margins;
    const QSizeF paper = paperSizeMm();
    return QRectF(margins[PrintSetup::MarginLeft] / 10.0, margins[PrintSetup::MarginTop] / 10.0,
                  paper.width() - (margins[PrintSetup::MarginLeft] + margins[PrintSetup::MarginRight]) / 10.0,
                  paper.height() - (margins[PrintSetup::MarginTop] + margins[PrintSetup::MarginBottom]) / 10.0);
}

void Paginator::findPrintArea()
{
    // Index 0 joins the area only when headers are printed, and the area never starts above or
    // left of first.
    const int first = m_setup.printHeaders ? 0 : 1;
    int lastRow = first;
    int lastColumn = first;
    for (int row = 1; row < m_sheet.rowCount(); ++row) {
        const auto &cells = m_sheet.rowData(row).cells;
        // Scanning from the right stops at the widest column found so far, so each row only
        // searches beyond it.
        for (int column = int(cells.size()) - 1; column > lastColumn; --column) {
            if (isUsed(cells[size_t(column)])) {
                lastColumn = column;
                break;
            }
        }
        if (row > lastRow && std::any_of(cells.begin(), cells.end(), isUsed))
            lastRow = row;
    }
    // Merges widen the area so that one reaching past the last used cell prints whole; the result
    // is then clamped to the sheet's size.
    for (const CellRange &merge : m_sheet.merges()) {
        lastRow = std::max(lastRow, merge.lastRow);
        lastColumn = std::max(lastColumn, merge.lastColumn);
    }
    lastRow = std::min(lastRow, m_sheet.rowCount() - 1);
    lastColumn = std::min(lastColumn, m_sheet.columnCount() - 1);
    m_area = CellRange{first, first, std::max(first, lastColumn), std::max(first, lastRow)};
}

QList<QPair<int, int>> Paginator::bands(bool rows) const
{
    const int first = rows ? m_area.firstRow : m_area.firstColumn;
    const int last = rows ? m_area.lastRow : m_area.lastColumn;
    const double room = rows ? m_room.height() : m_room.width();
    auto start = [&](int i) { return rows ? m_layout.rowTop(i) : m_layout.columnLeft(i); };
    auto size = [&](int i) { return rows ? m_layout.rowHeight(i) : m_layout.columnWidth(i); };

    // For every row (column), the first row of a merged block that a page starting there would cut.
    std::vector<int> blockStart(size_t(last + 1), INT_MAX);
    for (const CellRange &merge : m_sheet.merges()) {
        const int from = rows ? merge.firstRow : merge.firstColumn;
        const int to = std::min(last, rows ? merge.lastRow : merge.lastColumn);
        // Only rows after a merge's first row are marked, so a page may start on that first row
        // but not inside the block.
        for (int i = std::max(from + 1, first); i <= to; ++i)
            blockStart[size_t(i)] = std::min(blockStart[size_t(i)], from);
    }

    QList<QPair<int, int>> result;
    int bandStart = first;
    for (int i = first; i <= last; ++i) {
        const double used = start(i) - start(bandStart);
        // Pages after the first one start with the heading rows again.
        const double pageRoom = rows && bandStart != first ? std::max(room / 4, room - headingHeight()) : room;
        // The check used > 0 keeps at least one row on every page, even a row taller than the
        // room. Example: rows 400 tall, room 1000, start at row 1. Row 2 ends at 800, but row 3
        // would end at 1200, so the first band is rows 1 to 2.
        if (used > 0 && used + size(i) > pageRoom) {
            int breakAt = i;
            // Keep a merged block together by starting the page at its first row, unless that row opens this
            // page already (the block is taller than a page and is cut).
            if (blockStart[size_t(i)] != INT_MAX && blockStart[size_t(i)] > bandStart)
                breakAt = blockStart[size_t(i)];
            result.append({bandStart, breakAt - 1});
            bandStart = breakAt;
            i = breakAt - 1; // the loop re-measures from the new page's first row
            continue;
        }
    }
    result.append({bandStart, last});
    return result;
}

std::optional<CellRange> Paginator::headingArea(int page) const
{
    // The page index must be below pageCount.
    const CellRange &area = m_pages.at(page);
    if (!m_sheet.hasHeadingRows())
        return {};
    const auto [first, last] = m_sheet.headingRows();
    // A page starting at or above the last heading row already contains the headings. Headings
    // reaching outside the print area are never repeated.
    if (area.firstRow <= last || first < m_area.firstRow || last > m_area.lastRow)
        return {}; // the first page shows them in place
    return CellRange{area.firstColumn, first, area.lastColumn, last};
}

double Paginator::headingHeight() const
{
    if (!m_sheet.hasHeadingRows())
        return 0;
    const auto [first, last] = m_sheet.headingRows();
    // This uses the same print-area test as headingArea, so bands reserve room only for headings
    // that paintPage will draw.
    if (first < m_area.firstRow || last > m_area.lastRow)
        return 0;
    return m_layout.rowBottom(last) - m_layout.rowTop(first);
}

QList<int> Paginator::rowBreaks() const
{
    QList<int> breaks;
    // Pages are ordered by column band, so the pages sharing page 0's first column are the first
    // band's row pages. Their first rows are the breaks, and the loop stops at the next column
    // band.
    for (int page = 1; page < m_pages.size() && m_pages[page].firstColumn == m_pages[0].firstColumn; ++page)
        breaks.append(m_pages[page].firstRow);
    return breaks;
}

QList<int> Paginator::columnBreaks() const
{
    QList<int> breaks;
    for (const CellRange &page : m_pages) {
        // Only pages with page 0's first row open a column band, and each band after the first
        // adds one break.
        if (page.firstRow == m_pages[0].firstRow && page.firstColumn != m_pages[0].firstColumn)
            breaks.append(page.firstColumn);
    }
    return breaks;
}

void Paginator::prepareDevice(QPagedPaintDevice &device) const
{
    // Margins are zero in full-page mode, so paintPage places content through printableMm instead
    // of through device margins.
    QPageLayout layout(m_setup.pageSize(),
                       m_setup.orientation == PrintSetup::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
}

void Paginator::preparePrinter(QPrinter &printer) const
{
    printer.setFullPage(true);
    prepareDevice(printer);
}

bool Paginator::paint(QPainter &painter, QPagedPaintDevice &device) const
{
    // The painter must already be begun on the device; a failed newPage stops painting and returns
    // false.
    if (!painter.isActive())
        return false;
    for (int page = 0; page < pageCount(); ++page) {
        if (page > 0 && !device.newPage())
            return false;
        paintPage(painter, page);
    }
    return true;
}

void Paginator::paintPage(QPainter &painter, int page) const
{
    const CellRange area = m_pages.at(page);
    const int dpi = painter.device()->logicalDpiX();
    const double deviceMm = dpi / 25.4;
    // Sheet pixels are at 96 dpi, so this one factor maps them to device pixels and applies the
    // print scale.
    const double scale = dpi / 96.0 * m_setup.effectiveScale();

    const QRectF mm = printableMm();
    const QRectF printable(mm.left() * deviceMm, mm.top() * deviceMm, mm.width() * deviceMm, mm.height() * deviceMm);

    const std::optional<CellRange> heading = headingArea(page);
    const double headingTall = heading ? headingHeight() : 0;
    const double left = m_layout.columnLeft(area.firstColumn);
    const double top = m_layout.rowTop(area.firstRow);
    const QSizeF content((m_layout.columnRight(area.lastColumn) - left) * scale,
                         (m_layout.rowBottom(area.lastRow) - top + headingTall) * scale);
    // Free space is halved for centring or given whole for end alignment; content larger than the
    // room gets no offset.
    auto offset = [](int align, double room, double size) {
        const double free = std::max(0.0, room - size);
        return align == PrintSetup::AlignCentre ? free / 2 : align == PrintSetup::AlignEnd ? free : 0.0;
    };
    const QPointF origin(printable.left() + offset(m_setup.hAlign, printable.width(), content.width()),
                         printable.top() + offset(m_setup.vAlign, printable.height(), content.height()));

    SheetPaintOptions options;
    options.backgrounds = m_setup.printBackgrounds;
    options.borders = m_setup.printBorders;
    options.gridLines = m_setup.printGridLines;
    options.gridColour = QColor(0xa0, 0xa0, 0xa0);
    options.cutBlocks = true;
    options.deviceDpi = painter.device()->logicalDpiY();
    const SheetPainter sheetPainter(m_sheet, m_layout);
    // A row or block taller than the page ends at the bottom margin; the slack keeps the outer lines whole.
    const double slack = 3.0;
    const double width = content.width() / scale;
    // Repeated headings are drawn first at the origin, and the page's own rows are shifted down by
    // the headings' scaled height.
    if (heading) {
        const double headingTop = m_layout.rowTop(heading->firstRow);
        painter.save();
        painter.translate(origin);
        painter.scale(scale, scale);
        painter.translate(-left, -headingTop);
        painter.setClipRect(QRectF(left - slack, headingTop - slack, width + 2 * slack, headingTall + slack),
                            Qt::IntersectClip);
        sheetPainter.paint(painter, *heading, options);
        painter.restore();
    }
    painter.save();
    painter.translate(origin + QPointF(0, headingTall * scale));
    painter.scale(scale, scale);
    painter.translate(-left, -top);
    // The clip height is capped at the printable height, so rows running past the bottom margin
    // are cut there.
    painter.setClipRect(QRectF(left - slack, top - slack, width + 2 * slack,
                               std::min(content.height(), printable.height()) / scale - headingTall + 2 * slack),
                        Qt::IntersectClip);
    sheetPainter.paint(painter, area, options);
    painter.restore();
    // Output with a single page gets no page number.
    if (pageCount() > 1)
        paintPageNumber(painter, page, printable, deviceMm);
}

// "第 N 页 共 M 页", centred in the bottom margin.
void Paginator::paintPageNumber(QPainter &painter, int page, const QRectF &printable, double deviceMm) const
{
    const double paperHeight = paperSizeMm().height() * deviceMm;
    const double margin = paperHeight - printable.bottom();
    CellFormat format;
    format.fontSize = 9;
    const QFont font = CellFont(format); // in device coordinates, not the sheet's scaled ones
    const double lineHeight = QFontMetricsF(font, painter.device()).height();
    // The number is centred in the bottom margin when one line fits there; otherwise it sits
    // against the paper's bottom edge.
    const double top = margin >= lineHeight ? printable.bottom() + (margin - lineHeight) / 2 : paperHeight - lineHeight;
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(printable.left(), top, printable.width(), lineHeight), Qt::AlignCenter,
                     QStringLiteral("第 %1 页 共 %2 页").arg(page + 1).arg(pageCount()));
    painter.restore();
}

bool Paginator::print(QPrinter &printer) const
{
    preparePrinter(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const bool ok = paint(painter, printer);
    // end() runs even when painting failed, and both painting and end() must succeed.
    return painter.end() && ok;
}

bool Paginator::writePdf(const QString &path, QString *error) const
{
    // Written in memory first: the text layer is mended before the file is saved.
    QBuffer buffer;
    // The PDF is painted into this buffer, and the file is written only after MendPdfTextLayer has
    // processed the bytes.
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("korvath"));
    writer.setTitle(QFileInfo(path).completeBaseName());
    prepareDevice(writer);
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("无法写入文件：") + path;
        return false;
    }
    bool ok = paint(painter, writer);
    painter.end();
    if (ok) {
        // QSaveFile replaces the target only on commit, so a failed write leaves any existing file
        // at the path unchanged.
        QSaveFile file(path);
        ok = file.open(QIODevice::WriteOnly) &&
             file.write(MendPdfTextLayer(buffer.data(), SheetPainter::fontFamily())) >= 0 && file.commit();
    }
    // A failed begin and any later paint or save failure both report the same message, which names
    // the path.
    if (!ok && error)
        *error = QStringLiteral("无法写入文件：") + path;
    return ok;
}

} // namespace kv
