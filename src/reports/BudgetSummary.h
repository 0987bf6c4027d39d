#pragma once
// The budget summary for the notice of funds (预算汇总发文表): the template lists its divisions itself, each with a
// 【XDS(code)】 cell; the fill writes the year into the heading and each division's final central amount.
#include <QString>

namespace kv {

class Workbook;

// Opens the template and fills its first sheet for `year`: "【YEAR】" becomes the year followed by "年", every
// 【XDS(code)】 cell the division's amount rounded to the cell's decimal places (a number), other placeholders
// are cleared and the formulas recalculated. False with `error` when the template cannot be opened.
bool FillBudgetSummary(Workbook &workbook, const QString &templateName, const QString &year, QString *error = nullptr);

} // namespace kv
