#pragma once
// A static, read-only recordset: the whole result of a query held in memory, with a cursor that can move
// both ways, case-insensitive field names, filters, clones and keyed lookups.
#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace kv {

class Recordset
{
public:
    Recordset() = default;
    Recordset(QStringList fields, QVector<QVector<QVariant>> rows);

    bool isOpen() const { return m_open; }
    void close();

    int recordCount() const { return m_visible.size(); }
    int fieldCount() const { return m_data ? m_data->fields.size() : 0; }
    QString fieldName(int i) const { return m_data->fields.at(i); }
    QStringList fieldNames() const { return m_data ? m_data->fields : QStringList(); }
    // Index of a field by name, ignoring case; -1 when absent.
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    bool eof() const { return m_pos >= m_visible.size(); }
    bool bof() const { return m_pos < 0 || m_visible.isEmpty(); }
    bool isEmpty() const { return m_visible.isEmpty(); }
    void moveFirst() { m_pos = 0; }
    void moveLast() { m_pos = m_visible.size() - 1; }
    void moveNext()
    {
        if (m_pos < m_visible.size())
            ++m_pos;
    }
    void movePrevious()
    {
        if (m_pos >= 0)
            --m_pos;
    }
    void moveTo(int position) { m_pos = position; }
    void moveAfterLast() { m_pos = m_visible.size(); }
    int position() const { return m_pos; }

    // The current record's value; an invalid QVariant when off the records or the field is unknown.
    QVariant value(const QString &field) const;
    QVariant value(int field) const;
    // The value as text; a NULL gives "".
    QString text(const QString &field) const;
    double number(const QString &field) const;
    bool isNull(const QString &field) const;
    const QVector<QVariant> &row(int position) const;

    // A bookmark identifies a record independently of filters and clones of the same data.
    int bookmark() const;
    bool setBookmark(int bookmark);

    // A clone shares the data and starts at the first record, unfiltered.
    Recordset clone() const;
    // Restricts the visible records to those matching the filter text: comparisons `field = value`,
    // `field <> value` joined by `and`, values quoted ('x') or bare numbers; an empty text clears the filter.
    // Returns false for a filter it cannot read (the records are then unchanged).
    bool setFilter(const QString &filter);

    // A keyed index over some fields: joined texts of the fields → bookmarks of the matching records.
    // Built once, then every lookup is O(1).
    QHash<QString, QList<int>> buildIndex(const QStringList &fields) const;
    static QString indexKey(const QStringList &values);

private:
    struct Data
    {
        QStringList fields;
        QHash<QString, int> lowerIndex;
        QVector<QVector<QVariant>> rows;
    };
    QSharedPointer<Data> m_data;
    QVector<int> m_visible; // bookmarks of the visible records
    int m_pos = 0;
    bool m_open = false;
};

// Clones the recordset, applies the filter to the clone; when the clone is empty the recordset is moved past
// its last record and the result is false; otherwise the recordset is positioned on the clone's first record.
bool FindByFilter(Recordset &recordset, const QString &filter);

} // namespace kv
