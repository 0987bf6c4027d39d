/*
 * Measures cell text the way the sheet painter lays it out, so that row growth and font fitting
 * agree with what is painted. Fonts are scaled for a device's DPI, and all measuring happens
 * against a fixed 96 dpi image, so results come out in the layout's logical pixels whatever the
 * screen is. WrappedTextHeight and CellTextFits take the padding off the cell width before
 * measuring. WrappedRowHeight uses WrappedTextHeight over a row's wrapped cells to find the height
 * the row needs.
 */
#include "component/CellText.h"

#include "component/Sheet.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <cmath>

namespace kv {

namespace {

// A 96 dpi device, so that measuring gives the layout's pixels whatever the screen is.
const QPaintDevice *logicalDevice()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        // 96 dots per inch expressed per metre: 96 / 0.0254 ≈ 3779.5, rounded to 3780.
        const int dotsPerMeter = int(std::lround(96 / 0.0254));
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    }();
    return &image;
}

constexpr int WrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

QString CellFontFamily()
{
    return QStringLiteral("Noto Sans CJK SC");
}

QFont CellFont(const CellFormat &format, int deviceDpi)
{
    QFont font(CellFontFamily());
    // Points are rescaled so that a format's size gives 96 dpi pixels on any device: 10 pt on a
    // 192 dpi device becomes 5 pt, which covers the same pixels as 10 pt at 96 dpi. Size and DPI
    // are floored at 1, so neither a zero size nor a zero DPI reaches the division. The family
    // always comes from CellFontFamily().
    font.setPointSizeF(std::max(1.0, format.fontSize) * 96.0 / std::max(1, deviceDpi));
    font.setBold(format.bold);
    font.setItalic(format.italic);
    font.setUnderline(format.underline);
    return font;
}

bool TextMeasurable()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

double WrappedTextHeight(const QString &text, const CellFormat &format, double width)
{
    const QFontMetricsF metrics(CellFont(format), const_cast<QPaintDevice *>(logicalDevice()));
    // The room is the cell width less padding on both sides, never under 1 pixel, with a height
    // large enough that the bounding rectangle reports every wrapped line.
    const QRectF room(0, 0, std::max(1.0, width - 2 * CellTextPadding), 1e6);
    return metrics.boundingRect(room, WrapFlags, text).height();
}

bool CellTextFits(const QString &text, const CellFormat &format, double width, double height, bool wrap)
{
    const QFontMetricsF metrics(CellFont(format), const_cast<QPaintDevice *>(logicalDevice()));
    if (wrap)
        return WrappedTextHeight(text, format, width) <= height + 0.5;
    // Unwrapped text fits when its single-line advance is within the padded width and one line's
    // height is within the cell; both height tests allow half a pixel over.
    return metrics.horizontalAdvance(text) <= width - 2 * CellTextPadding && metrics.height() <= height + 0.5;
}

int WrappedRowHeight(const Sheet &sheet, int row)
{
    double needed = 0;
    // Column 0 is the header column, so the scan starts at 1.
    for (int column = 1; column < sheet.columnCount(); ++column) {
        const CellFormat &format = sheet.format(column, row);
        if (!format.wrapText || sheet.isColumnHidden(column))
            continue;
        const CellRange block = sheet.mergedRange(column, row);
        if (block.firstRow != block.lastRow || block.firstColumn != column)
            continue; // a block over several rows has room of its own; covered cells paint nothing
        const QString text = sheet.text(column, row);
        if (text.isEmpty())
            continue;
        double width = 0;
        // A merge inside the row wraps into the sum of its visible columns' widths; hidden columns
        // add nothing.
        for (int c = block.firstColumn; c <= block.lastColumn; ++c)
            width += sheet.isColumnHidden(c) ? 0 : sheet.columnWidth(c);
        needed = std::max(needed, WrappedTextHeight(text, format, width) + WrappedRowPadding);
    }
    return int(std::ceil(needed));
}

} // namespace kv
