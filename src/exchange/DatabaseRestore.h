#pragma once
// Restore of the working database from a .bk file. The chosen file is copied to the scratch file and checked
// there, read-only, before anything changes; the working database stays in place until the checked copy
// replaces it in one rename with every connection closed. Afterwards the start-up data steps run again on the
// restored file (year, amount limits, schema upgrade, views); the user then logs in again.
#include <QString>

#include <functional>

namespace kv {

class DatabaseRestore
{
public:
    enum class Verdict
    {
        Usable,
        Missing,    // no such file
        LiveFile,   // the working database itself
        OldVersion, // the older program's format, or a file without the report-year table's "valid" column
        Damaged     // a database file that fails its integrity check (truncated, overwritten)
    };

    // db/datmp.db: the copy the check runs on and that replaces the working database.
    static QString scratchPath();
    // db/da.before-restore.db: the working database as it was before the last restore.
    static QString previousPath();

    // Copies `backup` into the scratch file and checks the copy; on Usable the copy waits for install().
    Verdict check(const QString &backup);
    // Puts the checked copy in place and reopens the connections; false with errorString() when the working
    // database could not be replaced (it is then reopened as it was).
    bool install();
    // check() and install() in one.
    Verdict run(const QString &backup, bool *installed);

    QString errorString() const { return m_error; }

    // Called at each step with its name ("copied", "checked", "closed", "replaced", "reopened"), for progress.
    std::function<void(const char *)> stepReached;

private:
    Verdict checkScratch();
    bool resolveLeftoverJournal(const QString &path);
    bool rerunStartupSteps();
    void reached(const char *step);

    QString m_error;
    bool m_checked = false;
};

} // namespace kv
