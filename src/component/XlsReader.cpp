/*
 * Reads the first worksheet of an Excel 5.0/95 or 97-2003 workbook into a Sheet as cell texts.
 * Reader::run opens the compound container and takes its workbook stream. readGlobals then walks
 * the global records with a RecordCursor to collect the version, codepage, date mode, number
 * formats, cell styles, sheet offsets and shared strings. After that, readWorksheet walks each
 * listed worksheet substream until one really is a worksheet. RecordData joins a record with its
 * CONTINUE records, so data split across them reads as one stream. Every refusal is an XlsError
 * thrown through fail, and XlsReader::read alone catches it and turns it, or a failed allocation,
 * into the error text.
 */
#include "XlsReader.h"

#include "CompoundFile.h"
#include "NumberDisplay.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringDecoder>
#include <QtEndian>
#include <cstring>
#include <vector>

namespace kv {

namespace {

// Looks messages up under the "kv::XlsReader" translation context; XlsReader::read also resolves
// its tr call to this function.
QString tr(const char *text)
{
    return QCoreApplication::translate("kv::XlsReader", text);
}

// XlsReader::read is the only place that catches this, so any throw abandons the whole read.
struct XlsError
{
    QString message;
};

// Never returns, so switch cases that call it need no break after it.
[[noreturn]] void fail(const QString &message)
{
    throw XlsError{message};
}

// This is the general refusal for structure that does not add up: short records, texts running
// past their data, or records past the stream's end.
[[noreturn]] void damaged()
{
    fail(tr("Excel 文件已损坏，无法读取"));
}

namespace Record {
// These are record type numbers as they appear in each record's four-byte header, which holds the
// type and then the data size.
constexpr quint16 Formula = 0x0006;
constexpr quint16 Eof = 0x000A;
constexpr quint16 FilePass = 0x002F;
constexpr quint16 DateMode = 0x0022;
constexpr quint16 Continue = 0x003C;
constexpr quint16 CodePage = 0x0042;
constexpr quint16 BoundSheet = 0x0085;
constexpr quint16 MulRk = 0x00BD;
constexpr quint16 RString = 0x00D6;
constexpr quint16 Xf = 0x00E0;
constexpr quint16 Sst = 0x00FC;
constexpr quint16 LabelSst = 0x00FD;
constexpr quint16 Number = 0x0203;
constexpr quint16 Label = 0x0204;
constexpr quint16 BoolErr = 0x0205;
constexpr quint16 String = 0x0207;
constexpr quint16 Rk = 0x027E;
constexpr quint16 Format = 0x041E;
constexpr quint16 Bof = 0x0809;
} // namespace Record

// A BOF record holds the BIFF version in its first word and the substream kind in its second; only
// these two versions are accepted, and only the worksheet kind is read for cells.
constexpr quint16 Biff8 = 0x0600;
constexpr quint16 Biff5 = 0x0500;
constexpr quint16 WorksheetSubstream = 0x0010;

quint16 u16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}
// Copying the bits through memcpy reinterprets them as a double without breaking aliasing rules.
double f64(const char *p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A compressed number: a 30-bit integer or the high half of a double, possibly hundredths.
double rkValue(quint32 rk)
{
    double value;
    // Bit 1 picks the integer form, and bits 2 to 31 hold the value in both forms. Example: rk
    // 0x192 (402) has bit 1 set, so the value is 402 >> 2 = 100; rk 0x193 also has bit 0 set and
    // gives 100 / 100 = 1.
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        // In the double form the two flag bits are cleared, and the remaining 30 bits become the
        // top of a double whose low 32 bits are zero.
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 0x01 ? value / 100 : value;
}

QString errorText(quint8 code)
{
    // Any code not listed reads as #N/A.
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

// Codepage numbers of the workbook's 8-bit texts (Excel 5.0/95) to decoder names.
QByteArray codecName(quint16 codepage)
{
    // Codepages 1250 to 1258 map to the windows decoder of the same number, so 1251 gives
    // "windows-1251". Any other unlisted codepage falls back to windows-1252, which is also what
    // m_decoder starts with.
    switch (codepage) {
    case 936:
        return "GBK";
    case 950:
        return "Big5";
    case 932:
        return "Shift_JIS";
    case 949:
        return "windows-949";
    case 10000:
        return "macintosh";
    case 65001:
        return "UTF-8";
    case 367:
    case 1252:
    case 32769:
        return "windows-1252";
    default:
        return codepage >= 1250 && codepage <= 1258 ? "windows-" + QByteArray::number(codepage) : "windows-1252";
    }
}

// One record's data and the CONTINUE records that follow it, read as one stream. Texts split between two
// parts start their rest with a fresh flags byte (8- or 16-bit characters), as the format requires.
class RecordData
{
public:
    // Parts are only pointers into the workbook stream, so the stream must outlive this object.
    void add(const char *data, int size) { m_parts.push_back({data, size}); }

    bool atEnd()
    {
        // Used-up parts are stepped over first, so a part that ends exactly at a boundary does not
        // count as data left.
        skipExhausted();
        return m_part >= m_parts.size();
    }
    // Plain reads cross part boundaries without any flags byte, so a word or dword may take its
    // bytes from two parts.
    quint8 byte()
    {
        need(1);
        return quint8(m_parts[m_part].data[m_at++]);
    }
    quint16 word()
    {
        const quint8 low = byte();
        return quint16(low | (byte() << 8));
    }
    quint32 dword()
    {
        const quint16 low = word();
        return low | (quint32(word()) << 16);
    }
    // Skipping spans parts byte by byte; damaged() fires if fewer than count bytes remain across
    // all parts.
    void skip(qint64 count)
    {
        while (count > 0) {
            need(1);
            const qint64 step = std::min<qint64>(count, m_parts[m_part].size - m_at);
            m_at += int(step);
            count -= step;
        }
    }

    // A BIFF8 text: a count (one or two bytes), flags, then the characters and any formatting runs.
    QString unicodeText(bool longCount)
    {
        const int count = longCount ? word() : byte();
        const quint8 flags = byte();
        // Flag 0x08 adds a two-byte run count and flag 0x04 a four-byte extra size. Both counts
        // come before the characters while their contents come after, so they are skipped
        // afterwards at four bytes per run.
        const int runs = (flags & 0x08) ? word() : 0;
        const quint32 extra = (flags & 0x04) ? dword() : 0;
        QString text = characters(count, flags & 0x01);
        skip(qint64(runs) * 4);
        skip(extra);
        return text;
    }

    // An Excel 5.0/95 text: a count, then bytes in the workbook's codepage.
    QString byteText(bool longCount, QStringDecoder &decoder)
    {
        const int count = longCount ? word() : byte();
        QByteArray bytes;
        bytes.reserve(count);
        for (int i = 0; i < count; ++i)
            bytes.append(char(byte()));
        // Falls back to Latin-1 when no decoder exists for the named codepage.
        return decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
    }

private:
    struct Part
    {
        const char *data;
        int size;
    };

    void skipExhausted()
    {
        while (m_part < m_parts.size() && m_at >= m_parts[m_part].size) {
            ++m_part;
            m_at = 0;
        }
    }
    // Only the current part is checked, which is enough for single bytes; wider values are built
    // from byte() calls.
    void need(int bytes)
    {
        skipExhausted();
        if (m_part >= m_parts.size() || m_parts[m_part].size - m_at < bytes)
            damaged();
    }

    QString characters(int count, bool wide)
    {
        QString text;
        text.reserve(count);
        while (count > 0) {
            // The part ran out in mid-text. The next part starts with a fresh flags byte whose bit
            // 0 sets the width of the rest, so a text that starts 8-bit may continue with 16-bit
            // characters.
            if (m_at >= m_parts[m_part].size) {
                ++m_part;
                m_at = 0;
                if (m_part >= m_parts.size() || m_parts[m_part].size < 1)
                    damaged();
                wide = m_parts[m_part].data[m_at++] & 0x01;
            }
            const Part &part = m_parts[m_part];
            // Counts the whole characters left in this part; a lone byte left for a 16-bit
            // character gives zero and is refused rather than split.
            const int available = (part.size - m_at) / (wide ? 2 : 1);
            if (available == 0)
                damaged();
            const int take = std::min(count, available);
            const char *p = part.data + m_at;
            if (wide)
                text.append(QStringView(reinterpret_cast<const char16_t *>(p), take).toString());
            else
                text.append(QLatin1StringView(p, take));
            m_at += take * (wide ? 2 : 1);
            count -= take;
        }
        return text;
    }

    std::vector<Part> m_parts;
    // m_part indexes the current part and m_at is the byte offset inside it; m_part equals the
    // part count once everything is read.
    size_t m_part = 0;
    int m_at = 0;
};

struct RecordHeader
{
    quint16 type = 0;
    int size = 0;
    const char *data = nullptr;
};

// Walks the records of the workbook stream.
class RecordCursor
{
public:
    // Holds a reference to the stream, so the stream must outlive the cursor and every header and
    // RecordData it yields; at is the byte offset of the next record header.
    RecordCursor(const QByteArray &stream, qint64 at) : m_stream(stream), m_at(at) {}

    bool next(RecordHeader &record)
    {
        // Fewer than four bytes left ends the walk quietly, but a header whose size runs past the
        // stream is refused.
        if (m_at + 4 > m_stream.size())
            return false;
        const char *p = m_stream.constData() + m_at;
        record.type = u16(p);
        record.size = u16(p + 2);
        if (m_at + 4 + record.size > m_stream.size())
            damaged();
        record.data = p + 4;
        m_at += 4 + record.size;
        return true;
    }

    // The record just read together with the CONTINUE records after it.
    RecordData withContinues(const RecordHeader &record)
    {
        RecordData data;
        data.add(record.data, record.size);
        RecordHeader more;
        // Peeks at the next header's type without consuming it, so a record that is not CONTINUE
        // is left for the caller's next().
        while (m_at + 4 <= m_stream.size() && u16(m_stream.constData() + m_at) == Record::Continue) {
            next(more);
            data.add(more.data, more.size);
        }
        return data;
    }

private:
    const QByteArray &m_stream;
    qint64 m_at;
};

struct SheetEntry
{
    // This is the absolute stream position of the sheet's BOF record; type is the kind byte from
    // BOUNDSHEET, and run only opens kind 0.
    quint32 offset = 0;
    quint8 type = 0;
};

class Reader
{
public:
    Reader(Sheet &sheet, ExcelNumbers numbers) : m_sheet(sheet), m_numbers(numbers) {}

    void run(const QByteArray &file)
    {
        CompoundFile container;
        switch (container.open(file)) {
        case CompoundFile::Status::NotCompound:
            fail(tr("不是 Excel 文件"));
        case CompoundFile::Status::Damaged:
            damaged();
        case CompoundFile::Status::Ok:
            break;
        }
        QByteArray stream;
        // Tries the stream "Workbook" first, then "Book". When neither exists, an
        // "EncryptedPackage" stream means the file is password-protected, and that is reported
        // instead of a missing workbook.
        if (!container.read(QStringLiteral("Workbook"), stream) && !container.read(QStringLiteral("Book"), stream)) {
            if (container.contains(QStringLiteral("EncryptedPackage")))
                encrypted();
            fail(tr("文件中没有 Excel 工作簿"));
        }
        readGlobals(stream);
        // Sheets are tried in BOUNDSHEET order, and the first one whose substream really is a
        // worksheet fills the sheet and ends run.
        for (const SheetEntry &entry : m_sheets)
            if (entry.type == 0 && readWorksheet(stream, entry.offset))
                return;
        fail(tr("Excel 文件中没有工作表"));
    }

private:
    [[noreturn]] static void encrypted() { fail(tr("Excel 文件有密码保护，请先在 Excel 中取消密码再导入")); }

    bool biff8() const { return m_version == Biff8; }

    void readGlobals(const QByteArray &stream)
    {
        RecordCursor cursor(stream, 0);
        RecordHeader record;
        if (!cursor.next(record) || record.type != Record::Bof || record.size < 4)
            fail(tr("不支持的 Excel 文件版本（只读 Excel 5.0 及以后的 .xls 文件）"));
        m_version = u16(record.data);
        if (m_version != Biff8 && m_version != Biff5)
            fail(tr("不支持的 Excel 文件版本（只读 Excel 5.0 及以后的 .xls 文件）"));
        QHash<int, QString> customFormats;
        QList<int> xfFormats;
        // Reads up to the globals EOF; sheet substreams after it are reached only through their
        // BOUNDSHEET offsets.
        while (cursor.next(record) && record.type != Record::Eof) {
            switch (record.type) {
            case Record::FilePass:
                encrypted();
            case Record::CodePage:
                // Only BIFF5 stores 8-bit texts; BIFF8 texts give their own width, so the codepage
                // is ignored there.
                if (record.size >= 2 && !biff8())
                    m_decoder = QStringDecoder(codecName(u16(record.data)).constData());
                break;
            case Record::DateMode:
                // Only the value 1 selects the 1904 date system; a short record or any other value
                // keeps the 1900 system.
                m_1904 = record.size >= 2 && u16(record.data) == 1;
                break;
            case Record::Format: {
                RecordData data = cursor.withContinues(record);
                const int id = data.word();
                // BIFF8 format strings have a two-byte count, while BIFF5 ones have a one-byte
                // count.
                customFormats.insert(id, biff8() ? data.unicodeText(true) : data.byteText(false, m_decoder));
                break;
            }
            case Record::Xf:
                if (record.size < 4)
                    damaged();
                // Keeps only each XF's format index, its second word; an XF's position in this
                // list is the style number that cell records refer to.
                xfFormats.append(u16(record.data + 2));
                break;
            case Record::BoundSheet: {
                RecordData data = cursor.withContinues(record);
                SheetEntry entry;
                entry.offset = data.dword();
                data.byte(); // visibility
                entry.type = data.byte();
                m_sheets.push_back(entry);
                break;
            }
            case Record::Sst:
                readStrings(cursor.withContinues(record));
                break;
            default:
                break;
            }
        }
        // Styles are resolved only after all globals are read, so a FORMAT record placed after the
        // XF that uses it still applies.
        m_styles.reserve(xfFormats.size());
        for (const int id : xfFormats)
            m_styles.append(customFormats.contains(id) ? displayFromCode(customFormats.value(id)) : builtinDisplay(id));
    }

    void readStrings(RecordData data)
    {
        data.dword(); // references in the workbook
        const quint32 unique = data.dword();
        // The count is only a hint: a damaged file may claim far more than it holds.
        m_strings.reserve(qsizetype(std::min<quint32>(unique, 1u << 20)));
        // Stops early when the data ends, so the table holds only what the file really contains;
        // LABELSST indexes past its end are skipped later.
        for (quint32 i = 0; i < unique && !data.atEnd(); ++i)
            m_strings.append(data.unicodeText(true));
    }

    QString text(RecordData &data) { return biff8() ? data.unicodeText(true) : data.byteText(true, m_decoder); }

    // Reads the worksheet substream at `offset`; false when something else (a chart, a macro sheet) is there.
    bool readWorksheet(const QByteArray &stream, quint32 offset)
    {
        RecordCursor cursor(stream, offset);
        RecordHeader record;
        if (!cursor.next(record) || record.type != Record::Bof || record.size < 4)
            damaged();
        if (u16(record.data + 2) != WorksheetSubstream)
            return false;
        // Example: an embedded chart's BOF raises nested to 1, and its EOF finds 1, lowers it to 0
        // and continues; the sheet's own EOF then finds 0 and ends the loop.
        int nested = 0; // charts and objects embedded in the sheet carry their own BOF ... EOF
        CellPlace pendingString;
        bool stringPending = false;
        while (cursor.next(record)) {
            if (record.type == Record::Bof) {
                ++nested;
                continue;
            }
            if (record.type == Record::Eof) {
                if (nested-- == 0)
                    break;
                continue;
            }
            if (nested > 0)
                continue;
            // Cell records start with row, column and XF index, which are read zero-based and
            // shifted to one-based. A record shorter than six bytes gets place 0,0, which put
            // ignores.
            const CellPlace place = cellPlace(record);
            switch (record.type) {
            case Record::LabelSst:
                need(record, 10);
                // The SST index is at byte 6; an index beyond the table read leaves the cell
                // empty.
                if (const quint32 index = u32(record.data + 6); index < quint32(m_strings.size()))
                    put(place, m_strings[qsizetype(index)]);
                break;
            case Record::Label:
            case Record::RString: {
                need(record, 6);
                RecordData data = cursor.withContinues(record);
                data.skip(6);
                put(place, text(data));
                break;
            }
            case Record::Number:
                need(record, 14);
                putNumber(place, f64(record.data + 6));
                break;
            case Record::Rk:
                need(record, 10);
                putNumber(place, rkValue(u32(record.data + 6)));
                break;
            case Record::MulRk:
                readMulRk(record);
                break;
            case Record::BoolErr:
                need(record, 8);
                // Byte 7 tells an error from a boolean, and byte 6 holds the error code or the
                // boolean value.
                put(place, record.data[7] ? errorText(quint8(record.data[6]))
                                          : (record.data[6] ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
                break;
            case Record::Formula:
                need(record, 14);
                // A text result arrives in the following STRING record, so the place is kept; a
                // STRING record with nothing pending is ignored.
                stringPending = readFormula(place, record.data + 6);
                pendingString = place;
                break;
            case Record::String:
                if (stringPending) {
                    RecordData data = cursor.withContinues(record);
                    put(pendingString, text(data));
                    stringPending = false;
                }
                break;
            default:
                break;
            }
        }
        // The column count only grows past what the sheet already had, and the row count is at
        // least 1 even for an empty worksheet.
        m_sheet.setColumnCount(std::max(m_sheet.columnCount(), m_maxColumn + 1));
        m_sheet.setRowCount(std::max(1, m_maxRow + 1));
        return true;
    }

    struct CellPlace
    {
        int column = 0;
        int row = 0;
        int style = 0;
    };

    static CellPlace cellPlace(const RecordHeader &record)
    {
        if (record.size < 6)
            return {};
        return {u16(record.data + 2) + 1, u16(record.data) + 1, u16(record.data + 4)};
    }

    static void need(const RecordHeader &record, int size)
    {
        if (record.size < size)
            damaged();
    }

    void readMulRk(const RecordHeader &record)
    {
        need(record, 6);
        const int row = u16(record.data) + 1;
        const int first = u16(record.data + 2) + 1;
        // MULRK holds the row and first column, then six-byte entries (an XF word and an RK
        // dword), then a two-byte last column. Example: an 18-byte record gives (18 - 6) / 6 = 2
        // cells, at columns first and first + 1.
        const int count = (record.size - 6) / 6;
        for (int i = 0; i < count; ++i) {
            const char *p = record.data + 4 + i * 6;
            putNumber({first + i, row, u16(p)}, rkValue(u32(p + 2)));
        }
    }

    // A formula's cached result; true when it is a text that the next STRING record holds.
    bool readFormula(const CellPlace &place, const char *value)
    {
        // A result whose top two bytes are both 0xFF is not a number; byte 0 then gives the
        // result's kind.
        if (quint8(value[6]) != 0xFF || quint8(value[7]) != 0xFF) {
            putNumber(place, f64(value));
            return false;
        }
        // Kind 0 means a text in the next STRING record, 1 a boolean in byte 2 and 2 an error code
        // in byte 2.
        switch (value[0]) {
        case 0:
            return true;
        case 1:
            put(place, value[2] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            return false;
        case 2:
            put(place, errorText(quint8(value[2])));
            return false;
        default:
            return false; // an empty text
        }
    }

    void putNumber(const CellPlace &place, double value)
    {
        // A style index beyond the XF list uses a default NumberDisplay.
        const NumberDisplay display = place.style < m_styles.size() ? m_styles[place.style] : NumberDisplay();
        if (display.kind == NumberDisplay::Date && m_1904)
            value += 1462; // days between the two date systems' origins
        // A date means nothing as a day count: it keeps its displayed text either way.
        if (m_numbers == ExcelNumbers::Stored && display.kind != NumberDisplay::Date)
            put(place, FormatStoredNumber(value));
        else
            put(place, displayNumber(value, display));
    }

    // Empty texts and places below row or column 1 are dropped without being counted; every other
    // cell counts toward MaxCells, and going over it aborts the read.
    void put(const CellPlace &place, const QString &text)
    {
        if (text.isEmpty() || place.column < 1 || place.row < 1)
            return;
        if (++m_cells > XlsReader::MaxCells)
            fail(tr("Excel 工作表过大"));
        m_sheet.setText(place.column, place.row, text);
        m_maxColumn = std::max(m_maxColumn, place.column);
        m_maxRow = std::max(m_maxRow, place.row);
    }

    Sheet &m_sheet;
    const ExcelNumbers m_numbers;
    quint16 m_version = 0;
    bool m_1904 = false;
    // The decoder stays windows-1252 until a BIFF5 CODEPAGE record replaces it.
    QStringDecoder m_decoder{"windows-1252"};
    QStringList m_strings;
    QList<NumberDisplay> m_styles;
    std::vector<SheetEntry> m_sheets;
    qint64 m_cells = 0;
    int m_maxColumn = 0;
    int m_maxRow = 0;
};

} // namespace

// Cells written before a refusal stay in sheet; only the return value and error tell the caller
// that the read failed.
bool XlsReader::read(const QByteArray &bytes, Sheet &sheet, QString &error, ExcelNumbers numbers)
{
    try {
        Reader(sheet, numbers).run(bytes);
        return true;
    } catch (const XlsError &e) {
        error = e.message;
    } catch (const std::bad_alloc &) {
        error = tr("Excel 文件过大");
    }
    return false;
}

} // namespace kv
