#pragma once
// Cuts a sheet into pages for the paper of a PrintSetup and paints them. The same routine serves the print
// preview, printing and PDF files.
//
// Rows are never cut across pages; a page break that would fall inside a merged block moves up to the block's
// first row, so blocks stay whole unless they are taller than a page (then they are cut and closed with their
// own borders at the page edge). Pages run down first, then across. Pages after the first one of a column band
// start with the sheet's heading rows again, and every page of a table longer than one page carries
// "第 N 页 共 M 页" in its bottom margin.
#include "component/CellRange.h"
#include "component/PrintSetup.h"
#include "component/SheetLayout.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <optional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace kv {

class Sheet;

class Paginator
{
public:
    Paginator(const Sheet &sheet, const PrintSetup &setup);

    int pageCount() const { return int(m_pages.size()); }
    // The cells each page shows.
    const QList<CellRange> &pages() const { return m_pages; }
    // The printed part of the sheet: from row/column 1 (0 when headers print) to the last used row/column.
    CellRange printArea() const { return m_area; }
    // Room for cells on one page, in the sheet's logical pixels (after the print scale).
    QSizeF pageRoom() const { return m_room; }
    // The first row of every page after the first one, in page order down the first column band.
    QList<int> rowBreaks() const;
    // The first column of every column band after the first one.
    QList<int> columnBreaks() const;

    // Sets paper, orientation and a full-page layout on the device (margins are painted by the paginator).
    void preparePrinter(QPrinter &printer) const;
    void prepareDevice(QPagedPaintDevice &device) const;
    // Paints every page on the painter's device, starting a new page between pages. The device must have been
    // prepared. Returns false when the painter is not active.
    bool paint(QPainter &painter, QPagedPaintDevice &device) const;
    // Paints one page; (0, 0) of the painter is the corner of the paper.
    void paintPage(QPainter &painter, int page) const;

    // Prepares the printer and paints all pages on it; false when printing could not start.
    bool print(QPrinter &printer) const;
    // Writes the pages to a PDF file; false (with a reason) when the file cannot be written.
    bool writePdf(const QString &path, QString *error = nullptr) const;

private:
    void findPrintArea();
    QList<QPair<int, int>> bands(bool rows) const;
    QSizeF paperSizeMm() const;
    std::optional<CellRange> headingArea(int page) const; // the heading rows repeated on a page
    double headingHeight() const;
    void paintPageNumber(QPainter &painter, int page, const QRectF &printable, double deviceMm) const;
    QRectF printableMm() const; // the paper inside the margins

    const Sheet &m_sheet;
    PrintSetup m_setup;
    SheetLayout m_layout;
    CellRange m_area;
    QSizeF m_room;
    QList<CellRange> m_pages;
};

} // namespace kv
