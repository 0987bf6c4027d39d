/*
 * Paints a rectangular area of a sheet's cells onto a QPainter, placing them with the offsets of a
 * SheetLayout built for the same sheet. paint works in passes: it collects the merged blocks that
 * touch the area and marks the cells they cover, paints single cells (headers, or fill and text),
 * then the blocks, then grid lines, then borders, so lines lie over the fills. A text that does
 * not fit its room is clipped and shortened by shownText. With cutBlocks set, a block is handled
 * as the part inside the area only. The painter's state is restored before paint returns.
 */
#include "component/SheetPainter.h"

#include "component/CellText.h"
#include "component/Sheet.h"
#include "component/SheetLayout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace kv {

namespace {

// The single-cell passes skip every cell of `shown`, so each block is painted once, as a whole.
struct Block
{
    CellRange range;
    CellRange shown; // the part inside the painted area
};

constexpr qreal kTextPadding = CellTextPadding;
const QColor kHeaderFill(0xf0, 0xf0, 0xf0);
const QColor kHeaderLine(0xb0, 0xb0, 0xb0);

// The row goes into the high 32 bits and the column into the low ones, so each (column, row) pair
// gives its own key.
quint64 cellKey(int column, int row)
{
    return (quint64(quint32(row)) << 32) | quint32(column);
}

QString columnLetters(int column)
{
    QString letters;
    // Bijective base 26 with no zero digit: 1 gives A, 26 gives Z, and 27 gives "A" for (27 - 1) %
    // 26 = 0, then n = 1 gives another "A", so "AA"; column 0 gives an empty string.
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

void drawBorderLine(QPainter &painter, QPointF from, QPointF to, BorderStyle style, QRgb colour)
{
    if (style == BorderStyle::None)
        return;
    QPen pen{QColor(colour)};
    pen.setCapStyle(Qt::SquareCap);
    switch (style) {
    case BorderStyle::Medium:
        pen.setWidthF(2.0);
        break;
    case BorderStyle::Thick:
        pen.setWidthF(3.0);
        break;
    case BorderStyle::Dashed:
        pen.setStyle(Qt::DashLine);
        pen.setCapStyle(Qt::FlatCap);
        break;
    case BorderStyle::Dotted:
        pen.setStyle(Qt::DotLine);
        pen.setCapStyle(Qt::FlatCap);
        break;
    // Two thin lines one pixel either side of the edge; a line with equal y ends counts as
    // horizontal.
    case BorderStyle::Double: {
        pen.setWidthF(0.6);
        painter.setPen(pen);
        const bool horizontal = from.y() == to.y();
        const QPointF offset = horizontal ? QPointF(0, 1.0) : QPointF(1.0, 0);
        painter.drawLine(from - offset, to - offset);
        painter.drawLine(from + offset, to + offset);
        return;
    }
    // Thin and any other style: a solid line one pixel wide.
    default:
        pen.setWidthF(1.0);
        break;
    }
    painter.setPen(pen);
    painter.drawLine(from, to);
}

Qt::Alignment textAlignment(const CellFormat &format, bool isNumber)
{
    Qt::Alignment flags;
    switch (format.horizontal) {
    case HorizontalAlignment::Left:
        flags = Qt::AlignLeft;
        break;
    case HorizontalAlignment::Center:
        flags = Qt::AlignHCenter;
        break;
    case HorizontalAlignment::Right:
        flags = Qt::AlignRight;
        break;
    // General alignment puts numbers on the right and texts on the left.
    case HorizontalAlignment::General:
        flags = isNumber ? Qt::AlignRight : Qt::AlignLeft;
        break;
    }
    switch (format.vertical) {
    case VerticalAlignment::Top:
        flags |= Qt::AlignTop;
        break;
    case VerticalAlignment::Center:
        flags |= Qt::AlignVCenter;
        break;
    case VerticalAlignment::Bottom:
        flags |= Qt::AlignBottom;
        break;
    }
    return flags;
}

} // namespace

QString SheetPainter::fontFamily()
{
    return CellFontFamily();
}

SheetPainter::SheetPainter(const Sheet &sheet, const SheetLayout &layout) : m_sheet(sheet), m_layout(layout) {}

QRectF SheetPainter::cellRect(int column, int row) const
{
    return QRectF(m_layout.columnLeft(column), m_layout.rowTop(row), m_layout.columnWidth(column),
                  m_layout.rowHeight(row));
}

QRectF SheetPainter::blockRect(const CellRange &block) const
{
    const qreal left = m_layout.columnLeft(block.firstColumn);
    const qreal top = m_layout.rowTop(block.firstRow);
    return QRectF(left, top, m_layout.columnRight(block.lastColumn) - left, m_layout.rowBottom(block.lastRow) - top);
}

void SheetPainter::paint(QPainter &painter, const CellRange &area, const SheetPaintOptions &options) const
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Merged blocks that show in the area; the cells they cover are painted with the block.
    QList<Block> blocks;
    // Used as a set of the cells that merged blocks paint.
    QHash<quint64, bool> covered;
    for (const CellRange &merge : m_sheet.merges()) {
        if (!merge.intersects(area))
            continue;
        // The shown part is the intersection of the block and the area.
        Block block{merge,
                    {std::max(merge.firstColumn, area.firstColumn), std::max(merge.firstRow, area.firstRow),
                     std::min(merge.lastColumn, area.lastColumn), std::min(merge.lastRow, area.lastRow)}};
        blocks.append(block);
        for (int row = block.shown.firstRow; row <= block.shown.lastRow; ++row) {
            for (int column = block.shown.firstColumn; column <= block.shown.lastColumn; ++column)
                covered.insert(cellKey(column, row), true);
        }
    }

    auto isShown = [&](int column, int row) { return m_layout.isRowShown(row) && m_layout.isColumnShown(column); };

    // Backgrounds and texts of single cells, then grid lines and borders over them.
    for (int row = area.firstRow; row <= area.lastRow; ++row) {
        if (!m_layout.isRowShown(row))
            continue;
        for (int column = area.firstColumn; column <= area.lastColumn; ++column) {
            if (!m_layout.isColumnShown(column) || covered.contains(cellKey(column, row)))
                continue;
            const QRectF rect = cellRect(column, row);
            // Header cells get a filled frame and a label instead of the cell's format and text.
            if (row == 0 || column == 0)
                paintHeader(painter, column, row, rect);
            else
                paintBackgroundAndText(painter, column, row, rect, rect, options, true);
        }
    }
    for (const Block &block : blocks) {
        const QRectF shownRect = blockRect(block.shown);
        if (shownRect.isEmpty())
            continue;
        // A block cut by a page shows its text in the part on the page of its first row only.
        const bool withText = !options.cutBlocks || block.shown.firstRow == block.range.firstRow;
        // Without cutting, the text is laid out in the whole block, so it sits where it would if
        // the block were fully visible; the fill still stops at the shown part.
        const QRectF textRect = options.cutBlocks ? shownRect : blockRect(block.range);
        paintBackgroundAndText(painter, block.range.firstColumn, block.range.firstRow, textRect, shownRect, options,
                               withText);
    }

    if (options.gridLines) {
        QPen grid(options.gridColour);
        grid.setWidthF(0); // cosmetic: one device pixel at any scale
        painter.setPen(grid);
        // Starts at 1 because header cells frame themselves in paintHeader.
        for (int row = std::max(1, area.firstRow); row <= area.lastRow; ++row) {
            for (int column = std::max(1, area.firstColumn); column <= area.lastColumn; ++column) {
                if (!isShown(column, row) || covered.contains(cellKey(column, row)))
                    continue;
                painter.drawRect(cellRect(column, row));
            }
        }
        for (const Block &block : blocks) {
            // Blocks that reach into the header row or column get no grid frame and no borders.
            if (block.range.firstRow > 0 && block.range.firstColumn > 0)
                painter.drawRect(options.cutBlocks ? blockRect(block.shown) : blockRect(block.range));
        }
    }

    if (!options.borders) {
        painter.restore();
        return;
    }
    // Borders come last so they cover the grid lines.
    for (int row = std::max(1, area.firstRow); row <= area.lastRow; ++row) {
        for (int column = std::max(1, area.firstColumn); column <= area.lastColumn; ++column) {
            if (isShown(column, row) && !covered.contains(cellKey(column, row)))
                paintCellBorders(painter, column, row, cellRect(column, row), area, covered);
        }
    }
    for (const Block &block : blocks) {
        if (block.range.firstRow > 0 && block.range.firstColumn > 0)
            paintBlockBorders(painter, block.range, block.shown,
                              blockRect(options.cutBlocks ? block.shown : block.range));
    }
    painter.restore();
}

void SheetPainter::paintBackgroundAndText(QPainter &painter, int column, int sourceRow, const QRectF &rect,
                                          const QRectF &clip, const SheetPaintOptions &options, bool withText) const
{
    const CellFormat &format = m_sheet.format(column, sourceRow);
    // The fill covers the clip, which is the shown part of a cut or clipped block.
    if (options.backgrounds && format.background)
        painter.fillRect(clip, QColor(*format.background));
    if (!withText)
        return;
    const QString text = m_sheet.text(column, sourceRow);
    if (text.isEmpty())
        return;

    const QFont font = CellFont(format, options.deviceDpi);
    painter.setFont(font);
    painter.setPen(QColor(format.textColour));

    // An error result is aligned like text, not like a number.
    const bool isNumber = m_sheet.hasNumber(column, sourceRow) && !m_sheet.isError(column, sourceRow);
    int flags = int(textAlignment(format, isNumber));
    if (format.wrapText)
        flags |= Qt::TextWordWrap;
    // Padding applies only left and right; vertical alignment uses the full height.
    const QRectF textRect = rect.adjusted(kTextPadding, 0, -kTextPadding, 0);
    const QFontMetricsF metrics(font, painter.device());
    // Text inside its cell needs no clip (clips cost time on screen and size in PDF files).
    bool fits;
    if (format.wrapText) {
        // Wrapped text fits when its laid-out bounding box lies inside the clip, allowing half a
        // pixel for rounding.
        fits = clip.adjusted(-0.5, -0.5, 0.5, 0.5).contains(metrics.boundingRect(textRect, flags, text));
    } else {
        // An unwrapped text fits only when nothing of the cell is cut away, it has no line break,
        // and both its width and its line height fit.
        fits = clip == rect && text.indexOf(QLatin1Char('\n')) < 0 &&
               metrics.horizontalAdvance(text) <= textRect.width() && metrics.height() <= rect.height() + 0.5;
    }
    if (fits) {
        painter.drawText(textRect, flags, text);
        return;
    }
    painter.save();
    // IntersectClip keeps any clip the caller has already set.
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.drawText(textRect, flags, shownText(text, isNumber, format.wrapText, font, painter.device(), textRect));
    painter.restore();
}

// What is shown of a text that does not fit: a number never loses digits, it shows "###" as spreadsheets do;
// other texts show as many whole lines as fit, the last one ending in "…".
QString SheetPainter::shownText(const QString &text, bool isNumber, bool wrap, const QFont &font, QPaintDevice *device,
                                const QRectF &room)
{
    const QFontMetricsF metrics(font, device);
    if (isNumber && !wrap) {
        if (metrics.horizontalAdvance(text) <= room.width())
            return text;
        QString hashes = QStringLiteral("###");
        // At least one "#" is kept, even when it is wider than the room.
        while (hashes.size() > 1 && metrics.horizontalAdvance(hashes) > room.width())
            hashes.chop(1);
        return hashes;
    }
    if (!wrap) {
        // An unwrapped text shows only its first line; when more lines follow, "…" is added before
        // eliding, so "Total\nsum" in a wide cell shows "Total…".
        const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
        if (metrics.horizontalAdvance(firstLine) <= room.width() && firstLine.size() == text.size())
            return text;
        return metrics.elidedText(firstLine.size() == text.size() ? text : firstLine + QStringLiteral("…"),
                                  Qt::ElideRight, room.width());
    }
    // The number of whole lines that fit, at least 1; a room 40 high with line spacing 16 gives
    // int(40.5 / 16) = 2.
    const int lineRoom = std::max(1, int((room.height() + 0.5) / metrics.lineSpacing()));
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        // The last line that fits takes the rest of the text, with its line breaks turned into
        // spaces, and is elided when it is too wide.
        if (lines.size() + 1 == lineRoom) {
            const QString rest = text.mid(line.textStart()).replace(QLatin1Char('\n'), QLatin1Char(' '));
            lines << (metrics.horizontalAdvance(rest) <= room.width()
                          ? rest
                          : metrics.elidedText(rest, Qt::ElideRight, room.width()));
            break;
        }
        // Trimming drops the spaces left at wrap points and line breaks.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

void SheetPainter::paintHeader(QPainter &painter, int column, int row, const QRectF &rect) const
{
    painter.fillRect(rect, kHeaderFill);
    QPen line(kHeaderLine);
    line.setWidthF(0);
    painter.setPen(line);
    painter.drawRect(rect);
    QString label;
    if (row == 0 && column > 0)
        label = columnLetters(column);
    else if (column == 0 && row > 0)
        label = QString::number(row);
    if (label.isEmpty())
        return;
    QFont font(fontFamily());
    // The size is scaled by 96 / logical dpi, so labels keep the same pixel size on any device: 9
    // points at 96 dpi and 4.5 points at 192 dpi are both 12 pixels.
    font.setPointSizeF(9.0 * 96.0 / std::max(1, painter.device()->logicalDpiY()));
    painter.setFont(font);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.drawText(rect, Qt::AlignCenter, label);
}

void SheetPainter::paintCellBorders(QPainter &painter, int column, int row, const QRectF &rect, const CellRange &area,
                                    const QHash<quint64, bool> &covered) const
{
    const CellFormat &format = m_sheet.format(column, row);
    const auto &b = format.borders;
    // A cell without borders needs no neighbour lookups.
    if (b[LeftBorder] == BorderStyle::None && b[TopBorder] == BorderStyle::None &&
        b[RightBorder] == BorderStyle::None && b[BottomBorder] == BorderStyle::None)
        return;
    const auto &c = format.borderColours;
    // A line that the neighbour already draws as its own right (bottom) line is drawn once.
    auto drawnByNeighbour = [&](int otherColumn, int otherRow, BorderSide otherSide, BorderSide side) {
        // A neighbour outside the area, in the header, or covered by a block is not painted here,
        // so this cell draws the shared line itself; a missing neighbour (-1) lands here too.
        if (otherColumn < std::max(1, area.firstColumn) || otherRow < std::max(1, area.firstRow) ||
            covered.contains(cellKey(otherColumn, otherRow)))
            return false;
        const CellFormat &other = m_sheet.format(otherColumn, otherRow);
        return other.borders[otherSide] == b[side] && other.borderColours[otherSide] == c[side];
    };
    // Hidden columns and rows have no width, so the nearest shown one shares this cell's edge.
    const int left = m_layout.nextShownColumn(column - 1, -1);
    const int above = m_layout.nextShownRow(row - 1, -1);
    if (!drawnByNeighbour(left, row, RightBorder, LeftBorder))
        drawBorderLine(painter, rect.topLeft(), rect.bottomLeft(), b[LeftBorder], c[LeftBorder]);
    if (!drawnByNeighbour(column, above, BottomBorder, TopBorder))
        drawBorderLine(painter, rect.topLeft(), rect.topRight(), b[TopBorder], c[TopBorder]);
    // The right and bottom lines are always drawn; the cell on the other side skips its matching
    // left or top line.
    drawBorderLine(painter, rect.topRight(), rect.bottomRight(), b[RightBorder], c[RightBorder]);
    drawBorderLine(painter, rect.bottomLeft(), rect.bottomRight(), b[BottomBorder], c[BottomBorder]);
}

void SheetPainter::paintBlockBorders(QPainter &painter, const CellRange &block, const CellRange &shown,
                                     const QRectF &rect) const
{
    // Each side takes the lines of the block's edge cells, so a block cut at a page edge is closed there with
    // the line of its own far edge.
    for (int column = shown.firstColumn; column <= shown.lastColumn; ++column) {
        if (!m_layout.isColumnShown(column))
            continue;
        const qreal left = m_layout.columnLeft(column);
        const qreal right = m_layout.columnRight(column);
        const CellFormat &top = m_sheet.format(column, block.firstRow);
        const CellFormat &bottom = m_sheet.format(column, block.lastRow);
        drawBorderLine(painter, QPointF(left, rect.top()), QPointF(right, rect.top()), top.borders[TopBorder],
                       top.borderColours[TopBorder]);
        drawBorderLine(painter, QPointF(left, rect.bottom()), QPointF(right, rect.bottom()),
                       bottom.borders[BottomBorder], bottom.borderColours[BottomBorder]);
    }
    for (int row = shown.firstRow; row <= shown.lastRow; ++row) {
        if (!m_layout.isRowShown(row))
            continue;
        const qreal top = m_layout.rowTop(row);
        const qreal bottom = m_layout.rowBottom(row);
        // The left and right lines come from the block's first and last columns in each shown row.
        const CellFormat &left = m_sheet.format(block.firstColumn, row);
        const CellFormat &right = m_sheet.format(block.lastColumn, row);
        drawBorderLine(painter, QPointF(rect.left(), top), QPointF(rect.left(), bottom), left.borders[LeftBorder],
                       left.borderColours[LeftBorder]);
        drawBorderLine(painter, QPointF(rect.right(), top), QPointF(rect.right(), bottom), right.borders[RightBorder],
                       right.borderColours[RightBorder]);
    }
}

} // namespace kv
