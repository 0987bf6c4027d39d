#pragma once
// Font fitting: lowers a cell's font size in steps of 0.5 point until its text fits the cell (or its merge
// block), using two metric tables: one for texts of single-byte characters only (length in characters), one
// for texts with Chinese characters (length in GBK bytes, a Chinese character counting 2). Widths and heights
// are in the sheet's units (logical pixels at 96 dpi).
#include <QString>
#include <optional>

namespace kv {

class Workbook;

struct FontMetric
{
    double width = 0;  // per character (single-byte table) or per byte (double-byte table)
    double height = 0; // line height
};

// The table row for a size: single-byte sizes not in the table give width = height = 1, double-byte sizes not
// in it give width 0 (the text then fits at once).
FontMetric SingleByteMetric(double size);
FontMetric DoubleByteMetric(double size);
// The smallest size of the tables; fitting never goes below it.
inline constexpr double SmallestFittedSize = 2.0;

// Length of a text as fitting measures it and whether it has only single-byte characters.
int FittingLength(const QString &text, bool *singleByte = nullptr);

// The fitted size of `text` for a cell of `width` × `height`: a size of exactly 100 counts as 10; sizes above
// 18 stay; 18 starts at 18, other sizes start at 10; with `wrap` the text may run over several lines.
double FittedFontSize(const QString &text, double size, double width, double height, bool wrap);

// Fits the font of one cell to its merge block and writes the size back; the tables' size is then checked
// against the painter's own font (when a GUI runs) and lowered further until the text really fits. `wrap` defaults to
// the cell's own wrapping (set by alignment 2 for long texts).
void FitCellFont(Workbook &workbook, int column, int row, int sheet, std::optional<bool> wrap = std::nullopt);

} // namespace kv
