// Feeds arbitrary bytes to the .xls reader: the compound file layer (header, sector tables, directory) and the
// workbook records behind it (string table and its continuations, cell records, formula results).
#include "FuzzTarget.h"

#include "component/XlsReader.h"

#include <QLocale>

namespace {

bool isNumber(const QString &text)
{
    bool ok = false;
    QLocale::c().toDouble(text, &ok);
    return ok;
}

} // namespace

FuzzOutcome FuzzOne(const QByteArray &input)
{
    kv::Sheet stored(nullptr, 1, 1);
    kv::Sheet shown(nullptr, 1, 1);
    QString storedError;
    QString shownError;
    const bool loaded = kv::XlsReader::read(input, stored, storedError, kv::ExcelNumbers::Stored);
    FUZZ_PROMISE(kv::XlsReader::read(input, shown, shownError, kv::ExcelNumbers::Displayed) == loaded);
    if (!loaded) {
        FUZZ_PROMISE(!storedError.isEmpty() && storedError == shownError);
        return FuzzOutcome::Refused;
    }
    // Both ways read the same cells; they differ only where a number is shown through its format.
    FUZZ_PROMISE(stored.rowCount() == shown.rowCount() && stored.columnCount() == shown.columnCount());
    FUZZ_PROMISE(stored.rowCount() <= 65537 && stored.columnCount() <= 257);
    for (int row = 0; row < stored.rowCount(); ++row) {
        for (int column = 0; column < stored.columnCount(); ++column) {
            const QString value = stored.text(column, row);
            const QString text = shown.text(column, row);
            FUZZ_PROMISE(value.isEmpty() == text.isEmpty());
            FUZZ_PROMISE(value == text || isNumber(value));
        }
    }
    return FuzzOutcome::Loaded;
}
