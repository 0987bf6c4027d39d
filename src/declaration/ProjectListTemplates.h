#pragma once
// The rescue and protection detail tables, built with the report component so that their layout lives in code and
// the shipped .cll files can be regenerated and checked. The same layout is the Excel exchange of project lists:
// headings in rows 1-5, totals in row 6, one project per row from row 7, a closing note in the last row; the
// columns read back by the import are fixed (see ProjectExcel.h).
#include <QString>

namespace kv {

class Workbook;

inline const QString RescueDetailTemplate = QStringLiteral("Korvath抢救明细项目表.cll");
inline const QString ProtectionDetailTemplate = QStringLiteral("Korvath保护明细项目表.cll");

// Columns 1-10 printed, 11 the full work content (hidden).
void BuildRescueDetailTemplate(Workbook &book);
// Columns 1-10 printed, 11 the short and 12 the full work content (both hidden).
void BuildProtectionDetailTemplate(Workbook &book);
// Writes both templates into `folder`; false with a reason when a file cannot be written.
bool WriteProjectListTemplates(const QString &folder, QString *error = nullptr);

} // namespace kv
