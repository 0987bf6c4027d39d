/*
 * Estimates a font size at which a cell's text fits its merge block. FittingLength measures the
 * text and tells whether it is all single-byte, which selects one of two tables. FittedFontSize
 * steps down by 0.5 from a start size, looking up per-unit width and line height, until the text
 * fits or the smallest size is reached. FitCellFont adds up the block's widths and heights and
 * runs that estimate. When text can be measured, it keeps lowering with the painter's real font,
 * then writes the size to the cell.
 */
#include "reports/FontFitting.h"

#include "component/CellText.h"
#include "component/Workbook.h"

#include <cmath>

namespace kv {

namespace {

// One table row: a font size with the width of one character or byte and the height of one line,
// both in sheet units.
struct MetricRow
{
    double size;
    double width;
    double height;
};

// Sizes 2 to 18 in half points. The rows at whole sizes 2, 3, 5 to 11 are the measured ones; the others
// continue them (a Latin character about 0.9 × the size, lines about 1.6 × the size).
constexpr MetricRow kSingleByte[] = {
    {18, 16, 28}, {17.5, 15.5, 27},   {17, 15, 26}, {16.5, 14.5, 25}, {16, 14, 25}, {15.5, 14, 24},
    {15, 13, 23}, {14.5, 13, 22},     {14, 12, 22}, {13.5, 12, 21},   {13, 11, 20}, {12.5, 11, 20},
    {12, 11, 19}, {11.5, 10.5, 18.5}, {11, 10, 18}, {10.5, 10, 18},   {10, 10, 18}, {9.5, 9, 15},
    {9, 8, 13},   {8.5, 7.5, 12},     {8, 7, 11},   {7.5, 6, 11},     {7, 5, 11},   {6.5, 5, 10},
    {6, 5, 9},    {5.5, 4.5, 7},      {5, 4, 5},    {4.5, 3.5, 5},    {4, 3.5, 5},  {3.5, 3, 5},
    {3, 3, 5},    {2.5, 2.5, 4.5},    {2, 2, 4},
};

// Per GBK byte: a Chinese character is about 4/3 × the size wide (two bytes), lines about 5/3 × the size.
// The rows at 6, 5 and 2 are the measured ones.
constexpr MetricRow kDoubleByte[] = {
    {18, 12, 30},   {17.5, 11.5, 29}, {17, 11.5, 28}, {16.5, 11, 28}, {16, 11, 27},    {15.5, 10.5, 26}, {15, 10, 25},
    {14.5, 10, 24}, {14, 9.5, 23},    {13.5, 9, 23},  {13, 9, 22},    {12.5, 8.5, 21}, {12, 8, 20},      {11.5, 8, 19},
    {11, 7.5, 18},  {10.5, 7, 18},    {10, 7, 17},    {9.5, 6.5, 16}, {9, 6, 15},      {8.5, 6, 14},     {8, 5.5, 13},
    {7.5, 5, 13},   {7, 5, 12},       {6.5, 4.5, 11}, {6, 4, 10},     {5.5, 3.5, 9},   {5, 3, 8},        {4.5, 3, 7},
    {4, 3, 6},      {3.5, 2.5, 6},    {3, 2.5, 5},    {2.5, 2, 4.5},  {2, 2, 4},
};

// Exact comparison is enough because the fitting loop only asks for 10 or 18 less multiples of
// 0.5, which doubles hold exactly; a size such as 10.3 matches no row.
template <size_t N> const MetricRow *findRow(const MetricRow (&table)[N], double size)
{
    for (const MetricRow &row : table)
        if (row.size == size)
            return &row;
    return nullptr;
}

// One line fits when length × width is within the cell. With wrapping the lines are counted
// instead: 20 bytes at size 10 (width 7) need 140; in a cell 100 wide that is 2 lines × 17 = 34,
// which fits a height of 40.
bool fits(int length, const FontMetric &metric, double width, double height, bool wrap)
{
    // A zero width, from a double-byte size missing from its table, counts as fitting at once.
    if (metric.width == 0)
        return true;
    const double needed = length * metric.width;
    if (needed <= width)
        return true;
    return wrap && std::ceil(needed / width) * metric.height <= height;
}

} // namespace

FontMetric SingleByteMetric(double size)
{
    const MetricRow *row = findRow(kSingleByte, size);
    // A size missing from the single-byte table measures each character as 1 × 1.
    return row ? FontMetric{row->width, row->height} : FontMetric{1, 1};
}

FontMetric DoubleByteMetric(double size)
{
    const MetricRow *row = findRow(kDoubleByte, size);
    return row ? FontMetric{row->width, row->height} : FontMetric{0, 0};
}

int FittingLength(const QString &text, bool *singleByte)
{
    int bytes = 0;
    bool single = true;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // ASCII counts one byte. Anything else counts two and marks the text as not single-byte:
        // "ab中" gives 4 and single-byte false.
        if (ch.unicode() < 0x80) {
            ++bytes;
            continue;
        }
        single = false;
        // The high surrogate already added 2, so a surrogate pair counts like one Chinese
        // character.
        if (ch.isLowSurrogate())
            continue; // a pair is one character
        bytes += 2;
    }
    if (singleByte)
        *singleByte = single;
    return bytes;
}

double FittedFontSize(const QString &text, double size, double width, double height, bool wrap)
{
    // A cell without positive width and height leaves the size as it is.
    if (width <= 0 || height <= 0)
        return size;
    if (size == 100)
        size = 10;
    if (size > 18)
        return size;
    // Every size below 18 starts at 10, so a size of 8 can come back as 10; exactly 18 starts at
    // 18.
    double current = size < 18 ? 10 : 18;
    bool singleByte = true;
    const int length = FittingLength(text, &singleByte);
    for (;;) {
        const FontMetric metric = singleByte ? SingleByteMetric(current) : DoubleByteMetric(current);
        // Stops at SmallestFittedSize even when the text still does not fit, so from 10 there are
        // at most 16 steps.
        if (fits(length, metric, width, height, wrap) || current <= SmallestFittedSize)
            return current;
        current -= 0.5;
    }
}

void FitCellFont(Workbook &workbook, int column, int row, int sheet, std::optional<bool> wrap)
{
    const Sheet &s = workbook.sheet(sheet);
    const CellRange block = s.mergedRange(column, row);
    double width = 0;
    for (int c = block.firstColumn; c <= block.lastColumn; ++c)
        width += s.columnWidth(c);
    double height = 0;
    for (int r = block.firstRow; r <= block.lastRow; ++r)
        height += s.rowHeight(r);
    // An explicit `wrap` overrides the cell format's wrapping.
    const bool wrapping = wrap.value_or(s.format(column, row).wrapText);
    const QString text = s.text(column, row);
    const double size = workbook.fontSize(column, row, sheet);
    double fitted = FittedFontSize(text, size, width, height, wrapping);
    // The tables are estimates; the painter's real font decides. Below the smallest size the painter ends the
    // text in "…" where it stops fitting.
    if (fitted <= 18 && TextMeasurable()) {
        // A copy of the cell's format in which only the font size changes between tries; the check
        // starts at the table's estimate and can only lower it.
        CellFormat format = s.format(column, row);
        for (;;) {
            format.fontSize = fitted;
            if (fitted <= SmallestFittedSize || CellTextFits(text, format, width, height, wrapping))
                break;
            fitted -= 0.5;
        }
    }
    // Written even when unchanged, so a size of 100 is stored as its fitted value.
    workbook.setFontSize(column, row, sheet, fitted);
}

} // namespace kv
