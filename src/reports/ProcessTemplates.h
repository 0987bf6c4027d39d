#pragma once
// The templates of the process tables, built in code: "过程汇总.cll" (control number and the amounts each review
// stage passed, per division) and "过程统计表.cll" (counts, amounts and quantities per stage and kind).
#include "reports/TemplateBuilder.h"

#include <QList>
#include <QString>
#include <utility>

namespace kv {

class Workbook;

namespace ProcessLayout {
inline constexpr int SummaryFloatRow = 4;    // headings in row 3, totals in row 5
inline constexpr int StatisticsFloatRow = 6; // headings in rows 3-5, totals in row 7
} // namespace ProcessLayout

void BuildProcessSummaryTemplate(Workbook &book);    // 过程汇总.cll
void BuildProcessStatisticsTemplate(Workbook &book); // 过程统计表.cll

// File name and builder of both.
QList<std::pair<QString, TemplateBuild>> ProcessTemplates();

} // namespace kv
