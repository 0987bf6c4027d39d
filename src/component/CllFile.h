#pragma once

#include <QByteArray>
#include <QString>

namespace kv {

class Workbook;

// The workbook file format (.cll): versioned UTF-8 JSON, written deterministically, read defensively
// (size and nesting limits, every field type-checked). docs/cll-format.md describes it.
class CllFile
{
public:
    static constexpr int Version = 1;
    static constexpr qint64 MaxFileSize = 1024LL * 1024 * 1024;
    static constexpr qint64 MaxCells = 8'000'000; // stored cell slots over all sheets; a row counts as two
    static constexpr int MaxSheets = 1024;
    static constexpr int MaxTextLength = 1 << 20;

    static QByteArray write(const Workbook &workbook);
    // Fills `workbook` only when the whole file is valid; otherwise returns false with a reason in `error`.
    static bool read(const QByteArray &bytes, Workbook &workbook, QString &error);
};

} // namespace kv
