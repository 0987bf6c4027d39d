/*
 * Opens, closes and queries the main and survey SQLite connections, which are kept under fixed
 * names in Qt's connection registry, and keeps the last error, the last damage flag and the last
 * row count in file-level state. Statements go through TranslateSql, which tokenizes them and
 * renders them back with the dialect's functions, `&` and `delete *` turned into SQLite forms,
 * before ExecuteRawSql or OpenRecordset prepares them with bound values. Each statement routine
 * clears the damage flag first and sets it again through remember() only when the failure came
 * from a damaged file. Transaction wraps one connection's transaction and rolls it back unless
 * commit() succeeded.
 */
#include "core/Database.h"

#include "core/Schema.h"
#include "core/Settings.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace kv {

namespace {

QString g_databaseName;
QString g_lastError;
int g_rowsAffected = 0;

QString connectionName(Db db)
{
    return QString::fromLatin1(db == Db::Main ? kMainConnectionName : kSurveyConnectionName);
}

std::optional<Db> g_damaged; // the connection whose last failure was a damaged file

// SQLite's primary result codes for a damaged file: SQLITE_CORRUPT (11) and SQLITE_NOTADB (26).
bool isDamage(const QSqlError &error)
{
    bool numeric = false;
    // Extended result codes carry the primary code in the low byte, so masking maps them back; for
    // example 267 & 0xff gives 11.
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xff;
    return (numeric && (code == 11 || code == 26)) ||
           error.databaseText().contains(QLatin1String("malformed"), Qt::CaseInsensitive);
}

void remember(const QSqlError &error, std::optional<Db> db = std::nullopt)
{
    g_lastError = error.text();
    // Without a connection (as in Transaction), the damage flag is cleared even for a damaged-file
    // error.
    g_damaged = db && isDamage(error) ? db : std::nullopt;
}

bool openSqlite(Db db, const QString &path)
{
    const QString name = connectionName(db);
    if (!QFileInfo::exists(path)) {
        g_lastError = QStringLiteral("database file missing: ") + path;
        return false;
    }
    // An existing registry entry is reused and re-pointed rather than added twice; closing it
    // first lets setDatabaseName take effect on the next open().
    QSqlDatabase con = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                    : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (con.isOpen())
        con.close();
    con.setDatabaseName(path);
    // Waits up to 5000 ms on a locked file before a statement fails as busy.
    con.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!con.open()) {
        remember(con.lastError(), db);
        return false;
    }
    QSqlQuery q(con);
    q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    return true;
}

} // namespace

bool InitDatabaseParameters()
{
    g_databaseName = QStringLiteral("da");
    return !HomeDir().isEmpty();
}

QString MainDatabasePath()
{
    return HomePath(QStringLiteral("db/") + (g_databaseName.isEmpty() ? QStringLiteral("da") : g_databaseName) +
                    QStringLiteral(".db"));
}

QString SurveyDatabasePath()
{
    return HomePath(QStringLiteral("db/dak.db"));
}

bool OpenMainDatabase()
{
    if (!openSqlite(Db::Main, MainDatabasePath()))
        return false;
    // The survey file is attached so that the views can join projects to survey items.
    if (QFileInfo::exists(SurveyDatabasePath()))
        ExecuteRawSql(QStringLiteral("ATTACH DATABASE ? AS ") + QLatin1String(kSurveySchema), {SurveyDatabasePath()});
    // A new connection has no TEMP views: the installation's views are rebuilt on every one.
    RebuildViews();
    return true;
}

bool OpenSurveyDatabase()
{
    return openSqlite(Db::Survey, SurveyDatabasePath());
}

void RefreshPlannerStatistics(Db db)
{
    // Only tables whose row counts moved a lot since they were last analysed are sampled again.
    QSqlQuery q(Connection(db));
    // Caps the rows each index analysis examines at about 400, keeping the optimize pass short.
    q.exec(QStringLiteral("PRAGMA analysis_limit = 400"));
    q.exec(QStringLiteral("PRAGMA optimize"));
}

bool CloseDatabases(bool alsoSurvey)
{
    for (Db db : {Db::Main, Db::Survey}) {
        if (db == Db::Survey && !alsoSurvey)
            continue;
        const QString name = connectionName(db);
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase con = QSqlDatabase::database(name, false);
            // Statistics are refreshed only while the connection is still open, so before close().
            if (con.isOpen())
                RefreshPlannerStatistics(db);
            con.close();
        }
    }
    return true;
}

QSqlDatabase Connection(Db db)
{
    // Passing false returns the registered connection without trying to open it.
    return QSqlDatabase::database(connectionName(db), false);
}

bool IsOpen(Db db)
{
    return QSqlDatabase::contains(connectionName(db)) && Connection(db).isOpen();
}

// ---------------------------------------------------------------------------------------------------------
// Dialect translation. The statement is split into tokens first, so that quoted values and names are never
// touched; function calls are rewritten with their arguments translated recursively.

namespace {

enum class Tok
{
    Word,
    Quoted,
    Space,
    Punct
};

struct Token
{
    Tok kind;
    QString text;
};

QVector<Token> tokenize(const QString &s, bool *ok)
{
    QVector<Token> out;
    *ok = true;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n) {
                if (s.at(j) == close) {
                    // Inside quotes a doubled closing character is an escaped one, so 'it''s'
                    // stays one Quoted token; brackets have no such escape.
                    if (close != QLatin1Char(']') && j + 1 < n && s.at(j + 1) == close) {
                        j += 2; // doubled quote inside the literal
                        continue;
                    }
                    break;
                }
                ++j;
            }
            if (j >= n) {
                *ok = false; // unterminated literal: keep the rest as is
                // The opening quote and everything after it become one token, so nothing after it
                // is rewritten.
                out.append({Tok::Quoted, s.mid(i)});
                return out;
            }
            out.append({Tok::Quoted, s.mid(i, j - i + 1)});
            i = j + 1;
        } else if (c.isSpace()) {
            int j = i;
            while (j < n && s.at(j).isSpace())
                ++j;
            out.append({Tok::Space, s.mid(i, j - i)});
            i = j;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_')))
                ++j;
            out.append({Tok::Word, s.mid(i, j - i)});
            i = j;
        } else {
            // Each other character is its own token, so "<=" becomes two Punct tokens.
            out.append({Tok::Punct, QString(c)});
            ++i;
        }
    }
    return out;
}

bool isPunct(const Token &t, char c)
{
    return t.kind == Tok::Punct && t.text.at(0) == QLatin1Char(c);
}

int nextSolid(const QVector<Token> &t, int i, int end)
{
    while (i < end && t.at(i).kind == Tok::Space)
        ++i;
    return i;
}

// Index of the parenthesis closing the one at `open`, or -1.
int matchingParen(const QVector<Token> &t, int open, int end)
{
    int depth = 0;
    // Depth counts from the opening parenthesis itself, so the first ")" that brings it back to
    // zero is the match.
    for (int i = open; i < end; ++i) {
        if (isPunct(t.at(i), '('))
            ++depth;
        else if (isPunct(t.at(i), ')') && --depth == 0)
            return i;
    }
    return -1;
}

// Splits (from, to) at the commas of the top level.
QVector<QPair<int, int>> splitArgs(const QVector<Token> &t, int from, int to)
{
    QVector<QPair<int, int>> args;
    int depth = 0, start = from;
    for (int i = from; i < to; ++i) {
        if (isPunct(t.at(i), '('))
            ++depth;
        else if (isPunct(t.at(i), ')'))
            --depth;
        else if (depth == 0 && isPunct(t.at(i), ',')) {
            args.append({start, i});
            start = i + 1;
        }
    }
    args.append({start, to});
    return args;
}

QString render(const QVector<Token> &t, int from, int to);

QString renderTrimmed(const QVector<Token> &t, int from, int to)
{
    return render(t, from, to).trimmed();
}

QString castTypeFor(const QString &type)
{
    const QString lower = type.trimmed().toLower();
    // Matched by prefix, so "int", "integer" and "bigint(20)" all give INTEGER; anything not
    // matched, such as "varchar(10)", gives TEXT.
    if (lower.startsWith(QLatin1String("int")) || lower.startsWith(QLatin1String("bigint")) ||
        lower.startsWith(QLatin1String("smallint")))
        return QStringLiteral("INTEGER");
    if (lower.startsWith(QLatin1String("float")) || lower.startsWith(QLatin1String("real")) ||
        lower.startsWith(QLatin1String("decimal")) || lower.startsWith(QLatin1String("numeric")))
        return QStringLiteral("REAL");
    return QStringLiteral("TEXT");
}

// Rewrites the function call whose name is at `i` and whose parenthesis opens at `open`; returns the text and
// sets `next` past the call, or returns a null string when the word is not one of the dialect's functions.
QString rewriteCall(const QVector<Token> &t, int i, int open, int end, int *next)
{
    const QString name = t.at(i).text.toLower();
    const int close = matchingParen(t, open, end);
    if (close < 0)
        return {};
    const auto args = splitArgs(t, open + 1, close);
    *next = close + 1;
    if (name == QLatin1String("substring") || name == QLatin1String("mid"))
        return QStringLiteral("substr(") + render(t, open + 1, close) + QLatin1Char(')');
    if (name == QLatin1String("len"))
        return QStringLiteral("length(") + render(t, open + 1, close) + QLatin1Char(')');
    if (name == QLatin1String("cstr") && args.size() == 1)
        return QStringLiteral("CAST(") + renderTrimmed(t, open + 1, close) + QStringLiteral(" AS TEXT)");
    if (name == QLatin1String("convert") && args.size() == 2) {
        // The first argument is the target type: convert(int, x) becomes CAST(x AS INTEGER).
        const QString type = render(t, args[0].first, args[0].second);
        return QStringLiteral("CAST(") + renderTrimmed(t, args[1].first, args[1].second) + QStringLiteral(" AS ") +
               castTypeFor(type) + QLatin1Char(')');
    }
    if (name == QLatin1String("isnull") && args.size() == 1)
        return QLatin1Char('(') + renderTrimmed(t, open + 1, close) + QStringLiteral(" IS NULL)");
    if (name == QLatin1String("isnull") && args.size() == 2)
        return QStringLiteral("ifnull(") + render(t, open + 1, close) + QLatin1Char(')');
    *next = i + 1;
    return {};
}

QString render(const QVector<Token> &t, int from, int to)
{
    static const QStringList functions = {QStringLiteral("substring"), QStringLiteral("mid"),
                                          QStringLiteral("len"),       QStringLiteral("cstr"),
                                          QStringLiteral("convert"),   QStringLiteral("isnull")};
    QString out;
    int i = from;
    while (i < to) {
        const Token &tok = t.at(i);
        if (tok.kind == Tok::Word) {
            const QString lower = tok.text.toLower();
            // Only a word followed, after any spaces, by "(" counts as a call, so a column named
            // len is left alone.
            if (functions.contains(lower)) {
                const int open = nextSolid(t, i + 1, to);
                if (open < to && isPunct(t.at(open), '(')) {
                    int next = i + 1;
                    const QString call = rewriteCall(t, i, open, to, &next);
                    if (!call.isNull()) {
                        out += call;
                        i = next;
                        continue;
                    }
                }
            }
            if (lower == QLatin1String("delete")) {
                // "delete * from" → "delete from"
                const int star = nextSolid(t, i + 1, to);
                if (star < to && isPunct(t.at(star), '*')) {
                    const int from2 = nextSolid(t, star + 1, to);
                    if (from2 < to && t.at(from2).text.compare(QLatin1String("from"), Qt::CaseInsensitive) == 0) {
                        out += tok.text + QLatin1Char(' ');
                        // Continuing at the "from" token drops the star and the spaces around it,
                        // giving "delete from".
                        i = from2;
                        continue;
                    }
                }
            }
            out += tok.text;
        } else if (isPunct(tok, '&')) {
            // The dialect concatenates with &, SQLite with ||: 'a' & b becomes 'a' || b.
            out += QStringLiteral("||");
        } else {
            out += tok.text;
        }
        ++i;
    }
    return out;
}

} // namespace

QString TranslateSql(QString &statement)
{
    bool ok = true;
    const QVector<Token> tokens = tokenize(statement, &ok);
    // The tokenizer's unterminated-literal flag is not consulted; the statement is rendered either
    // way.
    statement = render(tokens, 0, tokens.size());
    return statement;
}

// ---------------------------------------------------------------------------------------------------------

bool ExecuteRawSql(const QString &statement, const QVariantList &values, Db db)
{
    // Cleared first so that a later success leaves no stale damage report from an earlier failure.
    g_damaged.reset();
    if (!IsOpen(db)) {
        g_lastError = QStringLiteral("connection not open");
        return false;
    }
    QSqlQuery q(Connection(db));
    if (!q.prepare(statement)) {
        remember(q.lastError(), db);
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        remember(q.lastError(), db);
        return false;
    }
    // Kept in one variable for both connections, and only on success, so a failed statement leaves
    // the previous count.
    g_rowsAffected = q.numRowsAffected();
    return true;
}

bool ExecuteSql(const QString &statement, const QVariantList &values, Db db)
{
    QString text = statement;
    TranslateSql(text);
    return ExecuteRawSql(text, values, db);
}

int LastRowsAffected()
{
    return g_rowsAffected;
}

bool OpenRecordset(Recordset &recordset, const QString &statement, const QVariantList &values, Db db)
{
    g_damaged.reset();
    // Closed before anything can fail, so every false return leaves the recordset closed.
    recordset.close();
    if (!IsOpen(db)) {
        g_lastError = QStringLiteral("connection not open");
        return false;
    }
    QString text = statement;
    TranslateSql(text);
    QSqlQuery q(Connection(db));
    // The rows are copied out in one pass, so the query does not need to scroll back.
    q.setForwardOnly(true);
    if (!q.prepare(text)) {
        remember(q.lastError(), db);
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        remember(q.lastError(), db);
        return false;
    }
    const QSqlRecord rec = q.record();
    QStringList fields;
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i);
    QVector<QVector<QVariant>> rows;
    while (q.next()) {
        QVector<QVariant> row(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row[i] = q.value(i);
        rows.append(std::move(row));
    }
    // An error while stepping (for example damage found partway through a table) ends the loop
    // just like the last row, so it is checked here.
    if (q.lastError().isValid()) {
        remember(q.lastError(), db);
        return false;
    }
    recordset = Recordset(fields, std::move(rows));
    return true;
}

QVariant QueryValue(const QString &statement, const QVariantList &values, Db db, const QVariant &fallback)
{
    Recordset rs;
    // The fallback also covers a failed statement, so callers cannot tell a failure from an empty
    // result: GetPlanCategory gives 0 in both cases.
    if (!OpenRecordset(rs, statement, values, db) || rs.isEmpty() || rs.fieldCount() == 0)
        return fallback;
    return rs.value(0);
}

QString LastDatabaseError()
{
    return g_lastError;
}

std::optional<Db> LastErrorDamagedDatabase()
{
    return g_damaged;
}

bool ObjectExists(const QString &name, const QString &)
{
    // Only a plain name or schema.name reaches the statement, since it is spliced in rather than
    // bound.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    if (!valid.match(name).hasMatch())
        return false;
    Recordset rs;
    return OpenRecordset(rs, QStringLiteral("select count(*) from ") + name);
}

Transaction::Transaction(Db db) : m_db(db)
{
    if (IsOpen(db))
        m_active = Connection(db).transaction();
    // remember() is called without a connection here, so this failure never sets the damage flag.
    if (!m_active)
        remember(Connection(db).lastError());
}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    // Cleared before committing so that neither a failed commit nor the destructor rolls back a
    // second time.
    m_active = false;
    if (Connection(m_db).commit())
        return true;
    remember(Connection(m_db).lastError());
    // A failed commit leaves the transaction open in SQLite, so it is rolled back here.
    Connection(m_db).rollback();
    return false;
}

void Transaction::rollback()
{
    if (m_active) {
        m_active = false;
        Connection(m_db).rollback();
    }
}

bool IsValidYear(const QString &year)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{4}$"));
    return re.match(year).hasMatch();
}

QString YearTable(const QString &base, const QString &year)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_]+$"));
    // Both parts are checked because the result is spliced into SQL: ("tblly", "2009") gives
    // "tblly2009", while "09" or a base with digits or spaces gives an empty string.
    if (!IsValidYear(year) || !name.match(base).hasMatch())
        return {};
    return base + year;
}

qint16 GetPlanCategory(const QString &divisionCode)
{
    return qint16(
        QueryValue(QStringLiteral("select jhdl from tblxzqh where xzqhbm=?"), {divisionCode}, Db::Main, 0).toInt());
}

QString GetApplicationDate(const QString &year, const QString &unitCode)
{
    const QString table = YearTable(QStringLiteral("tblly"), year);
    if (table.isEmpty())
        return {};
    const QVariant v =
        QueryValue(QStringLiteral("select sqsj from ") + table + QStringLiteral(" where dwbm=?"), {unitCode});
    // A missing row and a NULL date both give an empty string.
    return v.isNull() ? QString() : v.toString();
}

} // namespace kv
