#pragma once
// One PDF file made of several filled sheets, each printed with its own page settings (a portrait cover and a
// landscape detail table may follow each other), with a bookmark at the first page of each marked sheet.
#include "component/PrintSetup.h"

#include <QList>
#include <QPainter>
#include <QString>
#include <memory>
#include <utility>

class QPdfWriter;

namespace kv {

class Sheet;

class PdfBook
{
public:
    explicit PdfBook(const QString &path);
    ~PdfBook();

    // Appends the pages of `sheet`; with a bookmark title, the outline gets an entry for its first page.
    bool add(const Sheet &sheet, const PrintSetup &setup, const QString &bookmark = QString());
    int pageCount() const { return m_pages; }
    // Ends the file and writes the bookmarks; false with a reason when the file could not be written (a book
    // without pages writes no file).
    bool finish(QString *error = nullptr);

private:
    QString m_path;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    int m_pages = 0;
    bool m_failed = false;
    QList<std::pair<QString, int>> m_bookmarks; // title, 0-based page
};

// Adds an outline (bookmarks: title and 0-based page) to a PDF file that has none, as an incremental update
// at its end, so that the pages written before stay byte for byte. False with a reason when the file's
// structure is not the plain one this program writes.
bool AddPdfBookmarks(const QString &path, const QList<std::pair<QString, int>> &bookmarks, QString *error = nullptr);

} // namespace kv
