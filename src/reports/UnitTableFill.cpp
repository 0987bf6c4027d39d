/*
 * Fills unit-table templates in place. Single-value sheets are filled by matching each cell's
 * whole text against a FieldSet and writing the current record. Detail lists grow rows before a
 * template row with ListRows, then delete that row. FillSingleValues and FillDetailList open a
 * ReportQuery and drive these helpers, and fillTotalsRow finishes a detail table from a second,
 * aggregate query. Scans run from row and column 1 up to, but not including, rowCount and
 * columnCount.
 */
#include "reports/UnitTableFill.h"

#include "component/Workbook.h"

#include <algorithm>

namespace kv {

int FillFromRecord(Workbook &workbook, int sheet, const Recordset &record, const FieldSet &fields, NullPolicy nulls)
{
    int written = 0;
    const int rows = workbook.rowCount(sheet);
    const int columns = workbook.columnCount(sheet);
    // Every matching cell is written, so a placeholder that appears twice on the sheet gets the
    // same field both times and both count toward the result.
    for (int r = 1; r < rows; ++r) {
        for (int c = 1; c < columns; ++c) {
            if (const FieldRule *rule = fields.find(workbook.cellText(c, r, sheet))) {
                WriteField(workbook, c, r, sheet, *rule, record, nulls);
                ++written;
            }
        }
    }
    return written;
}

int ClearPlaceholders(Workbook &workbook, int sheet, const QString &marker)
{
    int cleared = 0;
    const int rows = workbook.rowCount(sheet);
    const int columns = workbook.columnCount(sheet);
    for (int r = 1; r < rows; ++r) {
        for (int c = 1; c < columns; ++c) {
            // Unlike FillFromRecord, this matches any cell that contains the marker, so a cell
            // with other text around a placeholder is emptied whole.
            if (workbook.cellText(c, r, sheet).contains(marker)) {
                workbook.setCellText(c, r, sheet, QString());
                ++cleared;
            }
        }
    }
    return cleared;
}

FillStatus FillSingleValues(Workbook &workbook, const ReportQuery &query, const FieldSet &fields,
                            const QString &clearMarker, int sheet)
{
    Recordset record;
    if (!query.open(record))
        return FillStatus::QueryFailed;
    // A failed query writes nothing. With no record, the sheet is cleared so that no placeholder
    // text is left to print.
    if (record.isEmpty()) {
        ClearPlaceholders(workbook, sheet, clearMarker);
        return FillStatus::NoRecord;
    }
    // Only the first record is used; any further records are ignored.
    record.moveFirst();
    FillFromRecord(workbook, sheet, record, fields);
    return FillStatus::Filled;
}

// With the default of -1 the template row is rowCount - 2. For example, rowCount 10 gives row 8,
// the second-to-last row, because scans stop before rowCount. The max keeps it at least 1 on a
// tiny sheet.
ListRows::ListRows(Workbook &workbook, int sheet, int templateRow)
    : m_workbook(workbook), m_sheet(sheet),
      m_templateRow(templateRow >= 1 ? templateRow : std::max(1, workbook.rowCount(sheet) - 2))
{
}

int ListRows::insert(int count)
{
    const int first = m_templateRow;
    // A count of zero or less inserts nothing and returns the template row itself.
    if (count <= 0)
        return first;
    m_workbook.insertRows(first, count, m_sheet);
    // The inserted rows push the template row down. For example, template row 8 with count 3 gives
    // new rows 8 to 10 and moves the template to row 11, where fill keeps reading placeholders.
    m_templateRow += count;

    Sheet &sheet = m_workbook.sheet(m_sheet);
    const int columns = sheet.columnCount();
    const int height = sheet.rowData(m_templateRow).height;
    QList<CellRange> rowMerges;
    // Only merges lying wholly within the template row are copied. They are collected before
    // merging so the new merges are not scanned again.
    for (const CellRange &m : sheet.merges())
        if (m.firstRow == m_templateRow && m.lastRow == m_templateRow)
            rowMerges.append(m);
    for (int row = first; row < first + count; ++row) {
        for (int c = 1; c < columns; ++c)
            sheet.setFormatIndex(c, row, sheet.formatIndex(c, m_templateRow));
        if (height >= 0)
            sheet.setRowHeight(row, height);
        for (CellRange m : std::as_const(rowMerges)) {
            m.firstRow = m.lastRow = row;
            sheet.merge(m);
        }
    }
    return first;
}

void ListRows::fill(int row, const Recordset &record, const FieldSet &fields, NullPolicy nulls)
{
    const int columns = m_workbook.columnCount(m_sheet);
    // Placeholders are read from the template row, not from `row`, so the template must stay until
    // every row is filled; removeTemplate comes last.
    for (int c = 1; c < columns; ++c)
        if (const FieldRule *rule = fields.find(m_workbook.cellText(c, m_templateRow, m_sheet)))
            WriteField(m_workbook, c, row, m_sheet, *rule, record, nulls);
}

void ListRows::removeTemplate()
{
    m_workbook.deleteRows(m_templateRow, 1, m_sheet);
}

namespace {

void fillTotalsRow(Workbook &workbook, int row, const Recordset &totals, const FieldSet &fields)
{
    for (int c = 1; c < workbook.columnCount(0); ++c) {
        const FieldRule *rule = fields.find(workbook.cellText(c, row, 0));
        if (!rule)
            continue;
        // An empty totals record blanks the placeholder cells instead of writing them.
        if (totals.isEmpty())
            workbook.setCellText(c, row, 0, QString());
        else
            WriteField(workbook, c, row, 0, *rule, totals);
    }
}

} // namespace

FillStatus FillDetailList(Workbook &workbook, const DetailListReport &report, int *rowsWritten)
{
    if (rowsWritten)
        *rowsWritten = 0;
    Recordset list;
    if (!report.list.open(list)) {
        // The columns are hidden as right after opening, whatever the list does.
        const int columns = workbook.columnCount(0);
        if (report.hiddenTrailingColumns > 0)
            workbook.hideColumns(std::max(1, columns - report.hiddenTrailingColumns), columns - 1, 0);
        return FillStatus::QueryFailed;
    }
    return FillDetailList(workbook, report, list, rowsWritten);
}

FillStatus FillDetailList(Workbook &workbook, const DetailListReport &report, const Recordset &records,
                          int *rowsWritten)
{
    if (rowsWritten)
        *rowsWritten = 0;
    const int columns = workbook.columnCount(0);
    if (report.hiddenTrailingColumns > 0)
        workbook.hideColumns(std::max(1, columns - report.hiddenTrailingColumns), columns - 1, 0);

    Recordset list = records; // a copy keeps a filter; the caller's cursor stays where it is
    ListRows rows(workbook, 0);
    // count is taken from recordCount before iterating, so all list rows are inserted in one
    // block.
    const int count = list.recordCount();
    const int first = rows.insert(count);
    int row = first;
    for (list.moveFirst(); !list.eof(); list.moveNext())
        rows.fill(row++, list, report.rowFields);
    rows.removeTemplate();
    // Grid lines are drawn on the last list row only, from column 1 to the last column.
    if (count > 0)
        workbook.drawGridLines(1, row - 1, columns - 1, row - 1, 5, 2, -1, 0);
    if (rowsWritten)
        *rowsWritten = count;

    // The totals query runs only when one is set. Its failure returns QueryFailed with the list
    // already written. totalsRow is used as given, without shifting for inserted or deleted rows.
    if (!report.totals.isEmpty()) {
        Recordset totals;
        if (!report.totals.open(totals))
            return FillStatus::QueryFailed;
        totals.moveFirst();
        fillTotalsRow(workbook, report.totalsRow, totals, report.totalsFields);
    }
    // Whether the result is Filled or NoRecord depends on the list alone.
    return count > 0 ? FillStatus::Filled : FillStatus::NoRecord;
}

} // namespace kv
