#include "reports/RecordIndex.h"

namespace kv {

namespace {

// The trimmed, joined text of the key is what the hash is looked up by.
QString keyOf(const QStringList &values)
{
    QStringList trimmed;
    trimmed.reserve(values.size());
    for (const QString &v : values)
        trimmed << v.trimmed();
    return Recordset::indexKey(trimmed);
}

} // namespace

// Wraps a hash, built once by Recordset::buildIndex, from a joined key of field texts to the
// bookmarks of the matching records. Each look-up trims the key parts and joins them with
// Recordset::indexKey before searching.
RecordIndex::RecordIndex(const Recordset &recordset, const QStringList &fields) : m_index(recordset.buildIndex(fields))
{
}

bool RecordIndex::contains(const QStringList &key) const
{
    return m_index.contains(keyOf(key));
}

int RecordIndex::count(const QStringList &key) const
{
    return int(m_index.value(keyOf(key)).size());
}

QList<int> RecordIndex::bookmarks(const QStringList &key) const
{
    return m_index.value(keyOf(key));
}

bool RecordIndex::find(Recordset &recordset, const QStringList &key) const
{
    const auto it = m_index.constFind(keyOf(key));
    // A missing key, or one with no bookmarks, leaves the recordset past its last record, so
    // callers that test eof see no match.
    if (it == m_index.constEnd() || it->isEmpty()) {
        recordset.moveAfterLast();
        return false;
    }
    // O(1) on an unfiltered recordset, where a record's position is its bookmark.
    if (recordset.setBookmark(it->first()))
        return true;
    // A bookmark that cannot be set also counts as not found.
    recordset.moveAfterLast();
    return false;
}

} // namespace kv
