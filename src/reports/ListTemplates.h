#pragma once
// The templates of the project lists by division (分省发文表, 审核过程表) and of the budget summary (预算汇总发文),
// built in code so that the shipped .cll files can be regenerated and checked.
#include "reports/TemplateBuilder.h"

#include <QList>
#include <QString>
#include <utility>

namespace kv {

class Workbook;

namespace ListLayout {
// Both lists: title in row 1, the division in row 2, headings in rows 3-4, the repeating row 5, totals in row 6.
inline constexpr int FloatRow = 5;
inline constexpr int TotalsRow = 6;
inline constexpr int Columns = 8;
// The budget summary: headings in row 3, the divisions from row 4 on.
inline constexpr int BudgetFirstDivisionRow = 4;
} // namespace ListLayout

void BuildProvinceNoticeTemplate(Workbook &book); // 分省发文表.cll
void BuildReviewProcessTemplate(Workbook &book);  // 审核过程表.cll
void BuildBudgetSummaryTemplate(Workbook &book);  // 预算汇总发文.cll

// File name and builder of every template above.
QList<std::pair<QString, TemplateBuild>> ListTemplates();

} // namespace kv
