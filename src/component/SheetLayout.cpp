/*
 * Turns a sheet's row heights and column widths into running offsets, so a pixel position maps to
 * a row or column by binary search and hidden entries take no space. It must be rebuilt after the
 * sheet changes, before positions are read.
 */
#include "component/SheetLayout.h"

#include "component/CellText.h"
#include "component/Sheet.h"

#include <algorithm>

namespace kv {

void SheetLayout::rebuild(const Sheet &sheet, bool withHeaders)
{
    const int rows = sheet.rowCount();
    const bool measure = TextMeasurable();
    // Entry i is the top of row i, and the extra last entry is the total height; heights 20, 0 and
    // 25 give 0, 20, 20, 45.
    m_rowTops.assign(size_t(rows) + 1, 0);
    for (int row = 0; row < rows; ++row) {
        const bool shown = !sheet.isRowHidden(row) && (withHeaders || row > 0);
        int height = shown ? std::max(0, sheet.rowHeight(row)) : 0;
        if (shown && measure && row > 0)
            height = std::max(height, WrappedRowHeight(sheet, row)); // wrapped texts are never cut off
        m_rowTops[size_t(row) + 1] = m_rowTops[size_t(row)] + height;
    }
    const int columns = sheet.columnCount();
    m_columnLefts.assign(size_t(columns) + 1, 0);
    for (int column = 0; column < columns; ++column) {
        const bool shown = !sheet.isColumnHidden(column) && (withHeaders || column > 0);
        m_columnLefts[size_t(column) + 1] =
            m_columnLefts[size_t(column)] + (shown ? std::max(0, sheet.columnWidth(column)) : 0);
    }
}

int SheetLayout::indexAt(const std::vector<int> &starts, int position)
{
    if (position < 0 || position >= starts.back())
        return -1;
    // The last index whose start is <= position; zero-sized entries share their start with the next one.
    const auto it = std::upper_bound(starts.begin(), starts.end(), position);
    // With starts 0, 20, 20, 45 and position 20, upper_bound stops at 45 (index 3), so the result
    // is row 2 and the zero-sized row 1 is skipped.
    return int(it - starts.begin()) - 1;
}

int SheetLayout::nextShown(const std::vector<int> &starts, int index, int step)
{
    const int count = int(starts.size()) - 1;
    for (int i = index; i >= 0 && i < count; i += step) {
        // Only a positive gap between neighbouring offsets counts as shown.
        if (starts[size_t(i) + 1] > starts[size_t(i)])
            return i;
    }
    return -1;
}

} // namespace kv
