#pragma once

#include "CellFormat.h"

#include <QHash>
#include <QList>

namespace kv {

// Interned cell formats shared by all sheets of a workbook. Index 0 is always the default format;
// indexes stay valid for the life of the table (formats are never removed).
class FormatTable
{
public:
    FormatTable();

    int intern(const CellFormat &format);
    const CellFormat &at(int index) const;
    int size() const { return int(m_formats.size()); }
    void clear();

private:
    QList<CellFormat> m_formats;
    QHash<CellFormat, int> m_index;
};

} // namespace kv
