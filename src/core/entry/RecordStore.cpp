/*
 * Builds and runs insert, update, delete and select statements on one table through the Database
 * helpers. A RecordStore holds the connection, the table, the key columns and the full column
 * list, with the keys added to it. Table and column names are spliced into the SQL only after
 * checkColumns accepts them; all values are bound as parameters. presentColumns keeps the store's
 * columns that a Record holds, in store order, so a record holding some columns writes only those.
 * RecordKey values follow the key-column order, which is also the order of keyCondition's
 * placeholders.
 */
#include "core/entry/RecordStore.h"

#include "core/entry/FieldTable.h"

#include <QRegularExpression>

namespace kv {

namespace {

// Table and column names are spliced into the statements, so only plain identifiers are taken.
bool isIdentifier(const QString &name)
{
    // Example: "dwbm" passes; "dw bm" and "a;b" fail.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QStringList placeholders(qsizetype count)
{
    // Example: a count of 3 joins to "?,?,?".
    return QStringList(count, QStringLiteral("?"));
}

} // namespace

Record::Record(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto &[column, value] : values)
        set(column, value);
}

bool RecordKey::operator==(const RecordKey &other) const
{
    if (m_values.size() != other.m_values.size())
        return false;
    for (int i = 0; i < m_values.size(); ++i) {
        const QVariant &a = m_values.at(i);
        const QVariant &b = other.m_values.at(i);
        // Values are compared by null-ness and by string form, so an integer 5 equals the text
        // "5", while NULL never equals an empty text.
        if (a.isNull() != b.isNull() || a.toString() != b.toString())
            return false;
    }
    return true;
}

RecordStore::RecordStore(Db db, QString table, QStringList keyColumns, QStringList columns)
    : m_db(db), m_table(std::move(table)), m_keyColumns(std::move(keyColumns)), m_columns(std::move(columns))
{
    // Key columns are appended when missing, so load and select always read the key.
    for (const QString &key : std::as_const(m_keyColumns)) {
        if (!m_columns.contains(key, Qt::CaseInsensitive))
            m_columns.append(key);
    }
}

RecordStore RecordStore::forFields(Db db, const QString &table, const QStringList &keyColumns, const FieldTable &fields,
                                   const QStringList &otherColumns)
{
    // Field columns come first, then each other column not already listed, compared ignoring case.
    QStringList columns = fields.columns();
    for (const QString &column : otherColumns) {
        if (!columns.contains(column, Qt::CaseInsensitive))
            columns.append(column);
    }
    return RecordStore(db, table, keyColumns, columns);
}

bool RecordStore::checkColumns(const QStringList &columns, QString *error) const
{
    if (!isIdentifier(m_table))
        return fail(error, QStringLiteral("bad table name: ") + m_table);
    for (const QString &column : columns) {
        // A name must be a plain identifier and also one of the store's columns before it can
        // reach a statement.
        if (!isIdentifier(column) || !m_columns.contains(column, Qt::CaseInsensitive))
            return fail(error, QStringLiteral("column not in the store: ") + column);
    }
    return true;
}

QString RecordStore::keyCondition() const
{
    // Example: keys dwbm and nd give "dwbm=? and nd=?"; the values bind in key order.
    QStringList parts;
    for (const QString &key : m_keyColumns)
        parts << key + QStringLiteral("=?");
    return parts.join(QStringLiteral(" and "));
}

QStringList RecordStore::presentColumns(const Record &record) const
{
    QStringList present;
    for (const QString &column : m_columns) {
        if (record.contains(column))
            present << column;
    }
    return present;
}

RecordKey RecordStore::keyOf(const Record &record) const
{
    QVariantList values;
    // The values come in key-column order, matching keyCondition's placeholders.
    for (const QString &key : m_keyColumns)
        values << record.value(key);
    return RecordKey(values);
}

bool RecordStore::load(const RecordKey &key, Record *record, QString *error) const
{
    if (!checkColumns(m_columns, error))
        return false;
    // A key with more or fewer values than key columns is refused before any query runs.
    if (key.values().size() != m_keyColumns.size())
        return fail(error, QStringLiteral("incomplete key"));
    Recordset rs;
    if (!OpenRecordset(rs,
                       QStringLiteral("select ") + m_columns.join(QLatin1Char(',')) + QStringLiteral(" from ") +
                           m_table + QStringLiteral(" where ") + keyCondition(),
                       key.values(), m_db))
        return fail(error, LastDatabaseError());
    if (rs.isEmpty())
        return fail(error, QStringLiteral("no such record"));
    *record = Record();
    for (const QString &column : m_columns)
        record->set(column, rs.value(column));
    return true;
}

bool RecordStore::insert(const Record &record, QString *error) const
{
    // Any column in the record outside the store rejects the whole insert before anything runs.
    if (!checkColumns(record.columns(), error))
        return false;
    const QStringList columns = presentColumns(record);
    if (columns.isEmpty())
        return fail(error, QStringLiteral("nothing to insert"));
    QVariantList values;
    for (const QString &column : columns)
        values << record.value(column);
    if (!ExecuteSql(QStringLiteral("insert into ") + m_table + QLatin1Char('(') + columns.join(QLatin1Char(',')) +
                        QStringLiteral(") values(") + placeholders(columns.size()).join(QLatin1Char(',')) +
                        QLatin1Char(')'),
                    values, m_db))
        return fail(error, LastDatabaseError());
    return true;
}

bool RecordStore::update(const RecordKey &key, const Record &record, QString *error) const
{
    if (!checkColumns(record.columns(), error))
        return false;
    const QStringList columns = presentColumns(record);
    if (columns.isEmpty())
        return fail(error, QStringLiteral("nothing to update"));
    if (key.values().size() != m_keyColumns.size())
        return fail(error, QStringLiteral("incomplete key"));
    QStringList assignments;
    QVariantList values;
    for (const QString &column : columns) {
        assignments << column + QStringLiteral("=?");
        values << record.value(column);
    }
    // The SET values come first and the key values last, matching the order of the placeholders:
    // "set a=?,b=? where dwbm=?" binds a, b, then dwbm.
    values << key.values();
    if (!ExecuteSql(QStringLiteral("update ") + m_table + QStringLiteral(" set ") + assignments.join(QLatin1Char(',')) +
                        QStringLiteral(" where ") + keyCondition(),
                    values, m_db))
        return fail(error, LastDatabaseError());
    // A statement that ran but matched no row still fails, with "no such record".
    return LastRowsAffected() > 0 || fail(error, QStringLiteral("no such record"));
}

bool RecordStore::remove(const RecordKey &key, QString *error) const
{
    if (!checkColumns(m_keyColumns, error))
        return false;
    if (key.values().size() != m_keyColumns.size())
        return fail(error, QStringLiteral("incomplete key"));
    if (!ExecuteSql(QStringLiteral("delete from ") + m_table + QStringLiteral(" where ") + keyCondition(), key.values(),
                    m_db))
        return fail(error, LastDatabaseError());
    // As in update: zero deleted rows count as a failure.
    return LastRowsAffected() > 0 || fail(error, QStringLiteral("no such record"));
}

bool RecordStore::exists(const RecordKey &key, QString *error) const
{
    // A bad name or a key of the wrong length answers true without running a query; only a bad
    // name sets error.
    if (!checkColumns(m_keyColumns, error) || key.values().size() != m_keyColumns.size())
        return true;
    Recordset rs;
    if (!OpenRecordset(rs,
                       QStringLiteral("select 1 from ") + m_table + QStringLiteral(" where ") + keyCondition() +
                           QStringLiteral(" limit 1"),
                       key.values(), m_db)) {
        fail(error, LastDatabaseError());
        // A failed query also answers true, as though the record exists; error tells the two cases
        // apart.
        return true;
    }
    return !rs.isEmpty();
}

bool RecordStore::select(const Record &where, QList<Record> *rows, const QStringList &orderBy, QString *error) const
{
    // Each column present in where adds an equality condition; an empty where selects every row. A
    // NULL condition value binds into "col=?", which in SQL matches no row.
    const QStringList conditionColumns = presentColumns(where);
    if (!checkColumns(m_columns, error) || !checkColumns(where.columns(), error) || !checkColumns(orderBy, error))
        return false;
    QString statement =
        QStringLiteral("select ") + m_columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + m_table;
    QVariantList values;
    QStringList conditions;
    for (const QString &column : conditionColumns) {
        conditions << column + QStringLiteral("=?");
        values << where.value(column);
    }
    if (!conditions.isEmpty())
        statement += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    if (!orderBy.isEmpty())
        statement += QStringLiteral(" order by ") + orderBy.join(QLatin1Char(','));
    Recordset rs;
    if (!OpenRecordset(rs, statement, values, m_db))
        return fail(error, LastDatabaseError());
    // rows is cleared only after the query succeeds, so a failure leaves its previous contents.
    rows->clear();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        Record row;
        for (const QString &column : m_columns)
            row.set(column, rs.value(column));
        rows->append(row);
    }
    return true;
}

} // namespace kv
