#pragma once
// The statistical fill: one sheet per administrative division, a repeating row (FloatRow) multiplied for the
// records of the division's query, inline tokens in headings and "【FSUM(" totals turned into SUM formulas.
// docs/template-engine.md describes the template conventions for template authors.
#include "reports/FieldRule.h"
#include "reports/ReportProgress.h"
#include "reports/ReportQuery.h"

#include <QString>
#include <QStringList>

namespace kv {

class Workbook;

// Return codes of FillStatistical.
enum StatisticalFillCode
{
    StatisticalFilled = 0,
    StatisticalQueryFailed = 1,     // a division's statement could not be opened: the fill stopped there
    StatisticalDefectiveSheet = 2,  // a sheet had records but no usable FloatRow: that sheet was left unwritten
    StatisticalTemplateMissing = 3, // the template could not be opened, or no division was given
};

struct StatisticalReport
{
    QString templateName; // a store name ("过程统计表.cll") or a full path
    QString year;         // report year, four digits
    QStringList divisionCodes;
    QStringList divisionNames; // as many as codes, same order
    // The statement of one division (its code, prefix length 2/4/6 and the year).
    std::function<ReportQuery(const QString &code, int prefixLength, const QString &year)> query;
    FieldSet rowKeys; // placeholders of the FloatRow row (matched by trimmed text)
    ReportProgress progress;
};

// The template properties of a sheet, stored with cell (1, 1): "FloatRow=6|HaveFormula=Y".
struct TemplateProperties
{
    int floatRow = 0; // 0: no repeating row (missing or not a number)
    bool haveFormula = false;
};
TemplateProperties ReadTemplateProperties(const Workbook &workbook, int sheet);

// What the inline tokens of a division's sheet become.
struct InlineTokens
{
    QString year;         // "【YEAR】" → year + "年"
    QString divisionCode; // "【ADMDIVID】"; "【ADMDIVTYPE】" → "省：", "市：" or "县：" by its prefix length
    QString divisionName; // "【ADMDIVNAME】"
};
// Replaces the first token kind the text contains (order YEAR, ADMDIVTYPE, ADMDIVNAME, ADMDIVID), every
// occurrence of it; other tokens stay.
QString ReplaceInlineTokens(const QString &text, const InlineTokens &tokens);

// What a division's list holds once its rows are written.
struct DivisionList
{
    int rows = 0; // list rows from the FloatRow on
    // Every record row is counted again in a subtotal row of the list (one block per unit): a total over the
    // list is then half its column sum.
    bool subtotalled = false;
};

// Building blocks of the fill, for tables that place their rows themselves (one row per division). Rows and
// columns count from 1; `sheet` must be the current sheet for ExpandFloatRow.
//
// Gives every division a sheet: sheets 1.. become copies of sheet 0 with the sheet furniture; tabs show while
// there is more than one sheet. Returns how many divisions have a sheet (the workbook caps the sheet count).
int PrepareDivisionSheets(Workbook &workbook, int divisions);
// Marks every row except `floatRow` with "N" (column 1) and replaces the inline tokens of its cells.
void PrepareFixedRows(Workbook &workbook, int sheet, int floatRow, const InlineTokens &tokens);
// Clears the placeholders of the FloatRow row, for a division without records.
void ClearFloatRow(Workbook &workbook, int sheet, int floatRow);
// Makes room for `count` records: the FloatRow row is copied below itself count - 1 times.
void ExpandFloatRow(Workbook &workbook, int sheet, int floatRow, int count);
// Writes one record into a row grown from the FloatRow: marker "Y", then every cell whose trimmed text is a row
// key (by default a NULL number as 0, a NULL text as ""; with NullPolicy::Empty only rules marked zeroWhenNull
// write 0).
void WriteFloatRow(Workbook &workbook, int sheet, int row, const Recordset &record, const FieldSet &rowKeys,
                   NullPolicy nulls = NullPolicy::ZeroForNumbers);
// Turns the "【FSUM(" cells of the "N" rows into formulas for the list grown from `floatRow` (see the template
// documentation) and clears their other placeholders; marks every total cell as a formula cell.
void ApplyTotals(Workbook &workbook, int sheet, int floatRow, const DivisionList &list);

// One division's sheet as the division-per-sheet loop hands it to its source.
struct DivisionSheet
{
    int sheet = 0;
    QString code;
    QString name;
    QString year;
    int floatRow = 0; // the repeating row of the sheet; 0 when the template has none
};

// What fills the list of each division. The loop opens the template, gives every division its sheet, replaces
// the inline tokens, grows the FloatRow row to the rows the source asks for, and owns the totals.
class DivisionSource
{
public:
    virtual ~DivisionSource() = default;
    // Reads the division's data; false (with `error`) when a statement cannot be opened: the fill stops.
    virtual bool load(Workbook &workbook, const DivisionSheet &division, QString *error) = 0;
    // The list the loaded division needs.
    virtual DivisionList list() const = 0;
    // Before the FloatRow row is copied: what every list row should carry (colours).
    virtual void prepareRow(Workbook &, const DivisionSheet &) {}
    // Writes the list from division.floatRow on; the rows are there already.
    virtual void writeRows(Workbook &workbook, const DivisionSheet &division) = 0;
    // Once every sheet has its rows (so inserted rows never move them): formulas of the source's own rows.
    virtual void finishRows(Workbook &, const DivisionSheet &) {}
};

struct DivisionSheetsRequest
{
    QString templateName; // a store name or a full path
    QString year;
    QStringList divisionCodes;
    QStringList divisionNames; // as many as codes, same order
    ReportProgress progress;
};

// The division-per-sheet loop: sheet i serves division i and is labelled with its name; progress runs from 0 to
// the last sheet. A sheet whose template has no usable FloatRow while its division has rows is left without
// them and without raw placeholders. Returns a StatisticalFillCode; `error` then says what went wrong, naming the
// template and sheet of a defective template.
int FillDivisionSheets(Workbook &workbook, const DivisionSheetsRequest &request, DivisionSource &source,
                       QString *error = nullptr);

// Fills the template for every division with the records of its statement, one record per list row.
int FillStatistical(Workbook &workbook, const StatisticalReport &report, QString *error = nullptr);

} // namespace kv
