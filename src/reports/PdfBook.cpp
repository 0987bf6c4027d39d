/*
 * Collects sheets into one PDF with an optional outline. Each add() paginates a sheet and opens
 * the writer and painter on the first sheet that has pages. Every later sheet starts a new page,
 * and for a bookmarked sheet add() notes where its pages begin. finish() closes painter and
 * writer, then AddPdfBookmarks reopens the file and appends an incremental update. The update
 * holds an outline root, one item per bookmark aimed at a page of the page tree, the catalog again
 * with /Outlines, and a new xref section and trailer chained by /Prev to the old one.
 */
#include "reports/PdfBook.h"

#include "component/Paginator.h"
#include "component/Sheet.h"

#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QRegularExpression>

namespace kv {

PdfBook::PdfBook(const QString &path) : m_path(path) {}

// Ends painting when finish() was never called.
PdfBook::~PdfBook()
{
    if (m_painter.isActive())
        m_painter.end();
}

bool PdfBook::add(const Sheet &sheet, const PrintSetup &setup, const QString &bookmark)
{
    // A failure sticks: every later add() returns false and finish() reports the file as
    // unwritable.
    if (m_failed)
        return false;
    const Paginator pages(sheet, setup);
    // A sheet without pages writes nothing, takes no new page and gets no bookmark.
    if (pages.pageCount() == 0)
        return true;
    if (!m_writer) {
        m_writer = std::make_unique<QPdfWriter>(m_path);
        m_writer->setCreator(QStringLiteral("korvath"));
        m_writer->setTitle(QFileInfo(m_path).completeBaseName());
        // The device is prepared before begin() so that the first page already has this sheet's
        // paper and orientation.
        pages.prepareDevice(*m_writer);
        if (!m_painter.begin(m_writer.get())) {
            m_failed = true;
            return false;
        }
    } else {
        // The next page takes this sheet's paper and orientation.
        pages.prepareDevice(*m_writer);
        if (!m_writer->newPage()) {
            m_failed = true;
            return false;
        }
    }
    if (!bookmark.isEmpty())
        m_bookmarks.append({bookmark, m_pages});
    if (!pages.paint(m_painter, *m_writer)) {
        m_failed = true;
        return false;
    }
    m_pages += pages.pageCount();
    return true;
}

bool PdfBook::finish(QString *error)
{
    if (m_painter.isActive())
        m_painter.end();
    // Painter and writer are closed before the file is read back, so the bookmarks are added to a
    // finished file.
    m_writer.reset();
    if (m_failed) {
        if (error)
            *error = QStringLiteral("无法写入文件：") + m_path;
        return false;
    }
    // With no pages no writer was ever created, so there is no file to change.
    if (m_pages == 0 || m_bookmarks.isEmpty())
        return true;
    return AddPdfBookmarks(m_path, m_bookmarks, error);
}

namespace {

// The number after `key` in the last trailer ("/Root 12 0 R" → 12), or -1.
qint64 trailerNumber(const QByteArray &trailer, const char *key)
{
    // Finds the first `key` followed by whitespace and digits in the given text; it is also used
    // on the catalog to find /Pages.
    const QRegularExpression pattern(
        QStringLiteral("%1\\s+(\\d+)").arg(QRegularExpression::escape(QLatin1String(key))));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(trailer));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// The dictionary of object `number` (between the first "<<" and the last ">>" before "endobj").
QByteArray objectDictionary(const QByteArray &pdf, qint64 number)
{
    const QByteArray head = QByteArray::number(number) + " 0 obj";
    qsizetype at = -1;
    // Only a match at the start of the file or of a line counts, so looking for "12 0 obj" skips
    // "112 0 obj".
    for (qsizetype from = 0; (at = pdf.indexOf(head, from)) >= 0; from = at + 1)
        if (at == 0 || pdf.at(at - 1) == '\n' || pdf.at(at - 1) == '\r')
            break;
    if (at < 0)
        return {};
    const qsizetype end = pdf.indexOf("endobj", at);
    const qsizetype open = pdf.indexOf("<<", at);
    // The last ">>" before "endobj" keeps nested dictionaries inside; the result is the text
    // between the outer delimiters, or empty when any piece is missing.
    const qsizetype close = pdf.lastIndexOf(">>", end);
    if (end < 0 || open < 0 || close < open || open > end)
        return {};
    return pdf.mid(open + 2, close - open - 2);
}

QByteArray pdfText(const QString &text)
{
    // A UTF-16BE hex string with a byte-order mark: "A" becomes <FEFF0041>.
    QByteArray hex = "<FEFF";
    for (const QChar ch : text)
        hex += QByteArray::number(ch.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

} // namespace

bool AddPdfBookmarks(const QString &path, const QList<std::pair<QString, int>> &bookmarks, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("无法在文件中写入书签：%1（%2）").arg(path, why);
        return false;
    };
    QFile file(path);
    // Read-write because the update is appended to the same file.
    if (!file.open(QIODevice::ReadWrite))
        return fail(file.errorString());
    const QByteArray pdf = file.readAll();
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startAt = pdf.lastIndexOf("startxref");
    // A classic "trailer" keyword must come before the last "startxref"; otherwise the file is
    // left untouched.
    if (trailerAt < 0 || startAt < trailerAt)
        return fail(QStringLiteral("no trailer"));
    const QByteArray trailer = pdf.mid(trailerAt, startAt - trailerAt);
    const qint64 root = trailerNumber(trailer, "/Root");
    const qint64 size = trailerNumber(trailer, "/Size");
    const qint64 info = trailerNumber(trailer, "/Info");
    // The offset on the line after "startxref" is the previous xref, which the new trailer names
    // as /Prev.
    const qint64 previous = QByteArray(pdf.mid(startAt + 9).trimmed().split('\n').value(0)).trimmed().toLongLong();
    const QByteArray catalog = objectDictionary(pdf, root);
    // A catalog that already has /Outlines is refused rather than merged, so an outline is never
    // added twice.
    if (root < 0 || size < 0 || catalog.isEmpty() || catalog.contains("/Outlines"))
        return fail(QStringLiteral("catalog"));
    const qint64 pagesObject = trailerNumber(catalog, "/Pages");
    const QByteArray pagesTree = objectDictionary(pdf, pagesObject);
    // The pages are the references in /Kids of the top page node, in order; a bookmark's page
    // indexes this list.
    const qsizetype kidsAt = pagesTree.indexOf("/Kids");
    const qsizetype kidsOpen = pagesTree.indexOf('[', kidsAt);
    const qsizetype kidsClose = pagesTree.indexOf(']', kidsOpen);
    if (kidsAt < 0 || kidsOpen < 0 || kidsClose < 0)
        return fail(QStringLiteral("pages"));
    QList<QByteArray> pages;
    const QRegularExpression reference(QStringLiteral("(\\d+)\\s+0\\s+R"));
    auto kids = reference.globalMatch(QString::fromLatin1(pagesTree.mid(kidsOpen + 1, kidsClose - kidsOpen - 1)));
    while (kids.hasNext())
        pages.append(kids.next().captured(1).toLatin1());

    // New objects: the outline root, one item per bookmark, then the catalog again with the outline.
    QByteArray update = "\n";
    QList<std::pair<qint64, qint64>> offsets; // object, offset
    // New objects are numbered from the old /Size. With /Size 20 and 2 bookmarks, the outline is
    // 20 and the items 21 and 22; 21 has /Next 22 and 22 has /Prev 21.
    const qint64 outline = size;
    const qint64 count = bookmarks.size();
    auto object = [&](qint64 number, const QByteArray &body) {
        // Offsets are counted in the whole file after appending: the old length plus the update so
        // far, whose leading "\n" puts the first object on a line of its own.
        offsets.append({number, pdf.size() + update.size()});
        update += QByteArray::number(number) + " 0 obj\n<<" + body + ">>\nendobj\n";
    };
    object(outline, " /Type /Outlines /First " + QByteArray::number(outline + 1) + " 0 R /Last " +
                        QByteArray::number(outline + count) + " 0 R /Count " + QByteArray::number(count) + ' ');
    for (int i = 0; i < count; ++i) {
        const auto &[title, page] = bookmarks.at(i);
        // A bad page fails before anything is written, since the update is only appended at the
        // end.
        if (page < 0 || page >= pages.size())
            return fail(QStringLiteral("page %1").arg(page));
        QByteArray item = " /Title " + pdfText(title) + " /Parent " + QByteArray::number(outline) + " 0 R";
        if (i > 0)
            item += " /Prev " + QByteArray::number(outline + i) + " 0 R";
        if (i + 1 < count)
            item += " /Next " + QByteArray::number(outline + i + 2) + " 0 R";
        item += " /Dest [" + pages.at(page) + " 0 R /XYZ null null null] ";
        object(outline + 1 + i, item);
    }
    // The catalog keeps its number, so this copy replaces the old one in the new revision.
    object(root, catalog + " /Outlines " + QByteArray::number(outline) + " 0 R /PageMode /UseOutlines ");

    const qint64 xref = pdf.size() + update.size();
    auto entry = [](qint64 offset) { return QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n"; };
    // Two xref subsections: the catalog alone (added last, hence offsets.last()), then the outline
    // and its items in the order they were added, each entry padded to ten digits.
    update += "xref\n" + QByteArray::number(root) + " 1\n" + entry(offsets.last().second);
    update += QByteArray::number(outline) + ' ' + QByteArray::number(count + 1) + '\n';
    for (int i = 0; i < offsets.size() - 1; ++i)
        update += entry(offsets.at(i).second);
    // /Size is one past the highest new number (23 in the example above); /Info is carried over
    // when the old trailer had one.
    update +=
        "trailer\n<< /Size " + QByteArray::number(outline + count + 1) + " /Root " + QByteArray::number(root) + " 0 R";
    if (info >= 0)
        update += " /Info " + QByteArray::number(info) + " 0 R";
    update += " /Prev " + QByteArray::number(previous) + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    // Appended after the old end, leaving the earlier revision as it was.
    if (!file.seek(pdf.size()) || file.write(update) != update.size())
        return fail(file.errorString());
    return true;
}

} // namespace kv
