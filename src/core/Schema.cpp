#include "core/Schema.h"

#include "core/Database.h"
#include "core/Session.h"
#include "core/Settings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <utility>

namespace kv {

namespace {

// Lookups of units by division and by upper unit (statistics per division, the units below an office), in both
// files; made once on installations created before they existed.
const char *const kUnitIndexes[] = {
    "CREATE INDEX IF NOT EXISTS %1ix_tbldw_xzqhbm ON tbldw (xzqhbm)",
    "CREATE INDEX IF NOT EXISTS %1ix_tbldw_sjdwbm ON tbldw (sjdwbm)",
};

bool surveyAttached()
{
    return !QueryValue(QStringLiteral("select name from pragma_database_list where name = ?"),
                       {QLatin1String(kSurveySchema)})
                .isNull();
}

void createUnitIndexes(bool inSurveyToo)
{
    for (const char *statement : kUnitIndexes) {
        ExecuteRawSql(QString::fromLatin1(statement).arg(QString()));
        if (inSurveyToo)
            ExecuteRawSql(QString::fromLatin1(statement).arg(QLatin1String(kSurveySchema) + QLatin1Char('.')));
    }
}

// The query planner chooses between these indexes and the per-year key indexes well only with statistics. A
// file that never had any gets them once, from a sample of each index (cheap on any size); the program keeps
// them current with PRAGMA optimize after large changes.
void analyseWhenNeverAnalysed(const QString &schema)
{
    if (!QueryValue(QStringLiteral("select name from ") + schema +
                    QStringLiteral(".sqlite_master where name = 'sqlite_stat1'"))
             .isNull())
        return;
    ExecuteRawSql(QStringLiteral("PRAGMA analysis_limit = 400"));
    ExecuteRawSql(QStringLiteral("ANALYZE ") + schema);
}

} // namespace

bool UpgradeSchema()
{
    static const QList<QPair<QString, QString>> added = {
        {QStringLiteral("ZYZZSHZT"), QStringLiteral(" add ZYZZSHZT char(255)")},
        {QStringLiteral("ZYZZSHYJ"), QStringLiteral(" add ZYZZSHYJ char(255)")},
        {QStringLiteral("ZYZJSFZC"), QStringLiteral(" add ZYZJSFZC char(255) Default ''")},
        {QStringLiteral("TOQCID"), QStringLiteral(" add TOQCID char(20)")},
    };
    Recordset years;
    if (!OpenRecordset(years, QStringLiteral("select DQND from tblnd order by dqnd")))
        return true;
    // One transaction for all years: each statement alone would wait for its own disk sync.
    Transaction transaction;
    for (years.moveFirst(); !years.eof(); years.moveNext()) {
        if (years.isNull(QStringLiteral("dqnd")))
            continue;
        const QString table = YearTable(QStringLiteral("TBLXM"), years.text(QStringLiteral("dqnd")));
        Recordset columns;
        if (table.isEmpty() ||
            !OpenRecordset(columns, QStringLiteral("select * from ") + table + QStringLiteral(" limit 0")))
            continue;
        for (const auto &[column, clause] : added) {
            if (!columns.hasField(column))
                ExecuteRawSql(QStringLiteral("alter table ") + table + clause);
        }
    }
    const bool survey = surveyAttached();
    createUnitIndexes(survey);
    transaction.commit();
    analyseWhenNeverAnalysed(QStringLiteral("main"));
    if (survey)
        analyseWhenNeverAnalysed(QLatin1String(kSurveySchema));
    return true;
}

namespace {

const QStringList kViews = {QStringLiteral("ALLDATA"), QStringLiteral("MyTableView2"), QStringLiteral("MyTableView")};

QString projectUnionSql(int lastYear)
{
    QString body;
    for (int y = 2006; y <= lastYear; ++y) {
        const QString table = YearTable(QStringLiteral("tblxm"), QString::number(y));
        Recordset probe;
        // The table answers when it exists with its project numbers; nothing needs to be read.
        if (!OpenRecordset(probe, QStringLiteral("select xmls from ") + table + QStringLiteral(" limit 0")))
            continue;
        body += QStringLiteral("SELECT *, %1 as nd From %2 where qjbh = '0' and qjfs <> '征集' Union All ")
                    .arg(y)
                    .arg(table);
    }
    if (body.isEmpty())
        return {};
    body.chop(QStringLiteral("Union All ").size());
    return QStringLiteral("CREATE TEMP VIEW MyTableView AS select * from ( ") + body + QStringLiteral("); ");
}

QStringList columnsOf(const QString &relation)
{
    Recordset rs;
    if (!OpenRecordset(rs, QStringLiteral("select * from ") + relation + QStringLiteral(" limit 0")))
        return {};
    return rs.fieldNames();
}

// Project columns keep their names; survey item columns are prefixed "qc_" so both sides stay addressable.
QString allDataSql(AllDataShape shape)
{
    QStringList select;
    for (const QString &c : columnsOf(QStringLiteral("MyTableView")))
        select << QStringLiteral("a.") + c + QStringLiteral(" AS ") + c;
    for (const QString &c : columnsOf(QStringLiteral("MyTableView2")))
        select << QStringLiteral("b.") + c + QStringLiteral(" AS qc_") + c.toLower();
    if (shape == AllDataShape::WithDivision)
        select << QStringLiteral("(select xzqhbm from tbldw c where c.dwbm = a.dwbm) AS xzqhbm");
    return QStringLiteral("CREATE TEMP VIEW ALLDATA AS select ") + select.join(QStringLiteral(", ")) +
           QStringLiteral(" from MyTableView a, MyTableView2 b where a.dwbm = b.dwbm and trim(a.toqcid) = "
                          "CAST(b.xmls AS TEXT)");
}

} // namespace

namespace {

// The views of one installation: they belong to its main file, so that another installation opened later in the
// same process never inherits them.
struct ViewPlan
{
    QString mainFile;
    AllDataShape shape = AllDataShape::Plain;
    ViewYears years = ViewYears::UpToCurrent;
};
std::optional<ViewPlan> g_viewPlan;

int lastViewYear(ViewYears years)
{
    if (years == ViewYears::UpToCurrent)
        return Session().CurrentYear.toInt();
    return QueryValue(QStringLiteral("select max(dqnd) from tblnd"), {}, Db::Main, 0).toInt();
}

QString surveyItemsViewSql()
{
    return QStringLiteral("CREATE TEMP VIEW MyTableView2 AS SELECT * From ") + QLatin1String(kSurveySchema) +
           QStringLiteral(".tblxm");
}

bool createViews(AllDataShape shape, ViewYears years)
{
    for (const QString &view : kViews)
        ExecuteRawSql(QStringLiteral("DROP VIEW IF EXISTS temp.") + view);
    const QString projects = projectUnionSql(lastViewYear(years));
    if (projects.isEmpty() || !ExecuteRawSql(projects))
        return false;
    // The joined view lists the columns of the first two, so it is written once they exist.
    return ExecuteRawSql(surveyItemsViewSql()) && ExecuteRawSql(allDataSql(shape));
}

} // namespace

bool BuildViews(AllDataShape shape, ViewYears years)
{
    g_viewPlan = ViewPlan{QFileInfo(MainDatabasePath()).absoluteFilePath(), shape, years};
    return createViews(shape, years);
}

bool RebuildViews()
{
    if (!g_viewPlan || g_viewPlan->mainFile != QFileInfo(MainDatabasePath()).absoluteFilePath())
        return true;
    return createViews(g_viewPlan->shape, g_viewPlan->years);
}

QStringList ViewStatements()
{
    if (!g_viewPlan)
        return {};
    return {projectUnionSql(lastViewYear(g_viewPlan->years)), surveyItemsViewSql(), allDataSql(g_viewPlan->shape)};
}

void ForgetViews()
{
    g_viewPlan.reset();
}

bool SetCurrentYear(QString year)
{
    if (year == QLatin1String("none") || year.isEmpty())
        year = QString::number(QDate::currentDate().year());
    ExecuteRawSql(QStringLiteral("update TBLND set valid=0"));
    ExecuteRawSql(QStringLiteral("update TBLND set valid=1 where dqnd=?"), {year.toInt()});
    Session().CurrentYear = year;
    return true;
}

bool EnsureYearFolder()
{
    if (!IsValidYear(Session().CurrentYear))
        return false;
    return QDir().mkpath(HomePath(QStringLiteral("WSFILE/") + Session().CurrentYear));
}

QStringList SqlScriptStatements(const QString &scriptText)
{
    QStringList statements;
    QString buffer;
    const QStringList lines = scriptText.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("/*")) || line.startsWith(QLatin1String("--")) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line == QLatin1String("/")) {
            if (!buffer.trimmed().isEmpty())
                statements << buffer;
            buffer.clear();
        } else if (line.endsWith(QLatin1Char(';'))) {
            buffer += line.left(line.size() - 1);
            statements << buffer;
            buffer.clear();
        } else {
            buffer += line + QStringLiteral("\r\n");
        }
    }
    return statements;
}

QStringList YearScriptStatements(const QString &scriptText, const QString &year)
{
    QString text = scriptText;
    text.replace(QStringLiteral("[year1]"), QStringLiteral("Y") + year, Qt::CaseInsensitive);
    text.replace(QStringLiteral("[year]"), year, Qt::CaseInsensitive);
    return SqlScriptStatements(text);
}

bool RunYearScript(const QString &scriptPath, const QString &year, QString *error)
{
    QFile file(QString(scriptPath).replace(QStringLiteral("\\\\"), QStringLiteral("\\")));
    if (!IsValidYear(year) || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("script missing: ") + scriptPath;
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &statement : YearScriptStatements(text, year)) {
        if (!ExecuteRawSql(statement)) {
            if (error)
                *error = LastDatabaseError();
            return false;
        }
    }
    return true;
}

bool RunYearScript(const QString &year, QString *error)
{
    return RunYearScript(HomePath(QStringLiteral("script/Script.sql")), year, error);
}

namespace {
int g_failAtStep = 0;
bool stepFails(int step)
{
    return g_failAtStep == step;
}
} // namespace

namespace {
constexpr qint64 kCompactionMapBytes = qint64(1) << 30;

// Sets the main file's memory map, apart from the statements whose errors the start-up reads.
void mapMainDatabase(qint64 bytes)
{
    QSqlQuery map(Connection());
    map.exec(QStringLiteral("PRAGMA main.mmap_size=%1").arg(bytes));
    map.finish();
}

// The compacted copy and whatever SQLite keeps beside it while writing it (a failed write, a full disk).
void removeCompactionFiles(const QString &target)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
}
} // namespace

CompactionFailureForTest::CompactionFailureForTest(int step) : m_previous(std::exchange(g_failAtStep, step)) {}

CompactionFailureForTest::~CompactionFailureForTest()
{
    g_failAtStep = m_previous;
}

bool CompactionWorthwhile()
{
    const qint64 pages = QueryValue(QStringLiteral("PRAGMA main.page_count")).toLongLong();
    const qint64 freePages = QueryValue(QStringLiteral("PRAGMA main.freelist_count")).toLongLong();
    const qint64 pageSize = QueryValue(QStringLiteral("PRAGMA main.page_size")).toLongLong();
    if (pages <= 0 || freePages <= 0)
        return false;
    return freePages * 10 >= pages || freePages * pageSize >= kCompactionFreeBytes;
}

bool CompactMainDatabaseWhenWorthwhile()
{
    return CompactionWorthwhile() && CompactMainDatabase();
}

bool CompactMainDatabase()
{
    const QString source = MainDatabasePath();
    const QString target = HomePath(QStringLiteral("db/tmpda.db"));
    removeCompactionFiles(target);
    // Room for the copy and the journal of the replacement.
    const QStorageInfo disk(QFileInfo(source).absolutePath());
    if (stepFails(1) || (disk.isValid() && disk.bytesAvailable() < 2 * QFileInfo(source).size()))
        return false;
    // The copy and its check read the file through a memory map: fewer copies of each page than the page
    // cache's reads. The map is dropped again before anything else runs on the connection.
    mapMainDatabase(kCompactionMapBytes);
    const bool copied = !stepFails(2) && ExecuteRawSql(QStringLiteral("VACUUM main INTO ?"), {target});
    mapMainDatabase(0);
    bool verified = false;
    if (copied && !stepFails(3)) {
        // Check the copy on a connection of its own before it replaces anything.
        const QString checkName = QStringLiteral("CompactionCheck");
        {
            QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), checkName);
            check.setDatabaseName(target);
            check.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (check.open()) {
                QSqlQuery q(check);
                q.exec(QStringLiteral("PRAGMA mmap_size=%1").arg(kCompactionMapBytes));
                // A fresh copy written by SQLite itself: the page and record checks find a damaged write; the
                // index-against-table comparison of integrity_check would only cost time here.
                verified = q.exec(QStringLiteral("PRAGMA quick_check")) && q.next() &&
                           q.value(0).toString() == QLatin1String("ok");
            }
            check.close();
        }
        QSqlDatabase::removeDatabase(checkName);
    }
    if (!verified) {
        removeCompactionFiles(target);
        return false;
    }
    CloseDatabases(false);
    // rename() over the original is atomic: at every moment either the old or the compacted file is in place.
    const bool replaced =
        !stepFails(4) && ::rename(QFile::encodeName(target).constData(), QFile::encodeName(source).constData()) == 0;
    // On success only the copy's companions are left under its old name; on failure the copy too.
    removeCompactionFiles(target);
    const bool reopened = !stepFails(5) && OpenMainDatabase();
    if (!reopened)
        OpenMainDatabase();
    return replaced && reopened;
}

} // namespace kv
