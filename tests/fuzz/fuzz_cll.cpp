// Feeds arbitrary bytes to the workbook file reader: it must refuse or load, never crash or hang.
#include "component/Workbook.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kv::Workbook book;
    if (book.fromCll(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
        book.toCll(); // a loaded workbook must also save
    return 0;
}
