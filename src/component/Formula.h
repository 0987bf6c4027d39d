#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace kv {

class Sheet;

// Cell formulas in A1 notation: evaluation over a set of sheets and the rewriting of references when
// rows move.
class Formula
{
public:
    // Evaluates every formula of the sheets; sheet-qualified references resolve by sheet label.
    static void recalculate(const std::vector<Sheet *> &sheets);
    // Evaluates one formula cell (and the formulas it depends on).
    static void evaluateCell(const std::vector<Sheet *> &sheets, Sheet &sheet, int column, int row);

    // Rows [atRow, atRow + delta) were inserted (delta > 0) or rows [atRow, atRow - delta) deleted (delta < 0)
    // on the sheet labelled `changedLabel`. References to that sheet move; ranges spanning the point grow or
    // shrink; references to deleted cells become #REF!. `onChangedSheet`: the formula lives on that sheet,
    // so its unqualified references point there.
    static QString shiftRows(const QString &formula, bool onChangedSheet, const QString &changedLabel, int atRow,
                             int delta);
    // A formula copied `delta` rows down: relative row references move, $-anchored ones stay.
    static QString offsetRelativeRows(const QString &formula, int delta);

    // "C6" or "$C$6" (letters then digits) → column (A = 1) and row; false when not a cell reference.
    static bool parseCellReference(QStringView text, int &column, int &row);
    static QString columnName(int column);             // 1 → "A", 27 → "AA"
    static QString normalized(const QString &formula); // without the leading "=" and outer blanks
};

} // namespace kv
