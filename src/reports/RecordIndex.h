#pragma once
// A keyed look-up over a recordset, built once: "the row of unit X and item Y" in O(1) for callers that look up
// many keys (the achievements of every survey item, the full text of every project). Keys compare the field
// texts trimmed, NULL as "".
#include "core/Recordset.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace kv {

class RecordIndex
{
public:
    RecordIndex() = default;
    RecordIndex(const Recordset &recordset, const QStringList &fields);

    bool contains(const QStringList &key) const;
    int count(const QStringList &key) const;
    // Positions `recordset` (the indexed one or a clone of it) on the first record with the key and returns
    // true; otherwise moves it past its last record and returns false, as FindByFilter does.
    bool find(Recordset &recordset, const QStringList &key) const;
    // Bookmarks of every record with the key, in the recordset's order.
    QList<int> bookmarks(const QStringList &key) const;

private:
    QHash<QString, QList<int>> m_index;
};

} // namespace kv
