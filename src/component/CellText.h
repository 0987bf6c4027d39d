#pragma once
// How a cell's text is laid out by the sheet painter, for everyone who must agree with what is painted: the
// painter itself, the layout that grows rows for wrapped texts, and font fitting. Widths and heights are the
// sheet's logical pixels (96 dpi). Measuring needs a running QGuiApplication; without one (tools, tests of the
// model) nothing is measured: TextMeasurable() tells.
#include "component/CellFormat.h"

#include <QFont>
#include <QString>

namespace kv {

class Sheet;

inline constexpr double CellTextPadding = 2.0;   // left and right of the text inside its cell
inline constexpr double WrappedRowPadding = 2.0; // below the last line of a wrapped text

QString CellFontFamily();
// The painter's font for a cell format on a device of `deviceDpi` (sized so that the layout's pixels hold).
QFont CellFont(const CellFormat &format, int deviceDpi = 96);
bool TextMeasurable();

// The height of `text` wrapped into `width` (the cell's width; padding is taken off here).
double WrappedTextHeight(const QString &text, const CellFormat &format, double width);
// Whether the text fits a cell of width × height as the painter shows it.
bool CellTextFits(const QString &text, const CellFormat &format, double width, double height, bool wrap);
// The height a row needs for the wrapped texts of its single cells (and merges within the row); 0 when none.
int WrappedRowHeight(const Sheet &sheet, int row);

} // namespace kv
