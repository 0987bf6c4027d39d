/*
 * Copies the unit hierarchy columns of the main database's tbldw into the survey database's tbldw.
 * A forward-only query reads the main connection. Its rows feed one prepared upsert that runs once
 * per row inside a Transaction on the survey connection. The commit comes only after every row has
 * been written. The select and the insert both take their column list from kHierarchyColumns, so
 * read column i is always bound to placeholder i.
 */
#include "core/SurveyRegistry.h"

#include "core/Database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace kv {

namespace {

// The order is shared by the select, the insert column list and the bound positions.
const QStringList kHierarchyColumns = {QStringLiteral("dwbm"),   QStringLiteral("dwmc"),   QStringLiteral("dwlx"),
                                       QStringLiteral("xzqhbm"), QStringLiteral("sjdwbm"), QStringLiteral("dwjc"),
                                       QStringLiteral("sheng"),  QStringLiteral("shi"),    QStringLiteral("xian")};

// Insert a unit, or update it only where a column differs, so that a registry in step writes nothing.
QString upsertStatement()
{
    QStringList marks, assignments, differences;
    for (const QString &column : kHierarchyColumns) {
        marks << QStringLiteral("?");
        // dwbm is the conflict key: it gets a placeholder but is never reassigned.
        if (column == QLatin1String("dwbm"))
            continue;
        assignments << column + QStringLiteral(" = excluded.") + column;
        // "is not" treats two NULLs as equal, so a column that is NULL on both sides counts as
        // unchanged. Example fragment: "set dwmc = excluded.dwmc where tbldw.dwmc is not
        // excluded.dwmc".
        differences << QStringLiteral("tbldw.") + column + QStringLiteral(" is not excluded.") + column;
    }
    // In SQLite, "on conflict(dwbm)" needs a unique index or key on dwbm in the survey table, or
    // the statement fails to prepare.
    return QStringLiteral("insert into tbldw (") + kHierarchyColumns.join(QLatin1Char(',')) +
           QStringLiteral(") values (") + marks.join(QLatin1Char(',')) +
           QStringLiteral(") on conflict(dwbm) do update set ") + assignments.join(QLatin1Char(',')) +
           QStringLiteral(" where ") + differences.join(QStringLiteral(" or "));
}

bool fail(QString *error, const QSqlError &cause)
{
    if (error)
        *error = cause.text();
    return false;
}

} // namespace

bool SynchroniseSurveyRegistry(QString *error)
{
    QSqlQuery read(Connection(Db::Main));
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("select ") + kHierarchyColumns.join(QLatin1Char(',')) +
                   QStringLiteral(" from tbldw where dwbm is not null")))
        return fail(error, read.lastError());
    Transaction tx(Db::Survey);
    if (!tx.isActive()) {
        if (error)
            *error = LastDatabaseError();
        return false;
    }
    QSqlQuery write(Connection(Db::Survey));
    if (!write.prepare(upsertStatement()))
        return fail(error, write.lastError());
    while (read.next()) {
        for (int i = 0; i < kHierarchyColumns.size(); ++i)
            write.bindValue(i, read.value(i));
        if (!write.exec())
            return fail(error, write.lastError());
    }
    // next() also returns false on a read error, so the error is checked after the loop and no
    // commit follows it.
    if (read.lastError().isValid())
        return fail(error, read.lastError());
    if (!tx.commit()) {
        if (error)
            *error = LastDatabaseError();
        return false;
    }
    return true;
}

} // namespace kv
