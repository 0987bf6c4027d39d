/*
 * Reads and writes the TOQCID link column of the yearly rescue-project tables. Years and units
 * limit what may be shown. The rows come from the year table and the pickable items from the
 * survey database. Typed items, bare or in bracket form, reduce to one code through itemCode for
 * checking and saving.
 */
#include "session/SurveyLinks.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Recordset.h"
#include "core/Session.h"

#include <QSet>

namespace kv {

namespace {

// Reduces a typed item to the code BracketCode takes from it, trimmed of spaces, for comparing and
// storing.
QString itemCode(const QString &typed)
{
    return BracketCode(typed).trimmed();
}

} // namespace

QStringList SurveyLinkYears()
{
    QStringList years;
    Recordset rs;
    // Years before 2006 and after the current year are not offered.
    if (!OpenRecordset(rs, QStringLiteral("select dqnd from TBLND where dqnd>=2006 and dqnd<=? order by dqnd"),
                       {Session().CurrentYear.toInt()}))
        return years;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString year = rs.text(QStringLiteral("dqnd"));
        // A listed year without its project table is left out.
        if (ObjectExists(YearTable(QStringLiteral("tblxm"), year), QStringLiteral("TABLE")))
            years << year;
    }
    return years;
}

QStringList SurveyLinkUnits()
{
    const QString self = Session().CurrentUnitCode;
    QStringList units{self};
    if (!IsXUnit(self))
        return units;
    // Every unit below the office, level by level; a unit is taken once even in a broken hierarchy.
    QSet<QString> seen{self};
    // A breadth-first walk: units grows while it is read, so each appended unit is queried for its
    // own children in turn. A failing query ends the walk with the units found so far.
    for (qsizetype next = 0; next < units.size(); ++next) {
        Recordset rs;
        if (!OpenRecordset(rs, QStringLiteral("select dwbm from tbldw where sjdwbm=? order by dwbm"), {units.at(next)}))
            break;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString code = rs.text(QStringLiteral("dwbm"));
            // The seen set stops a unit listed under two parents, or in a cycle, from being added
            // or walked twice.
            if (!seen.contains(code)) {
                seen.insert(code);
                units << code;
            }
        }
    }
    return units;
}

bool LoadSurveyLinks(const QString &year, const QString &unitCode, QList<SurveyLinkRow> *rows)
{
    rows->clear();
    const QString table = YearTable(QStringLiteral("tblxm"), year);
    Recordset rs;
    if (table.isEmpty() || !OpenRecordset(rs,
                                          QStringLiteral("select XMLS, XMMC, TOQCID from ") + table +
                                              QStringLiteral(" where DWBM=? and QJBH='0' order by XMLS"),
                                          {unitCode}))
        return false;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows->append({rs.value(QStringLiteral("XMLS")).toInt(), rs.text(QStringLiteral("XMMC")),
                      rs.isNull(QStringLiteral("TOQCID")) ? QString() : rs.text(QStringLiteral("TOQCID"))});
    return true;
}

QStringList SurveyItemChoices(const QString &unitCode)
{
    QStringList choices;
    Recordset rs;
    // Items are read from tblxm in the survey database, not from a year table.
    if (!OpenRecordset(rs, QStringLiteral("select XMLS, XMMC from tblxm where dwbm=? and qjbh='0' order by XMLS"),
                       {unitCode}, Db::Survey))
        return choices;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        choices << MakeBracketText(rs.text(QStringLiteral("XMLS")), rs.text(QStringLiteral("XMMC")));
    return choices;
}

QString CheckSurveyLinks(const QList<SurveyLinkRow> &rows)
{
    QSet<QString> chosen;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString typed = rows.at(i).surveyItem;
        // Any of these characters refuses the whole list at the first row holding one.
        if (typed.contains(QLatin1Char('%')) || typed.contains(QLatin1Char('*')) || typed.contains(QLatin1Char('\'')))
            return QStringLiteral("字符不合法");
        const QString code = itemCode(typed);
        if (code.isEmpty())
            continue;
        if (chosen.contains(code))
            return QStringLiteral("第") + QString::number(i + 1) + QStringLiteral("行清查项目重复,请重新填写");
        chosen.insert(code);
    }
    return {};
}

bool SaveSurveyLinks(const QString &year, const QString &unitCode, const QList<SurveyLinkRow> &rows)
{
    const QString table = YearTable(QStringLiteral("tblxm"), year);
    if (table.isEmpty())
        return false;
    Transaction tx;
    if (!tx.isActive())
        return false;
    for (const SurveyLinkRow &row : rows) {
        const QString code = itemCode(row.surveyItem);
        // An empty code is stored as an empty value. A failing update returns before commit,
        // leaving the transaction uncommitted.
        if (!ExecuteSql(QStringLiteral("update ") + table +
                            QStringLiteral(" set TOQCID=? where DWBM=? and QJBH='0' and XMLS=?"),
                        {code, unitCode, row.serial}))
            return false;
    }
    return tx.commit();
}

} // namespace kv
