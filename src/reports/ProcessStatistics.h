#pragma once
// The process tables ("过程汇总表", "过程统计表"): for each chosen division one row with its control number and
// what the province, the expert review and the central approval passed, counted and summed by kind. Both
// tables fill one sheet, row k for division k in the order chosen, with totals over the division rows.
//
// One grouped statement per division computes every stage × kind aggregate with conditional sums; it gives
// what a statement per stage and kind over the same base would.
#include "core/Recordset.h"
#include "reports/ReportProgress.h"
#include "reports/ReportQuery.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

class Workbook;

// The template store names of the two tables.
inline const QString ProcessSummaryTemplate = QStringLiteral("过程汇总.cll");
inline const QString ProcessStatisticsTemplate = QStringLiteral("过程统计表.cll");

// True for the summary table (the one the chart goes with), judged by its template's file name.
bool IsProcessSummary(const QString &templateName);

// Every stage × kind aggregate of one division's projects for a year, as one record. Columns: the count and
// amount per stage and kind (csjhjxms, sjhjjfs, csjqjxms, …, zybhjfs), sjhdsjjf / sjhdqtjf (local funds
// approved at the province stage), sjslqj / sjslbh, zjsl and zysl (quantities).
ReportQuery ProcessFiguresQuery(const QString &divisionCode, const QString &year);
// The division's control number: one record with column kzs, or none.
ReportQuery ControlNumberQuery(const QString &divisionCode, const QString &year);

// One division's row of the process tables, under the names of the tables' row keys without brackets
// (NO, ADMDIVNAME, ADMDIVID, KZS, CSJHJXMS, …, SJSBJF, ZJHDJF, ZYZZHDJF). A sum over no project is NULL.
struct ProcessRow
{
    QStringList fields;
    QList<QVariant> values;
    QVariant value(const QString &field) const;
};
// Reads the division's figures; false with `error` when a statement cannot be opened.
bool LoadProcessRow(int number, const QString &code, const QString &name, const QString &year, ProcessRow *row,
                    QString *error);

struct ProcessRequest
{
    QString templateName; // ProcessSummaryTemplate or ProcessStatisticsTemplate (or a full path)
    QString year;
    QStringList divisionCodes;
    QStringList divisionNames; // as many as codes, same order
    ReportProgress progress;
};

// Fills the table: the FloatRow row grown to one row per division, each row written with marker "Y", the
// totals rows turned into SUM formulas over the division rows. `rows` receives the divisions' figures (for
// the chart). False with `error` when the template is missing or a statement failed.
bool FillProcessTable(Workbook &workbook, const ProcessRequest &request, QList<ProcessRow> *rows, QString *error);

// What the chart beside the summary shows: per division its control number and the amounts passed by the
// province, the experts and the central approval (NULL as 0), in the table's order.
struct ProcessChartSeries
{
    QStringList divisions;
    QList<double> controlNumbers;
    QList<double> provincial;
    QList<double> expert;
    QList<double> central;
};
ProcessChartSeries ChartSeriesOf(const QList<ProcessRow> &rows);

} // namespace kv
