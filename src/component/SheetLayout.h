#pragma once
// Positions of the rows and columns of a sheet in logical pixels. Hidden rows and columns (and the header row
// and column when they are left out) take no space, so they are neither painted nor hit. A row holding wrapped
// text is at least as tall as the text needs (measured with the painter's font when a GUI runs).
#include <cstddef>
#include <vector>

namespace kv {

class Sheet;

class SheetLayout
{
public:
    // Builds the offsets; `withHeaders` keeps row 0 and column 0 unless the sheet hides them.
    void rebuild(const Sheet &sheet, bool withHeaders);

    int rowCount() const { return int(m_rowTops.size()) - 1; }
    int columnCount() const { return int(m_columnLefts.size()) - 1; }
    int rowTop(int row) const { return m_rowTops[std::size_t(row)]; }
    int rowBottom(int row) const { return m_rowTops[std::size_t(row) + 1]; }
    int rowHeight(int row) const { return rowBottom(row) - rowTop(row); }
    int columnLeft(int column) const { return m_columnLefts[std::size_t(column)]; }
    int columnRight(int column) const { return m_columnLefts[std::size_t(column) + 1]; }
    int columnWidth(int column) const { return columnRight(column) - columnLeft(column); }
    int totalHeight() const { return m_rowTops.back(); }
    int totalWidth() const { return m_columnLefts.back(); }
    bool isRowShown(int row) const { return rowHeight(row) > 0; }
    bool isColumnShown(int column) const { return columnWidth(column) > 0; }

    // The shown row or column under a position, or -1 outside the sheet.
    int rowAt(int y) const { return indexAt(m_rowTops, y); }
    int columnAt(int x) const { return indexAt(m_columnLefts, x); }
    // The first shown row/column at or after `index` (step +1) or at or before it (step -1); -1 when none.
    int nextShownRow(int row, int step) const { return nextShown(m_rowTops, row, step); }
    int nextShownColumn(int column, int step) const { return nextShown(m_columnLefts, column, step); }

private:
    static int indexAt(const std::vector<int> &starts, int position);
    static int nextShown(const std::vector<int> &starts, int index, int step);

    std::vector<int> m_rowTops{0};
    std::vector<int> m_columnLefts{0};
};

} // namespace kv
