#include "exchange/TableSchema.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace kv {

QList<TableColumn> TableSchema::columns(const QString &table, Db db)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QList<TableColumn> out;
    if (!plain.match(table).hasMatch() || !IsOpen(db))
        return out;
    QSqlQuery q(Connection(db));
    // The pragma takes no bound name; the name was checked to be a plain identifier above.
    if (!q.exec(QStringLiteral("PRAGMA main.table_info(") + table + QLatin1Char(')')))
        return out;
    while (q.next())
        out.append({q.value(1).toString(), q.value(2).toString()});
    return out;
}

} // namespace kv
