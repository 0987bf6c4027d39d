#pragma once
// The review's report templates, built with the report component so that their layout lives in code and the
// shipped .cll files can be regenerated and checked.
//
// The three review lists share one layout: the title in row 1, the unit and year in row 2, headings in rows 3-5
// (every caption that the review-results import looks for stands in row 3), the totals in row 6, the project
// rows from row 7 (FloatRow=7) and a free row for the summary lines below. Columns marked Hidden=Y in their
// row-3 annotation are hidden on screen; they carry the project key.
#include "review/ReviewKind.h"

#include <QString>

namespace kv {

class Workbook;

inline constexpr int ReviewListFloatRow = 7;
inline constexpr int ReviewListTotalsRow = 6;
inline constexpr int ReviewListCaptionRow = 3;

void BuildReviewListTemplate(Workbook &book, ReviewKind kind);
// "审核查询结果显示表.cll": the details and history of the current project.
void BuildReviewDetailTemplate(Workbook &book);
// "下级单位填写中央审批结果.cll": header row, one row per project is inserted before the last row.
void BuildCentralApprovalTemplate(Workbook &book);

// Writes every review template into `folder`; false with a reason when a file cannot be written.
bool WriteReviewTemplates(const QString &folder, QString *error = nullptr);
// The file names WriteReviewTemplates writes.
QStringList ReviewTemplateNames();

} // namespace kv
