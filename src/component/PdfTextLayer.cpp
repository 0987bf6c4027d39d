/*
 * Rewrites the ToUnicode maps inside a PDF so that radical code points become the ideographs their
 * font draws with the same glyph. MendPdfTextLayer finds each distinct ToUnicode object referenced
 * in the file and parses its range entries with readMap. It passes every target through
 * IdeographForRadical, which builds a per-family radical table from the font's glyph indexes and
 * caches it. When a map changed, it plans two byte Edits, a new /Length and a new body from
 * writeMap, applies them in offset order, and moves every in-use cross-reference offset and
 * startxref by the bytes inserted before it. When an object, its stream or the cross-reference
 * table is not found in the expected form, the input comes back unchanged.
 */
#include "component/PdfTextLayer.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace kv {

namespace {

bool isRadical(char32_t c)
{
    return c >= 0x2E80 && c <= 0x2FDF; // CJK radicals supplement and Kangxi radicals
}

// Glyph of every ideograph (unified, extension A, compatibility) to the ideograph, for one family.
QHash<char32_t, char32_t> radicalTable(const QString &family)
{
    QHash<char32_t, char32_t> table;
    // QRawFont::fromFont resolves the family to an actual font; when that fails, the empty table
    // makes every radical map to itself.
    const QRawFont font = QRawFont::fromFont(QFont(family));
    if (!font.isValid())
        return table;
    QHash<quint32, char32_t> ideographOfGlyph;
    // Builds one string of the whole block and asks for all its glyph indexes at once, so index i
    // of the result belongs to code point first + i. Glyph 0 (no glyph in the font) is skipped,
    // and the first ideograph to claim a glyph keeps it. Scanning the unified block before
    // extension A and the compatibility block therefore makes the unified ideograph win a shared
    // glyph.
    auto scan = [&](char32_t first, char32_t last) {
        QString chars;
        for (char32_t c = first; c <= last; ++c)
            chars += QChar(char16_t(c));
        const QList<quint32> glyphs = font.glyphIndexesForString(chars);
        for (int i = 0; i < glyphs.size(); ++i)
            if (glyphs[i] != 0 && !ideographOfGlyph.contains(glyphs[i]))
                ideographOfGlyph.insert(glyphs[i], first + char32_t(i));
    };
    scan(0x4E00, 0x9FFF);
    scan(0x3400, 0x4DBF);
    scan(0xF900, 0xFAFF);
    // Each radical is looked up alone and gets an entry only when the font draws it with a glyph
    // some scanned ideograph also uses. Example: if the radical's glyph is 1234 and glyph 1234 was
    // first seen at U+4E00 + 7, the radical maps to that ideograph. A radical with no glyph gets
    // index 0, which ideographOfGlyph never holds.
    for (char32_t r = 0x2E80; r <= 0x2FDF; ++r) {
        const QList<quint32> glyph = font.glyphIndexesForString(QString(QChar(char16_t(r))));
        if (!glyph.isEmpty() && ideographOfGlyph.contains(glyph.front()))
            table.insert(r, ideographOfGlyph.value(glyph.front()));
    }
    return table;
}

// The map's pairs (glyph code, character) in the two forms Qt writes: ranges with one start character and
// ranges with a list of characters.
QList<QPair<quint32, quint32>> readMap(const QByteArray &map)
{
    QList<QPair<quint32, quint32>> pairs;
    // Matches "<first> <last>" followed by either a bracketed list of hex values or one hex start
    // value, the two shapes a range entry takes. Searching starts at endcodespacerange so the
    // code-space pair before it is not read as a range; when that keyword is missing, indexOf
    // gives -1 and the search starts at 0.
    static const QRegularExpression range(
        QStringLiteral(R"(<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*(\[[^\]]*\]|<[0-9A-Fa-f]+>))"));
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    const QString text = QString::fromLatin1(map);
    const int body = int(text.indexOf(QLatin1String("endcodespacerange")));
    auto it = range.globalMatch(text, std::max(0, body));
    while (it.hasNext()) {
        const auto m = it.next();
        const quint32 first = m.captured(1).toUInt(nullptr, 16);
        const quint32 last = m.captured(2).toUInt(nullptr, 16);
        const QString target = m.captured(3);
        if (target.startsWith(u'[')) {
            auto values = hex.globalMatch(target);
            // One character per code, in order; the loop stops at whichever runs out first, the
            // list or the range.
            for (quint32 code = first; values.hasNext() && code <= last; ++code)
                pairs.append({code, values.next().captured(1).toUInt(nullptr, 16)});
        } else {
            // The angle brackets are stripped, and consecutive codes get consecutive characters:
            // <0010> <0012> <4E00> gives (0x10, 0x4E00), (0x11, 0x4E01) and (0x12, 0x4E02). The
            // code - first < 0x10000 bound caps one range at 65536 pairs and stops the loop before
            // code could wrap past a last of 0xFFFFFFFF.
            const quint32 start = target.mid(1, target.size() - 2).toUInt(nullptr, 16);
            for (quint32 code = first; code <= last && code - first < 0x10000; ++code)
                pairs.append({code, start + (code - first)});
        }
    }
    return pairs;
}

QByteArray hex4(quint32 value)
{
    // Upper-case hex padded to at least four digits inside angle brackets: 0x41 gives <0041>,
    // 0x4E00 gives <4E00>; longer values keep all their digits.
    return '<' + QByteArray::number(value, 16).toUpper().rightJustified(4, '0') + '>';
}

// Writes an Identity-UCS ToUnicode CMap covering codes 0000–FFFF, with one bfchar line per pair,
// so readMap's ranges come back out as single-code entries.
QByteArray writeMap(const QList<QPair<quint32, quint32>> &pairs)
{
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Blocks hold at most 100 entries, the most one CMap begin/end block may hold; 250 pairs give
    // blocks of 100, 100 and 50.
    for (qsizetype i = 0; i < pairs.size(); i += 100) {
        const qsizetype n = std::min<qsizetype>(100, pairs.size() - i);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype j = i; j < i + n; ++j) {
            const quint32 c = pairs[j].second;
            QByteArray target;
            // Example: 0x20000 gives 0xD800 + 0x40 and 0xDC00 + 0, written <D840DC00>.
            if (c > 0xFFFF) // as UTF-16
                target = '<' + QByteArray::number(0xD800 + ((c - 0x10000) >> 10), 16).toUpper() +
                         QByteArray::number(0xDC00 + ((c - 0x10000) & 0x3FF), 16).toUpper() + '>';
            else
                target = hex4(c);
            out += hex4(pairs[j].first) + ' ' + target + '\n';
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

// A byte-range replacement in the input file. Offsets refer to the input, not the output, so all
// edits can be planned before any is applied.
struct Edit
{
    qsizetype at;   // where the replaced bytes started
    qsizetype size; // how many bytes were replaced
    QByteArray bytes;
};

} // namespace

char32_t IdeographForRadical(char32_t codePoint, const QString &fontFamily)
{
    // Other code points return at once without touching the cache.
    if (!isRadical(codePoint))
        return codePoint;
    // The table for a family is built on first use and kept for the life of the process, so later
    // calls and later files with the same family reuse it. A family whose font could not be loaded
    // caches an empty table, so its radicals come back unchanged.
    static QHash<QString, QHash<char32_t, char32_t>> tables;
    auto it = tables.find(fontFamily);
    if (it == tables.end())
        it = tables.insert(fontFamily, radicalTable(fontFamily));
    return it->value(codePoint, codePoint);
}

QByteArray MendPdfTextLayer(const QByteArray &pdf, const QString &fontFamily)
{
    // Each ToUnicode object: "N 0 obj\n<< /Length L >>\nstream\n...endstream".
    static const QRegularExpression reference(QStringLiteral(R"(/ToUnicode (\d+) 0 R)"));
    QList<Edit> edits;
    auto refs = reference.globalMatch(QString::fromLatin1(pdf));
    // Several fonts can name the same ToUnicode object; done makes each object be mended once,
    // since a second pair of edits at the same offsets would overlap the first.
    QSet<QByteArray> done;
    while (refs.hasNext()) {
        const QByteArray object = refs.next().captured(1).toLatin1();
        if (done.contains(object))
            continue;
        done.insert(object);
        // Searching for "\nN 0 obj" starts the match at a line start, so object 1 does not match
        // inside "11 0 obj". An object that cannot be found returns the input unchanged, even when
        // other maps were already planned.
        const qsizetype start = pdf.indexOf('\n' + object + " 0 obj");
        if (start < 0)
            return pdf;
        // /Length, the stream keyword and /Filter are the first ones found after the object
        // header. A /Filter before the stream marks an encoded body that readMap cannot parse.
        const qsizetype length = pdf.indexOf("/Length ", start);
        const qsizetype stream = pdf.indexOf("stream\n", start);
        const qsizetype end = pdf.indexOf("endstream", stream);
        const qsizetype filter = pdf.indexOf("/Filter", start);
        if (length < 0 || stream < 0 || end < 0 || length > stream || (filter > 0 && filter < stream))
            return pdf; // a map written in a way not known here: leave the file as it is
        // The body starts after "stream\n" (7 bytes) and ends at endstream, so the bytes readMap
        // reads may include a trailing newline.
        QList<QPair<quint32, quint32>> pairs = readMap(pdf.mid(stream + 7, end - stream - 7));
        bool changed = false;
        for (auto &pair : pairs) {
            const char32_t mended = IdeographForRadical(pair.second, fontFamily);
            changed = changed || mended != pair.second;
            pair.second = mended;
        }
        // Maps without radical targets are not rewritten, so a file with no radicals returns byte
        // for byte as it came.
        if (!changed)
            continue;
        const QByteArray map = writeMap(pairs);
        const qsizetype lengthEnd = pdf.indexOf(">>", length);
        // Replaces the text from "/Length" up to the dictionary's ">>" with the new length; the +
        // 1 counts the newline added after the map in the body edit.
        edits.append({length, lengthEnd - length, "/Length " + QByteArray::number(map.size() + 1) + ' '});
        edits.append({stream + 7, end - stream - 7, map + '\n'});
    }
    if (edits.isEmpty())
        return pdf;
    // Applied in ascending offset order. Each map's Length edit comes before its body edit, and
    // edits of different objects lie apart.
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.at < b.at; });
    // Maps an input offset to the output by adding the growth of every edit that starts before it.
    // Example: edits at 100 (12 bytes replaced by 14) and at 200 (500 bytes replaced by 620) move
    // offset 150 to 152 and offset 900 to 1022.
    auto shifted = [&](qsizetype offset) {
        qsizetype delta = 0;
        for (const Edit &e : edits)
            if (e.at < offset)
                delta += e.bytes.size() - e.size;
        return offset + delta;
    };
    // Only the last "xref" table and the startxref after it are rewritten; a file without them
    // comes back unchanged.
    const qsizetype xref = pdf.lastIndexOf("\nxref\n");
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (xref < 0 || startxref < xref)
        return pdf;
    QByteArray out;
    out.reserve(pdf.size() + 4096);
    qsizetype at = 0;
    // Copies the unchanged stretches between edits, then everything up to and including the
    // newline before "xref".
    for (const Edit &e : edits) {
        out += pdf.mid(at, e.at - at);
        out += e.bytes;
        at = e.at + e.size;
    }
    out += pdf.mid(at, xref + 1 - at);
    // The cross-reference table: "0 N" then 20-byte lines "oooooooooo ggggg n \n".
    const qsizetype tableStart = pdf.indexOf('\n', xref + 6) + 1;
    // Copies "xref" and the subsection header line "0 N" unchanged.
    out += pdf.mid(xref + 1, tableStart - xref - 1);
    const qsizetype trailer = pdf.indexOf("trailer", tableStart);
    // Steps through the table entry by entry up to "trailer". Each in-use entry ('n' at position
    // 17) gets its offset moved and written back as ten zero-padded digits; free entries are
    // copied as they are.
    for (qsizetype line = tableStart; line + 20 <= trailer; line += 20) {
        QByteArray entry = pdf.mid(line, 20);
        if (entry.at(17) == 'n') {
            const qsizetype offset = entry.left(10).toLongLong();
            entry.replace(0, 10, QByteArray::number(shifted(offset)).rightJustified(10, '0'));
        }
        out += entry;
    }
    // The trailer dictionary is copied unchanged, and startxref is written anew to point at the
    // moved xref keyword. Any bytes after the input's startxref are replaced by the new startxref
    // and %%EOF lines.
    out += pdf.mid(trailer, startxref - trailer);
    out += "startxref\n" + QByteArray::number(shifted(xref + 1)) + "\n%%EOF\n";
    return out;
}

} // namespace kv
