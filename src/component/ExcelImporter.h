#pragma once

#include "Sheet.h"

#include <QString>
#include <memory>

namespace kv {

// Reads the first worksheet of an .xlsx or .xls file (told apart by content, not by name) into a sheet of
// cell texts, Excel's A1 at (1, 1), numbers as their stored values unless the shown texts are asked for.
// Hostile files are refused with a reason.
class ExcelImporter
{
public:
    static constexpr qint64 MaxFileSize = 200LL * 1024 * 1024;

    static std::unique_ptr<Sheet> read(const QString &path, std::shared_ptr<FormatTable> formats, QString &error,
                                       ExcelNumbers numbers = ExcelNumbers::Stored);
};

} // namespace kv
