#pragma once
// The templates of the control-number table and of the repeated-project lists, built in code. The rows the
// windows fill are fixed here and named in ControlNumberLayout and RepeatedProjectLayout.
#include "reports/TemplateBuilder.h"

#include <QList>
#include <QString>
#include <utility>

namespace kv {

class Workbook;

namespace ControlNumberLayout {
// Title in row 1, year and money unit in row 2, headings in row 3, the list template in row 4.
inline constexpr int YearRow = 2;
inline constexpr int FirstListRow = 4;
// Columns of a list row, in this order: division name, division code, control number, ratio.
inline constexpr int NameColumn = 1;
inline constexpr int CodeColumn = 2;
inline constexpr int NumberColumn = 3;
inline constexpr int RatioColumn = 4;
inline constexpr int Columns = 4;
} // namespace ControlNumberLayout

namespace RepeatedProjectLayout {
// Title in row 1, headings in row 2; row 3 is the hidden model of a list row, which is appended after it.
inline constexpr int ModelRow = 3;
// The key ("dwbm-qjbh-xmls") and the year the record belongs to come first, so that the records of one project
// in several years are told apart at a glance; then unit, project, application date, kind and eight amounts.
inline constexpr int KeyColumn = 1;
inline constexpr int YearColumn = 2;
inline constexpr int UnitNameColumn = 3;
inline constexpr int FirstAmountColumn = 7;
inline constexpr int AmountColumns = 8;
inline constexpr int Columns = 14;
} // namespace RepeatedProjectLayout

void BuildControlNumberTemplate(Workbook &book);   // 控制数.cll
void BuildRepeatedProjectTemplate(Workbook &book); // 重复项目列表.cll

// File name and builder of both templates.
QList<std::pair<QString, TemplateBuild>> ControlNumberTemplates();

} // namespace kv
