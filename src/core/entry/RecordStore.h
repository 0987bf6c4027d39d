#pragma once
// The rows of one table as an entry window reads and writes them: load by key, insert, update, delete and the
// duplicate check, all over one column list. Every value is bound; a record is addressed by its key columns, each
// compared on its own.
#include "core/Database.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

namespace kv {

class FieldTable;

// One record's values by column (ignoring case).
class Record
{
public:
    Record() = default;
    Record(std::initializer_list<std::pair<QString, QVariant>> values);
    void set(const QString &column, const QVariant &value) { m_values.insert(column.toLower(), value); }
    QVariant value(const QString &column) const { return m_values.value(column.toLower()); }
    bool contains(const QString &column) const { return m_values.contains(column.toLower()); }
    void remove(const QString &column) { m_values.remove(column.toLower()); }
    bool isEmpty() const { return m_values.isEmpty(); }
    QStringList columns() const { return m_values.keys(); } // lower-cased

private:
    QHash<QString, QVariant> m_values;
};

// The values of a record's key columns, in the store's key order. Two keys are equal when every value is equal on
// its own: ("01", 1) and ("0", 11) never meet.
class RecordKey
{
public:
    RecordKey() = default;
    RecordKey(QVariantList values) : m_values(std::move(values)) {}
    const QVariantList &values() const { return m_values; }
    QVariant value(int i) const { return m_values.value(i); }
    bool isEmpty() const { return m_values.isEmpty(); }
    bool operator==(const RecordKey &other) const;
    bool operator!=(const RecordKey &other) const { return !(*this == other); }

private:
    QVariantList m_values;
};

class RecordStore
{
public:
    RecordStore() = default;
    // `columns` is every column the store reads and writes; the key columns are among them.
    RecordStore(Db db, QString table, QStringList keyColumns, QStringList columns);
    // The columns of the field table followed by `otherColumns` (fixed values such as the unit code or the year).
    static RecordStore forFields(Db db, const QString &table, const QStringList &keyColumns, const FieldTable &fields,
                                 const QStringList &otherColumns = {});

    const QString &table() const { return m_table; }
    const QStringList &columns() const { return m_columns; }
    const QStringList &keyColumns() const { return m_keyColumns; }
    // The key of a record that holds the key columns.
    RecordKey keyOf(const Record &record) const;

    // False with `error` when the row cannot be read or does not exist.
    bool load(const RecordKey &key, Record *record, QString *error = nullptr) const;
    // Writes the store's columns that the record holds.
    bool insert(const Record &record, QString *error = nullptr) const;
    // Sets the store's columns that the record holds on the row of `key` (a key column may change); false when no row
    // has that key.
    bool update(const RecordKey &key, const Record &record, QString *error = nullptr) const;
    // False when no row has that key.
    bool remove(const RecordKey &key, QString *error = nullptr) const;
    // Whether a row has that key (the duplicate check); a failing query counts as a duplicate.
    bool exists(const RecordKey &key, QString *error = nullptr) const;
    // The rows whose columns equal the values of `where`, ordered by `orderBy`.
    bool select(const Record &where, QList<Record> *rows, const QStringList &orderBy = {},
                QString *error = nullptr) const;

private:
    bool checkColumns(const QStringList &columns, QString *error) const;
    QString keyCondition() const;
    QStringList presentColumns(const Record &record) const;

    Db m_db = Db::Main;
    QString m_table;
    QStringList m_keyColumns;
    QStringList m_columns;
};

} // namespace kv
