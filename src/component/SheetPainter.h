#pragma once
// Paints a block of cells of a sheet: backgrounds, grid lines, texts and borders, merged blocks as one cell.
// The sheet view and the paginator share it, so the screen and the paper show the same table. Coordinates are
// the layout's logical pixels (96 dpi); the caller sets the painter's transform.
#include "component/CellRange.h"

#include <QColor>
#include <QHash>
#include <QRectF>

class QFont;
class QPaintDevice;
class QPainter;

namespace kv {

class Sheet;
class SheetLayout;

struct SheetPaintOptions
{
    bool backgrounds = true;
    bool borders = true;
    bool gridLines = true;
    QColor gridColour = QColor(0xd4, 0xd4, 0xd4);
    // Merged blocks that reach beyond the painted block are cut at its edges and closed with their own
    // borders there (pages); otherwise they keep their full size and the painter's clip cuts them (screen).
    bool cutBlocks = false;
    // Dots per inch of the painter's device; fonts are sized so that the layout's pixels hold.
    int deviceDpi = 96;
};

class SheetPainter
{
public:
    // The family every sheet is painted with, so that Chinese text looks the same on screen, paper and PDF.
    static QString fontFamily();

    SheetPainter(const Sheet &sheet, const SheetLayout &layout);

    // Paints the cells of `area` (rows and columns 0 are painted as the header row and column).
    void paint(QPainter &painter, const CellRange &area, const SheetPaintOptions &options) const;

private:
    void paintBackgroundAndText(QPainter &painter, int column, int row, const QRectF &rect, const QRectF &clip,
                                const SheetPaintOptions &options, bool withText) const;
    void paintHeader(QPainter &painter, int column, int row, const QRectF &rect) const;
    void paintCellBorders(QPainter &painter, int column, int row, const QRectF &rect, const CellRange &area,
                          const QHash<quint64, bool> &covered) const;
    void paintBlockBorders(QPainter &painter, const CellRange &block, const CellRange &shown, const QRectF &rect) const;
    static QString shownText(const QString &text, bool isNumber, bool wrap, const QFont &font, QPaintDevice *device,
                             const QRectF &room);
    QRectF cellRect(int column, int row) const;
    QRectF blockRect(const CellRange &block) const;

    const Sheet &m_sheet;
    const SheetLayout &m_layout;
};

} // namespace kv
