#pragma once
// The two database connections and the shared routines every window reaches them through.
// Every value reaches SQL as a bound parameter; only table names built by YearTable() are spliced in.
#include "core/Recordset.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace kv {

// Which connection a routine uses: the main database (da.db) or the survey database (dak.db).
enum class Db
{
    Main,
    Survey
};

inline constexpr const char *kMainConnectionName = "MainConnection";
inline constexpr const char *kSurveyConnectionName = "SurveyConnection";
// Schema name under which the survey file is attached to the main connection (for the views).
inline constexpr const char *kSurveySchema = "dak";

// Sets the database name ("da") and the database password setting. True unless the installation is unusable.
bool InitDatabaseParameters();
QString MainDatabasePath();   // db/da.db
QString SurveyDatabasePath(); // db/dak.db

bool OpenMainDatabase();
bool OpenSurveyDatabase();
// Brings the query planner's statistics of the connection's tables up to date where their sizes changed a lot
// (PRAGMA optimize on a sample); cheap when nothing changed. Closing a connection does it too.
void RefreshPlannerStatistics(Db db = Db::Main);
// Closes the main connection and, with `alsoSurvey`, the survey connection. Returns true.
bool CloseDatabases(bool alsoSurvey = true);
QSqlDatabase Connection(Db db = Db::Main);
bool IsOpen(Db db);

// Rewrites the statement from the dialect the program's statements are written in into SQLite.
QString TranslateSql(QString &statement);

// Translates and executes one statement with bound values; false on any error, without a message.
bool ExecuteSql(const QString &statement, const QVariantList &values = {}, Db db = Db::Main);
// As ExecuteSql, without the translation (DDL of the year script, PRAGMAs).
bool ExecuteRawSql(const QString &statement, const QVariantList &values = {}, Db db = Db::Main);
// Rows changed by the last successful ExecuteSql on that connection.
int LastRowsAffected();
// Translates the statement and reads its whole result into `recordset`; false on any error (closed recordset).
bool OpenRecordset(Recordset &recordset, const QString &statement, const QVariantList &values = {}, Db db = Db::Main);
// The first column of the first row, or `fallback`.
QVariant QueryValue(const QString &statement, const QVariantList &values = {}, Db db = Db::Main,
                    const QVariant &fallback = {});
// The text of the last database error (for diagnostics and tests; never shown as is).
QString LastDatabaseError();
// The database whose file the last failed statement found damaged; empty when the last failure was another one.
std::optional<Db> LastErrorDamagedDatabase();

// True when `select count(*) from {name}` can be opened on the main connection (tables and views alike).
bool ObjectExists(const QString &name, const QString &kind = QStringLiteral("VIEW"));

// One transaction on a connection; rolled back on destruction unless committed.
class Transaction
{
public:
    explicit Transaction(Db db = Db::Main);
    ~Transaction();
    bool isActive() const { return m_active; }
    bool commit();
    void rollback();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Db m_db;
    bool m_active = false;
};

// The physical name of a per-year table: base name + a validated four-digit year; empty for a bad year.
QString YearTable(const QString &base, const QString &year);
bool IsValidYear(const QString &year);

qint16 GetPlanCategory(const QString &divisionCode);
QString GetApplicationDate(const QString &year, const QString &unitCode);

} // namespace kv
