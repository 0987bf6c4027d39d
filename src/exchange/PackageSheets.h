#pragma once
// The sheets of a package as the merge reads them, in order, each sheet's first row (headings, the column type
// codes, the unit code) before its data rows: from a workbook in memory, or streamed from a package file so
// that a package of any size is never held whole.
#include "component/CllFile.h"

#include <QString>

namespace kv {

class Workbook;

class PackageSheets
{
public:
    virtual ~PackageSheets() = default;
    // Hands every sheet to `handler`; false with `error` set when the package cannot be read, with `error` empty
    // when the handler stopped. Every scan sees the same package.
    virtual bool scan(CllFile::RowHandler &handler, QString *error) = 0;
};

class WorkbookSheets final : public PackageSheets
{
public:
    explicit WorkbookSheets(const Workbook &workbook) : m_workbook(workbook) {}
    bool scan(CllFile::RowHandler &handler, QString *error) override;

private:
    const Workbook &m_workbook;
};

// The workbook member of a package file, decompressed and read as it is scanned.
class PackageFileSheets final : public PackageSheets
{
public:
    PackageFileSheets(const QString &archivePath, const QString &member) : m_path(archivePath), m_member(member) {}
    bool scan(CllFile::RowHandler &handler, QString *error) override;
    // The text of the first sheet's cell (0, 0) (the report year of upward packages); reads only the start.
    bool firstCellText(QString *text, QString *error);

private:
    QString m_path;
    QString m_member;
    quint32 m_checksum = 0;
    bool m_scanned = false;
};

} // namespace kv
