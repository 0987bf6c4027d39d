// Feeds arbitrary XML to the .xlsx reader's XML layer. The input holds the parts separated by NUL bytes (which
// XML cannot contain): workbook, shared strings, styles, the sheet and, when present, the workbook's
// relationships. They are packed into a stored ZIP with correct checksums, so every mutation reaches the
// XML readers instead of being refused by the archive layer. A missing part leaves its member out.
#include "StoredZip.h"
#include "XlsxPromises.h"

FuzzOutcome FuzzOne(const QByteArray &input)
{
    static const char *const members[] = {"xl/workbook.xml", "xl/sharedStrings.xml", "xl/styles.xml",
                                          "xl/worksheets/sheet1.xml", "xl/_rels/workbook.xml.rels"};
    const QList<QByteArray> parts = input.split('\0');
    QList<StoredZipMember> zip;
    for (int i = 0; i < parts.size() && i < int(std::size(members)); ++i)
        zip.append({QByteArray(members[i]), parts[i]});
    return CheckXlsx(StoredZip(zip));
}
