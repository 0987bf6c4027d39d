// Feeds arbitrary bytes to the .xlsx reader as a whole file: the archive layer (ZIP structure, member
// lookup, size caps). Mutations inside a member mostly fail its checksum; fuzz_xlsx_xml reaches the XML.
#include "XlsxPromises.h"

FuzzOutcome FuzzOne(const QByteArray &input)
{
    return CheckXlsx(input);
}
