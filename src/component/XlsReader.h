#pragma once

#include <QString>

namespace kv {

class Sheet;

// Reads the first worksheet of a legacy .xls file through FreeXL as cell texts.
class XlsReader
{
public:
    static constexpr qint64 MaxCells = 8'000'000;
    static bool read(const QString &path, Sheet &sheet, QString &error);
};

} // namespace kv
