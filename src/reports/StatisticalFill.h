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

// Building blocks of the fill, for tables that place their rows themselves (one row per division, one block
// per unit). Rows and columns count from 1; `sheet` must be the current sheet for ExpandFloatRow.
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
// key (a NULL number as 0, a NULL text as "").
void WriteFloatRow(Workbook &workbook, int sheet, int row, const Recordset &record, const FieldSet &rowKeys);
// Turns the "【FSUM(" cells of the "N" rows into formulas for a list of `count` rows from `floatRow` (see the
// template documentation) and clears their other placeholders; marks every total cell as a formula cell.
void ApplyTotals(Workbook &workbook, int sheet, int floatRow, int count);

// Fills the template for every division: sheet i serves division i and is labelled with its name. Progress
// runs from 0 to the last sheet. The workbook needs no switching off of repainting or recalculation around the
// fill: views repaint on their own timer and formulas are evaluated when they are set and after each sheet.
// Returns a StatisticalFillCode; `error` then says what went wrong, naming the template and sheet of a
// defective template.
int FillStatistical(Workbook &workbook, const StatisticalReport &report, QString *error = nullptr);

} // namespace kv
