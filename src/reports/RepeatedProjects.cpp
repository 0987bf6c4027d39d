/*
 * Finds, for one unit, the projects of the current report year that also appear in an earlier
 * year's project table, lists the earlier records of one project, and writes such rows into a list
 * template. Earlier years come from checking the SQLite catalogue for each year's tblxm table from
 * kFirstReportYear upward. Both queries build a single statement over those tables from one shared
 * column list (selectFrom) and read it with one reader (readRows), so every row carries the same
 * fields in the same order. fillList opens the template, hides its model row and appends one row
 * per record below it, formatted like the model row.
 */
#include "reports/RepeatedProjects.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "reports/ControlNumberTemplates.h"
#include "reports/ReportTemplate.h"

namespace kv {

namespace L = RepeatedProjectLayout;

namespace {

// The earliest year earlierYears probes; a year table from before it is never listed, even when it
// exists.
constexpr int kFirstReportYear = 2006;

// The order is binding: readRows fills RepeatedProjectRow::amounts in this order, and fillList
// writes amount i to FirstAmountColumn + i, so the template's amount columns must follow it.
const char *const kAmountColumns[] = {"zysbjf",   "sjsbjf",   "qtjf",   "sjhdzyjf",
                                      "sjhdsjjf", "sjhdqtjf", "zjhdjf", "zyzzhdjf"};

// Reads sqlite_master with a case-insensitive name match; an empty name counts as absent without
// running a statement.
bool tableExists(const QString &table)
{
    return !table.isEmpty() &&
           QueryValue(
               QStringLiteral("select count(*) from sqlite_master where type = 'table' and lower(name) = lower(?)"),
               {table}, Db::Main, 0)
                   .toInt() > 0;
}

// The columns of a listed record from the project table `a` joined to tbldw `b` and tblqjbh `q`; the year is
// the first bound value. Units or kinds missing from their tables still list the project.
QString selectFrom(const QString &projects)
{
    QString sql = QStringLiteral("select ? as nd, a.dwbm as dwbm, a.qjbh as qjbh, a.xmls as xmls, b.dwmc as dwmc, "
                                 "a.xmmc as xmmc, a.sqsj as sqsj, q.qjbhmc as qjbhmc");
    // Each amount keeps its column name as alias, so readRows can read it back under the same name
    // from kAmountColumns.
    for (const char *column : kAmountColumns)
        sql += QStringLiteral(", a.%1 as %1").arg(QLatin1String(column));
    // `projects` is pasted into the text rather than bound, so it must be a table name the caller
    // built, as YearTable does here.
    return sql + QStringLiteral(" from %1 a left join tbldw b on b.dwbm = a.dwbm "
                                "left join tblqjbh q on q.qjbh = a.qjbh")
                     .arg(projects);
}

// Replaces *rows with the statement's records; returns false only when the statement cannot be
// opened, and then leaves *rows empty.
bool readRows(const QString &sql, const QVariantList &values, QList<RepeatedProjectRow> *rows)
{
    rows->clear();
    Recordset rs;
    if (!OpenRecordset(rs, sql, values))
        return false;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        RepeatedProjectRow row;
        row.year = rs.text(QStringLiteral("nd"));
        // The three codes are trimmed so key() and the lists carry no padding; the names keep
        // their stored text.
        row.unit = rs.text(QStringLiteral("dwbm")).trimmed();
        row.kind = rs.text(QStringLiteral("qjbh")).trimmed();
        row.serial = rs.text(QStringLiteral("xmls")).trimmed();
        row.unitName = rs.text(QStringLiteral("dwmc"));
        row.projectName = rs.text(QStringLiteral("xmmc"));
        row.applied = rs.text(QStringLiteral("sqsj"));
        row.kindName = rs.text(QStringLiteral("qjbhmc"));
        for (const char *column : kAmountColumns) {
            const QString name = QLatin1String(column);
            // A NULL amount becomes an invalid QVariant, so fillList leaves its cell blank rather
            // than writing 0; every row gets one entry per column in kAmountColumns.
            row.amounts.append(rs.isNull(name) ? QVariant() : QVariant(rs.number(name)));
        }
        rows->append(row);
    }
    return true;
}

// Appends a row after the last one with the model row's formats and height.
int appendRow(Workbook &book)
{
    Sheet &sheet = book.sheet(0);
    const int row = sheet.rowCount();
    sheet.setRowCount(row + 1);
    // Column 0 is skipped because it is the template's hidden header column.
    for (int c = 1; c < sheet.columnCount(); ++c)
        sheet.setFormatIndex(c, row, sheet.formatIndex(c, L::ModelRow));
    // Example: with rowCount 4, the new row has index 4 and the sheet then has 5 rows.
    sheet.setRowHeight(row, sheet.rowData(L::ModelRow).height);
    return row;
}

} // namespace

QStringList RepeatedProjects::earlierYears(const QString &currentYear)
{
    QStringList years;
    if (!IsValidYear(currentYear))
        return years;
    // Example: currentYear "2009" probes 2006, 2007 and 2008 and keeps the years whose tblxm table
    // exists. An invalid year returns an empty list before any lookup.
    for (int y = kFirstReportYear; y < currentYear.toInt(); ++y) {
        const QString year = QString::number(y);
        if (tableExists(YearTable(QStringLiteral("tblxm"), year)))
            years << year;
    }
    return years;
}

bool RepeatedProjects::repeatedProjects(const QString &unit, const QString &currentYear,
                                        QList<RepeatedProjectRow> *rows)
{
    rows->clear();
    const QStringList years = earlierYears(currentYear);
    if (years.isEmpty())
        return true;
    QStringList earlier;
    // One exists clause per earlier year, joined with "or", so a project is listed once however
    // many earlier years hold it.
    for (const QString &year : years)
        earlier << QStringLiteral("exists (select 1 from %1 p where p.dwbm = a.dwbm and p.qjbh = a.qjbh and "
                                  "p.xmls = a.xmls)")
                       .arg(YearTable(QStringLiteral("tblxm"), year));
    // The unit is the second "?", after the year that selectFrom puts first, which is the order of
    // the values passed below.
    const QString sql = selectFrom(YearTable(QStringLiteral("tblxm"), currentYear)) +
                        QStringLiteral(" where a.dwbm = ? and (") + earlier.join(QStringLiteral(" or ")) +
                        QStringLiteral(") order by a.qjbh, a.xmls");
    // With no earlier year the function has already returned true with an empty list, so a
    // statement with an empty "()" is never built.
    return readRows(sql, {currentYear, unit}, rows);
}

bool RepeatedProjects::earlierRecords(const QString &unit, const QString &kind, const QString &serial,
                                      const QString &currentYear, QList<RepeatedProjectRow> *rows)
{
    rows->clear();
    const QStringList years = earlierYears(currentYear);
    if (years.isEmpty())
        return true;
    // One row per year even when two years hold identical records: union all, with the year in every row.
    QStringList parts;
    QVariantList values;
    // Each part binds four values in placeholder order: the year for "? as nd", then unit, kind
    // and serial. With three earlier years that makes twelve values.
    for (const QString &year : years) {
        parts << selectFrom(YearTable(QStringLiteral("tblxm"), year)) +
                     QStringLiteral(" where a.dwbm = ? and a.qjbh = ? and a.xmls = ?");
        values << year << unit << kind << serial;
    }
    // The "order by nd" sorts the whole union by year.
    return readRows(parts.join(QStringLiteral(" union all ")) + QStringLiteral(" order by nd"), values, rows);
}

int RepeatedProjects::firstListRow()
{
    // The list starts right below the model row, which fillList hides but keeps as the source of
    // row formats.
    return L::ModelRow + 1;
}

bool RepeatedProjects::fillList(Workbook &book, const QList<RepeatedProjectRow> &rows, QString *error)
{
    // On failure ReportTemplate::open has already emptied the workbook and set `error`, so nothing
    // is appended.
    if (!ReportTemplate::open(book, QStringLiteral("重复项目列表.cll"), TemplateStyle::UnitTable, error))
        return false;
    book.hideRows(L::ModelRow, L::ModelRow, 0);
    for (const RepeatedProjectRow &record : rows) {
        const int row = appendRow(book);
        book.setCellText(L::KeyColumn, row, 0, record.key());
        book.setCellText(L::YearColumn, row, 0, record.year);
        const QStringList texts = {record.unitName, record.projectName, record.applied, record.kindName};
        // Unit name, project name, applied and kind name go to four adjacent columns, starting at
        // UnitNameColumn.
        for (int i = 0; i < texts.size(); ++i)
            book.setCellText(L::UnitNameColumn + i, row, 0, texts.at(i));
        // The loop stops at the shorter of the record's amounts and the layout's AmountColumns, so
        // it never writes past the amount block.
        for (int i = 0; i < record.amounts.size() && i < L::AmountColumns; ++i) {
            if (record.amounts.at(i).isValid())
                book.setCellDouble(L::FirstAmountColumn + i, row, 0, record.amounts.at(i).toDouble());
        }
    }
    return true;
}

} // namespace kv
