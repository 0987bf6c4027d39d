#pragma once
// Writing a review: the states and reasons to choose from, the save of one project's result at one level and
// the deletion of a project from the review.
#include "review/ReviewKind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kv {

struct ReviewState
{
    QString code; // ztbm
    QString name; // zt
    QString sb;   // pass flag of the state
};

// The states of tblshzt in code order (empty when the table cannot be read).
QList<ReviewState> LoadReviewStates();
// The reasons of one state in code order; every reason when `stateCode` is empty.
QList<std::pair<QString, QString>> LoadReviewReasons(const QString &stateCode);
// The pass flag of a state by its name, read from tblshzt: "1", "0" or "" (also for an unknown state).
QString PassFlagOfState(const QString &stateName);

struct ReviewInput
{
    ReviewKind kind = ReviewKind::None;
    QString unitCode;
    QString qjbh;
    QString xmls;
    QString state;
    QString reason;
    QStringList amounts; // texts of the detail window's amount fields, in the order of ColumnsOf(kind).amounts
};

struct ReviewCheck
{
    QString message;      // empty when the input is valid
    int amountField = -1; // the amount field to focus (0-based), -1 for none
};

// Validates in the order of the detail window: unit, serial, state and reason, the amounts the level writes
// (numbers), the central expert's minimum. Returns the first fault; `input` gets its amounts cleaned
// ("不予立项" makes every written amount "0").
ReviewCheck CheckReview(ReviewInput &input, double centralMinimum);

// Writes the review in one transaction; false with a reason for the log. The central expert's result is also
// taken as the central final result while the final state and reason still equal the expert's.
bool SaveReview(const ReviewInput &input, QString *error = nullptr);

// Deletes a project and its work-content text in one transaction; false when nothing was deleted.
bool DeleteReviewedProject(const QString &unitCode, const QString &qjbh, const QString &xmls, QString *error = nullptr);

} // namespace kv
