/*
 * Fills the budget summary template for a year: the year token is replaced in the first sheet, the
 * division amount cells are filled, any placeholders still left are cleared and the workbook is
 * recalculated.
 */
#include "reports/BudgetSummary.h"

#include "component/Workbook.h"
#include "reports/ReportTemplate.h"
#include "reports/TemplateRoutines.h"
#include "reports/UnitTableFill.h"

namespace kv {

namespace {

const QString kYearToken = QStringLiteral("【YEAR】");

// Scans the sheet's cells from index 1, below the row and column counts, and replaces the token
// inside the text so nearby words stay; with year Y, "【YEAR】汇总" becomes "Y年汇总".
void replaceYear(Workbook &workbook, int sheet, const QString &year)
{
    for (int r = 1; r < workbook.rowCount(sheet); ++r) {
        for (int c = 1; c < workbook.columnCount(sheet); ++c) {
            const QString text = workbook.cellText(c, r, sheet);
            if (text.contains(kYearToken))
                workbook.setCellText(c, r, sheet, QString(text).replace(kYearToken, year + QStringLiteral("年")));
        }
    }
}

} // namespace

bool FillBudgetSummary(Workbook &workbook, const QString &templateName, const QString &year, QString *error)
{
    if (!ReportTemplate::open(workbook, templateName, TemplateStyle::UnitTable, error))
        return false;
    constexpr int sheet = 0;
    replaceYear(workbook, sheet, year);
    // The division amounts are written before ClearPlaceholders runs, so their tokens are filled
    // rather than blanked.
    FillXdsCells(workbook, sheet, year);
    // Whatever placeholder the template holds beyond these has no data here.
    ClearPlaceholders(workbook, sheet);
    // Recalculation comes last, so formulas see the filled numbers.
    workbook.recalculate();
    return true;
}

} // namespace kv
