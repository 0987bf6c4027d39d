/*
 * Reads the first worksheet of an .xlsx workbook into a Sheet as cell texts. Archive opens a
 * libzip archive over the caller's bytes and hands out members under size caps. Reader::run finds
 * the first sheet through workbook.xml and its relationships, which also give the shared strings
 * and styles paths. It then reads the string table and the cell formats, and finally streams the
 * sheet's XML, turning each cell into text. Every refusal is an XlsxError thrown through fail and
 * caught only in XlsxReader::read; libzip handles sit in unique_ptr owners, so the throw releases
 * them.
 */
#include "XlsxReader.h"

#include "Formula.h"
#include "NumberDisplay.h"
#include "Sheet.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>
#include <zip.h>

namespace kv {

namespace {

// Looks messages up under the "kv::XlsxReader" translation context, which XlsxReader::read also
// uses through this function.
QString tr(const char *text)
{
    return QCoreApplication::translate("kv::XlsxReader", text);
}

struct XlsxError
{
    QString message;
};

[[noreturn]] void fail(const QString &message)
{
    throw XlsxError{message};
}

struct ZipCloser
{
    // zip_discard closes the archive without writing anything back.
    void operator()(zip_t *zip) const { zip_discard(zip); }
    void operator()(zip_file_t *file) const { zip_fclose(file); }
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;
using ZipFileHandle = std::unique_ptr<zip_file_t, ZipCloser>;
using ZipSourceHandle = std::unique_ptr<zip_source_t, ZipCloser>;

// Holds one libzip error record and finishes it on destruction; copying is disabled, so it is
// finished exactly once.
struct ZipErrorScope
{
    zip_error_t error;
    ZipErrorScope() { zip_error_init(&error); }
    ~ZipErrorScope() { zip_error_fini(&error); }
    ZipErrorScope(const ZipErrorScope &) = delete;
    ZipErrorScope &operator=(const ZipErrorScope &) = delete;
};

// The archive, read from memory; members are looked up by name and read with a cap. Every handle has an
// owner, so a refusal thrown from anywhere frees what was opened.
class Archive
{
public:
    explicit Archive(const QByteArray &bytes)
    {
        ZipErrorScope ze;
        // The buffer source neither copies nor frees the bytes (freep is 0), so the caller's
        // QByteArray must outlive the Archive.
        ZipSourceHandle source(zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &ze.error));
        if (!source)
            fail(tr("无法读取 Excel 文件"));
        m_zip.reset(zip_open_from_source(source.get(), ZIP_RDONLY, &ze.error));
        if (!m_zip)
            fail(tr("不是有效的 Excel 文件（压缩包已损坏）"));
        source.release(); // the archive owns it now
        if (zip_get_num_entries(m_zip.get(), 0) > XlsxReader::MaxEntries)
            fail(tr("Excel 文件中的成员过多"));
    }

    // Names are matched exactly as UTF-8, the same way member looks them up.
    bool has(const QString &name) const { return zip_name_locate(m_zip.get(), name.toUtf8().constData(), 0) >= 0; }

    QByteArray member(const QString &name)
    {
        const zip_int64_t index = zip_name_locate(m_zip.get(), name.toUtf8().constData(), 0);
        if (index < 0)
            fail(tr("Excel 文件缺少 %1").arg(name));
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip.get(), zip_uint64_t(index), 0, &st) != 0)
            fail(tr("Excel 文件已损坏（%1）").arg(name));
        // The declared size is checked only when stat reports one; the read loop below enforces
        // the cap either way.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(XlsxReader::MaxMemberSize))
            fail(tr("Excel 文件中的 %1 过大").arg(name));
        const ZipFileHandle file(zip_fopen_index(m_zip.get(), zip_uint64_t(index), 0));
        if (!file)
            fail(tr("Excel 文件已损坏（%1）").arg(name));
        QByteArray data;
        char buffer[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0)
                fail(tr("Excel 文件已损坏（%1）").arg(name));
            if (n == 0)
                break;
            // The declared size is not trusted: count what really comes out.
            if (data.size() + n > XlsxReader::MaxMemberSize || m_total + n > XlsxReader::MaxTotalSize)
                fail(tr("Excel 文件中的 %1 解压后过大").arg(name));
            data.append(buffer, qsizetype(n));
            // m_total sums every member read from this archive, so MaxTotalSize limits all
            // decompressed output together.
            m_total += n;
        }
        return data;
    }

private:
    ZipHandle m_zip;
    qint64 m_total = 0;
};

// Compares local names, so a prefixed attribute such as r:id matches "id"; an absent attribute
// gives an empty string.
QString attribute(const QXmlStreamReader &xml, QLatin1StringView localName)
{
    for (const QXmlStreamAttribute &a : xml.attributes())
        if (a.name() == localName)
            return a.value().toString();
    return {};
}

void checkXml(const QXmlStreamReader &xml, const QString &member)
{
    // A document cut short keeps whatever was read; any other XML error refuses the file and names
    // the member.
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        fail(tr("Excel 文件中的 %1 格式错误：%2").arg(member, xml.errorString()));
}

QString resolveTarget(const QString &target)
{
    // Targets are relative to xl/ unless they start with '/'. Example: "worksheets/sheet1.xml"
    // becomes "xl/worksheets/sheet1.xml", "/xl/styles.xml" becomes "xl/styles.xml", and "../a.xml"
    // becomes "a.xml". A ".." at the root is dropped, so the result never climbs above the archive
    // root.
    QString path = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
    QStringList parts;
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (part != u".") {
            parts.append(part);
        }
    }
    return parts.join(u'/');
}

class Reader
{
public:
    Reader(const QByteArray &bytes, Sheet &sheet, ExcelNumbers numbers)
        : m_archive(bytes), m_sheet(sheet), m_numbers(numbers)
    {
    }

    void run()
    {
        // Order matters: firstSheetPath also sets the shared strings and styles paths, and both
        // tables must be loaded before readSheet looks cells up in them.
        const QString sheetPath = firstSheetPath();
        readSharedStrings();
        readStyles();
        readSheet(sheetPath);
    }

private:
    // Texts inside the current element, following rich text runs and skipping phonetic hints.
    QString collectText(QXmlStreamReader &xml)
    {
        QString text;
        // Must be called at the element's start tag; reading ends at the matching end-tag name.
        const QString endName = xml.name().toString();
        // Counts open rPh elements, so t elements inside phonetic hints are left out.
        int phonetic = 0;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == u"rPh")
                    ++phonetic;
                else if (xml.name() == u"t" && phonetic == 0)
                    text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (token == QXmlStreamReader::EndElement) {
                if (xml.name() == u"rPh")
                    --phonetic;
                else if (xml.name() == endName)
                    break;
            }
            if (text.size() > Sheet::MaxRows) // a cell text of a million characters is not a real one
                fail(tr("Excel 文件中的文本过长"));
        }
        return text;
    }

    QString firstSheetPath()
    {
        QString firstSheet;
        QString relationId;
        {
            const QByteArray data = m_archive.member(QStringLiteral("xl/workbook.xml"));
            QXmlStreamReader xml(data);
            // Stops at the first sheet element, whose id attribute is the relationship id to
            // resolve.
            while (!xml.atEnd() && relationId.isEmpty()) {
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet")
                    relationId = attribute(xml, QLatin1StringView("id"));
            }
            checkXml(xml, QStringLiteral("xl/workbook.xml"));
        }
        if (relationId.isEmpty())
            fail(tr("Excel 文件中没有工作表"));
        const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
        if (m_archive.has(rels)) {
            const QByteArray data = m_archive.member(rels);
            QXmlStreamReader xml(data);
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
                    continue;
                const QString target = attribute(xml, QLatin1StringView("Target"));
                const QString type = attribute(xml, QLatin1StringView("Type"));
                // Every relationship is scanned, so the strings and styles paths are found even
                // after the sheet has matched.
                if (type.endsWith(u"/sharedStrings"))
                    m_sharedStringsPath = resolveTarget(target);
                else if (type.endsWith(u"/styles"))
                    m_stylesPath = resolveTarget(target);
                if (attribute(xml, QLatin1StringView("Id")) == relationId)
                    firstSheet = resolveTarget(target);
            }
            checkXml(xml, rels);
        }
        // Without a matching relationship, or without the relationships member, the conventional
        // first sheet path is used.
        if (firstSheet.isEmpty())
            firstSheet = QStringLiteral("xl/worksheets/sheet1.xml");
        return firstSheet;
    }

    void readSharedStrings()
    {
        if (!m_archive.has(m_sharedStringsPath))
            return;
        const QByteArray data = m_archive.member(m_sharedStringsPath);
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            // Each si becomes one entry, so an entry's position is the index that a type-s cell
            // refers to.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") {
                if (m_strings.size() >= XlsxReader::MaxCells)
                    fail(tr("Excel 文件中的文本过多"));
                m_strings.append(collectText(xml));
            }
        }
        checkXml(xml, m_sharedStringsPath);
    }

    void readStyles()
    {
        if (!m_archive.has(m_stylesPath))
            return;
        const QByteArray data = m_archive.member(m_stylesPath);
        QXmlStreamReader xml(data);
        // Custom codes are looked up when each xf is read, so numFmt elements must come before
        // cellXfs for their codes to apply; otherwise the id falls to builtinDisplay.
        QHash<int, QString> custom;
        // Only xf elements inside cellXfs count; those elsewhere would shift the indexes that a
        // cell's s attribute refers to.
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == u"numFmt") {
                    custom.insert(attribute(xml, QLatin1StringView("numFmtId")).toInt(),
                                  attribute(xml, QLatin1StringView("formatCode")));
                } else if (xml.name() == u"cellXfs") {
                    inCellXfs = true;
                } else if (xml.name() == u"xf" && inCellXfs) {
                    if (m_styles.size() > 100000)
                        fail(tr("Excel 文件中的格式过多"));
                    const int id = attribute(xml, QLatin1StringView("numFmtId")).toInt();
                    m_styles.append(custom.contains(id) ? displayFromCode(custom.value(id)) : builtinDisplay(id));
                }
            } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
        checkXml(xml, m_stylesPath);
    }

    void readSheet(const QString &path)
    {
        const QByteArray data = m_archive.member(path);
        QXmlStreamReader xml(data);
        int row = 0;
        int column = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"row") {
                const QString r = attribute(xml, QLatin1StringView("r"));
                bool ok = false;
                const int number = r.toInt(&ok);
                // A row with no r attribute, or one that is not a number, follows the previous
                // row.
                row = ok ? number : row + 1;
                column = 0;
                if (row < 1 || row >= Sheet::MaxRows)
                    fail(tr("Excel 工作表过大（第 %1 行）").arg(r));
            } else if (xml.name() == u"c") {
                int c = 0;
                int r = 0;
                const QString ref = attribute(xml, QLatin1StringView("r"));
                if (!ref.isEmpty() && Formula::parseCellReference(ref, c, r)) {
                    column = c;
                    // The column always comes from the reference, but its row is used only when no
                    // row element has set one yet.
                    if (r != row && row == 0)
                        row = r;
                } else if (!ref.isEmpty()) {
                    fail(tr("Excel 文件中的单元格地址无效：%1").arg(ref));
                } else {
                    // A cell without r takes the next column; column resets to 0 at each row.
                    ++column;
                }
                if (row < 1)
                    row = 1;
                if (column >= Sheet::MaxColumns)
                    fail(tr("Excel 工作表过大（第 %1 列）").arg(column));
                readCell(xml, column, row);
            }
        }
        checkXml(xml, path);
        m_sheet.setColumnCount(std::max(m_sheet.columnCount(), m_maxColumn + 1));
        m_sheet.setRowCount(std::max(1, m_maxRow + 1));
    }

    void readCell(QXmlStreamReader &xml, int column, int row)
    {
        const QString type = attribute(xml, QLatin1StringView("t"));
        // A missing or non-numeric s attribute gives style 0.
        const int style = attribute(xml, QLatin1StringView("s")).toInt();
        QString value;
        QString inlineText;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                } else if (xml.name() == u"is") {
                    inlineText = collectText(xml);
                } else if (xml.name() == u"f") {
                    // Formula text is skipped; only the cached value in v is used.
                    xml.skipCurrentElement();
                }
            } else if (token == QXmlStreamReader::EndElement && xml.name() == u"c") {
                break;
            }
        }
        const QString text = type == u"inlineStr" ? inlineText : cellText(type, value, style);
        if (text.isEmpty())
            return;
        // Only non-empty cells count toward MaxCells.
        if (++m_cells > XlsxReader::MaxCells)
            fail(tr("Excel 工作表过大"));
        m_sheet.setText(column, row, text);
        m_maxColumn = std::max(m_maxColumn, column);
        m_maxRow = std::max(m_maxRow, row);
    }

    // The text of a cell from its type and stored value. An empty value (a formula never calculated) and a
    // shared text the file's table does not hold give an empty cell, as other spreadsheet programs show them;
    // only a number that cannot be read is refused, since its value would be lost.
    QString cellText(const QString &type, const QString &value, int style) const
    {
        // These types are returned exactly as stored, without trimming.
        if (type == u"str" || type == u"e" || type == u"d")
            return value;
        const QString stored = value.trimmed();
        if (stored.isEmpty())
            return {};
        if (type == u"s") {
            bool ok = false;
            const int index = stored.toInt(&ok);
            // An index that is unreadable or outside the table gives an empty cell.
            return ok && index >= 0 && index < m_strings.size() ? m_strings[index] : QString();
        }
        if (type == u"b")
            return stored == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        bool ok = false;
        // The C locale parses '.' as the decimal point whatever the user's locale is, so "1.5E3"
        // gives 1500.
        const double number = QLocale::c().toDouble(stored, &ok);
        if (!ok)
            fail(tr("Excel 文件中的数字无效：%1").arg(value.left(40)));
        // A style index outside the list read from styles uses a default NumberDisplay.
        const NumberDisplay display = style >= 0 && style < m_styles.size() ? m_styles[style] : NumberDisplay();
        // A date means nothing as a day count: it keeps its displayed text either way.
        if (m_numbers == ExcelNumbers::Stored && display.kind != NumberDisplay::Date)
            return FormatStoredNumber(number);
        return displayNumber(number, display);
    }

    // Declared first, so it is built before the other members and is available to every step of
    // run.
    Archive m_archive;
    Sheet &m_sheet;
    const ExcelNumbers m_numbers;
    QString m_sharedStringsPath = QStringLiteral("xl/sharedStrings.xml");
    QString m_stylesPath = QStringLiteral("xl/styles.xml");
    QStringList m_strings;
    QList<NumberDisplay> m_styles;
    qint64 m_cells = 0;
    int m_maxColumn = 0;
    int m_maxRow = 0;
};

} // namespace

// Building the Archive can already throw, so it happens inside the try; cells written before a
// refusal stay in sheet.
bool XlsxReader::read(const QByteArray &bytes, Sheet &sheet, QString &error, ExcelNumbers numbers)
{
    try {
        Reader(bytes, sheet, numbers).run();
        return true;
    } catch (const XlsxError &e) {
        error = e.message;
    } catch (const std::bad_alloc &) {
        error = tr("Excel 文件过大");
    }
    return false;
}

} // namespace kv
