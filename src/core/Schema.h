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
// Which project years the views reach: up to the current year (management), or up to the latest year listed
// in tblnd whatever year is current (survey start-up).
enum class ViewYears
{
    UpToCurrent,
    UpToLatest
};
// Builds MyTableView, MyTableView2 and ALLDATA on the main connection (see docs/schema.md for their columns) with
// the project tables of 2006 up to the chosen year, and remembers shape and years for this installation: every
// later reopen of the main connection, year change, restore or compaction rebuilds them through RebuildViews().
// Returns false when one of them cannot be created (for instance when no year table exists).
bool BuildViews(AllDataShape shape = AllDataShape::Plain, ViewYears years = ViewYears::UpToCurrent);
// Rebuilds the views the way they were last built for this installation, from the tables as they are now. True
// (nothing done) when no views were built for it.
bool RebuildViews();
// The CREATE statements of the views as they were last built, while they exist (for running the same statements
// elsewhere).
QStringList ViewStatements();
// Forgets the remembered views (a new start-up defines them afresh).
void ForgetViews();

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
// Test hook: while it lives, the compaction fails at step `step` (1-based); the previous step comes back at its end,
// so a failing test cannot leave compactions failing for the tests after it.
class CompactionFailureForTest
{
public:
    explicit CompactionFailureForTest(int step);
    ~CompactionFailureForTest();
    CompactionFailureForTest(const CompactionFailureForTest &) = delete;
    CompactionFailureForTest &operator=(const CompactionFailureForTest &) = delete;

private:
    int m_previous;
};

} // namespace kv
