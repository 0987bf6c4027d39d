/*
 * Saves and loads a workbook as JSON text tagged with a format name and a version. Writing goes
 * through JsonWriter, either into one buffer or to a device in chunks: writeWorkbook emits
 * palette, interned formats and sheets, and writeSheet may append rows pulled from a RowProvider
 * after the sheet's own. Reading uses JsonReader, a pull parser that can refill from a Source line
 * by line, driven by CllReader, which builds the sheets and then hands everything to the Workbook,
 * or in scan mode passes each row below a sheet's first to a RowHandler. Errors travel as
 * exceptions and become a message and false at the public entry points.
 */
#include "CllFile.h"

#include "Workbook.h"

#include <QCoreApplication>
#include <QIODevice>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace kv {

namespace {

// Translates in the kv::CllFile context, so messages raised inside this anonymous namespace share
// one translation context with the class.
QString tr(const char *text)
{
    return QCoreApplication::translate("kv::CllFile", text);
}

// Written as the top-level "format" value and compared on read; a file with any other value is
// rejected.
const char *const FormatTag = "korvath-cll";

// Names of enum values as the file spells them, indexed by the value.
const char *const HorizontalNames[] = {"general", "left", "center", "right"};
// Each array's order must match its enum's declared order, since writing indexes by the enum value
// and named() turns a position back into the value; reordering one side alone would change what
// existing files mean.
const char *const VerticalNames[] = {"top", "center", "bottom"};
const char *const NumberNames[] = {"general", "fixed", "text"};
const char *const BorderNames[] = {"none", "thin", "medium", "thick", "dashed", "dotted", "double"};

// ---------------------------------------------------------------- writing

class JsonWriter
{
public:
    // Without a device everything accumulates in m_out until take(); 1 MiB is reserved up front.
    JsonWriter() { m_out.reserve(1 << 20); }
    // Writes through to `device` in chunks instead of keeping the whole text.
    explicit JsonWriter(QIODevice *device) : m_device(device) { m_out.reserve(1 << 20); }
    QByteArray take() { return std::move(m_out); }
    // Called once per provided row, so the device sees writes of at least 1 MiB (1 << 20 bytes)
    // each, apart from the final flush().
    void flushWhenLarge()
    {
        if (m_device && m_out.size() >= (1 << 20))
            flush();
    }
    // Once a write falls short, m_ok stays false and the short-circuit skips every later write
    // while the buffer is still cleared; the final flush() result therefore reports whether every
    // chunk arrived whole.
    bool flush()
    {
        if (m_device && !m_out.isEmpty()) {
            m_ok = m_ok && m_device->write(m_out) == m_out.size();
            m_out.clear();
        }
        return m_ok;
    }

    void raw(const char *text) { m_out.append(text); }
    void raw(char c) { m_out.append(c); }
    void key(const char *name)
    {
        m_out.append('"');
        m_out.append(name);
        m_out.append("\":");
    }
    // Escapes on the UTF-8 bytes: runs needing no escape are copied with one append each, and only
    // the quote, the backslash and control bytes below 0x20 are replaced, so multibyte sequences
    // (all bytes 0x80 or above) pass through untouched.
    void string(const QString &text)
    {
        m_out.append('"');
        const QByteArray utf8 = text.toUtf8();
        const char *p = utf8.constData();
        const char *end = p + utf8.size();
        const char *run = p;
        for (; p < end; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            m_out.append(run, p - run);
            run = p + 1;
            switch (c) {
            case '"':
                m_out.append("\\\"");
                break;
            case '\\':
                m_out.append("\\\\");
                break;
            case '\n':
                m_out.append("\\n");
                break;
            case '\r':
                m_out.append("\\r");
                break;
            case '\t':
                m_out.append("\\t");
                break;
            default: {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                m_out.append(buf);
            }
            }
        }
        // Copies the run after the last escaped byte, or the whole text when nothing needed
        // escaping.
        m_out.append(run, end - run);
        m_out.append('"');
    }
    void string(const char *text) { string(QString::fromLatin1(text)); }
    // std::to_chars without a format writes the shortest text that reads back to the same double,
    // e.g. 0.1 as "0.1"; 40 bytes hold the longest such form.
    void number(double value)
    {
        char buf[40];
        const auto result = std::to_chars(buf, buf + sizeof buf, value);
        m_out.append(buf, result.ptr - buf);
    }
    void integer(qint64 value) { m_out.append(QByteArray::number(value)); }
    void boolean(bool value) { m_out.append(value ? "true" : "false"); }
    // Writes a quoted #rrggbb with the alpha channel dropped; colourFrom makes the colour opaque
    // again on read.
    void colour(QRgb rgb)
    {
        char buf[16];
        std::snprintf(buf, sizeof buf, "\"#%02x%02x%02x\"", qRed(rgb), qGreen(rgb), qBlue(rgb));
        m_out.append(buf);
    }

private:
    QByteArray m_out;
    QIODevice *m_device = nullptr;
    bool m_ok = true;
};

// Writes `separator` before every item of a list or object but the first.
class Separator
{
public:
    explicit Separator(JsonWriter &w, const char *separator = ",") : m_w(w), m_separator(separator) {}
    void operator()()
    {
        if (!m_first)
            m_w.raw(m_separator);
        m_first = false;
    }

private:
    JsonWriter &m_w;
    const char *m_separator;
    bool m_first = true;
};

// Writes every field, default or not, in a fixed order; the reader takes keys in any order and
// starts each format from a default CellFormat, so unknown or missing keys still read.
void writeFormat(JsonWriter &w, const CellFormat &f)
{
    w.raw('{');
    w.key("font"), w.string(f.fontFamily), w.raw(',');
    w.key("size"), w.number(f.fontSize), w.raw(',');
    w.key("bold"), w.boolean(f.bold), w.raw(',');
    w.key("italic"), w.boolean(f.italic), w.raw(',');
    w.key("underline"), w.boolean(f.underline), w.raw(',');
    w.key("halign"), w.string(HorizontalNames[int(f.horizontal)]), w.raw(',');
    w.key("valign"), w.string(VerticalNames[int(f.vertical)]), w.raw(',');
    w.key("wrap"), w.boolean(f.wrapText), w.raw(',');
    w.key("number"), w.string(NumberNames[int(f.numberStyle)]), w.raw(',');
    w.key("decimals"), w.integer(f.decimals), w.raw(',');
    w.key("thousands"), w.boolean(f.thousands), w.raw(',');
    w.key("colour"), w.colour(f.textColour), w.raw(',');
    w.key("background");
    if (f.background)
        w.colour(*f.background);
    else
        w.raw("null");
    w.raw(',');
    w.key("borders"), w.raw('[');
    // Sides go in BorderSide order (left, top, right, bottom), each as a [style name, colour]
    // pair.
    for (int side = 0; side < 4; ++side) {
        if (side)
            w.raw(',');
        w.raw('[');
        w.string(BorderNames[int(f.borders[side])]);
        w.raw(',');
        w.colour(f.borderColours[side]);
        w.raw(']');
    }
    w.raw("]}");
}

// A cell with format 0, no extra and no error takes the short form: a bare number, a bare string,
// or null when blank. Any other cell becomes an object holding only the keys that differ from a
// blank cell.
void writeCell(JsonWriter &w, const Cell &cell, const CellExtra *extra)
{
    const bool plain = cell.format == 0 && !extra && !cell.isError();
    if (plain && cell.hasNumber())
        return w.number(cell.number);
    if (plain && !cell.text.isEmpty())
        return w.string(cell.text);
    if (plain)
        return w.raw("null");
    w.raw('{');
    Separator sep(w);
    // At most one of error, number or text is written, matching the reader's rule that a cell may
    // not hold a number together with a text; an error's text goes under "error" so the reader
    // sets IsError again.
    if (cell.isError())
        sep(), w.key("error"), w.string(cell.text);
    else if (cell.hasNumber())
        sep(), w.key("number"), w.number(cell.number);
    else if (!cell.text.isEmpty())
        sep(), w.key("text"), w.string(cell.text);
    if (cell.format != 0)
        sep(), w.key("format"), w.integer(cell.format);
    if (extra && !extra->formula.isEmpty())
        sep(), w.key("formula"), w.string(extra->formula);
    if (extra && !extra->annotation.isEmpty())
        sep(), w.key("note"), w.string(extra->annotation);
    if (extra && extra->formulaMarked)
        sep(), w.key("marked"), w.boolean(true);
    if (extra && !extra->dropDown.isEmpty()) {
        sep(), w.key("choices"), w.raw('[');
        for (int i = 0; i < extra->dropDown.size(); ++i) {
            if (i)
                w.raw(',');
            w.string(extra->dropDown[i]);
        }
        w.raw(']');
    }
    w.raw('}');
}

// No format, no flags and no text: such cells are trimmed from the end of a row.
bool cellIsEmpty(const Cell &cell)
{
    return cell.format == 0 && cell.flags == 0 && cell.text.isEmpty();
}

void writeRow(JsonWriter &w, const Sheet &sheet, int r, const Sheet::Row &row, Separator &nextRow)
{
    // Trailing empty cells without an extra are dropped; a row left with none is omitted
    // altogether, so rows in the file are sparse and each carries its own row number.
    int used = int(row.cells.size());
    while (used > 0 && cellIsEmpty(row.cells[size_t(used - 1)]) && !sheet.extraAt(used - 1, r))
        --used;
    if (used == 0)
        return;
    // The separator fires only for rows actually written, so skipped rows leave no stray comma.
    nextRow();
    // A row is written as [rowNumber,[cell,...]].
    w.raw('['), w.integer(r), w.raw(",[");
    for (int c = 0; c < used; ++c) {
        if (c)
            w.raw(',');
        const Cell &cell = row.cells[size_t(c)];
        // The extra is looked up only for cells flagged HasExtra.
        writeCell(w, cell, cell.hasExtra() ? sheet.extraAt(c, r) : nullptr);
    }
    w.raw("]]");
}

// Rows a RowProvider supplies beyond those the sheet holds; rowCount -1 means no provider for this
// sheet, and the sheet's own row count is written instead.
struct ProvidedRows
{
    CllFile::RowProvider *provider = nullptr;
    int sheet = 0;
    int rowCount = -1;
};

void writeSheet(JsonWriter &w, const Sheet &sheet, const ProvidedRows &provided = {})
{
    w.raw("{\n");
    w.key("label"), w.string(sheet.label()), w.raw(",\n");
    w.key("columns"), w.integer(sheet.columnCount()), w.raw(',');
    // With a provider the declared row count is the provider's, so the rows it supplies may lie
    // beyond the sheet's own rows.
    w.key("rows"), w.integer(provided.rowCount >= 0 ? provided.rowCount : sheet.rowCount()), w.raw(',');
    w.key("gridLines"), w.boolean(sheet.showGridLines()), w.raw(',');
    w.key("pageBreaks"), w.boolean(sheet.showPageBreaks()), w.raw(",\n");
    w.key("columnWidths"), w.raw('[');
    // One width per column, so the array's length equals the written "columns".
    for (int c = 0; c < sheet.columnCount(); ++c) {
        if (c)
            w.raw(',');
        w.integer(sheet.columnWidth(c));
    }
    w.raw("],\n");
    w.key("hiddenColumns"), w.raw('[');
    Separator nextColumn(w);
    for (int c = 0; c < sheet.columnCount(); ++c)
        if (sheet.isColumnHidden(c))
            nextColumn(), w.integer(c);
    w.raw("],\n");
    w.key("rowHeights"), w.raw('[');
    Separator nextHeight(w);
    // Only rows with an explicit height (0 or more) appear, as [row, height] pairs.
    for (int r = 0; r < sheet.rowCount(); ++r)
        if (sheet.rowData(r).height >= 0) {
            nextHeight();
            w.raw('['), w.integer(r), w.raw(','), w.integer(sheet.rowData(r).height), w.raw(']');
        }
    w.raw("],\n");
    w.key("hiddenRows"), w.raw('[');
    Separator nextHidden(w);
    for (int r = 0; r < sheet.rowCount(); ++r)
        if (sheet.rowData(r).hidden)
            nextHidden(), w.integer(r);
    w.raw("],\n");
    w.key("merges"), w.raw('[');
    Separator nextMerge(w);
    for (const CellRange &m : sheet.merges()) {
        nextMerge();
        w.raw('['), w.integer(m.firstColumn), w.raw(','), w.integer(m.firstRow), w.raw(',');
        w.integer(m.lastColumn), w.raw(','), w.integer(m.lastRow), w.raw(']');
    }
    w.raw("],\n");
    w.key("cells"), w.raw("[\n");
    Separator nextRow(w, ",\n");
    int last = -1;
    // last ends as the sheet's final row index (rowCount − 1) whether or not that row was written,
    // so provided rows must start past every held row.
    for (int r = 0; r < sheet.rowCount(); ++r) {
        writeRow(w, sheet, r, sheet.rowData(r), nextRow);
        last = r;
    }
    // Provided rows must arrive in strictly increasing order, after the held rows and below the
    // declared count; once one breaks this, every later row is ignored and the write fails.
    if (provided.provider) {
        bool ordered = true;
        const bool ok = provided.provider->rows(provided.sheet, [&](int r, const Sheet::Row &row) {
            ordered = ordered && r > last && r < provided.rowCount;
            if (!ordered)
                return;
            last = r;
            writeRow(w, sheet, r, row, nextRow);
            // Flushing after each provided row keeps the buffer near 1 MiB however many rows the
            // provider streams.
            w.flushWhenLarge();
        });
        // Either failure throws RowProvider::Failed, which the streaming write() catches and turns
        // into false.
        if (!ok || !ordered)
            throw CllFile::RowProvider::Failed{};
    }
    w.raw("\n]}");
}

// ---------------------------------------------------------------- reading

struct CllError
{
    QString message;
};

// Thrown when a RowHandler callback returns false; scan() then returns false with an empty error.
struct Stopped
{
};

[[noreturn]] void fail(const QString &message)
{
    throw CllError{message};
}

// True for UTF-8 made only of ASCII, two-byte sequences and three-byte sequences of U+1000..U+CFFF (the CJK
// ideographs and punctuation among them) and U+FF00..U+FFBF (full-width forms): ranges without overlong forms,
// surrogates or non-characters, valid for any decoder.
// False means "ask QUtf8", not "invalid".
bool isPlainlyValidUtf8(std::string_view bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    auto continuation = [](unsigned char c) { return (c & 0xc0) == 0x80; };
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
        } else if (c >= 0xc2 && c <= 0xdf) {
            if (end - p < 2 || !continuation(p[1]))
                return false;
            p += 2;
        } else if ((c >= 0xe1 && c <= 0xec) || (c == 0xef && end - p > 1 && p[1] >= 0xbc && p[1] <= 0xbe)) {
            if (end - p < 3 || !continuation(p[1]) || !continuation(p[2]))
                return false;
            p += 3;
        } else {
            return false;
        }
    }
    return true;
}

// A pull parser over the file bytes: the reader asks for exactly the types it expects.
class JsonReader
{
public:
    // One limit for objects and arrays together; enter() fails past 32 levels, which also bounds
    // skipValue's recursion.
    static constexpr int MaxDepth = 32;

    // In-memory mode: no source is set and m_safeEnd equals m_end, so skipBlanks never refills.
    JsonReader(const char *begin, const char *end) : m_p(begin), m_begin(begin), m_end(end), m_safeEnd(end) {}
    // Reads from `source` as the parser goes: the buffer holds the unread rest of the current line and the next
    // chunk, whatever the file's size (a line ends with a raw newline, which only stands between values).
    explicit JsonReader(CllFile::Source source) : m_source(std::move(source))
    {
        // The buffer starts empty, so all pointers coincide until refill() loads chunks up to the
        // first newline.
        m_p = m_begin = m_end = m_safeEnd = m_buffer.constData();
        refill();
    }

    // Skips blanks (refilling in streaming mode) and fails at the end of input, so callers may use
    // the returned character without their own end check.
    char peek()
    {
        skipBlanks();
        if (m_p >= m_end)
            fail(tr("文件不完整（位置 %1）").arg(offset()));
        return *m_p;
    }
    bool atEnd()
    {
        skipBlanks();
        return m_p >= m_end;
    }
    void expect(char c)
    {
        if (peek() != c)
            fail(tr("格式错误：位置 %1 处应为“%2”").arg(offset()).arg(QChar::fromLatin1(c)));
        ++m_p;
    }
    // Consumes null only when the next value starts with 'n'; otherwise the input is left where it
    // was.
    bool isNull()
    {
        if (peek() != 'n')
            return false;
        literal("null");
        return true;
    }

    // Calls onKey after each key and its colon, with the parser at the value; onKey must consume
    // exactly one value, or the following comma or closing-brace check fails. An empty object
    // calls nothing.
    template <typename OnKey> void object(OnKey onKey)
    {
        enter();
        expect('{');
        if (peek() == '}') {
            ++m_p;
            return leave();
        }
        for (;;) {
            const QString name = string();
            expect(':');
            onKey(name);
            if (peek() == ',') {
                ++m_p;
                continue;
            }
            expect('}');
            return leave();
        }
    }

    // Calls onElement with indices from 0, the parser at each element; onElement must consume
    // exactly one value. An empty array calls nothing.
    template <typename OnElement> void array(OnElement onElement)
    {
        enter();
        expect('[');
        if (peek() == ']') {
            ++m_p;
            return leave();
        }
        for (int index = 0;; ++index) {
            onElement(index);
            if (peek() == ',') {
                ++m_p;
                continue;
            }
            expect(']');
            return leave();
        }
    }

    // Fast path: a text with no escape or control byte is decoded straight from the buffer, short
    // ones through the shared cache. Otherwise the bytes passed so far are copied and readEscaped
    // finishes the text.
    QString string()
    {
        expect('"');
        const char *start = m_p;
        while (m_p < m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
            ++m_p;
        if (m_p < m_end && *m_p == '"') {
            checkLength(m_p - start);
            QString s = shortString(start, m_p - start);
            ++m_p;
            return s;
        }
        std::string bytes(start, size_t(m_p - start));
        readEscaped(bytes);
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }

    // A text's UTF-8 bytes, without building a QString: a view into the file's bytes when the text has no
    // escapes, else decoded into `scratch`. Bytes that are no valid UTF-8 are replaced as QString::fromUtf8
    // replaces them, so the bytes are those of string()'s text.
    std::string_view stringBytes(std::string &scratch)
    {
        expect('"');
        const char *start = m_p;
        bool plain = scanPlainText();
        std::string_view bytes;
        if (m_p < m_end && *m_p == '"') {
            checkLength(m_p - start);
            bytes = std::string_view(start, size_t(m_p - start));
            ++m_p;
        } else {
            scratch.assign(start, size_t(m_p - start));
            readEscaped(scratch);
            bytes = scratch;
            // Escaped text was not scanned as a whole, so it is checked again below.
            plain = false;
        }
        // Cheapest check first: the scan's own verdict, then the plain-ranges test, and only then
        // the full validator; bytes that fail all three are replaced by a round trip through
        // QString.
        if (plain || isPlainlyValidUtf8(bytes) || QByteArrayView(bytes.data(), qsizetype(bytes.size())).isValidUtf8())
            return bytes;
        // fromUtf8 builds its string before scratch is reassigned, so bytes may still view scratch
        // during the conversion.
        scratch = QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toStdString();
        return scratch;
    }

    // Moves to the end of a text's unescaped run (its closing quote, a backslash, a control character or the
    // buffer's end) and checks the bytes passed on the way: true when they are plainly valid UTF-8, as
    // isPlainlyValidUtf8() would find, in one pass instead of two.
    bool scanPlainText()
    {
        const auto *p = reinterpret_cast<const unsigned char *>(m_p);
        const auto *end = reinterpret_cast<const unsigned char *>(m_end);
        auto continuation = [](unsigned char c) { return (c & 0xc0) == 0x80; };
        bool plain = true;
        while (p < end) {
            const unsigned char c = *p;
            if (c < 0x80) {
                if (c == '"' || c == '\\' || c < 0x20)
                    break;
                ++p;
            } else if (c >= 0xe1 && c <= 0xec && end - p >= 3 && continuation(p[1]) && continuation(p[2])) {
                p += 3;
            } else if (c >= 0xc2 && c <= 0xdf && end - p >= 2 && continuation(p[1])) {
                p += 2;
            } else if (c == 0xef && end - p >= 3 && p[1] >= 0xbc && p[1] <= 0xbe && continuation(p[2])) {
                p += 3;
            } else {
                plain = false; // a rarer form: the caller checks the text as a whole
                ++p;
            }
        }
        m_p = reinterpret_cast<const char *>(p);
        return plain;
    }

    // The rest of a text after its first escape or control character, decoded and appended to `bytes`.
    void readEscaped(std::string &bytes)
    {
        while (m_p < m_end && *m_p != '"') {
            const unsigned char c = static_cast<unsigned char>(*m_p++);
            // Raw control bytes may not stand inside a JSON string; only their escaped forms are
            // accepted.
            if (c < 0x20)
                fail(tr("格式错误：位置 %1 处的文本含控制字符").arg(offset()));
            if (c != '\\') {
                bytes.push_back(char(c));
                continue;
            }
            // A backslash at the buffer's end leaves the loop and fails below as an unfinished
            // text.
            if (m_p >= m_end)
                break;
            const char e = *m_p++;
            switch (e) {
            case '"':
                bytes.push_back('"');
                break;
            case '\\':
                bytes.push_back('\\');
                break;
            case '/':
                bytes.push_back('/');
                break;
            case 'b':
                bytes.push_back('\b');
                break;
            case 'f':
                bytes.push_back('\f');
                break;
            case 'n':
                bytes.push_back('\n');
                break;
            case 'r':
                bytes.push_back('\r');
                break;
            case 't':
                bytes.push_back('\t');
                break;
            case 'u':
                appendUnicodeEscape(bytes);
                break;
            default:
                fail(tr("格式错误：位置 %1 处的转义无效").arg(offset()));
            }
            // Checked after each escape, so a text made of many escapes fails as soon as it passes
            // the limit.
            checkLength(qint64(bytes.size()));
        }
        if (m_p >= m_end)
            fail(tr("文件不完整：文本未结束"));
        ++m_p;
        checkLength(qint64(bytes.size()));
    }

    // Gathers the characters a JSON number may contain and lets from_chars parse them; the run
    // must be consumed whole and the value finite, so "1.2.3" and the overflowing "1e999" both
    // fail. The error offset is taken from start because m_p has already moved.
    double number()
    {
        skipBlanks();
        const char *start = m_p;
        while (m_p < m_end && (std::isdigit(static_cast<unsigned char>(*m_p)) || std::strchr("+-.eE", *m_p)))
            ++m_p;
        double value = 0;
        const auto result = std::from_chars(start, m_p, value);
        if (start == m_p || result.ec != std::errc() || result.ptr != m_p || !std::isfinite(value))
            fail(tr("格式错误：位置 %1 处应为数字").arg(m_base + (start - m_begin)));
        return value;
    }

    qint64 integer(qint64 min, qint64 max, const char *what)
    {
        // Plain digits, as row and column numbers are written, go without the floating-point parser.
        skipBlanks();
        const char *p = m_p;
        qint64 digits = 0;
        // At most 15 digits, so the value stays below 10^15 and cannot overflow qint64.
        while (p < m_end && p - m_p < 15 && *p >= '0' && *p <= '9')
            digits = digits * 10 + (*p++ - '0');
        // The fast path holds only when no number character follows the digits: "12" returns 12
        // directly, while "12.0", "1e3" or a 16th digit fall back to number(), which then accepts
        // 12.0 and 1000 because they are whole.
        if (p > m_p && (p >= m_end || !(std::isdigit(static_cast<unsigned char>(*p)) || std::strchr("+-.eE", *p)))) {
            if (digits < min || digits > max)
                fail(tr("数值超出范围：%1 = %2").arg(QString::fromLatin1(what)).arg(double(digits)));
            m_p = p;
            return digits;
        }
        const double value = number();
        if (value != std::floor(value) || value < double(min) || value > double(max))
            fail(tr("数值超出范围：%1 = %2").arg(QString::fromLatin1(what)).arg(value));
        return qint64(value);
    }

    // Anything not starting with 't' must spell false, or literal() fails.
    bool boolean()
    {
        if (peek() == 't') {
            literal("true");
            return true;
        }
        literal("false");
        return false;
    }

    // Passes over a plain text with the checks string() makes, without building it.
    void skipString()
    {
        expect('"');
        qint64 decoded = 0; // the UTF-8 length string() would build
        for (;;) {
            const char *run = m_p;
            while (m_p < m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
                ++m_p;
            decoded += m_p - run;
            if (m_p >= m_end)
                fail(tr("文件不完整：文本未结束"));
            if (*m_p == '"')
                break;
            if (*m_p != '\\')
                fail(tr("格式错误：位置 %1 处的文本含控制字符").arg(offset()));
            if (++m_p >= m_end)
                fail(tr("文件不完整：文本未结束"));
            if (*m_p == 'u') {
                ++m_p;
                const uint code = hex4();
                decoded += code < 0x80 ? 1 : (code < 0x800 ? 2 : (code >= 0xdc00 && code < 0xe000 ? 1 : 3));
            } else if (std::strchr("\"\\/bfnrt", *m_p)) {
                ++m_p;
                ++decoded;
            } else {
                fail(tr("格式错误：位置 %1 处的转义无效").arg(offset()));
            }
            checkLength(decoded);
        }
        checkLength(decoded);
        ++m_p;
    }

    // Dispatches on the first character and recurses into containers, so keys of any shape are
    // passed over with the same validity and depth checks as those that are read.
    void skipValue()
    {
        switch (peek()) {
        case '{':
            object([this](const QString &) { skipValue(); });
            break;
        case '[':
            array([this](int) { skipValue(); });
            break;
        case '"':
            string();
            break;
        case 't':
        case 'f':
            boolean();
            break;
        case 'n':
            literal("null");
            break;
        default:
            number();
        }
    }

    // Position in the whole file: m_base counts the bytes dropped by earlier refills.
    qint64 offset() const { return m_base + (m_p - m_begin); }

private:
    // Short texts repeat a lot in packages (unit codes, flags, "<Null>"): share one copy of each.
    QString shortString(const char *start, qsizetype length)
    {
        // Texts over 24 bytes bypass the cache.
        if (length > 24)
            return QString::fromUtf8(start, length);
        // The key views buffer bytes, which is why refill() empties the map before it moves the
        // buffer.
        const std::string_view key(start, size_t(length));
        const auto found = m_shared.find(key);
        if (found != m_shared.end())
            return found->second;
        QString s = QString::fromUtf8(start, length);
        // The cache stops growing at 200000 entries; later short texts are still decoded, just not
        // shared.
        if (m_shared.size() < 200000)
            m_shared.emplace(key, s);
        return s;
    }

    void skipBlanks()
    {
        for (;;) {
            while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
                ++m_p;
            // A value starting before the last newline in the buffer also ends before it.
            if (!m_source || m_sourceDone || m_p < m_safeEnd)
                return;
            // Reaching m_safeEnd in streaming mode refills, which moves the unread bytes to the
            // buffer's front; the loop then skips any blanks at the new position.
            refill();
        }
    }
    // Keeps the unread tail, then reads 256 KiB chunks until one holds a newline or the source
    // ends, so the buffer always reaches at least through the next complete line. m_safeEnd is
    // then set just past the last newline; until the source is done, no value may start at or
    // after it.
    void refill()
    {
        const qsizetype kept = m_end - m_p;
        m_base += m_p - m_begin;
        m_shared.clear(); // its keys point into the buffer
        std::memmove(m_buffer.data(), m_p, size_t(kept));
        m_buffer.resize(kept);
        constexpr qsizetype chunk = 256 * 1024;
        bool newline = false;
        while (!newline && !m_sourceDone) {
            const qsizetype at = m_buffer.size();
            m_buffer.resize(at + chunk);
            const qint64 n = m_source(m_buffer.data() + at, chunk);
            // A negative count from the source is a read error.
            if (n < 0)
                fail(tr("文件无法读取"));
            m_buffer.resize(at + qsizetype(n));
            m_sourceDone = n == 0;
            newline = std::memchr(m_buffer.constData() + at, '\n', size_t(n)) != nullptr;
            // The running total of bytes taken from the source is capped at MaxFileSize.
            if (m_base + m_buffer.size() > CllFile::MaxFileSize)
                fail(tr("文件过大"));
        }
        m_p = m_begin = m_buffer.constData();
        m_end = m_begin + m_buffer.size();
        m_safeEnd = m_end;
        // Once the source is done the whole buffer counts as safe, since no later bytes can
        // complete a value.
        if (!m_sourceDone) {
            while (m_safeEnd > m_begin && m_safeEnd[-1] != '\n')
                --m_safeEnd;
        }
    }
    // Matches the exact bytes: "nul" at the end of input or "nope" fails.
    void literal(const char *word)
    {
        const size_t n = std::strlen(word);
        if (size_t(m_end - m_p) < n || std::memcmp(m_p, word, n) != 0)
            fail(tr("格式错误：位置 %1 处应为 %2").arg(offset()).arg(QString::fromLatin1(word)));
        m_p += n;
    }
    void enter()
    {
        if (++m_depth > MaxDepth)
            fail(tr("文件嵌套过深"));
    }
    void leave() { --m_depth; }
    // Lengths are byte counts, compared against three times MaxTextLength to allow up to three
    // UTF-8 bytes per character.
    void checkLength(qint64 length)
    {
        if (length > qint64(CllFile::MaxTextLength) * 3)
            fail(tr("文本过长（位置 %1）").arg(offset()));
    }
    // Reads exactly four hex digits of either case, e.g. "00e9" gives 0xE9.
    uint hex4()
    {
        if (m_end - m_p < 4)
            fail(tr("文件不完整：转义未结束"));
        uint v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= uint(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= uint(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= uint(c - 'A' + 10);
            else
                fail(tr("格式错误：位置 %1 处的转义无效").arg(offset()));
        }
        return v;
    }
    void appendUnicodeEscape(std::string &bytes)
    {
        char32_t code = hex4();
        if (code >= 0xd800 && code < 0xdc00 && m_end - m_p >= 6 && m_p[0] == '\\' && m_p[1] == 'u') {
            m_p += 2;
            const uint low = hex4();
            if (low >= 0xdc00 && low < 0xe000)
                code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
            else
                code = 0xfffd;
        } else if (code >= 0xd800 && code < 0xe000) {
            code = 0xfffd;
        }
        // The code point is encoded to UTF-8 by way of QString.
        bytes += QString::fromUcs4(&code, 1).toStdString();
    }

    const char *m_p;
    const char *m_begin;
    const char *m_end;
    // Just past the buffer's last newline while the source has more; skipBlanks refills once m_p
    // reaches it.
    const char *m_safeEnd;
    // Empty in in-memory mode.
    CllFile::Source m_source;
    QByteArray m_buffer;
    qint64 m_base = 0; // file offset of m_begin
    bool m_sourceDone = false;
    int m_depth = 0;
    std::unordered_map<std::string_view, QString> m_shared; // views into the file bytes
};

// The enum value a name stands for; `unknown` (with the name for %1) when none does.
template <typename Enum, size_t N> Enum named(const char *const (&names)[N], const QString &s, const char *unknown)
{
    // Exact, case-sensitive match against the spelled names.
    for (size_t i = 0; i < N; ++i)
        if (s == QLatin1String(names[i]))
            return Enum(i);
    fail(tr(unknown).arg(s));
}

// Accepts exactly "#" and six hex digits and returns an opaque colour: "#ff8000" gives 0xffff8000,
// while "#fff" or "ff8000" fail.
QRgb colourFrom(const QString &s)
{
    bool ok = s.size() == 7 && s.startsWith(u'#');
    const uint v = ok ? s.mid(1).toUInt(&ok, 16) : 0;
    if (!ok)
        fail(tr("颜色格式错误：%1").arg(s));
    return 0xff000000u | v;
}

// Drives JsonReader over a whole file and collects sheets, formats and palette. With a handler it
// keeps only each sheet's first row, hands every row below to the handler one at a time, and never
// touches the workbook.
class CllReader
{
public:
    CllReader(const QByteArray &bytes) : m_json(bytes.constData(), bytes.constData() + bytes.size()) {}
    CllReader(CllFile::Source source, CllFile::RowHandler *handler) : m_json(std::move(source)), m_handler(handler) {}

    // Reads the whole file, handing the rows below each sheet's first to the handler.
    void scan()
    {
        // In scan mode read() returns before touching the workbook, so a throwaway one serves.
        Workbook unused;
        read(unused);
    }

    // Top-level keys may come in any order and unknown ones are skipped; the checks after the
    // object need everything read, e.g. format indices used by cells are only compared with the
    // format list at the end.
    void read(Workbook &workbook)
    {
        bool tagged = false;
        bool versioned = false;
        m_json.object([&](const QString &key) {
            if (key == u"format") {
                if (m_json.string() != QLatin1String(FormatTag))
                    fail(tr("不是报表工作簿文件"));
                tagged = true;
            } else if (key == u"version") {
                // Versions above CllFile::Version are refused; lower ones go through the same
                // code.
                const qint64 version = m_json.integer(1, 1000000, "version");
                if (version > CllFile::Version)
                    fail(tr("文件版本 %1 高于本程序支持的版本 %2").arg(version).arg(CllFile::Version));
                versioned = true;
            } else if (key == u"currentSheet") {
                // Only bounded by MaxSheets here; the check against the sheets actually read comes
                // after the object.
                m_current = int(m_json.integer(0, CllFile::MaxSheets - 1, "currentSheet"));
            } else if (key == u"sheetTabs") {
                m_sheetTabs = m_json.boolean();
            } else if (key == u"palette") {
                m_json.array([&](int index) {
                    // More than 4096 palette entries fail.
                    if (index >= 4096)
                        fail(tr("调色板过大"));
                    m_palette.append(colourFrom(m_json.string()));
                });
            } else if (key == u"formats") {
                readFormats();
            } else if (key == u"sheets") {
                m_json.array([&](int index) {
                    if (index >= CllFile::MaxSheets)
                        fail(tr("工作表过多"));
                    readSheet();
                });
            } else {
                m_json.skipValue(); // written by a later version
            }
        });
        // Only blanks may follow the top-level object.
        if (!m_json.atEnd())
            fail(tr("文件末尾有多余内容"));
        if (!tagged || !versioned)
            fail(tr("不是报表工作簿文件"));
        if (m_sheets.empty())
            fail(tr("文件中没有工作表"));
        // Cells may name formats listed later in the file, so the largest index seen is checked
        // only now.
        if (m_maxFormat >= m_formats->size())
            fail(tr("单元格格式编号 %1 不存在").arg(m_maxFormat));
        if (m_current >= int(m_sheets.size()))
            fail(tr("当前工作表编号超出范围"));
        // In scan mode nothing is kept.
        if (m_handler)
            return;
        // Every check comes before this call, so a file that fails to read leaves the workbook as
        // it was; sheets, format table and palette move in together.
        workbook.replaceContent(std::move(m_sheets), m_formats, m_palette, m_current, m_sheetTabs);
        workbook.recalculate();
    }

private:
    // Index 0 must equal a default CellFormat and is not interned; each later format is interned
    // and must come back with its own array position, otherwise the file is rejected.
    void readFormats()
    {
        m_json.array([&](int index) {
            if (index >= 1000000)
                fail(tr("单元格格式过多"));
            CellFormat f;
            m_json.object([&](const QString &key) { readFormatKey(f, key); });
            if (index == 0) {
                if (!(f == CellFormat()))
                    fail(tr("第一个单元格格式必须是默认格式"));
                return;
            }
            if (m_formats->intern(f) != index)
                fail(tr("单元格格式重复：%1").arg(index));
        });
    }

    void readFormatKey(CellFormat &f, const QString &key)
    {
        if (key == u"font")
            f.fontFamily = m_json.string();
        else if (key == u"size")
            f.fontSize = double(m_json.number()), f.fontSize = std::clamp(f.fontSize, 1.0, 409.0);
        else if (key == u"bold")
            f.bold = m_json.boolean();
        else if (key == u"italic")
            f.italic = m_json.boolean();
        else if (key == u"underline")
            f.underline = m_json.boolean();
        else if (key == u"halign")
            f.horizontal = named<HorizontalAlignment>(HorizontalNames, m_json.string(), "未知的水平对齐方式：%1");
        else if (key == u"valign")
            f.vertical = named<VerticalAlignment>(VerticalNames, m_json.string(), "未知的垂直对齐方式：%1");
        else if (key == u"wrap")
            f.wrapText = m_json.boolean();
        else if (key == u"number")
            f.numberStyle = named<NumberStyle>(NumberNames, m_json.string(), "未知的数字格式：%1");
        else if (key == u"decimals")
            f.decimals = int(m_json.integer(0, 15, "decimals"));
        else if (key == u"thousands")
            f.thousands = m_json.boolean();
        else if (key == u"colour")
            f.textColour = colourFrom(m_json.string());
        else if (key == u"background")
            f.background = m_json.isNull() ? std::optional<QRgb>() : colourFrom(m_json.string());
        else if (key == u"borders")
            m_json.array([&](int side) {
                if (side >= 4)
                    fail(tr("边框超过四条"));
                m_json.array([&](int part) {
                    if (part == 0)
                        f.borders[side] = named<BorderStyle>(BorderNames, m_json.string(), "未知的边框样式：%1");
                    else if (part == 1)
                        f.borderColours[side] = colourFrom(m_json.string());
                    else
                        fail(tr("边框格式错误"));
                });
            });
        else
            m_json.skipValue();
    }

    // An integer in 0..limit − 1: with 10 columns, index(columns, ...) accepts 0..9.
    int index(int limit, const char *what) { return int(m_json.integer(0, limit - 1, what)); }

    // A sheet starts as 1×1 and is resized by "columns" and "rows", which must come before every
    // key that depends on them; widths, hidden lists, merges and cells are range-checked against
    // these counts.
    void readSheet()
    {
        auto sheet = std::make_unique<Sheet>(m_formats, 1, 1);
        m_lastRow = -1;
        m_headGiven = false;
        int columns = -1;
        int rows = -1;
        auto needSize = [&] {
            if (columns < 0 || rows < 0)
                fail(tr("工作表的行数和列数必须写在其他内容之前"));
        };
        m_json.object([&](const QString &key) {
            if (key == u"label") {
                sheet->setLabel(m_json.string());
            } else if (key == u"columns") {
                // A limit of MaxColumns + 1 lets the count itself equal MaxColumns.
                columns = index(Sheet::MaxColumns + 1, "columns");
                sheet->setColumnCount(columns);
            } else if (key == u"rows") {
                rows = index(Sheet::MaxRows + 1, "rows");
                if (m_handler) {
                    sheet->setRowCount(std::min(rows, 1)); // the rows below go to the handler
                } else {
                    m_cells += 2LL * rows; // every row costs memory even when empty
                    // Each declared row adds 2 to the budget that each kept cell adds 1 to: 100000
                    // rows use 200000 of MaxCells before any cell is read.
                    if (m_cells > CllFile::MaxCells)
                        fail(tr("工作簿过大"));
                    sheet->setRowCount(rows);
                }
            } else if (key == u"gridLines") {
                sheet->setShowGridLines(m_json.boolean());
            } else if (key == u"pageBreaks") {
                sheet->setShowPageBreaks(m_json.boolean());
            } else if (key == u"columnWidths") {
                needSize();
                m_json.array([&](int c) {
                    // Widths are range-checked to -1..10000 before the index is compared with the
                    // column count.
                    const int width = int(m_json.integer(-1, 10000, "columnWidths"));
                    if (c >= columns)
                        fail(tr("列宽个数超过列数"));
                    sheet->setColumnWidth(c, width);
                });
            } else if (key == u"hiddenColumns") {
                needSize();
                m_json.array([&](int) {
                    const int c = index(columns, "hiddenColumns");
                    sheet->hideColumns(c, c);
                });
            } else if (key == u"rowHeights") {
                needSize();
                m_json.array([&](int) {
                    // Each entry is [row, height]; a height for a row the sheet does not hold
                    // (scan mode) is still validated, then dropped, and a height without a row
                    // before it fails.
                    int r = -1;
                    m_json.array([&](int part) {
                        if (part == 0)
                            r = index(rows, "rowHeights");
                        else if (part == 1 && r >= 0 && r < sheet->rowCount())
                            sheet->setRowHeight(r, int(m_json.integer(-1, 10000, "rowHeights")));
                        else if (part == 1 && r >= 0)
                            m_json.integer(-1, 10000, "rowHeights");
                        else
                            fail(tr("行高格式错误"));
                    });
                });
            } else if (key == u"hiddenRows") {
                needSize();
                m_json.array([&](int) {
                    const int r = index(rows, "hiddenRows");
                    // Rows beyond those the sheet holds are validated but not hidden.
                    if (r < sheet->rowCount())
                        sheet->hideRows(r, r);
                });
            } else if (key == u"merges") {
                needSize();
                m_json.array([&](int) { readMerge(*sheet, columns, rows); });
            } else if (key == u"cells") {
                needSize();
                m_json.array([&](int) { readRow(*sheet, columns, rows); });
                // After the cells the handler learns of the sheet even when no row was handed
                // over; giveHead runs once per sheet.
                giveHead(*sheet);
            } else {
                m_json.skipValue();
            }
        });
        if (columns < 0 || rows < 0)
            fail(tr("工作表缺少行数或列数"));
        // Covers a sheet with no "cells" key at all.
        giveHead(*sheet);
        if (m_handler) {
            // A false from the handler stops the whole scan through Stopped.
            if (!m_handler->sheetEnded(int(m_sheets.size()), *sheet))
                throw Stopped{};
            sheet = std::make_unique<Sheet>(m_formats, 1, 1); // only the count of sheets is kept
        }
        m_sheets.push_back(std::move(sheet));
    }

    // The handler learns of a sheet once its first row is read, before any row below it.
    void giveHead(const Sheet &sheet)
    {
        if (!m_handler || m_headGiven)
            return;
        m_headGiven = true;
        if (!m_handler->sheetStarted(int(m_sheets.size()), sheet))
            throw Stopped{};
        // The handler's column and text wishes are asked for once per sheet, before any row below
        // the first is read.
        m_wanted = m_handler->columnsWanted(int(m_sheets.size()));
        m_texts = m_handler->wantsTexts(int(m_sheets.size()));
    }
    // An empty list means every column; columns past its end are not wanted.
    bool wanted(int column) const
    {
        return m_wanted.empty() || (size_t(column) < m_wanted.size() && m_wanted[size_t(column)]);
    }

    // Reads [firstColumn, firstRow, lastColumn, lastRow]: even positions are checked against the
    // column count and odd ones against the row count; the range must run forwards and must not
    // overlap a merge already on the sheet.
    void readMerge(Sheet &sheet, int columns, int rows)
    {
        int v[4] = {0, 0, 0, 0};
        int n = 0;
        m_json.array([&](int part) {
            if (part >= 4)
                fail(tr("合并区域格式错误"));
            v[part] = index(part % 2 == 0 ? columns : rows, "merges");
            n = part + 1;
        });
        if (n != 4 || v[2] < v[0] || v[3] < v[1])
            fail(tr("合并区域格式错误"));
        for (const CellRange &m : sheet.merges())
            if (m.intersects({v[0], v[1], v[2], v[3]}))
                fail(tr("合并区域相互重叠"));
        if (v[3] < sheet.rowCount()) // a handed-over sheet keeps the merges of its first row
            sheet.merge({v[0], v[1], v[2], v[3]});
    }

    // Row numbers must strictly increase within a sheet, m_lastRow being reset per sheet. In scan
    // mode row 0 is built into the sheet, while each later row is read into the reused m_row,
    // passed to the handler and then discarded.
    void readRow(Sheet &sheet, int columns, int rows)
    {
        int r = -1;
        m_json.array([&](int part) {
            if (part == 0) {
                r = index(rows, "cells");
                if (r <= m_lastRow)
                    fail(tr("单元格行号必须递增：%1").arg(r));
                m_lastRow = r;
                return;
            }
            if (part != 1)
                fail(tr("单元格行格式错误"));
            const bool handedOver = m_handler && r > 0;
            if (handedOver) {
                giveHead(sheet);
                m_row.cells.clear();
                m_row.extras.clear();
            }
            Sheet::Row &row = handedOver ? m_row : sheet.mutableRow(r);
            const bool texts = handedOver && m_texts;
            m_json.array([&](int c) {
                if (c >= columns)
                    fail(tr("第 %1 行的单元格个数超过列数").arg(r));
                // Only kept cells count toward MaxCells; handed-over rows are never held together.
                if (!handedOver && ++m_cells > CllFile::MaxCells)
                    fail(tr("工作簿过大"));
                // The cell is appended before reading, so readCell and readText work on
                // row.cells.back(); null leaves it blank.
                row.cells.emplace_back();
                if (texts)
                    readText(sheet, row, c, r);
                // A cell the handler does not look at is checked but not built: plain texts are passed over.
                else if (handedOver && m_json.peek() == '"' && !wanted(c))
                    m_json.skipString();
                else
                    readCell(sheet, row, c, r, !handedOver);
            });
            if (texts) {
                // Sized to this row's cells, so entries from a longer earlier row are not passed
                // on.
                m_textRow.resize(row.cells.size());
                if (!m_handler->textRow(int(m_sheets.size()), sheet, r, m_textRow, m_row))
                    throw Stopped{};
            } else if (handedOver && !m_handler->row(int(m_sheets.size()), sheet, r, m_row)) {
                throw Stopped{};
            }
        });
        // An empty array has no row number and fails.
        if (r < 0)
            fail(tr("单元格行格式错误"));
    }

    // A cell of a row handed over with its texts as bytes: plain texts stay in the file's bytes (or, escaped, in
    // the column's scratch), the other cells are built.
    void readText(Sheet &sheet, Sheet::Row &row, int column, int r)
    {
        const size_t c = size_t(column);
        if (m_textRow.size() <= c)
            m_textRow.resize(c + 1);
        if (m_textScratch.size() <= c)
            m_textScratch.resize(c + 1);
        CllFile::RowHandler::Text &text = m_textRow[c];
        // A plain text's bytes stay in the buffer or in this column's own scratch string, so texts
        // of different columns never share storage.
        if (m_json.peek() == '"') {
            text.utf8 = m_json.stringBytes(m_textScratch[c]);
            text.plain = true;
            return;
        }
        // Other cells reset the entry, so an earlier row's bytes do not linger in it.
        text = {};
        readCell(sheet, row, column, r, false);
    }

    // Short forms (null, string, number) set one field. The object form may set text, number or
    // error together with a format and extras, and the combination is checked afterwards. kept
    // tells whether the cell stays in the sheet, which decides whether its formula row is noted.
    void readCell(Sheet &sheet, Sheet::Row &row, int column, int r, bool kept)
    {
        Cell &cell = row.cells.back();
        switch (m_json.peek()) {
        case 'n':
            m_json.isNull();
            return;
        case '"':
            cell.text = m_json.string();
            return;
        case '{':
            break;
        default:
            cell.number = m_json.number();
            cell.flags = Cell::HasNumber;
            return;
        }
        CellExtra extra;
        m_json.object([&](const QString &key) {
            if (key == u"text") {
                cell.text = m_json.string();
            } else if (key == u"number") {
                cell.number = m_json.number();
                cell.flags |= Cell::HasNumber;
            } else if (key == u"error") {
                cell.text = m_json.string();
                cell.flags |= Cell::IsError;
            } else if (key == u"format") {
                cell.format = quint32(m_json.integer(0, 1000000, "format"));
                // The largest index is kept for the check at the end of read().
                m_maxFormat = std::max(m_maxFormat, int(cell.format));
                // A handed-over row is shown with the formats read so far.
                if (m_handler && m_maxFormat >= m_formats->size())
                    fail(tr("单元格格式编号 %1 不存在").arg(m_maxFormat));
            } else if (key == u"formula") {
                extra.formula = m_json.string();
            } else if (key == u"note") {
                extra.annotation = m_json.string();
            } else if (key == u"marked") {
                extra.formulaMarked = m_json.boolean();
            } else if (key == u"choices") {
                m_json.array([&](int i) {
                    if (i >= 10000)
                        fail(tr("下拉选项过多"));
                    extra.dropDown.append(m_json.string());
                });
            } else {
                m_json.skipValue();
            }
        });
        // A number together with a text or an error fails: {"number":1,"text":"a"} is rejected.
        if ((cell.flags & Cell::HasNumber) && (cell.flags & Cell::IsError || !cell.text.isEmpty()))
            fail(tr("第 %1 行第 %2 列的单元格既有数字又有文本").arg(r).arg(column));
        if (!extra.isEmpty()) {
            // Extras live in the row's list as (column, extra) pairs; the cell itself only carries
            // HasExtra.
            cell.flags |= Cell::HasExtra;
            row.extras.emplace_back(column, std::move(extra));
            // Formula rows are noted only for kept cells, since handed-over rows never enter the
            // sheet.
            if (kept && !row.extras.back().second.formula.isEmpty())
                sheet.noteFormulaRow(r);
        }
    }

    JsonReader m_json;
    // Shared by every Sheet built here and handed to the workbook along with them.
    std::shared_ptr<FormatTable> m_formats = std::make_shared<FormatTable>();
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    QList<QRgb> m_palette;
    int m_current = 0;
    bool m_sheetTabs = true;
    int m_maxFormat = 0;
    // Running cost against MaxCells: 2 per declared row, 1 per kept cell.
    qint64 m_cells = 0;
    // Last row number read in the current sheet; -1 before its first row.
    int m_lastRow = -1;
    CllFile::RowHandler *m_handler = nullptr;
    bool m_headGiven = false;
    Sheet::Row m_row;           // the handed-over row being read
    std::vector<bool> m_wanted; // the columns of the current sheet the handler reads; empty: all
    bool m_texts = false;       // the handler takes the current sheet's plain texts as bytes
    std::vector<CllFile::RowHandler::Text> m_textRow;
    std::vector<std::string> m_textScratch; // per column: escaped texts decoded
};

} // namespace

namespace {

// Formats are written before sheets, which scan mode relies on, since a handed-over cell's format
// index is checked against the formats read so far.
void writeWorkbook(JsonWriter &w, const Workbook &workbook, CllFile::RowProvider *provider)
{
    w.raw("{\n");
    w.key("format"), w.string(FormatTag), w.raw(",\n");
    w.key("version"), w.integer(CllFile::Version), w.raw(",\n");
    w.key("currentSheet"), w.integer(workbook.currentSheet()), w.raw(",\n");
    w.key("sheetTabs"), w.boolean(workbook.showSheetTabs()), w.raw(",\n");
    w.key("palette"), w.raw('[');
    for (int i = 0; i < workbook.palette().size(); ++i) {
        if (i)
            w.raw(',');
        w.colour(workbook.palette()[i]);
    }
    w.raw("],\n");
    w.key("formats"), w.raw("[\n");
    for (int i = 0; i < workbook.formats().size(); ++i) {
        if (i)
            w.raw(",\n");
        writeFormat(w, workbook.formats().at(i));
    }
    w.raw("\n],\n");
    w.key("sheets"), w.raw("[\n");
    for (int i = 0; i < workbook.sheetCount(); ++i) {
        if (i)
            w.raw(",\n");
        ProvidedRows provided;
        // A provider reporting a negative count for a sheet leaves that sheet written from its own
        // rows only.
        if (provider && provider->rowCount(i) >= 0)
            provided = {provider, i, provider->rowCount(i)};
        writeSheet(w, workbook.sheet(i), provided);
    }
    w.raw("\n]}\n");
}

} // namespace

// Builds the whole text in memory, with no row provider.
QByteArray CllFile::write(const Workbook &workbook)
{
    JsonWriter w;
    writeWorkbook(w, workbook, nullptr);
    return w.take();
}

// Returns false when the provider fails or misorders rows, or when any device write falls short;
// the device may already hold part of the output then.
bool CllFile::write(const Workbook &workbook, QIODevice &out, RowProvider &rows)
{
    JsonWriter w(&out);
    try {
        writeWorkbook(w, workbook, &rows);
    } catch (const RowProvider::Failed &) {
        return false;
    }
    return w.flush();
}

// The size check comes before parsing; parse errors and allocation failures both become a message
// in error and a false result.
bool CllFile::read(const QByteArray &bytes, Workbook &workbook, QString &error)
{
    if (bytes.size() > MaxFileSize) {
        error = tr("文件过大");
        return false;
    }
    try {
        CllReader(bytes).read(workbook);
        return true;
    } catch (const CllError &e) {
        error = tr("报表文件无法读取：%1").arg(e.message);
    } catch (const std::bad_alloc &) {
        error = tr("报表文件无法读取：内存不足");
    }
    return false;
}

// error is cleared first, so a stop requested by the handler returns false with an empty error,
// which tells it apart from a failure.
bool CllFile::scan(Source source, RowHandler &handler, QString &error)
{
    error.clear();
    try {
        CllReader(std::move(source), &handler).scan();
        return true;
    } catch (const Stopped &) {
    } catch (const CllError &e) {
        error = tr("报表文件无法读取：%1").arg(e.message);
    } catch (const std::bad_alloc &) {
        error = tr("报表文件无法读取：内存不足");
    }
    return false;
}

} // namespace kv
