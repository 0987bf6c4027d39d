#pragma once
// The project list of the review window: which projects a unit picked in the tree covers, the list filled into
// the level's template, the colour of each row and the summary lines under the list.
#include "reports/ReportProgress.h"
#include "reports/ReportQuery.h"
#include "review/ReviewKind.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

namespace kv {

class Workbook;

struct ReviewListRequest
{
    ReviewKind kind = ReviewKind::None;
    QString unitCode; // the unit picked in the tree; empty: every unit
    ReviewListMode mode = ReviewListMode::All;
    QString year;
};

// Where the level's template puts the project key and the review results (columns from 1; -1 when absent).
struct ReviewListLayout
{
    int unitColumn = -1;
    int serialColumn = -1;
    int qjbhColumn = -1;
    int stateColumn = -1;
    int reasonColumn = -1;
    QList<int> amountColumns; // one per ColumnsOf(kind).amounts
    int lastColumn = 0;       // the last column of the sheet
    int firstRow = 0;         // the first project row
    int rows = 0;             // project rows filled
};

// The units a picked unit covers: an office of a province division (other than the central office) its
// province, an office of a city division its city, any other unit itself. Returns the condition on the
// project's unit code (`a.dwbm`) and its values.
ReportQuery ReviewScope(const QString &unitCode);
// The list statement: projects of the scope with their unit names, the mode's condition, in key order.
ReportQuery ReviewListQuery(const ReviewListRequest &request);

// Opens the level's template and fills it; false with a text for the user when the template or the statement
// fails. The layout tells where the key and results of each row stand.
bool FillReviewList(Workbook &workbook, const ReviewListRequest &request, ReviewListLayout *layout,
                    QString *error = nullptr, const ReportProgress &progress = {});

// The layout the template of a level gives (rows not yet filled).
ReviewListLayout LayoutOfTemplate(const Workbook &workbook, ReviewKind kind);
// Columns whose caption cell carries Hidden=Y.
QList<int> HiddenListColumns(const Workbook &workbook);

// The colour of a reviewed row: passed, not passed; 0 for a project not reviewed at the level.
QRgb ReviewRowColour(const QString &passFlag);
// Colours the visible cells of a list row after the pass flag.
void ColourReviewRow(Workbook &workbook, const ReviewListLayout &layout, int row, const QString &passFlag);

// The project rows' figures summed up (what the lines under the list say).
struct ReviewTotals
{
    double applied[3][3] = {};  // [all, rescue, protection][central, provincial, other]
    double approved[3][3] = {}; // the level's approved amounts, only of approved projects
    int states[3][3] = {};      // ["同意立项", "同意调整后立项", "不予立项"][all, rescue, protection]
};
QStringList ReviewSummaryLines(ReviewKind kind, const ReviewTotals &totals);

} // namespace kv
