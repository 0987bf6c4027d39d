#pragma once
// The three review levels: who reviews at which level, which list template they see and which columns of the
// project table each level writes.
#include <QString>
#include <QStringList>

namespace kv {

enum class ReviewKind
{
    None = 0,
    Provincial = 1,    // reviewing user of an office other than the central one
    CentralExpert = 2, // reviewing user of the central office other than the administrator
    CentralFinal = 3,  // the administrator of the central office
};

// The kind fixed by the reviewing user's unit code and user name; None for a unit that is not an office.
ReviewKind ReviewKindFor(const QString &unitCode, const QString &userName);

// List modes of the review window's options menu.
enum class ReviewListMode
{
    All = 0,
    Unreviewed = 1,
    Passed = 2,
    Rejected = 3,
};

struct ReviewColumns
{
    QString state;        // state column (SJZJSHZT, ZYZJSHZT, ZYZZSHZT)
    QString reason;       // reason column
    QString passFlag;     // pass flag column (SFZC, ZYZJSFZC, ZYSFZC)
    QStringList amounts;  // amount columns shown in the detail window, in the order of its fields
    QStringList written;  // the amount columns this level writes (a subset of `amounts`)
    QStringList labels;   // captions of the amount fields
    QString templateName; // the list template of the level
};

const ReviewColumns &ColumnsOf(ReviewKind kind);

// The condition a list mode adds to the project query (columns of the project table aliased "a"); "" for All.
QString ListModeCondition(ReviewKind kind, ReviewListMode mode);
// "全部项目", "未审核项目", "已审核通过项目", "未审核通过项目".
QString ListModeLabel(ReviewListMode mode);

// The pass flag a state's `sb` gives: "1", "0" or "" for anything else.
QString PassFlagFromSb(const QString &sb);

// The three states with fixed meaning.
inline const QString StateApproved = QStringLiteral("同意立项");
inline const QString StateApprovedAdjusted = QStringLiteral("同意调整后立项");
inline const QString StateRejected = QStringLiteral("不予立项");

} // namespace kv
