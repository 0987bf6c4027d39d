// Feeds arbitrary bytes to the workbook file reader. Promises: a refused file leaves the workbook as it was;
// a loaded workbook saves, and what it saved loads again and saves to the same bytes.
#include "FuzzTarget.h"

#include "component/Workbook.h"

FuzzOutcome FuzzOne(const QByteArray &input)
{
    kv::Workbook book;
    book.setCellText(1, 1, 0, QStringLiteral("原有内容"));
    const QByteArray before = book.toCll();
    if (!book.fromCll(input)) {
        FUZZ_PROMISE(book.toCll() == before);
        FUZZ_PROMISE(!book.errorString().isEmpty());
        return FuzzOutcome::Refused;
    }
    const QByteArray saved = book.toCll();
    kv::Workbook reloaded;
    FUZZ_PROMISE(reloaded.fromCll(saved));
    FUZZ_PROMISE(reloaded.toCll() == saved);
    return FuzzOutcome::Loaded;
}
