/*
 * Reads each input twice: once keeping numbers as stored and once as displayed. Both reads must
 * agree on whether the input loads. A refused input must give the same non-empty error both times.
 * A loaded input must give sheets of equal size, with the same empty cells, and may differ only
 * where the stored text is a number. Inputs that start like a ZIP are then imported, exported and
 * imported again to check the round trip.
 */
#include "XlsxPromises.h"

#include "component/Workbook.h"
#include "component/XlsxReader.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace {

bool isNumber(const QString &text)
{
    bool ok = false;
    QLocale::c().toDouble(text, &ok);
    return ok;
}

void checkSameCells(const kv::Sheet &stored, const kv::Sheet &shown)
{
    FUZZ_PROMISE(stored.rowCount() == shown.rowCount() && stored.columnCount() == shown.columnCount());
    for (int row = 0; row < stored.rowCount(); ++row) {
        for (int column = 0; column < stored.columnCount(); ++column) {
            const QString value = stored.text(column, row);
            const QString text = shown.text(column, row);
            FUZZ_PROMISE(value.isEmpty() == text.isEmpty());
            // A cell may differ only where the stored text parses as a C-locale number, so "1.50"
            // may be shown otherwise but "abc" must match exactly.
            FUZZ_PROMISE(value == text || isNumber(value));
        }
    }
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// For the files the importer takes as .xlsx (it tells formats apart by their first bytes).
void checkExportRoundTrip(const QByteArray &file)
{
    if (!file.startsWith("PK\x03\x04"))
        return;
    // One folder serves every input. Each run overwrites the same two files, since writeFile
    // truncates them.
    static QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("original.xlsx"));
    const QString exported = dir.filePath(QStringLiteral("exported.xlsx"));
    if (!writeFile(original, file))
        return;
    kv::Workbook book;
    // This is reached only for inputs the reader loaded, so the workbook importer must accept them
    // too.
    FUZZ_PROMISE(book.importExcel(original) == 1);
    if (book.exportExcel(exported) != 1)
        return; // beyond what the writer takes (a text over 32,767 characters): refused, not written wrong
    kv::Workbook again;
    FUZZ_PROMISE(again.importExcel(exported) == 1);
    // The re-imported book may be smaller than the first but never larger, and every cell in the
    // compared range must read back unchanged.
    FUZZ_PROMISE(again.rowCount() <= book.rowCount() && again.columnCount() <= book.columnCount());
    for (int row = 1; row < book.rowCount(); ++row)
        for (int column = 1; column < book.columnCount(); ++column)
            FUZZ_PROMISE(again.cellText(column, row) == book.cellText(column, row));
}

} // namespace

FuzzOutcome CheckXlsx(const QByteArray &file)
{
    kv::Sheet stored(nullptr, 1, 1);
    kv::Sheet shown(nullptr, 1, 1);
    QString storedError;
    QString shownError;
    const bool loaded = kv::XlsxReader::read(file, stored, storedError, kv::ExcelNumbers::Stored);
    FUZZ_PROMISE(kv::XlsxReader::read(file, shown, shownError, kv::ExcelNumbers::Displayed) == loaded);
    if (!loaded) {
        FUZZ_PROMISE(!storedError.isEmpty() && storedError == shownError);
        return FuzzOutcome::Refused;
    }
    checkSameCells(stored, shown);
    checkExportRoundTrip(file);
    return FuzzOutcome::Loaded;
}
