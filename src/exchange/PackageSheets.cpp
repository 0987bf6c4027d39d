#include "exchange/PackageSheets.h"

#include "component/Workbook.h"
#include "exchange/PackageArchive.h"
#include "exchange/ReadAhead.h"

namespace kv {

bool WorkbookSheets::scan(CllFile::RowHandler &handler, QString *error)
{
    error->clear();
    for (int i = 0; i < m_workbook.sheetCount(); ++i) {
        const Sheet &sheet = m_workbook.sheet(i);
        if (!handler.sheetStarted(i, sheet))
            return false;
        for (int r = 1; r < sheet.rowCount(); ++r)
            if (!handler.row(i, sheet, r, sheet.rowData(r)))
                return false;
        if (!handler.sheetEnded(i, sheet))
            return false;
    }
    return true;
}

bool PackageFileSheets::scan(CllFile::RowHandler &handler, QString *error)
{
    PackageArchive::MemberStream stream;
    if (!stream.open(m_path, m_member, error))
        return false;
    // A file replaced between the check and the merge must not be merged unchecked.
    if (m_scanned && stream.checksum() != m_checksum) {
        *error = QStringLiteral("上报文件在收集过程中被改动，不能收集");
        return false;
    }
    m_scanned = true;
    m_checksum = stream.checksum();
    QString cllError;
    bool read = false;
    bool streamFailed = false;
    {
        // The member is decompressed on a second thread while its rows are read and merged here.
        ReadAhead ahead([&stream](char *buffer, qint64 size) { return stream.read(buffer, size); });
        read =
            CllFile::scan([&ahead](char *buffer, qint64 size) { return ahead.read(buffer, size); }, handler, cllError);
        ahead.finish(); // the stream's error is read below, once the thread has let go of it
        // Damage the thread found beyond the point where the reading stopped does not change its reason.
        streamFailed = !stream.error().isEmpty() && (read || ahead.failedAtReader());
    }
    if (streamFailed)
        *error = stream.error();
    else if (!read && !cllError.isEmpty())
        *error = QStringLiteral("上报文件中的数据文件无法读取：") + cllError;
    else
        error->clear();
    return read && error->isEmpty();
}

namespace {

// Stops at the first sheet's head.
class FirstCell final : public CllFile::RowHandler
{
public:
    bool sheetStarted(int, const Sheet &head) override
    {
        text = head.text(0, 0);
        seen = true;
        return false;
    }
    bool row(int, const Sheet &, int, const Sheet::Row &) override { return false; }
    QString text;
    bool seen = false;
};

} // namespace

bool PackageFileSheets::firstCellText(QString *text, QString *error)
{
    PackageArchive::MemberStream stream;
    if (!stream.open(m_path, m_member, error))
        return false;
    FirstCell first;
    QString cllError;
    CllFile::scan([&stream](char *buffer, qint64 size) { return stream.read(buffer, size); }, first, cllError);
    if (!stream.error().isEmpty()) {
        *error = stream.error();
        return false;
    }
    if (!first.seen) {
        *error = QStringLiteral("上报文件中的数据文件无法读取：") +
                 (cllError.isEmpty() ? QStringLiteral("文件中没有工作表") : cllError);
        return false;
    }
    *text = first.text;
    return true;
}

} // namespace kv
