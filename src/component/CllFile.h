#pragma once

#include "Sheet.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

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

    // Writing a workbook too large to hold: the sheets the provider serves carry only their stored rows (the
    // first, headings and notes) in the workbook; the rows after them come from the provider as they are written
    // and go to `out` in chunks. The text is the one write() gives for the same rows.
    class RowProvider
    {
    public:
        struct Failed
        {
        };
        virtual ~RowProvider() = default;
        // The row count written for `sheet`; -1 for a sheet written as it is.
        virtual int rowCount(int sheet) const = 0;
        // Hands the rows after the sheet's stored ones to `handOver`, ascending and below rowCount(); false when
        // they cannot be read (the writing fails).
        virtual bool rows(int sheet, const std::function<void(int row, const Sheet::Row &data)> &handOver) = 0;
    };
    static bool write(const Workbook &workbook, QIODevice &out, RowProvider &rows);
    // Fills `workbook` only when the whole file is valid; otherwise returns false with a reason in `error`.
    static bool read(const QByteArray &bytes, Workbook &workbook, QString &error);

    // Reading row by row, for workbooks too large to hold: a sheet's first row (headings, notes) stays in the
    // sheet given to the handler; every row below is handed over as it is read and then dropped. The same
    // checks as read() apply, except the limit of stored cells; a file found invalid at its end has had rows
    // handed over already, so a caller acts only once scan() returned true.
    class RowHandler
    {
    public:
        virtual ~RowHandler() = default;
        // `head`: label, column count and row 0 of sheet `index`. False stops the scan.
        virtual bool sheetStarted(int index, const Sheet &head) = 0;
        virtual bool row(int index, const Sheet &head, int row, const Sheet::Row &data) = 0;
        virtual bool sheetEnded(int, const Sheet &) { return true; }
        // Asked after sheetStarted(): the columns whose texts the handler reads (index = column); the texts of
        // the others are checked but handed over empty. Empty: every column.
        virtual std::vector<bool> columnsWanted(int) { return {}; }

        // A handler that reads plain texts as UTF-8 bytes gets its rows through textRow() instead of row(): a
        // plain text cell (a JSON string) comes as its bytes in `texts` and as an empty cell in `data`; numbers,
        // nulls and cells with formats or notes come in `data` as row() gets them. The bytes are valid UTF-8
        // (what QString::fromUtf8 would make of them) and live until the call returns.
        struct Text
        {
            std::string_view utf8;
            bool plain = false; // the cell is a plain text; otherwise see `data`
        };
        virtual bool wantsTexts(int) { return false; }
        virtual bool textRow(int index, const Sheet &head, int r, const std::vector<Text> &texts,
                             const Sheet::Row &data)
        {
            Q_UNUSED(texts)
            return row(index, head, r, data);
        }
    };
    // Fills `buffer` with up to `size` bytes of the file: the count read, 0 at its end, -1 on an error.
    using Source = std::function<qint64(char *buffer, qint64 size)>;
    // True when the whole file was read and valid; false with `error` empty when the handler stopped it.
    static bool scan(Source source, RowHandler &handler, QString &error);
};

} // namespace kv
