#pragma once
// A report's statement with its bound values and the connection it runs on.
#include "core/Database.h"

#include <QString>
#include <QVariantList>

namespace kv {

struct ReportQuery
{
    QString sql; // in the program's SQL dialect; every value a "?"
    QVariantList values;
    Db db = Db::Main;

    bool isEmpty() const { return sql.isEmpty(); }
    // Opens the statement through the shared routine; false when it cannot be opened.
    bool open(Recordset &recordset) const { return OpenRecordset(recordset, sql, values, db); }
};

} // namespace kv
