/*
 * Runs the pre-upload checks against the year tables that YearTable names. The survey-link check
 * works per UnitScope condition: it counts the rescue projects (qjbh '0'), then those among them
 * with an empty or null toqcid that are not acquisitions. The control-number check sums the
 * division's applied funds and compares the sum with its tblkzs limit. When YearTable gives no
 * project table for the year, either check passes.
 */
#include "exchange/UploadChecks.h"

#include "core/Database.h"
#include "core/DivisionUnits.h"
#include "core/Helpers.h"
#include "exchange/UnitScope.h"

namespace kv {

QStringList UploadChecks::surveyLinkYears(const QString &year)
{
    // Only 2009 widens the check to the four years 2006 to 2009; any other year, an empty one
    // included, checks just itself.
    if (year == QLatin1String("2009"))
        return {QStringLiteral("2006"), QStringLiteral("2007"), QStringLiteral("2008"), QStringLiteral("2009")};
    return {year};
}

QString UploadChecks::surveyLinkMessage(const QString &year, const QString &checkedYear)
{
    if (year == QLatin1String("2009"))
        return QStringLiteral("2009年上报数据时,必须维护") + checkedYear + QStringLiteral("数据与清查项目关系!");
    return QStringLiteral("上报数据时,必须维护") + checkedYear + QStringLiteral("数据与清查项目关系!");
}

bool UploadChecks::surveyLinksComplete(const QString &unitCode, const QString &year)
{
    const QString table = YearTable(QStringLiteral("TBLxm"), year);
    if (table.isEmpty())
        return true;
    // Each condition is checked on its own; for an X unit that means the children and then the
    // grandchildren, and the first failing level ends the loop.
    for (const auto &[set, values] : UnitScope::conditions(unitCode)) {
        Recordset rs;
        if (!OpenRecordset(rs,
                           QStringLiteral("select count(*) as n from ") + table + QStringLiteral(" where ") + set +
                               QStringLiteral(" and qjbh = '0'"),
                           values))
            return true; // a table that cannot be read does not block reporting
        // With no rescue projects under this condition there is nothing to link, so the next
        // condition is tried.
        if (rs.number(QStringLiteral("n")) <= 0)
            continue;
        // An acquisition needs no link; the exemption is the project's own method (per unit, not by number).
        if (!OpenRecordset(rs,
                           QStringLiteral("select count(*) as n from ") + table +
                               QStringLiteral(" where (length(trim(toqcid)) = 0 or toqcid is null) and ") + set +
                               QStringLiteral(" and qjbh = '0' and coalesce(qjfs, '') not like '%征集%'"),
                           values))
            return true;
        if (rs.number(QStringLiteral("n")) > 0)
            return false;
    }
    return true;
}

bool UploadChecks::withinControlNumber(const QString &unitCode, const QString &year, bool sbFlag)
{
    const QString projects = YearTable(QStringLiteral("tblxm"), year);
    const QString limits = YearTable(QStringLiteral("tblkzs"), year);
    if (projects.isEmpty())
        return true;
    const QString division =
        QueryValue(QStringLiteral("select xzqhbm from tbldw where dwbm = ?"), {unitCode}).toString().trimmed();
    const double limit = QueryValue(QStringLiteral("select kzs from ") + limits + QStringLiteral(" where xzqhbm = ?"),
                                    {division}, Db::Main, 0)
                             .toDouble();
    // A missing or zero limit, or a unit without a division code, passes before any sum is taken:
    // a kzs of 0 returns true.
    if (limit <= 0 || division.isEmpty())
        return true;
    // A division code whose prefix length is 2 sums sjhdzyjf; any other prefix length sums zysbjf.
    const QString column = DivisionPrefixLength(division) == 2 ? QStringLiteral("sjhdzyjf") : QStringLiteral("zysbjf");
    const SqlSelection units = DivisionUnitCodes(division, PlanCategoryRule::Any);
    QString sql = QStringLiteral("select sum(") + column + QStringLiteral(") as sbjf from ") + projects +
                  QStringLiteral(" where dwbm in (") + units.sql + QLatin1Char(')');
    // With sbFlag set, rows whose sfzc is '0' are left out, while rows with a null sfzc still
    // count.
    if (sbFlag)
        sql += QStringLiteral(" and (sfzc <> '0' or sfzc is null)");
    const double sum = QueryValue(sql, units.values, Db::Main, 0).toDouble();
    // Amounts are stored as binary fractions: a sum equal to the limit in 万元 cents is within it.
    return sum <= limit + 1e-6;
}

} // namespace kv
