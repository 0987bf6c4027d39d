#pragma once
// The two report templates of the survey, built with the report component so that their layout lives in code
// and the shipped .cll files can be regenerated and checked.
#include <QString>

namespace kv {

class Workbook;

// "Korvath数量统计表.cll": the quantity statistics table (statistical fill, one sheet per division).
void BuildStatisticsTemplate(Workbook &book);
// "Korvath数量统计表E.cll": the Excel exchange sheet of the survey entry (headings in rows 1-2, columns 1-9).
void BuildExcelExchangeTemplate(Workbook &book);
// Writes both templates into `folder`; false with a reason when a file cannot be written.
bool WriteSurveyTemplates(const QString &folder, QString *error = nullptr);

} // namespace kv
