#pragma once
// Column names and declared types of a table, in the table's own order (what select * returns and what
// positional inserts fill).
#include "core/Database.h"

#include <QList>
#include <QString>

namespace kv {

struct TableColumn
{
    QString name;
    QString declaredType;
};

class TableSchema
{
public:
    // Empty when the table does not exist on the connection (or the name is not a plain identifier).
    static QList<TableColumn> columns(const QString &table, Db db);
};

} // namespace kv
