#pragma once
// Data the benchmarks build on: the divisions their projects and items are spread over.
#include "core/Database.h"

#include <QStringList>

namespace kv::bench {

// The first `count` county divisions of tblxzqh by code, their codes and names; false when they cannot be read.
inline bool FirstCounties(int count, QStringList *codes, QStringList *names)
{
    Recordset divisions;
    if (!OpenRecordset(divisions,
                       QStringLiteral("select xzqhbm, xzqhmc from tblxzqh where xzqhbm not like '%00' "
                                      "order by xzqhbm limit ?"),
                       {count}))
        return false;
    for (divisions.moveFirst(); !divisions.eof(); divisions.moveNext()) {
        *codes << divisions.text(QStringLiteral("xzqhbm"));
        *names << divisions.text(QStringLiteral("xzqhmc"));
    }
    return true;
}

} // namespace kv::bench
