#pragma once
// The four tables of the 2006 reporting tool's database that the conversion reads. The tool stored each
// report sheet cell by cell; an implementation reads the tables of one file (MdbLegacy2006Source) or holds
// them in memory.
#include <QList>
#include <QString>
#include <QVariant>

namespace kv {

struct Legacy2006UnitInfo // unitextinfo
{
    QString unitId;
    QVariant param4; // the application date: a date or a text holding one; null when missing
};

struct Legacy2006Cell // reportdata: one filled cell of a report sheet
{
    QString unitId;
    int sheetId = 0;
    QVariant dataValue; // numbers
    QVariant textValue; // texts
    int rowPos = 0;
    int colPos = 0;
};

struct Legacy2006Memo // reportmemo: a long text attached to a sheet or a cell
{
    QString unitId;
    int sheetId = 0;
    QString pid;
    QVariant memoInfo;
};

class Legacy2006Source
{
public:
    virtual ~Legacy2006Source() = default;
    // Each reads its whole table; false with errorString() when the table cannot be read.
    virtual bool units(QStringList &unitIds) = 0; // unit
    virtual bool unitInfos(QList<Legacy2006UnitInfo> &rows) = 0;
    virtual bool cells(QList<Legacy2006Cell> &rows) = 0;
    virtual bool memos(QList<Legacy2006Memo> &rows) = 0;
    virtual QString errorString() const = 0;
};

} // namespace kv
