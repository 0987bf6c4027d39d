#pragma once
// Small report templates and rows for the template engine's tests and benchmarks. Templates are built with the
// component's API and saved into the installation's template store.
#include "reports/StatisticalFill.h"
#include "reports/UnitTableFill.h"

#include <QString>
#include <QStringList>

namespace kv {
class Workbook;
}

namespace kv::test {

// Template file names in the store.
inline const QString CoverTemplate = QStringLiteral("封面.cll");
inline const QString OpinionTemplate = QStringLiteral("审核意见表.cll");
inline const QString DetailTemplate = QStringLiteral("Korvath抢救明细项目表.cll");
inline const QString StatisticsTemplate = QStringLiteral("项目统计表.cll");

// Builds the fixture templates in the current installation's "cll" folder. `properties` is the attached
// string of cell (1, 1) of the statistics template ("FloatRow=6|HaveFormula=Y" by default).
bool SaveCoverTemplate();
bool SaveOpinionTemplate();
bool SaveDetailTemplate();
bool SaveStatisticsTemplate(const QString &properties = QStringLiteral("FloatRow=6|HaveFormula=Y"));

// Layout of the detail template: headings, totals row 6, template row 7, a closing note in row 8.
inline constexpr int DetailTotalsRow = 6;
inline constexpr int DetailTemplateRow = 7;
inline constexpr int DetailTemplateRows = 9; // including the header row
// Layout of the statistics template: tokens in rows 1-2, a fixed value in C3, FloatRow 6, totals rows 7-8.
inline constexpr int StatisticsFloatRow = 6;

// Rows.
bool InsertUnit(const QString &unit, const QString &name, const QString &division, const QString &province = {},
                const QString &city = {}, const QString &county = {});
struct ProjectRow
{
    QString unit;
    QString kind = QStringLiteral("0");
    int serial = 1;
    QVariant name;
    QVariant quantity;
    QVariant central;
    QVariant provincial;
    QVariant other;
    QVariant method;
    QVariant brief;
    QVariant textId;
    QVariant finalAmount; // ZYZZHDJF
    QVariant centralPass; // ZYSFZC
};
bool InsertProject(const QString &year, const ProjectRow &p);

// The reports as their windows describe them.
DetailListReport RescueDetailReport(const QString &unit, const QString &year);
FieldSet CoverFields();
ReportQuery CoverQuery(const QString &unit, const QString &year);
StatisticalReport ProjectStatistics(const QString &year, const QStringList &codes, const QStringList &names);

// "sheet:column,row=text" of every cell whose text contains `marker`, over all sheets.
QStringList CellsContaining(const Workbook &workbook, const QString &marker);

} // namespace kv::test
