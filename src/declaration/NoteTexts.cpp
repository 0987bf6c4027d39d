/*
 * Keeps long texts in the year's note table, addressed by identifier and unit, together with the
 * reason and opinion rows that point to them by identifier. A read first finds the unit's row,
 * then fetches the note under that row's identifier. A save reuses the row's identifier or takes a
 * new one from NewTextId, writes the note, and inserts the row if it was missing, all in one
 * transaction. YearTable names the year's table; an empty name makes every function return nothing
 * or fail.
 */
#include "declaration/NoteTexts.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Recordset.h"

namespace kv {

namespace {

// Callers read values only when this is true, that is, when the query opened and returned at least
// one row.
bool firstRow(Recordset &rs, const QString &statement, const QVariantList &values)
{
    return OpenRecordset(rs, statement, values) && !rs.isEmpty();
}

} // namespace

QString ReadNote(const QString &year, const QString &unitCode, qint64 id, bool *found)
{
    const QString table = YearTable(QStringLiteral("tblbz"), year);
    Recordset rs;
    // Table names are put into the statement text; only the values are bound.
    const bool has = !table.isEmpty() &&
                     firstRow(rs, QStringLiteral("select bz from %1 where bm=? and dwbm=?").arg(table), {id, unitCode});
    if (found)
        *found = has;
    return has ? rs.text(QStringLiteral("bz")) : QString();
}

bool WriteNote(const QString &year, const QString &unitCode, qint64 id, const QString &text)
{
    const QString table = YearTable(QStringLiteral("tblbz"), year);
    if (table.isEmpty())
        return false;
    // The update or insert is chosen by a prior read, so an existing note is updated rather than
    // inserted a second time.
    bool found = false;
    ReadNote(year, unitCode, id, &found);
    if (found)
        return ExecuteSql(QStringLiteral("update %1 set bz=? where bm=? and dwbm=?").arg(table), {text, id, unitCode});
    return ExecuteSql(QStringLiteral("insert into %1(bm,dwbm,bz) values(?,?,?)").arg(table), {id, unitCode, text});
}

ReasonText ReadReason(const QString &year, const QString &unitCode)
{
    ReasonText reason;
    const QString reasons = YearTable(QStringLiteral("tblly"), year);
    Recordset rs;
    // A missing table or a missing row returns the default ReasonText, with exists false.
    if (reasons.isEmpty() ||
        !firstRow(rs, QStringLiteral("select gznr, sqsj from %1 where dwbm=?").arg(reasons), {unitCode}))
        return reason;
    reason.exists = true;
    reason.date = rs.text(QStringLiteral("sqsj"));
    // The note is read without found, so a reason row whose note is absent gives an empty text.
    reason.text = ReadNote(year, unitCode, rs.value(QStringLiteral("gznr")).toLongLong());
    return reason;
}

bool SaveReason(const QString &year, const QString &unitCode, const QString &text, const QString &today, bool *created)
{
    const QString reasons = YearTable(QStringLiteral("tblly"), year);
    if (reasons.isEmpty())
        return false;
    Recordset rs;
    const bool exists = firstRow(rs, QStringLiteral("select gznr from %1 where dwbm=?").arg(reasons), {unitCode});
    // The identifier is fixed before the transaction starts. A new one is drawn only when the unit
    // has no reason row.
    const qint64 id = exists ? rs.value(QStringLiteral("gznr")).toLongLong() : NewTextId().toLongLong();
    Transaction transaction;
    if (!transaction.isActive() || !WriteNote(year, unitCode, id, text))
        return false;
    // The reason row is inserted after its note, and only on the first save, so a later save
    // leaves the date as it was.
    if (!exists &&
        !ExecuteSql(QStringLiteral("insert into %1(dwbm,gznr,sqsj) values(?,?,?)").arg(reasons), {unitCode, id, today}))
        return false;
    if (!transaction.commit())
        return false;
    // created is set only on success; on failure the caller's value is left untouched.
    if (created)
        *created = !exists;
    return true;
}

OpinionTable OpinionTableOf(OpinionKind kind)
{
    if (kind == OpinionKind::Archive)
        return {QStringLiteral("tbltjdashyj"),
                QStringLiteral("tjdayj"),
                QStringLiteral("tjdafzr"),
                QStringLiteral("tjdasj"),
                QStringLiteral("frm_同级档案部门审核意见"),
                QStringLiteral("同级档案部门审核意见")};
    return {QStringLiteral("tbltjczshyj"),
            QStringLiteral("tjczyj"),
            QStringLiteral("tjczfzr"),
            QStringLiteral("tjczsj"),
            QStringLiteral("frm_同级财政部门审核意见"),
            QStringLiteral("同级财政部门审核意见")};
}

OpinionText ReadOpinion(OpinionKind kind, const QString &year, const QString &unitCode)
{
    const OpinionTable t = OpinionTableOf(kind);
    const QString table = YearTable(t.table, year);
    OpinionText opinion;
    Recordset rs;
    // The kind's columns are aliased to id, person and day, so one read serves both opinion
    // tables.
    if (table.isEmpty() || !firstRow(rs,
                                     QStringLiteral("select %1 as id, %2 as person, %3 as day from %4 where dwbm=?")
                                         .arg(t.idColumn, t.personColumn, t.dateColumn, table),
                                     {unitCode}))
        return opinion;
    opinion.exists = true;
    opinion.person = rs.text(QStringLiteral("person"));
    opinion.date = rs.text(QStringLiteral("day"));
    opinion.text = ReadNote(year, unitCode, rs.value(QStringLiteral("id")).toLongLong());
    return opinion;
}

bool SaveOpinion(OpinionKind kind, const QString &year, const QString &unitCode, const QString &person,
                 const QString &text, const QString &today)
{
    const OpinionTable t = OpinionTableOf(kind);
    const QString table = YearTable(t.table, year);
    if (table.isEmpty())
        return false;
    Recordset rs;
    const bool exists =
        firstRow(rs, QStringLiteral("select %1 as id from %2 where dwbm=?").arg(t.idColumn, table), {unitCode});
    const qint64 id = exists ? rs.value(QStringLiteral("id")).toLongLong() : NewTextId().toLongLong();
    Transaction transaction;
    if (!transaction.isActive() || !WriteNote(year, unitCode, id, text))
        return false;
    // A later save updates only the person here. The identifier and date keep their first values,
    // and WriteNote has already replaced the text.
    const bool written = exists
                             ? ExecuteSql(QStringLiteral("update %1 set %2=? where dwbm=?").arg(table, t.personColumn),
                                          {person, unitCode})
                             : ExecuteSql(QStringLiteral("insert into %1(dwbm,%2,%3,%4) values(?,?,?,?)")
                                              .arg(table, t.idColumn, t.personColumn, t.dateColumn),
                                          {unitCode, id, person, today});
    return written && transaction.commit();
}

} // namespace kv
