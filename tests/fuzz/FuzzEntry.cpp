// libFuzzer's entry point for every target, and the report of a broken promise.
#include "FuzzTarget.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

void FuzzPromiseBroken(const char *promise, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: promise broken: %s\n", file, line, promise);
    std::fflush(stderr);
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzOne(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
