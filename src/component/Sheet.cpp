/*
 * Stores one sheet's cells, row heights, column widths, hidden flags, merges and formulas, and
 * formats numbers for display. Each row holds a vector of cells that grows only as far as a
 * written column, plus a list of extras (formula, annotation, drop-down, formula mark) sorted by
 * column for cells flagged HasExtra. Cell formats are indices into a FormatTable that may be
 * shared; changing a format interns a new entry instead of editing one in place. Cell writers go
 * through mutableCell and mutableRow, which grow the sheet, and touch bumps the revision and
 * notifies the workbook. Row inserts and deletes also move merges, the sorted list of formula rows
 * and formula references.
 */
#include "Sheet.h"

#include "Formula.h"
#include "Workbook.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace kv {

namespace {

const Cell &emptyCell()
{
    // Default cell that sameContent compares against when one row stores fewer cells than the
    // other.
    static const Cell cell;
    return cell;
}

bool inLimits(int column, int row)
{
    return column >= 0 && row >= 0 && column < Sheet::MaxColumns && row < Sheet::MaxRows;
}

// Puts a comma before each group of three integer digits counted from the right, copying the sign
// and fraction unchanged: "-1234567.50" gives "-1,234,567.50".
QString groupThousands(const QString &digits)
{
    // digits: optional '-', integer part, optional fraction
    int start = digits.startsWith(u'-') ? 1 : 0;
    int point = digits.indexOf(u'.');
    if (point < 0)
        point = int(digits.size());
    QString out = digits.left(start);
    const QStringView integer = QStringView(digits).mid(start, point - start);
    for (int i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0)
            out += u',';
        out += integer[i];
    }
    out += QStringView(digits).mid(point);
    return out;
}

} // namespace

QString FormatGeneralNumber(double value)
{
    // Zero gives "0" (also for -0.0, which compares equal to 0), and infinities and NaN give
    // "#NUM!". Other values get up to 15 significant digits: 0.1 + 0.2 gives "0.3" and 1e20 gives
    // "1E+20".
    if (value == 0 || !std::isfinite(value))
        return std::isfinite(value) ? QStringLiteral("0") : QStringLiteral("#NUM!");
    QString text = QString::number(value, 'g', 15);
    const int e = int(text.indexOf(u'e'));
    if (e >= 0)
        text[e] = u'E';
    return text;
}

QString FormatStoredNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    // Through 15 significant digits first, so that 0.1 + 0.2 stored as 0.30000000000000004 reads 0.3.
    const double rounded = QString::number(value, 'g', 15).toDouble();
    if (rounded == 0)
        return QStringLiteral("0"); // no "-0"
    // 'f' with FloatingPointShortest gives the fewest digits that read back as the same double and
    // never an exponent, so 1e20 gives "100000000000000000000".
    return QString::number(rounded, 'f', QLocale::FloatingPointShortest);
}

QString FormatNumber(double value, const CellFormat &format)
{
    if (format.numberStyle != NumberStyle::Fixed)
        return FormatGeneralNumber(value);
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    // Decimals are clamped to 0–15. With 2 places, -0.001 formats as "-0.00", and the next check
    // drops the sign because every character after it is a 0 or a point.
    const int places = std::clamp(format.decimals, 0, 15);
    QString text = QString::number(value, 'f', places);
    if (text.startsWith(u'-') && text.count(u'0') + text.count(u'.') == text.size() - 1)
        text.remove(0, 1); // no "-0.00"
    // Thousands grouping is applied after rounding, to the formatted text.
    return format.thousands ? groupThousands(text) : text;
}

Sheet::Sheet(std::shared_ptr<FormatTable> formats, int columns, int rows)
    : m_formats(formats ? std::move(formats) : std::make_shared<FormatTable>())
{
    m_label = QStringLiteral("Sheet1");
    setColumnCount(columns);
    setRowCount(rows);
}

void Sheet::setLabel(const QString &label)
{
    m_label = label;
    touch();
}

void Sheet::setColumnCount(int count)
{
    // Shrinking drops cells, extras and whole merges that reach past the new last column. Growing
    // only extends the width and hidden vectors, new widths being -1 (default width).
    count = std::clamp(count, 1, MaxColumns);
    if (count < m_columnCount) {
        for (Row &row : m_rows) {
            if (int(row.cells.size()) > count)
                row.cells.resize(size_t(count));
            std::erase_if(row.extras, [count](const auto &e) { return e.first >= count; });
        }
        m_merges.removeIf([count](const CellRange &r) { return r.lastColumn >= count; });
    }
    m_columnCount = count;
    m_columnWidths.resize(size_t(count), -1);
    m_hiddenColumns.resize(size_t(count), false);
    touch();
}

void Sheet::setRowCount(int count)
{
    // The row count is the size of the row vector. Merges and formula rows reaching past the new
    // end are dropped, and new rows are empty Row values.
    count = std::clamp(count, 1, MaxRows);
    m_rows.resize(size_t(count));
    m_merges.removeIf([count](const CellRange &r) { return r.lastRow >= count; });
    std::erase_if(m_formulaRows, [count](int r) { return r >= count; });
    touch();
}

void Sheet::ensureSize(int column, int row)
{
    // Only grows the sheet; a negative index changes nothing.
    if (column >= m_columnCount)
        setColumnCount(column + 1);
    if (row >= rowCount())
        setRowCount(row + 1);
}

Sheet::Row &Sheet::mutableRow(int row)
{
    // Grows the sheet to include the row but does not call touch itself; callers do.
    ensureSize(0, row);
    return m_rows[size_t(row)];
}

void Sheet::touch()
{
    // Every change bumps m_revision and notifies the owning workbook, if any.
    ++m_revision;
    if (m_workbook)
        m_workbook->noteSheetChanged();
}

Cell &Sheet::mutableCell(int column, int row)
{
    // Extends the row's cell vector up to the column and calls touch before returning, so the
    // revision moves even when the caller then writes nothing. The reference stays valid only
    // until that vector is resized.
    ensureSize(column, row);
    auto &cells = m_rows[size_t(row)].cells;
    if (int(cells.size()) <= column)
        cells.resize(size_t(column) + 1);
    touch();
    return cells[size_t(column)];
}

const Cell *Sheet::cellAt(int column, int row) const
{
    // nullptr for a cell never written, which callers treat as empty. The column is bounded by the
    // row's cell vector, not by the column count.
    if (row < 0 || row >= rowCount() || column < 0)
        return nullptr;
    const auto &cells = m_rows[size_t(row)].cells;
    return column < int(cells.size()) ? &cells[size_t(column)] : nullptr;
}

const CellExtra *Sheet::extraAt(int column, int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    const auto &extras = m_rows[size_t(row)].extras;
    // Binary search over the row's extras, which mutableExtra keeps sorted by column.
    auto it = std::lower_bound(extras.begin(), extras.end(), column, [](const auto &e, int c) { return e.first < c; });
    return it != extras.end() && it->first == column ? &it->second : nullptr;
}

CellExtra &Sheet::mutableExtra(int column, int row)
{
    // Sets HasExtra on the cell, then finds the extra or inserts it at its sorted place.
    Cell &cell = mutableCell(column, row);
    cell.flags |= Cell::HasExtra;
    auto &extras = m_rows[size_t(row)].extras;
    auto it = std::lower_bound(extras.begin(), extras.end(), column, [](const auto &e, int c) { return e.first < c; });
    if (it == extras.end() || it->first != column)
        it = extras.insert(it, {column, CellExtra()});
    return it->second;
}

QString Sheet::displayText(const Cell &cell) const
{
    if (cell.hasNumber())
        return FormatNumber(cell.number, m_formats->at(int(cell.format)));
    return cell.text;
}

QString Sheet::text(int column, int row) const
{
    const Cell *cell = cellAt(column, row);
    return cell ? displayText(*cell) : QString();
}

void Sheet::setText(int column, int row, const QString &text)
{
    // Writing text clears the number, the error flag and any formula, so a formula cell becomes
    // plain text; the annotation and drop-down stay.
    if (!inLimits(column, row))
        return;
    Cell &cell = mutableCell(column, row);
    cell.text = text;
    cell.number = 0;
    cell.flags &= ~(Cell::HasNumber | Cell::IsError);
    if (cell.hasExtra())
        mutableExtra(column, row).formula.clear();
}

double Sheet::number(int column, int row) const
{
    const Cell *cell = cellAt(column, row);
    if (!cell)
        return 0;
    if (cell->hasNumber())
        return cell->number;
    bool ok = false;
    // Text cells are parsed with the C locale after trimming, so " 12.5 " gives 12.5, while "abc"
    // or empty text give 0.
    const double value = QLocale::c().toDouble(cell->text.trimmed(), &ok);
    return ok ? value : 0;
}

bool Sheet::hasNumber(int column, int row) const
{
    const Cell *cell = cellAt(column, row);
    return cell && cell->hasNumber();
}

bool Sheet::isError(int column, int row) const
{
    const Cell *cell = cellAt(column, row);
    return cell && cell->isError();
}

void Sheet::setNumber(int column, int row, double value)
{
    if (!inLimits(column, row))
        return;
    // Infinities and NaN are stored as the text "#NUM!" with the IsError flag set.
    if (!std::isfinite(value)) {
        setText(column, row, QStringLiteral("#NUM!"));
        mutableCell(column, row).flags |= Cell::IsError;
        return;
    }
    Cell &cell = mutableCell(column, row);
    cell.text.clear();
    cell.number = value == 0 ? 0.0 : value; // no negative zero
    cell.flags = (cell.flags & ~Cell::IsError) | Cell::HasNumber;
    if (cell.hasExtra())
        mutableExtra(column, row).formula.clear();
}

void Sheet::setCellValueRaw(int column, int row, double value, bool isError, const QString &errorText)
{
    // Unlike setText and setNumber, this leaves the cell's formula in place, so a computed value
    // or error can be written into a formula cell.
    Cell &cell = mutableCell(column, row);
    if (isError) {
        cell.text = errorText;
        cell.number = 0;
        cell.flags = (cell.flags & ~Cell::HasNumber) | Cell::IsError;
    } else {
        cell.text.clear();
        cell.number = value == 0 ? 0.0 : value;
        cell.flags = (cell.flags & ~Cell::IsError) | Cell::HasNumber;
    }
}

QString Sheet::formula(int column, int row) const
{
    const CellExtra *extra = extraAt(column, row);
    return extra ? extra->formula : QString();
}

void Sheet::noteFormulaRow(int row)
{
    // m_formulaRows stays sorted and free of duplicates; shiftFormulaRows visits only these rows.
    auto it = std::lower_bound(m_formulaRows.begin(), m_formulaRows.end(), row);
    if (it == m_formulaRows.end() || *it != row)
        m_formulaRows.insert(it, row);
}

void Sheet::setFormula(int column, int row, const QString &formula)
{
    if (!inLimits(column, row))
        return;
    // An empty normalised text clears an existing formula but leaves the cell's value. A set
    // formula is evaluated at once, through the workbook when the sheet belongs to one, otherwise
    // with this sheet alone.
    const QString text = Formula::normalized(formula);
    if (text.isEmpty()) {
        if (extraAt(column, row))
            mutableExtra(column, row).formula.clear();
        return;
    }
    mutableExtra(column, row).formula = text;
    noteFormulaRow(row);
    if (m_workbook)
        m_workbook->evaluateCell(*this, column, row);
    else
        Formula::evaluateCell({this}, *this, column, row);
}

bool Sheet::isFormulaMarked(int column, int row) const
{
    const CellExtra *extra = extraAt(column, row);
    return extra && extra->formulaMarked;
}

void Sheet::markFormula(int column, int row, bool marked)
{
    // An extra is created only for a true mark; clearing the mark on a cell without an extra
    // creates none. The annotation and drop-down setters follow the same rule for empty values.
    if (inLimits(column, row) && (marked || extraAt(column, row)))
        mutableExtra(column, row).formulaMarked = marked;
}

QString Sheet::annotation(int column, int row) const
{
    const CellExtra *extra = extraAt(column, row);
    return extra ? extra->annotation : QString();
}

void Sheet::setAnnotation(int column, int row, const QString &text)
{
    if (inLimits(column, row) && (!text.isEmpty() || extraAt(column, row)))
        mutableExtra(column, row).annotation = text;
}

QStringList Sheet::dropDown(int column, int row) const
{
    const CellExtra *extra = extraAt(column, row);
    return extra ? extra->dropDown : QStringList();
}

void Sheet::setDropDown(int column, int row, const QStringList &choices)
{
    if (inLimits(column, row) && (!choices.isEmpty() || extraAt(column, row)))
        mutableExtra(column, row).dropDown = choices;
}

void Sheet::clearCell(int column, int row)
{
    // Cells never written are left alone. The others lose value, text and flags (HasExtra
    // included) and their extra, but keep their format index.
    const Cell *existing = cellAt(column, row);
    if (!existing)
        return;
    Cell &cell = mutableCell(column, row);
    cell.text.clear();
    cell.number = 0;
    cell.flags = 0;
    std::erase_if(m_rows[size_t(row)].extras, [column](const auto &e) { return e.first == column; });
}

int Sheet::formatIndex(int column, int row) const
{
    const Cell *cell = cellAt(column, row);
    return cell ? int(cell->format) : 0;
}

void Sheet::setFormatIndex(int column, int row, int index)
{
    // Indices outside the format table are ignored.
    if (!inLimits(column, row) || index < 0 || index >= m_formats->size())
        return;
    mutableCell(column, row).format = quint32(index);
}

const CellFormat &Sheet::format(int column, int row) const
{
    return m_formats->at(formatIndex(column, row));
}

void Sheet::setFormat(int column, int row, const CellFormat &format)
{
    // The format is interned in the shared table and the cell takes the returned index.
    if (inLimits(column, row))
        mutableCell(column, row).format = quint32(m_formats->intern(format));
}

void Sheet::updateFormatOf(int column, int row, const std::function<void(CellFormat &)> &change)
{
    // Read, change, intern: the table entry other cells use is never edited.
    CellFormat f = format(column, row);
    change(f);
    setFormat(column, row, f);
}

int Sheet::decimalPlaces(int column, int row) const
{
    return format(column, row).decimalPlaces();
}

void Sheet::setDecimalPlaces(int column, int row, int places)
{
    // A negative count switches to General; any other switches to Fixed, capped at 15 places.
    updateFormatOf(column, row, [places](CellFormat &f) {
        if (places < 0) {
            f.numberStyle = NumberStyle::General;
        } else {
            f.numberStyle = NumberStyle::Fixed;
            f.decimals = std::min(places, 15);
        }
    });
}

double Sheet::fontSize(int column, int row) const
{
    return format(column, row).fontSize;
}

void Sheet::setFontSize(int column, int row, double points)
{
    // Sizes outside the open range (0, 1000) points are ignored.
    if (points > 0 && points < 1000)
        updateFormatOf(column, row, [points](CellFormat &f) { f.fontSize = points; });
}

void Sheet::setBackground(int column, int row, std::optional<QRgb> colour)
{
    updateFormatOf(column, row, [colour](CellFormat &f) { f.background = colour; });
}

void Sheet::setAlignment(int column, int row, HorizontalAlignment horizontal, VerticalAlignment vertical, bool wrap)
{
    updateFormatOf(column, row, [=](CellFormat &f) {
        f.horizontal = horizontal;
        f.vertical = vertical;
        f.wrapText = wrap;
    });
}

void Sheet::setBorders(const CellRange &range, BorderStyle style, QRgb colour, bool outlineOnly)
{
    // The cells of a block share a few formats: each (format, sides) pair is bordered and interned once.
    QHash<quint64, quint32> bordered;
    for (int r = std::max(0, range.firstRow); r <= range.lastRow && r < MaxRows; ++r) {
        for (int c = std::max(0, range.firstColumn); c <= range.lastColumn && c < MaxColumns; ++c) {
            // Sides run left, top, right, bottom. With outlineOnly a cell gets only the sides on
            // the range's edge, so the top-left cell of a 3×3 block gets left and top.
            const bool sides[4] = {!outlineOnly || c == range.firstColumn, !outlineOnly || r == range.firstRow,
                                   !outlineOnly || c == range.lastColumn, !outlineOnly || r == range.lastRow};
            const int sideMask = sides[0] | sides[1] << 1 | sides[2] << 2 | sides[3] << 3;
            // Format index in the high bits, side mask in the low four: index 5 with all four
            // sides gives 5 << 4 | 15 = 95.
            const quint64 key = quint64(formatIndex(c, r)) << 4 | quint64(sideMask);
            auto found = bordered.constFind(key);
            if (found == bordered.constEnd()) {
                CellFormat f = format(c, r);
                for (int s = 0; s < 4; ++s) {
                    if (sides[s]) {
                        f.borders[s] = style;
                        f.borderColours[s] = colour;
                    }
                }
                found = bordered.insert(key, quint32(m_formats->intern(f)));
            }
            mutableCell(c, r).format = *found;
        }
    }
}

void Sheet::shiftMergesForInsert(int row, int count)
{
    // Merges starting at or below the inserted row move down; merges straddling it grow. Inserting
    // 2 rows at 5 turns rows 3–6 into 3–8 and rows 5–6 into 7–8.
    for (CellRange &r : m_merges) {
        if (r.firstRow >= row) {
            r.firstRow += count;
            r.lastRow += count;
        } else if (r.lastRow >= row) {
            r.lastRow += count;
        }
    }
}

void Sheet::shiftMergesForDelete(int row, int count)
{
    // Endpoints inside the deleted block move to its edges: a first row to the row after the block
    // (now numbered row), a last row to the row before it. Deleting 2 rows at 4 turns 2–7 into 2–5
    // and 4–8 into 4–6, while 4–5 becomes 4–3 and is dropped. A merge reduced to one cell is
    // dropped too.
    const int end = row + count; // first row after the deleted block
    auto map = [&](int r, bool isFirst) {
        if (r < row)
            return r;
        if (r >= end)
            return r - count;
        return isFirst ? row : row - 1;
    };
    for (CellRange &r : m_merges) {
        r.firstRow = map(r.firstRow, true);
        r.lastRow = map(r.lastRow, false);
    }
    m_merges.removeIf([](const CellRange &r) { return r.lastRow < r.firstRow || r.isSingleCell(); });
}

void Sheet::insertRows(int row, int count)
{
    // The row is clamped into 0..rowCount and the count to the room left under MaxRows; nothing
    // happens when there is no room. References are shifted across the workbook when there is one,
    // otherwise only in this sheet's formulas.
    row = std::clamp(row, 0, rowCount());
    count = std::min(count, MaxRows - rowCount());
    if (count <= 0)
        return;
    m_rows.insert(m_rows.begin() + row, size_t(count), Row());
    shiftMergesForInsert(row, count);
    for (int &r : m_formulaRows)
        if (r >= row)
            r += count;
    if (m_workbook)
        m_workbook->adjustReferencesForRows(*this, row, count);
    else
        shiftFormulaRows(m_label, row, count, true);
    touch();
}

void Sheet::deleteRows(int row, int count)
{
    if (row < 0 || row >= rowCount() || count <= 0)
        return;
    count = std::min(count, rowCount() - row);
    // When every row would go, row 0 is emptied instead of removed and only the rows after it are
    // deleted.
    if (count == rowCount()) { // a sheet keeps at least its header row
        ++row;
        --count;
        m_rows[0] = Row();
        if (count == 0)
            return touch();
    }
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    shiftMergesForDelete(row, count);
    std::erase_if(m_formulaRows, [&](int r) { return r >= row && r < row + count; });
    for (int &r : m_formulaRows)
        if (r >= row + count)
            r -= count;
    if (m_workbook)
        m_workbook->adjustReferencesForRows(*this, row, -count);
    else
        shiftFormulaRows(m_label, row, -count, true);
    touch();
}

void Sheet::copyRowInto(const Row &source, Row &target, int rowDelta) const
{
    // Relative row references in copied formulas move by rowDelta.
    target = source;
    for (auto &extra : target.extras)
        if (!extra.second.formula.isEmpty())
            extra.second.formula = Formula::offsetRelativeRows(extra.second.formula, rowDelta);
}

void Sheet::setRowData(int row, const Row &data, int formulaRowDelta)
{
    if (row < 0 || row >= MaxRows)
        return;
    Row &target = mutableRow(row);
    copyRowInto(data, target, formulaRowDelta);
    // Cells and extras past the column count are cut off after copying. The row is noted as a
    // formula row only when a formula survived; a row noted earlier stays noted.
    if (int(target.cells.size()) > m_columnCount)
        target.cells.resize(size_t(m_columnCount));
    std::erase_if(target.extras, [this](const auto &e) { return e.first >= m_columnCount; });
    if (std::any_of(target.extras.begin(), target.extras.end(),
                    [](const auto &e) { return !e.second.formula.isEmpty(); }))
        noteFormulaRow(row);
    touch();
}

void Sheet::insertRowCopies(int sourceRow, int atRow, int copies)
{
    if (sourceRow < 0 || sourceRow >= rowCount() || copies <= 0)
        return;
    atRow = std::clamp(atRow, 0, rowCount());
    const int before = rowCount();
    insertRows(atRow, copies);
    // insertRows may insert fewer rows than asked near MaxRows, so copies is re-read from the row
    // count, and a source at or below the insertion point moved down by that many.
    copies = rowCount() - before;
    if (sourceRow >= atRow)
        sourceRow += copies;
    QList<CellRange> rowMerges;
    // Only merges lying wholly in the source row are copied to each new row.
    for (const CellRange &r : std::as_const(m_merges))
        if (r.firstRow == sourceRow && r.lastRow == sourceRow)
            rowMerges.append(r);
    const bool hasFormulas = std::binary_search(m_formulaRows.begin(), m_formulaRows.end(), sourceRow);
    for (int i = 0; i < copies; ++i) {
        const int target = atRow + i;
        copyRowInto(m_rows[size_t(sourceRow)], m_rows[size_t(target)], target - sourceRow);
        for (CellRange r : rowMerges) {
            r.firstRow = r.lastRow = target;
            m_merges.append(r);
        }
        if (hasFormulas)
            noteFormulaRow(target);
    }
    touch();
}

void Sheet::shiftFormulaRows(const QString &changedSheet, int atRow, int delta, bool isOwnSheet)
{
    // Only rows in m_formulaRows are visited; changedSheet and isOwnSheet are passed through for
    // Formula::shiftRows.
    for (int r : m_formulaRows) {
        if (r >= rowCount())
            continue;
        for (auto &extra : m_rows[size_t(r)].extras) {
            if (extra.second.formula.isEmpty())
                continue;
            const QString shifted = Formula::shiftRows(extra.second.formula, isOwnSheet, changedSheet, atRow, delta);
            if (shifted != extra.second.formula)
                extra.second.formula = shifted;
        }
    }
}

void Sheet::recalculateOwnFormulas()
{
    Formula::recalculate({this});
}

void Sheet::merge(const CellRange &range)
{
    if (range.firstColumn < 0 || range.firstRow < 0 || range.lastColumn < range.firstColumn ||
        range.lastRow < range.firstRow || !inLimits(range.lastColumn, range.lastRow))
        return;
    // Every existing merge overlapping the new one is removed first, so a single-cell range only
    // unmerges.
    m_merges.removeIf([&](const CellRange &r) { return r.intersects(range); });
    if (!range.isSingleCell()) {
        ensureSize(range.lastColumn, range.lastRow);
        m_merges.append(range);
    }
    touch();
}

void Sheet::unmerge(const CellRange &range)
{
    m_merges.removeIf([&](const CellRange &r) { return r.intersects(range); });
    touch();
}

CellRange Sheet::mergedRange(int column, int row) const
{
    // Linear search; a cell outside all merges is its own one-cell range.
    for (const CellRange &r : m_merges)
        if (r.contains(column, row))
            return r;
    return CellRange::single(column, row);
}

bool Sheet::isMerged(int column, int row) const
{
    return std::any_of(m_merges.begin(), m_merges.end(), [&](const CellRange &r) { return r.contains(column, row); });
}

int Sheet::columnWidth(int column) const
{
    if (column < 0 || column >= m_columnCount)
        return 0;
    const int width = m_columnWidths[size_t(column)];
    // A stored width of -1 means default: HeaderColumnWidth for column 0, DefaultColumnWidth for
    // the rest. Columns out of range report 0.
    return width >= 0 ? width : (column == 0 ? HeaderColumnWidth : DefaultColumnWidth);
}

void Sheet::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= MaxColumns)
        return;
    ensureSize(column, 0);
    // Widths are clamped to -1..10000, and -1 restores the default.
    m_columnWidths[size_t(column)] = std::clamp(width, -1, 10000);
    touch();
}

int Sheet::rowHeight(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    const int height = m_rows[size_t(row)].height;
    return height >= 0 ? height : DefaultRowHeight;
}

void Sheet::setRowHeight(int row, int height)
{
    if (row < 0 || row >= MaxRows)
        return;
    mutableRow(row).height = std::clamp(height, -1, 10000);
    touch();
}

bool Sheet::isColumnHidden(int column) const
{
    return column >= 0 && column < m_columnCount && m_hiddenColumns[size_t(column)];
}

bool Sheet::isRowHidden(int row) const
{
    return row >= 0 && row < rowCount() && m_rows[size_t(row)].hidden;
}

void Sheet::hideColumns(int first, int last, bool hidden)
{
    // The range is clipped to the sheet, and touch runs even when nothing falls inside.
    first = std::max(first, 0);
    last = std::min(last, m_columnCount - 1);
    for (int c = first; c <= last; ++c)
        m_hiddenColumns[size_t(c)] = hidden;
    touch();
}

void Sheet::hideRows(int first, int last, bool hidden)
{
    first = std::max(first, 0);
    last = std::min(last, rowCount() - 1);
    for (int r = first; r <= last; ++r)
        m_rows[size_t(r)].hidden = hidden;
    touch();
}

void Sheet::setShowGridLines(bool show)
{
    m_showGridLines = show;
    touch();
}

void Sheet::setShowPageBreaks(bool show)
{
    m_showPageBreaks = show;
    touch();
}

void Sheet::setHeadingRows(int first, int last)
{
    // A heading range must start after row 0 and not be reversed; anything else clears it to (0,
    // 0).
    m_headingRows = first > 0 && last >= first ? qMakePair(first, last) : qMakePair(0, 0);
    touch();
}

bool Sheet::sameContent(const Sheet &other) const
{
    // Compares what the sheet shows rather than how it is stored: widths and heights through their
    // defaults, formats by value across the two tables, and missing cells or extras as empty ones,
    // so a row with trailing empty cells equals a shorter one.
    if (m_label != other.m_label || m_columnCount != other.m_columnCount || rowCount() != other.rowCount() ||
        m_showGridLines != other.m_showGridLines || m_showPageBreaks != other.m_showPageBreaks ||
        m_hiddenColumns != other.m_hiddenColumns || m_merges != other.m_merges)
        return false;
    for (int c = 0; c < m_columnCount; ++c)
        if (columnWidth(c) != other.columnWidth(c))
            return false;
    for (int r = 0; r < rowCount(); ++r) {
        const Row &a = m_rows[size_t(r)];
        const Row &b = other.m_rows[size_t(r)];
        if (a.hidden != b.hidden || rowHeight(r) != other.rowHeight(r))
            return false;
        const int columns = int(std::max(a.cells.size(), b.cells.size()));
        for (int c = 0; c < columns; ++c) {
            const Cell &x = c < int(a.cells.size()) ? a.cells[size_t(c)] : emptyCell();
            const Cell &y = c < int(b.cells.size()) ? b.cells[size_t(c)] : emptyCell();
            if (x.text != y.text || x.number != y.number || x.isError() != y.isError() ||
                x.hasNumber() != y.hasNumber() || m_formats->at(int(x.format)) != other.m_formats->at(int(y.format)))
                return false;
            const CellExtra *ex = extraAt(c, r);
            const CellExtra *ey = other.extraAt(c, r);
            const CellExtra none;
            if (!((ex ? *ex : none) == (ey ? *ey : none)))
                return false;
        }
    }
    return true;
}

} // namespace kv
