#pragma once
// The templates of a unit's application tables and of the division summaries, built in code. Positions that
// other routines read (the Excel import of the basic situation and detail tables, the totals row 6, the list
// template rows) are fixed here and named in UnitReportLayout.
#include <QList>
#include <QString>
#include <utility>

namespace kv {

class Workbook;

namespace UnitReportLayout {
// Detail tables: headings in rows 1-5, totals in row 6, the list template in row 7, signatures in row 8.
inline constexpr int DetailTotalsRow = 6;
inline constexpr int DetailFirstListRow = 7;
inline constexpr int RescueColumns = 11;     // the last one (full work content) is not printed
inline constexpr int ProtectionColumns = 12; // the last two (brief and full work content) are not printed
// Summaries: heading totals in rows 5-7, the list template (the last row) in row 8.
inline constexpr int SummaryColumns = 11;
inline constexpr int SummaryTemplateRow = 8;
} // namespace UnitReportLayout

void BuildCoverTemplate(Workbook &book);            // 封面.cll
void BuildBasicSituationTemplate(Workbook &book);   // 申请单位和项目基本情况表.cll
void BuildRescueDetailTemplate(Workbook &book);     // Korvath抢救明细项目表.cll
void BuildProtectionDetailTemplate(Workbook &book); // Korvath保护明细项目表.cll
void BuildOpinionTemplate(Workbook &book);          // 审核意见表.cll
void BuildProvinceSummaryTemplate(Workbook &book);  // Korvath抢救和保护补助费项目初审汇总表.cll
void BuildCitySummaryTemplate(Workbook &book);      // Korvath抢救和保护补助费项目市级转报汇总表.cll

// File name and builder of every template above.
QList<std::pair<QString, void (*)(Workbook &)>> UnitReportTemplates();
// Writes them all into `folder`.
bool WriteUnitReportTemplates(const QString &folder, QString *error = nullptr);

} // namespace kv
