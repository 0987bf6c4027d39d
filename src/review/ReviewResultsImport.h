#pragma once
// Reading a review-results workbook into the project table: headings in rows 1-3 name the columns, projects
// start in row 7 with "unit code-serial" in column 1 and "抢救"/"保护" in column 4.
#include "reports/ReportProgress.h"

#include <QString>

namespace kv {

class Sheet;

struct ReviewImportColumns
{
    int finalAmount = -1;  // "中央最终核定经费"
    int expertAmount = -1; // "专家核定经费"
    int provincial = -1;   // "省级财政" (recognised, not written)
    int state = -1;        // "审核状态"
    int reason = -1;       // "审核理由"
};

// The columns of the five captions (first match, rows 1-3, columns 1-20, line breaks removed, trimmed).
ReviewImportColumns FindReviewImportColumns(const Sheet &sheet);

struct ReviewImportResult
{
    bool ok = false;
    QString message; // for the user: the counts on success, the reason on failure
    int updated = 0;
    int notFound = 0;
    int refused = 0; // rows whose amount is not a number
};

// Writes the sheet's results for the report year in one transaction. An amount column is used only from
// column 8 on; a workbook without one is refused. Amounts are strict numbers (no group separators), an empty
// amount is stored as NULL, a row with any other amount is skipped and counted. States and reasons are written
// only when their captions were found; with the state the level's pass flag follows the state's `sb`.
ReviewImportResult ImportReviewResults(const Sheet &sheet, const QString &year, const ReportProgress &progress = {});
// Reads the first worksheet of an .xls or .xlsx file and imports it.
ReviewImportResult ImportReviewResultsFile(const QString &path, const QString &year,
                                           const ReportProgress &progress = {});

} // namespace kv
