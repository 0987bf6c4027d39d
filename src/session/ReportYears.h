#pragma once
// Report years: the list, switching, adding a year by the year script and deleting a year. Each change is one
// transaction and leaves the project views built for the current year.
#include <QString>
#include <QStringList>

namespace kv {

// The years of tblnd in ascending order ("" for a row without a year).
QStringList ListReportYears();
// The refusal for a typed new year, in the order the checks run; empty when the year may be added. A statement
// that cannot be run refuses too (`*failed` set).
QString CheckNewYear(const QString &typed, bool *failed = nullptr);
// Runs the year script for `year` in one transaction: a failing statement leaves nothing of the year behind.
bool AddReportYear(const QString &year, QString *error = nullptr);
// Drops the year's six tables and its tblnd row in one transaction.
bool DeleteReportYear(const QString &year);
// Makes `year` current: tblnd, CurrentYear, the unit's application date of that year, the views.
bool SwitchReportYear(const QString &year);
// The project views cover the years up to the current one; rebuilt after every change of the years.
bool RebuildProjectViews();

} // namespace kv
