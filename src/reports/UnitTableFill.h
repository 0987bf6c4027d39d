#pragma once
// The unit-table fill: single values of sheet 0 (cover, basic situation, opinion table, heading parts) and the
// detail list grown from a template row (rescue and protection detail tables). Open the template first with
// ReportTemplate::open(..., TemplateStyle::UnitTable); a refill always starts from a freshly opened template.
#include "reports/FieldRule.h"
#include "reports/ReportQuery.h"

#include <QString>

namespace kv {

class Workbook;

enum class FillStatus
{
    Filled,      // the query returned records and they were written
    NoRecord,    // the query returned nothing: the placeholder cells were cleared
    QueryFailed, // the statement could not be opened: the sheet stays as far as it was filled
};

// Placeholder cells are matched by their whole text, case-sensitively.
inline const QString PlaceholderMark = QStringLiteral("【");

// Writes the current record into every cell of the sheet whose text equals a placeholder of `fields`
// (rows and columns from 1, row by row). Returns the number of cells written.
int FillFromRecord(Workbook &workbook, int sheet, const Recordset &record, const FieldSet &fields,
                   NullPolicy nulls = NullPolicy::Empty);

// Sets every cell of the sheet whose text contains `marker` to "". Returns the number of cells cleared.
int ClearPlaceholders(Workbook &workbook, int sheet = 0, const QString &marker = PlaceholderMark);

// The single-value fill: opens the query; without a record every cell containing `clearMarker` is cleared
// (the opinion table clears only its own block, e.g. "TBLTJDASHYJ"); otherwise the first record fills the
// placeholders of `fields`.
FillStatus FillSingleValues(Workbook &workbook, const ReportQuery &query, const FieldSet &fields,
                            const QString &clearMarker = PlaceholderMark, int sheet = 0);

// A detail table: the list, its row placeholders, the hidden columns and the totals row.
struct DetailListReport
{
    ReportQuery list;              // one record per list row, in list order
    FieldSet rowFields;            // placeholders of the template row
    int hiddenTrailingColumns = 1; // the last column (1) or the last two (2) hold what is not printed
    ReportQuery totals;            // the aggregate record of the totals row (optional)
    FieldSet totalsFields;
    int totalsRow = 6;
};

// Grows list rows before a template row: each new row gets the template row's formats and height.
class ListRows
{
public:
    // The template row is the second-to-last row of the sheet unless given.
    ListRows(Workbook &workbook, int sheet, int templateRow = -1);

    int templateRow() const { return m_templateRow; }
    // Inserts `count` rows before the template row; returns the first of them.
    int insert(int count = 1);
    // Fills one list row from the template row's placeholders.
    void fill(int row, const Recordset &record, const FieldSet &fields, NullPolicy nulls = NullPolicy::Empty);
    // Deletes the template row; afterwards the list ends at templateRow() - 1.
    void removeTemplate();

private:
    Workbook &m_workbook;
    int m_sheet;
    int m_templateRow;
};

// The detail list expansion: hides the trailing columns, writes one row per record before the template row
// (the second-to-last row), deletes the template row, draws the grid over the last list row and fills the
// totals row. An empty list still removes the template row.
FillStatus FillDetailList(Workbook &workbook, const DetailListReport &report, int *rowsWritten = nullptr);
// The same with the list's records already opened (report.list is not run).
FillStatus FillDetailList(Workbook &workbook, const DetailListReport &report, const Recordset &list,
                          int *rowsWritten = nullptr);

} // namespace kv
