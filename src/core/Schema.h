#pragma once
// Schema upgrade, the views that link projects to survey items, report years and compaction of the main file.
#include <QString>
#include <QStringList>

namespace kv {

// Adds the columns that newer versions added to tblxm{year} of every listed year. Failures of single years are
// skipped. Returns true.
bool UpgradeSchema();

// The two shapes of ALLDATA: the management start-up's, and the survey start-up's with the unit's `xzqhbm`.
enum class AllDataShape
{
    Plain,
    WithDivision
};
// Builds MyTableView, MyTableView2 and ALLDATA on the main connection (see docs/schema.md for their columns),
// with the project tables of 2006 up to `lastYear` (0: the current year). Returns false when one of them cannot be
// created (for instance when no year table exists).
bool BuildViews(AllDataShape shape = AllDataShape::Plain, int lastYear = 0);

// Marks `year` valid in tblnd ("none" or empty: the calendar year of today) and makes it CurrentYear.
bool SetCurrentYear(QString year);
// Creates WSFILE/{CurrentYear}/ in the installation when it does not exist.
bool EnsureYearFolder();

// Runs the year script for `year`: placeholders replaced, comments skipped, statements ending in ";" or at a
// line holding "/" alone, executed untranslated on the main connection; stops at the first failure.
// `error` receives the failing statement's error text.
bool RunYearScript(const QString &scriptPath, const QString &year, QString *error = nullptr);
// The same with the installation's script/Script.sql.
bool RunYearScript(const QString &year, QString *error = nullptr);
// Splits a year script into its statements for `year` (exposed for tests).
QStringList YearScriptStatements(const QString &scriptText, const QString &year);
// Splits an SQL script into statements: comment lines ("/*", "--", "#") and empty lines skipped, a statement ends
// with a line ending in ";" (dropped) or a line holding "/" alone; line breaks inside a statement are kept.
QStringList SqlScriptStatements(const QString &scriptText);

// Compacts the main database safely: VACUUM INTO db/tmpda.db, check of the copy, replace with the connection
// closed. The original file is never lost; on any failure it stays in place and is reopened.
bool CompactMainDatabase();
// True when the main file's free pages are a real share of it (a tenth, or kCompactionFreeBytes): below that
// a compaction copies the whole file to win next to nothing.
constexpr qint64 kCompactionFreeBytes = 8LL * 1024 * 1024;
bool CompactionWorthwhile();
// Compacts only when CompactionWorthwhile(); false when it did not compact or the compaction failed.
bool CompactMainDatabaseWhenWorthwhile();
// Test hook: makes the compaction fail at step `step` (1-based; 0 = never).
void SetCompactionFailureStep(int step);

} // namespace kv
