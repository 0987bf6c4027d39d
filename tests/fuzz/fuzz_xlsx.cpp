// Feeds arbitrary bytes to the .xlsx reader: it must refuse or load, never crash or hang.
#include "component/Sheet.h"
#include "component/XlsxReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kv::Sheet sheet(nullptr, 1, 1);
    QString error;
    kv::XlsxReader::read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), sheet, error);
    return 0;
}
