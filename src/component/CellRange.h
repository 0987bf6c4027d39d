/*
 * An inclusive rectangle of cells with containment and overlap tests; every bound counts as
 * inside, so single(3, 5) spans one column and one row and columnCount() gives 1.
 */
#pragma once

#include <QtGlobal>

namespace kv {

// An inclusive block of cells, addressed like the component: columns and rows, header row/column = 0.
struct CellRange
{
    int firstColumn = 0;
    int firstRow = 0;
    int lastColumn = 0;
    int lastRow = 0;

    static CellRange single(int column, int row) { return {column, row, column, row}; }
    bool contains(int column, int row) const
    {
        return column >= firstColumn && column <= lastColumn && row >= firstRow && row <= lastRow;
    }
    // Two ranges overlap when, on both axes, each starts no later than the other ends; because
    // bounds are inclusive, columns 1..2 and 2..4 intersect.
    bool intersects(const CellRange &o) const
    {
        return firstColumn <= o.lastColumn && o.firstColumn <= lastColumn && firstRow <= o.lastRow &&
               o.firstRow <= lastRow;
    }
    bool isSingleCell() const { return firstColumn == lastColumn && firstRow == lastRow; }
    // Inclusive counts: columns 2..4 give 4 − 2 + 1 = 3.
    int columnCount() const { return lastColumn - firstColumn + 1; }
    int rowCount() const { return lastRow - firstRow + 1; }
    bool operator==(const CellRange &) const = default;
};

} // namespace kv
