#pragma once

#include "Sheet.h"

#include <QByteArray>
#include <QString>

namespace kv {

// Our own .xlsx reader (libzip + QXmlStreamReader): shared strings, inline strings, rich text runs,
// cached formula results, cells without a reference, number formats for display. Only named members are
// read (never extracted to disk); every member is read with a size cap, whatever its header claims.
class XlsxReader
{
public:
    static constexpr qint64 MaxMemberSize = 256LL * 1024 * 1024; // uncompressed
    static constexpr qint64 MaxTotalSize = 512LL * 1024 * 1024;
    static constexpr qint64 MaxCells = 8'000'000;
    static constexpr int MaxEntries = 10000;

    // Fills `sheet` (which should be empty) from the bytes of an .xlsx file.
    static bool read(const QByteArray &bytes, Sheet &sheet, QString &error,
                     ExcelNumbers numbers = ExcelNumbers::Stored);
};

} // namespace kv
