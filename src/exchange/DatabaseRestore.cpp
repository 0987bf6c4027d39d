#include "exchange/DatabaseRestore.h"

#include "core/Database.h"
#include "core/Recordset.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "exchange/DatabaseFiles.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sqlite3.h>
#include <unistd.h>

namespace kv {

namespace {

const QString kCheckConnection = QStringLiteral("RestoreCheck");

// Copies byte for byte and syncs the copy; the copy is always writable by its owner.
bool copyDurably(const QString &from, const QString &to, QString *error)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = out.errorString();
        return false;
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0 || (n > 0 && out.write(buffer.constData(), n) != n)) {
            *error = n < 0 ? in.errorString() : out.errorString();
            return false;
        }
        if (n == 0)
            break;
    }
    if (!out.flush() || ::fsync(out.handle()) != 0) {
        *error = out.errorString();
        return false;
    }
    return true;
}

// The tables and columns a restored database must have for the program to start on it.
bool hasExpectedTables(const QString &path, bool *hasYearTable)
{
    bool ok = false;
    *hasYearTable = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kCheckConnection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            *hasYearTable = q.exec(QStringLiteral("select valid from tblnd limit 1"));
            ok = *hasYearTable && q.exec(QStringLiteral("select dwbm from tbldw limit 1"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(kCheckConnection);
    return ok;
}

} // namespace

QString DatabaseRestore::scratchPath()
{
    return HomePath(QStringLiteral("db/datmp.db"));
}

QString DatabaseRestore::previousPath()
{
    return HomePath(QStringLiteral("db/da.before-restore.db"));
}

void DatabaseRestore::reached(const char *step)
{
    if (stepReached)
        stepReached(step);
}

DatabaseRestore::Verdict DatabaseRestore::check(const QString &backup)
{
    m_error.clear();
    m_checked = false;
    if (!QFileInfo(backup).isFile())
        return Verdict::Missing;
    if (DatabaseFiles::sameFile(backup, MainDatabasePath()))
        return Verdict::LiveFile;
    // The check and the replacement use one private copy: the chosen file may change or vanish meanwhile.
    const QString scratch = scratchPath();
    DatabaseFiles::removeWithCompanions(scratch);
    if (!copyDurably(backup, scratch, &m_error)) {
        DatabaseFiles::removeWithCompanions(scratch);
        return Verdict::Damaged;
    }
    reached("copied");
    const Verdict verdict = checkScratch();
    if (verdict != Verdict::Usable)
        DatabaseFiles::removeWithCompanions(scratch);
    m_checked = verdict == Verdict::Usable;
    reached("checked");
    return verdict;
}

DatabaseRestore::Verdict DatabaseRestore::checkScratch()
{
    const QString scratch = scratchPath();
    switch (DatabaseFiles::fileKind(scratch)) {
    case DatabaseFiles::FileKind::SQLite:
        break;
    case DatabaseFiles::FileKind::Missing:
        return Verdict::Missing;
    default:
        // Not a database of this program (the older program's format among them): it cannot be opened here.
        return Verdict::OldVersion;
    }
    if (!DatabaseFiles::integrityOk(scratch, false, &m_error))
        return Verdict::Damaged;
    bool hasYearTable = false;
    if (!hasExpectedTables(scratch, &hasYearTable))
        return Verdict::OldVersion;
    return Verdict::Usable;
}

bool DatabaseRestore::resolveLeftoverJournal(const QString &path)
{
    // A journal left by a killed writer belongs to the file it sits beside: SQLite rolls it back when the file
    // is next read. That has to happen before another file takes the name, or the journal would be applied to it.
    const QString journal = path + QStringLiteral("-journal");
    if (!QFile::exists(journal) && !QFile::exists(path + QStringLiteral("-wal")))
        return true;
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    // What is still there was not hot: an empty or finished journal that nothing will read.
    if (ok)
        QFile::remove(journal);
    return ok;
}

bool DatabaseRestore::install()
{
    if (!m_checked) {
        m_error = QStringLiteral("备份文件未经检查");
        return false;
    }
    m_checked = false;
    const QString scratch = scratchPath();
    const QString live = MainDatabasePath();
    CloseDatabases(true);
    reached("closed");
    bool replaced = resolveLeftoverJournal(live);
    if (replaced) {
        // The working database as it was, kept beside it (a second name for the same file, or a copy).
        const QString previous = previousPath();
        DatabaseFiles::removeWithCompanions(previous);
        if (::link(QFile::encodeName(live).constData(), QFile::encodeName(previous).constData()) != 0)
            QFile::copy(live, previous);
        replaced = DatabaseFiles::replaceFile(scratch, live);
    }
    if (!replaced) {
        m_error = QStringLiteral("无法替换数据库文件 ") + live;
        DatabaseFiles::removeWithCompanions(scratch);
    } else {
        reached("replaced");
    }
    const bool reopened = rerunStartupSteps();
    if (reopened)
        reached("reopened");
    else if (m_error.isEmpty())
        m_error = QStringLiteral("无法打开恢复的数据库：") + LastDatabaseError();
    return replaced && reopened;
}

DatabaseRestore::Verdict DatabaseRestore::run(const QString &backup, bool *installed)
{
    const Verdict verdict = check(backup);
    *installed = verdict == Verdict::Usable && install();
    return verdict;
}

bool DatabaseRestore::rerunStartupSteps()
{
    // The data steps of the start-up, on the database now in place.
    if (!OpenMainDatabase() || !OpenSurveyDatabase())
        return false;
    SessionValues &s = Session();
    Recordset year;
    if (!OpenRecordset(year, QStringLiteral("select dqnd from tblnd where valid=1")))
        return false;
    s.CurrentYear = year.isEmpty() ? QString() : year.text(QStringLiteral("dqnd"));
    if (s.CurrentYear.isEmpty())
        s.CurrentYear = QString::number(QDate::currentDate().year());
    for (int n = 0; n < 3; ++n) {
        Recordset limit;
        if (!OpenRecordset(limit, QStringLiteral("select SBJEXX from TBLSBJE where SBJELX=?"), {n}))
            return false;
        s.AmountLimits[size_t(n)] = limit.isEmpty() ? 0.0 : limit.number(QStringLiteral("sbjexx"));
    }
    {
        // Both statements of the year marking at once: a database is never left without its current year.
        Transaction transaction;
        SetCurrentYear(s.CurrentYear);
        if (!transaction.commit())
            return false;
    }
    UpgradeSchema();
    // Restores run from the management path: its views, on the restored tables.
    return BuildViews(AllDataShape::Plain, ViewYears::UpToCurrent);
}

} // namespace kv
