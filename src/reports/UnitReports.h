#pragma once
// The tables of a unit's application (cover, basic situation, rescue and protection details, opinions) and the
// division summaries of an office (province first review, city transfer), each filled from a freshly opened
// template. The report windows, the batch printing window and the entry windows' Excel export call these.
#include <QList>
#include <QString>

namespace kv {

class Workbook;

enum class UnitTable
{
    Cover,
    BasicSituation,
    RescueDetail,
    ProtectionDetail,
    Opinion,
    ProvinceSummary, // first-review summary of a province office's area
    CitySummary,     // transfer summary of a city (or county) office's area
};

struct UnitTableInfo
{
    QString templateName; // in the template store
    QString caption;      // the table's name in the batch window's status bar and the PDF's bookmarks
    QString exportName;   // default Excel file in OUTFILE
    int orientation = 0;  // output flag: 0 portrait, 1 landscape
};

UnitTableInfo TableInfo(UnitTable table);
// The five tables of one unit, in the order they are printed.
QList<UnitTable> UnitApplicationTables();

// Opens the table's template and fills it for `unit` and `year` (summaries: the office unit whose area is
// summarised). A unit without data gives the table with its placeholders cleared. False with a reason for the
// user when the template cannot be opened or a statement fails.
bool FillUnitTable(Workbook &workbook, UnitTable table, const QString &unit, const QString &year,
                   QString *error = nullptr);

// The number "单位-种类-流水号" of a project as the detail tables show it, and back. False when the text is
// not such a number.
QString ProjectNumber(const QString &unit, const QString &kind, const QString &serial);
bool SplitProjectNumber(const QString &number, QString *unit, QString *kind, int *serial);

} // namespace kv
