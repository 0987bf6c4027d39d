/*
 * Wraps the tblnd year list and the per-year tables in plain functions for the years window.
 * Adding and deleting each run inside a Transaction scope, and the project views are rebuilt only
 * after that scope has closed. Switching stores the new current year and the session's application
 * date for it before rebuilding.
 */
#include "session/ReportYears.h"

#include "core/Database.h"
#include "core/Recordset.h"
#include "core/Schema.h"
#include "core/Session.h"

namespace kv {

namespace {
// Base names of the per-year tables; DeleteReportYear drops each with the year appended, e.g.
// TBLXM plus 2007 gives TBLXM2007.
const char *const kYearTables[] = {"TBLBZ", "TBLKZS", "TBLLY", "TBLTJCZSHYJ", "TBLTJDASHYJ", "TBLXM"};
}

QStringList ListReportYears()
{
    QStringList years;
    Recordset rs;
    if (!OpenRecordset(rs, QStringLiteral("select dqnd from TBLND order by DQND")))
        return years;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        years << (rs.isNull(QStringLiteral("dqnd")) ? QString() : rs.text(QStringLiteral("dqnd")));
    return years;
}

QString CheckNewYear(const QString &typed, bool *failed)
{
    if (failed)
        *failed = false;
    // A length other than four, as in 20070, is refused before the lower limit of 2006 is checked.
    if (typed.size() != 4 || !IsValidYear(typed))
        return QStringLiteral("年度不合法,请重新输入");
    if (typed.toInt() < 2006)
        return QStringLiteral("2006年以前不能建立");
    Recordset rs;
    if (!OpenRecordset(rs, QStringLiteral("select dqnd from TBLND where DQND=?"), {typed.toInt()})) {
        if (failed)
            *failed = true;
        return QStringLiteral("增加年度失败");
    }
    if (!rs.isEmpty())
        return QStringLiteral("年份已存在,请重新输入");
    return {};
}

bool RebuildProjectViews()
{
    return RebuildViews();
}

bool AddReportYear(const QString &year, QString *error)
{
    {
        Transaction tx;
        if (!tx.isActive() || !RunYearScript(year, error) || !tx.commit())
            return false;
    }
    RebuildProjectViews();
    return true;
}

bool DeleteReportYear(const QString &year)
{
    if (!IsValidYear(year))
        return false;
    {
        Transaction tx;
        bool done = tx.isActive() && ExecuteSql(QStringLiteral("delete from TBLND where DQND=?"), {year.toInt()});
        // The && stops later drops from running once any step fails; a failed step leaves done
        // false and the transaction uncommitted.
        for (const char *base : kYearTables)
            done = done && ExecuteRawSql(QStringLiteral("Drop Table ") + QLatin1String(base) + year);
        if (!done || !tx.commit())
            return false;
    }
    RebuildProjectViews();
    return true;
}

bool SwitchReportYear(const QString &year)
{
    if (!IsValidYear(year) || !SetCurrentYear(year))
        return false;
    Session().ApplicationDate = GetApplicationDate(year, Session().CurrentUnitCode);
    return RebuildProjectViews();
}

} // namespace kv
