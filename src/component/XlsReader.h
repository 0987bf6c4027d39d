#pragma once

#include "Sheet.h"

#include <QByteArray>
#include <QString>

namespace kv {

// Our own reader of Excel 97-2003 (.xls, BIFF8) and Excel 5.0/95 (BIFF5) workbooks: the first worksheet's
// texts (the shared string table, strings continued over several records), numbers, cached formula results,
// booleans and error values; dates as their displayed text. Encrypted and damaged files are refused with a
// reason.
class XlsReader
{
public:
    static constexpr qint64 MaxCells = 8'000'000;

    // Fills `sheet` (which should be empty) from the bytes of an .xls file.
    static bool read(const QByteArray &bytes, Sheet &sheet, QString &error,
                     ExcelNumbers numbers = ExcelNumbers::Stored);
};

} // namespace kv
