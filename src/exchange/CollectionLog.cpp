/*
 * The collection log lives in two tables: tblsjrz has one row per package file, and tblsjrzmx has
 * one row per sheet of that file. A CollectionLog object serves one collection. For survey
 * packages its constructor attaches the main database to the survey connection as kvlog, and the
 * destructor detaches it, so record() writes with that schema prefix inside the survey
 * connection's transaction. recordMerged joins the caller's open merge transaction, while
 * recordRefused opens one of its own. The static reportingStatus reads the unit registry and the
 * log back to find each unit's latest merged package.
 */
#include "exchange/CollectionLog.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "exchange/PackageLayout.h"

#include <QHash>

#include <algorithm>

namespace kv {

namespace {

// Schema name of the main file on the survey connection while a survey collection runs.
constexpr const char *kLogSchema = "kvlog";
// With this fixed-width format, sorting the text in sjsj also sorts by time, which the order by in
// lastPackages relies on.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kHistoryColumn = QStringLiteral("历史信息");

const QStringList kCreateTables = {
    // lx: "0" upward package, "1" survey package; cg: 1 merged, 0 refused or rolled back.
    QStringLiteral("create table if not exists tblsjrz (id integer primary key, wjm text, dwbm text, jsdw text, "
                   "lx text, nd text, sjsj text, cg integer, jg text)"),
    QStringLiteral("create index if not exists tblsjrz_dwbm on tblsjrz (dwbm, lx)"),
    // One row per sheet of the file: deleted, inserted, updated and skipped rows.
    QStringLiteral("create table if not exists tblsjrzmx (rzid integer, xh integer, bq text, bm text, sc integer, "
                   "cr integer, gx integer, tg integer)"),
    QStringLiteral("create index if not exists tblsjrzmx_rzid on tblsjrzmx (rzid)"),
};

QString kindCode(PackageKind kind)
{
    // Stored in tblsjrz.lx, and lastPackages filters on the same code.
    return kind == PackageKind::Upward ? QStringLiteral("0") : QStringLiteral("1");
}

QString mergedOutcome(const FileMergeResult &file)
{
    // Example: sheets with 0, 2 and 5 skipped rows give the success text with 7; only when every
    // sheet skipped nothing is the plain success text used.
    int skipped = 0;
    for (const TableMergeResult &t : file.tables)
        skipped += t.skipped;
    return skipped == 0 ? QStringLiteral("成功") : QStringLiteral("成功，跳过%1行").arg(skipped);
}

// The tables are created by the first write that needs them, inside that write's transaction: a collection
// writes nothing before its first merge.
bool createTables(const QString &schema, Db db)
{
    // The lambda takes each statement by value and edits its copy. The text "exists tblsjrz" also
    // matches "exists tblsjrzmx" and both index names, so one replacement prefixes every table and
    // index name, while "on tblsjrz" stays unprefixed. With an empty schema nothing changes.
    // all_of stops at the first failing statement.
    return std::all_of(kCreateTables.cbegin(), kCreateTables.cend(), [&](QString sql) {
        sql.replace(QStringLiteral("exists tblsjrz"), QStringLiteral("exists ") + schema + QStringLiteral("tblsjrz"));
        return ExecuteRawSql(sql, {}, db);
    });
}

} // namespace

CollectionLog::CollectionLog(PackageKind kind, const QString &receivingUnit) : m_kind(kind), m_receiver(receivingUnit)
{
    // Only survey collections attach: an upward collection merges on the main connection, where
    // the log tables need no prefix.
    if (kind == PackageKind::Survey) {
        m_attached = ExecuteRawSql(QStringLiteral("ATTACH DATABASE ? AS ") + QLatin1String(kLogSchema),
                                   {MainDatabasePath()}, Db::Survey);
        // m_ready stays false, so every later record call returns false; isReady() and error() let
        // the caller stop before merging.
        if (!m_attached) {
            m_error = LastDatabaseError();
            return;
        }
    }
    m_ready = true;
}

CollectionLog::~CollectionLog()
{
    // Detaches only what this object attached; a failed attach leaves nothing to undo.
    if (m_attached)
        ExecuteRawSql(QStringLiteral("DETACH DATABASE ") + QLatin1String(kLogSchema), {}, Db::Survey);
}

bool CollectionLog::ensureTables()
{
    return createTables(QString(), Db::Main);
}

bool CollectionLog::recordMerged(const FileMergeResult &file)
{
    return record(file, true, mergedOutcome(file));
}

bool CollectionLog::recordRefused(const FileMergeResult &file)
{
    // An empty error means the user answered no to continuing after an error, not that the file
    // itself failed.
    const QString outcome =
        file.error.isEmpty() ? QStringLiteral("未收集：出错后选择不继续") : QStringLiteral("未收集：") + file.error;
    // The file's merge transaction is already gone, so the log row gets its own on the same
    // connection record() will use. The chain commits only if the transaction started and every
    // insert succeeded; otherwise tx is never committed.
    Transaction tx(m_kind == PackageKind::Survey ? Db::Survey : Db::Main);
    return tx.isActive() && record(file, false, outcome) && tx.commit();
}

bool CollectionLog::record(const FileMergeResult &file, bool merged, const QString &outcome)
{
    if (!m_ready)
        return false;
    const Db db = m_kind == PackageKind::Survey ? Db::Survey : Db::Main;
    // On the survey connection, the main file is reached as "kvlog.", so each table name below
    // carries that prefix; on the main connection the prefix is empty.
    const QString schema = db == Db::Survey ? QLatin1String(kLogSchema) + QLatin1Char('.') : QString();
    if (!createTables(schema, db))
        return false;
    // nd is filled only for upward packages; survey rows keep it empty, which matches lastPackages
    // filtering on year only for upward packages.
    if (!ExecuteRawSql(QStringLiteral("insert into ") + schema +
                           QStringLiteral("tblsjrz (wjm, dwbm, jsdw, lx, nd, sjsj, cg, jg) values (?,?,?,?,?,?,?,?)"),
                       {file.fileName, file.unitCode, m_receiver, kindCode(m_kind),
                        m_kind == PackageKind::Upward ? file.year : QString(),
                        QDateTime::currentDateTime().toString(kTimeFormat), merged ? 1 : 0, outcome},
                       db))
        return false;
    // last_insert_rowid() belongs to the connection, so it is read on the same db right after this
    // insert, before any other insert; it becomes rzid of every sheet row.
    const QVariant id = QueryValue(QStringLiteral("select last_insert_rowid()"), {}, db);
    // xh is the sheet's index in file.tables, and lastPackages orders by it to read the sheets
    // back in this order.
    for (int i = 0; i < file.tables.size(); ++i) {
        const TableMergeResult &t = file.tables.at(i);
        if (!ExecuteRawSql(QStringLiteral("insert into ") + schema +
                               QStringLiteral("tblsjrzmx (rzid, xh, bq, bm, sc, cr, gx, tg) values (?,?,?,?,?,?,?,?)"),
                           {id, i, t.label, t.table, t.deleted, t.inserted, t.updated, t.skipped}, db))
            return false;
    }
    return true;
}

QStringList CollectionLog::tableLabels(PackageKind kind)
{
    // A survey package has one sheet. An upward package lists all its sheets, followed by the
    // history column.
    if (kind == PackageKind::Survey)
        return {PackageLayout::surveyTable().label};
    QStringList labels;
    for (const PackageTable &t : PackageLayout::upwardTables())
        labels << t.label;
    return labels << kHistoryColumn;
}

namespace {

struct Unit
{
    QString code, name, upper;
};

// Clears *ok only on failure, so several calls can share one flag that starts true. Codes are
// trimmed to match the trimmed codes stored in lastPackages.
QList<Unit> unitsWithUpper(const QString &sql, const QVariantList &values, bool *ok)
{
    QList<Unit> units;
    Recordset rs;
    if (!OpenRecordset(rs, sql, values)) {
        *ok = false;
        return units;
    }
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        units.append({rs.text(QStringLiteral("dwbm")).trimmed(), rs.text(QStringLiteral("dwmc")),
                      rs.text(QStringLiteral("sjdwbm")).trimmed()});
    return units;
}

// The latest merged package of each sending unit.
QHash<QString, CollectionLogEntry> lastPackages(PackageKind kind, const QString &year, bool *ok)
{
    QHash<QString, CollectionLogEntry> last;
    Recordset rs;
    // Survey packages carry every item whatever the year: the last one ever collected counts.
    const bool upward = kind == PackageKind::Upward;
    QVariantList values = {kindCode(kind)};
    if (upward)
        values << year;
    // Only merged rows (cg = 1) of this kind are read. They come oldest first, by time and then by
    // id within the same second, so each later row overwrites the earlier one and every unit ends
    // with its latest package.
    if (!OpenRecordset(rs,
                       QStringLiteral("select id, wjm, dwbm, nd, sjsj from tblsjrz where cg = 1 and lx = ?") +
                           (upward ? QStringLiteral(" and nd = ?") : QString()) + QStringLiteral(" order by sjsj, id"),
                       values)) {
        *ok = false;
        return last;
    }
    QHash<QString, int> ids;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString unit = rs.text(QStringLiteral("dwbm")).trimmed();
        // operator[] inserts an empty entry on a unit's first row; its tables list stays empty
        // until the loop below.
        CollectionLogEntry &e = last[unit];
        e.fileName = rs.text(QStringLiteral("wjm"));
        e.unitCode = unit;
        e.year = rs.text(QStringLiteral("nd"));
        e.time = QDateTime::fromString(rs.text(QStringLiteral("sjsj")), kTimeFormat);
        ids[unit] = rs.value(QStringLiteral("id")).toInt();
    }
    // Sheets are read only for the row that won for each unit, found through ids.
    for (auto it = last.begin(); it != last.end(); ++it) {
        Recordset tables;
        if (!OpenRecordset(tables,
                           QStringLiteral("select bq, bm, sc, cr, gx, tg from tblsjrzmx where rzid = ? order by xh"),
                           {ids.value(it.key())})) {
            *ok = false;
            return last;
        }
        for (tables.moveFirst(); !tables.eof(); tables.moveNext()) {
            TableMergeResult t;
            t.label = tables.text(QStringLiteral("bq"));
            t.table = tables.text(QStringLiteral("bm"));
            t.deleted = tables.value(QStringLiteral("sc")).toInt();
            t.inserted = tables.value(QStringLiteral("cr")).toInt();
            t.updated = tables.value(QStringLiteral("gx")).toInt();
            t.skipped = tables.value(QStringLiteral("tg")).toInt();
            it->tables.append(t);
        }
    }
    return last;
}

} // namespace

QList<UnitReportingStatus> CollectionLog::reportingStatus(const QString &office, PackageKind kind, const QString &year,
                                                          bool *ok)
{
    // ensureTables runs first, so the log can be read before any collection wrote to it. fine
    // gathers every failure, and once something failed, lastPackages is skipped and an empty map
    // is used.
    bool fine = ensureTables();
    QList<UnitReportingStatus> status;
    const QList<Unit> first = unitsWithUpper(
        QStringLiteral("select dwbm, dwmc, sjdwbm from tbldw where trim(sjdwbm) = ? order by dwbm"), {office}, &fine);
    // All second-level units come from one query; the loop below matches them to their first-level
    // unit.
    const QList<Unit> second =
        unitsWithUpper(QStringLiteral("select dwbm, dwmc, sjdwbm from tbldw where trim(sjdwbm) in "
                                      "(select trim(dwbm) from tbldw where trim(sjdwbm) = ?) order by dwbm"),
                       {office}, &fine);
    const QHash<QString, CollectionLogEntry> last =
        fine ? lastPackages(kind, year, &fine) : QHash<QString, CollectionLogEntry>();
    const auto add = [&](const Unit &unit, int level) {
        UnitReportingStatus s{unit.code, unit.name, unit.upper, level, false, {}};
        // A unit two levels below reaches the office in its office's package.
        QList<CollectionLogEntry> carriers;
        if (last.contains(unit.code))
            carriers << last.value(unit.code);
        // Example: unit U sits under C, and IsXUnit holds for C. If C's package was collected
        // after U's own, C's package is shown as U's last one.
        if (level == 2 && IsXUnit(unit.upper) && last.contains(unit.upper))
            carriers << last.value(unit.upper);
        for (const CollectionLogEntry &e : carriers) {
            // The carrier with the latest time wins. The first carrier is always taken, because
            // reported starts false.
            if (!s.reported || e.time > s.last.time) {
                s.reported = true;
                s.last = e;
            }
        }
        status.append(s);
    };
    // Output order: each first-level unit, followed by its second-level units, both in code order
    // from the queries.
    for (const Unit &unit : first) {
        add(unit, 1);
        for (const Unit &below : second) {
            if (below.upper == unit.code)
                add(below, 2);
        }
    }
    // ok may be null. Otherwise it gets false if any query failed, and the list may then be
    // partial.
    if (ok)
        *ok = fine;
    return status;
}

} // namespace kv
