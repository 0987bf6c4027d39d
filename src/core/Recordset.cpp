/*
 * Holds an in-memory recordset. Field names, a lower-case name index and the rows live in one
 * shared Data block. Each Recordset keeps its own list of visible row numbers and a cursor into
 * that list. Bookmarks are row numbers, so they stay valid across filters and clones; FindByFilter
 * searches on a clone so the caller's filter is untouched.
 */
#include "core/Recordset.h"

#include <QRegularExpression>

namespace kv {

Recordset::Recordset(QStringList fields, QVector<QVector<QVariant>> rows)
{
    m_data = QSharedPointer<Data>::create();
    m_data->fields = std::move(fields);
    for (int i = 0; i < m_data->fields.size(); ++i) {
        // When two names differ only in case, the first one wins: for {"id","Id"},
        // fieldIndex("ID") gives 0.
        const QString key = m_data->fields.at(i).toLower();
        if (!m_data->lowerIndex.contains(key))
            m_data->lowerIndex.insert(key, i);
    }
    m_data->rows = std::move(rows);
    // Starts unfiltered, so the visible list is 0..rows-1 and position i shows row i.
    m_visible.resize(m_data->rows.size());
    for (int i = 0; i < m_visible.size(); ++i)
        m_visible[i] = i;
    m_pos = 0;
    m_open = true;
}

void Recordset::close()
{
    m_data.reset();
    m_visible.clear();
    m_pos = 0;
    m_open = false;
}

int Recordset::fieldIndex(const QString &name) const
{
    if (!m_data)
        return -1;
    return m_data->lowerIndex.value(name.toLower(), -1);
}

QVariant Recordset::value(const QString &field) const
{
    return value(fieldIndex(field));
}

QVariant Recordset::value(int field) const
{
    if (!m_data || field < 0 || field >= m_data->fields.size() || m_pos < 0 || m_pos >= m_visible.size())
        return {};
    return m_data->rows.at(m_visible.at(m_pos)).at(field);
}

QString Recordset::text(const QString &field) const
{
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

double Recordset::number(const QString &field) const
{
    return value(field).toDouble();
}

bool Recordset::isNull(const QString &field) const
{
    return value(field).isNull();
}

const QVector<QVariant> &Recordset::row(int position) const
{
    return m_data->rows.at(m_visible.at(position));
}

int Recordset::bookmark() const
{
    if (m_pos < 0 || m_pos >= m_visible.size())
        return -1;
    return m_visible.at(m_pos);
}

bool Recordset::setBookmark(int bookmark)
{
    // Unfiltered, the visible records are the rows themselves: a bookmark is its own position.
    if (m_data && m_visible.size() == m_data->rows.size()) {
        if (bookmark < 0 || bookmark >= m_visible.size())
            return false;
        m_pos = bookmark;
        return true;
    }
    // When filtered, the bookmark is looked up in the visible list. For visible {2,5,9}, bookmark
    // 5 gives position 1. A row that is filtered out returns false and leaves the cursor where it
    // was.
    const int at = m_visible.indexOf(bookmark);
    if (at < 0)
        return false;
    m_pos = at;
    return true;
}

Recordset Recordset::clone() const
{
    Recordset c;
    c.m_data = m_data;
    c.m_open = m_open;
    if (m_data) {
        // The clone's visible list is rebuilt from every row, which drops this recordset's filter.
        // Its cursor stays at the default 0.
        c.m_visible.resize(m_data->rows.size());
        for (int i = 0; i < c.m_visible.size(); ++i)
            c.m_visible[i] = i;
    }
    return c;
}

namespace {

struct Condition
{
    int field;
    bool equal;
    QVariant value;
};

bool matches(const QVariant &cell, const Condition &c)
{
    bool same;
    // Numeric conditions compare as doubles, so a cell "3" matches a bare 3. A NULL cell is never
    // "same", so a `<>` condition accepts it.
    if (c.value.typeId() == QMetaType::Double) {
        bool ok = false;
        const double d = cell.toDouble(&ok);
        same = !cell.isNull() && ok && d == c.value.toDouble();
    } else {
        same = !cell.isNull() && cell.toString() == c.value.toString();
    }
    return c.equal ? same : !same;
}

} // namespace

bool Recordset::setFilter(const QString &filter)
{
    if (!m_data)
        return false;
    QVector<Condition> conditions;
    // One comparison: an optional bracketed field name, "=" or "<>", then either a quoted string
    // with '' standing for a quote, or a signed number.
    static const QRegularExpression part(QStringLiteral(
        R"(^\s*\[?([A-Za-z_][A-Za-z0-9_\.]*)\]?\s*(=|<>)\s*(?:'((?:[^']|'')*)'|(-?[0-9]+(?:\.[0-9]+)?))\s*)"));
    QString rest = filter.trimmed();
    while (!rest.isEmpty()) {
        const auto m = part.match(rest);
        if (!m.hasMatch())
            return false;
        const int field = fieldIndex(m.captured(1));
        if (field < 0)
            return false;
        Condition c{field, m.captured(2) == QLatin1String("="), {}};
        if (m.capturedLength(4) > 0)
            c.value = m.captured(4).toDouble();
        else
            c.value = m.captured(3).replace(QStringLiteral("''"), QStringLiteral("'"));
        conditions.append(c);
        rest = rest.mid(m.capturedLength()).trimmed();
        if (rest.isEmpty())
            break;
        if (!rest.startsWith(QLatin1String("and "), Qt::CaseInsensitive))
            return false;
        rest = rest.mid(4);
    }
    // Parsing is finished before the visible list is touched, so any failure above leaves the
    // filter and cursor as they were.
    m_visible.clear();
    for (int r = 0; r < m_data->rows.size(); ++r) {
        bool ok = true;
        for (const auto &c : conditions) {
            if (!matches(m_data->rows.at(r).at(c.field), c)) {
                ok = false;
                break;
            }
        }
        if (ok)
            m_visible.append(r);
    }
    m_pos = 0;
    return true;
}

QString Recordset::indexKey(const QStringList &values)
{
    // The unit separator keeps ("a","bc") and ("ab","c") on different keys.
    return values.join(QChar(0x1f));
}

QHash<QString, QList<int>> Recordset::buildIndex(const QStringList &fields) const
{
    QHash<QString, QList<int>> index;
    if (!m_data)
        return index;
    QVector<int> columns;
    for (const auto &f : fields)
        columns.append(fieldIndex(f));
    for (int r = 0; r < m_data->rows.size(); ++r) {
        QStringList parts;
        for (int c : columns) {
            // An unknown field adds an empty part, the same as a NULL. Trimming gives " 7" and "7"
            // one key. The lists hold row numbers of all rows and ignore any filter.
            const QVariant v = c >= 0 ? m_data->rows.at(r).at(c) : QVariant();
            parts << (v.isNull() ? QString() : v.toString().trimmed());
        }
        index[indexKey(parts)].append(r);
    }
    return index;
}

bool FindByFilter(Recordset &recordset, const QString &filter)
{
    Recordset c = recordset.clone();
    if (!c.setFilter(filter) || c.isEmpty()) {
        recordset.moveAfterLast();
        return false;
    }
    c.moveFirst();
    // The clone's first row number is a valid bookmark in the original. If the original's own
    // filter hides that row, the result is false and its cursor stays where it was.
    return recordset.setBookmark(c.bookmark());
}

} // namespace kv
