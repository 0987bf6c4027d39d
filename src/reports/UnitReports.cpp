/*
 * Fills a workbook with one table for a unit or an office and a year. FillUnitTable opens the
 * table's template, replaces its bracketed placeholders from SQL queries on the unit tables and on
 * the year's project and text tables named by YearTable, clears any placeholders left and
 * recalculates formulas. Application tables fill the shared heading first, then their own
 * FieldRule sets; the detail tables hand a DetailListReport to FillDetailList. Summaries first
 * find the office's area and fill the kind totals and the grand totals. They then insert a
 * subtotal row per unit, a row per kind and a row per project from the template row. Project
 * numbers are built and parsed as unit-kind-serial.
 */
#include "reports/UnitReports.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Session.h"
#include "reports/FieldRule.h"
#include "reports/ReportTemplate.h"
#include "reports/UnitReportTemplates.h"
#include "reports/UnitTableFill.h"

#include <QRegularExpression>

#include <optional>

namespace kv {

namespace {

inline QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The one message every failed query reports through failed().
const QString kFailed = s(u"报表查询无法执行");

bool failed(QString *error)
{
    // error may be null. The result is always false, so callers can return it directly.
    if (error)
        *error = kFailed;
    return false;
}

// A row total that counts a missing source as 0; NULL only when there is no row at all.
QString sourcesTotal(const QString &a, const QString &b, const QString &c)
{
    // SQLite's total() gives 0.0 for a column that holds only NULLs. For example, two projects
    // with central 3 and NULL, provincial NULL and NULL, and other 1 and NULL give 3 + 0 + 1 = 4.
    // With no rows at all, count(*) is 0 and the result is NULL.
    return QStringLiteral("(case when count(*) = 0 then null else total(%1)+total(%2)+total(%3) end)").arg(a, b, c);
}

QString projectTotal(const QString &a, const QString &b, const QString &c)
{
    // A per-row total where a NULL source counts as 0: 2.5, NULL and 1 give 3.5.
    return QStringLiteral("(ifnull(%1,0)+ifnull(%2,0)+ifnull(%3,0))").arg(a, b, c);
}

// The unit's name and the year, which every unit table shows in its heading.
FillStatus fillHeading(Workbook &book, const QString &unit, const QString &year)
{
    const FieldSet fields = {FieldRule::text(s(u"【TBLDW!DWMC】"), s(u"dwmc")).kept(),
                             FieldRule::text(s(u"【TBLND!DQND】"), s(u"dqnd"))};
    // The year is bound as a parameter with 年度 appended, so year Y shows as Y年度. The bound values
    // follow the order of the two ?: the year first, then the unit.
    const ReportQuery query{s(u"select dwmc, ? as dqnd from tbldw where dwbm = ?"), {year + s(u"年度"), unit}};
    // Returns the status unchanged. FillUnitTable treats every status other than QueryFailed as
    // success, so an unknown unit does not fail the table.
    return FillSingleValues(book, query, fields);
}

bool fillCover(Workbook &book, const QString &unit, const QString &year)
{
    const FieldSet fields = {
        FieldRule::text(s(u"【TBLDW!SHENG】"), s(u"sheng")),
        FieldRule::text(s(u"【TBLDW!SHI】"), s(u"shi")),
        FieldRule::text(s(u"【TBLDW!XIAN】"), s(u"xian")),
        FieldRule::date(s(u"【TBLLY!SQSJ】"), s(u"sqsj"), FieldRule::CoverDayWord),
    };
    // The inner join means a unit without a row in the year's tblly table yields no record. That
    // still counts as success, because only QueryFailed is failure.
    const ReportQuery query{QStringLiteral("select a.sheng as sheng, a.shi as shi, a.xian as xian, b.sqsj as sqsj "
                                           "from tbldw a, %1 b where a.dwbm = ? and a.dwbm = b.dwbm")
                                .arg(YearTable(s(u"tblly"), year)),
                            {unit}};
    return FillSingleValues(book, query, fields) != FillStatus::QueryFailed;
}

bool fillBasicSituation(Workbook &book, const QString &unit, const QString &year)
{
    QList<FieldRule> profile;
    for (const QString &column : {s(u"dwmc"), s(u"fzr"), s(u"txdz"), s(u"lxdh"), s(u"dzyx"), s(u"kfjzmj"), s(u"symj"),
                                  s(u"gcdazl"), s(u"gjzddas")})
        profile.append(FieldRule::text(s(u"【TBLDW!") + column.toUpper() + s(u"】"), column).kept());
    const ReportQuery unitQuery{
        s(u"select dwmc,fzr,txdz,lxdh,dzyx,kfjzmj,symj,gcdazl,gjzddas from tbldw where dwbm = ?"), {unit}};
    if (FillSingleValues(book, unitQuery, profile) == FillStatus::QueryFailed)
        return false;

    const FieldSet reason = {FieldRule::text(s(u"【TBLLY!SQLY】"), s(u"bz")).kept().asLongText()};
    // The reason text is kept in the year's tblbz table and found through the code stored in
    // tblly.gznr.
    const ReportQuery reasonQuery{
        QStringLiteral("select a.bz as bz from %1 a, %2 b where a.dwbm = ? and b.gznr = a.bm and a.dwbm = b.dwbm")
            .arg(YearTable(s(u"tblbz"), year), YearTable(s(u"tblly"), year)),
        {unit}};
    if (FillSingleValues(book, reasonQuery, reason, s(u"【TBLLY!SQLY】")) == FillStatus::QueryFailed)
        return false;

    // One record per kind, also for a kind without projects (then its amounts are 0).
    Recordset kinds;
    // The query starts from tblqjbh, and the unit filter sits in the join condition. Every kind
    // code therefore keeps its row even when the unit has none of its projects; its sums are then
    // NULL, and zeroWhenNull writes 0.
    const QString sql = QStringLiteral("select b.qjbh as qjbh, sum(a.zysbjf) as zysbjf, sum(a.sjsbjf) as sjsbjf, "
                                       "sum(a.qtjf) as qtjf from tblqjbh b left join %1 a on a.dwbm = ? and "
                                       "b.qjbh = a.qjbh group by b.qjbh order by b.qjbh")
                            .arg(YearTable(s(u"tblxm"), year));
    if (!OpenRecordset(kinds, sql, {unit}))
        return false;
    for (kinds.moveFirst(); !kinds.eof(); kinds.moveNext()) {
        const QString kind = kinds.text(s(u"qjbh")).trimmed();
        // Kind 0 fills the QJ placeholders and kind 1 the BH ones, for example 【QJZYSBJF】. Any
        // other code has no cells and is skipped.
        const QString prefix = kind == s(u"0") ? s(u"QJ") : kind == s(u"1") ? s(u"BH") : QString();
        if (prefix.isEmpty())
            continue;
        const FieldSet amounts = {
            FieldRule::number(s(u"【") + prefix + s(u"ZYSBJF】"), s(u"zysbjf")).zeroWhenNull(),
            FieldRule::number(s(u"【") + prefix + s(u"SJSBJF】"), s(u"sjsbjf")).zeroWhenNull(),
            FieldRule::number(s(u"【") + prefix + s(u"QTJF】"), s(u"qtjf")).zeroWhenNull(),
        };
        FillFromRecord(book, 0, kinds, amounts);
    }
    return true;
}

// The detail tables: the list of one kind's projects in serial order, their totals in row 6.
DetailListReport detailReport(const QString &unit, const QString &year, const QString &kind)
{
    const QString projects = YearTable(s(u"tblxm"), year);
    const QString texts = YearTable(s(u"tblbz"), year);
    const bool rescue = kind == s(u"0");
    DetailListReport report;
    // Adds hj, the project's total with NULL sources counted as 0, and gznrxx, the first tblbz
    // text of the same unit whose code equals qjgznr. Rows come in serial (xmls) order.
    report.list = {QStringLiteral("select a.*, %1 as hj, (select b.bz from %2 b where b.bm = a.qjgznr and "
                                  "b.dwbm = a.dwbm limit 1) as gznrxx from %3 a where a.dwbm = ? and a.qjbh = ? "
                                  "order by a.xmls")
                       .arg(projectTotal(s(u"a.zysbjf"), s(u"a.sjsbjf"), s(u"a.qtjf")), texts, projects),
                   {unit, kind}};
    // Matches the trailing columns that UnitReportLayout marks as not printed: the full content
    // for rescue, and the brief and full content for protection.
    report.hiddenTrailingColumns = rescue ? 1 : 2;
    auto number = [](const Recordset &r) -> QVariant {
        // For example, unit A01, kind 0 and serial 3 give A01-0-3, the form that
        // SplitProjectNumber reads back.
        return ProjectNumber(r.text(s(u"dwbm")), r.text(s(u"qjbh")), r.text(s(u"xmls")));
    };
    QList<FieldRule> row = {
        FieldRule::computed(s(u"【TBLXM!BH】"), ValueKind::Text, number).kept(),
        FieldRule::number(s(u"【TBLXM!SL】"), s(u"sl"), 0),
        FieldRule::number(s(u"【GS!HHJ】"), s(u"hj")),
        FieldRule::number(s(u"【TBLXM!ZYSBJF】"), s(u"zysbjf")),
        FieldRule::number(s(u"【TBLXM!SJSBJF】"), s(u"sjsbjf")),
        FieldRule::number(s(u"【TBLXM!QTJF】"), s(u"qtjf")),
        FieldRule::text(s(u"【TBLXM!SSZQ】"), s(u"sszq")),
        FieldRule::text(s(u"【GZNRXX】"), s(u"gznrxx")),
    };
    // Rescue rows add the brief under 【TBLXM!GZNR】, the name and the method. Protection rows add
    // the name, the store area, the fittings and the same brief column under 【GZNRJJ】, matching
    // each template's columns.
    if (rescue) {
        row += {FieldRule::text(s(u"【TBLXM!GZNR】"), s(u"qjgznrjj")).trimmed().kept().fitted(),
                FieldRule::text(s(u"【TBLXM!XMMC】"), s(u"xmmc")),
                FieldRule::text(s(u"【TBLXM!QJFS】"), s(u"qjfs")).fitted()};
    } else {
        row += {FieldRule::text(s(u"【TBLXM!XMMC】"), s(u"xmmc")).fitted(),
                FieldRule::number(s(u"【TBLXM!TCKMJ】"), s(u"tckmj")),
                FieldRule::number(s(u"【TBLXM!ZJSB】"), s(u"zjsb")), FieldRule::text(s(u"【GZNRJJ】"), s(u"qjgznrjj"))};
    }
    report.rowFields = row;

    // One statement sums the columns of both kinds. hjjf is NULL when the unit has no projects of
    // this kind, and so are the plain sums.
    report.totals = {QStringLiteral("select sum(sl) as sl, sum(tckmj) as tckmj, sum(zjsb) as zjsb, "
                                    "sum(zysbjf) as zysbjf, sum(sjsbjf) as sjsbjf, sum(qtjf) as qtjf, %1 as hjjf "
                                    "from %2 where dwbm = ? and qjbh = ?")
                         .arg(sourcesTotal(s(u"zysbjf"), s(u"sjsbjf"), s(u"qtjf")), projects),
                     {unit, kind}};
    // Quantity and fittings totals are written without decimals; the other totals use the rule's
    // default number format.
    report.totalsFields = {
        FieldRule::number(s(u"【GS!SUM(SL)】"), s(u"sl"), 0),
        FieldRule::number(s(u"【GS!SUM(TCKMJ)】"), s(u"tckmj")),
        FieldRule::number(s(u"【GS!SUM(ZJSB)】"), s(u"zjsb"), 0),
        FieldRule::number(s(u"【GS!SUM(ZYSBJF+SJSBJF+QTJF)】"), s(u"hjjf")),
        FieldRule::number(s(u"【GS!SUM(ZYSBJF)】"), s(u"zysbjf")),
        FieldRule::number(s(u"【GS!SUM(SJSBJF)】"), s(u"sjsbjf")),
        FieldRule::number(s(u"【GS!SUM(QTJF)】"), s(u"qtjf")),
    };
    // Row 6, where both detail templates put their totals placeholders.
    report.totalsRow = UnitReportLayout::DetailTotalsRow;
    return report;
}

bool fillOpinion(Workbook &book, const QString &unit, const QString &year)
{
    const QString texts = YearTable(s(u"tblbz"), year);
    struct Block
    {
        QString table;
        QString prefix;
        QString opinion;
        QString person;
        QString date;
    };
    // Each block fills one department's three cells. The opinion column of the year's table holds
    // a code into tblbz, and that row's bz is the text shown.
    const Block blocks[] = {
        {s(u"tbltjdashyj"), s(u"TBLTJDASHYJ"), s(u"tjdayj"), s(u"tjdafzr"), s(u"tjdasj")},
        {s(u"tbltjczshyj"), s(u"TBLTJCZSHYJ"), s(u"tjczyj"), s(u"tjczfzr"), s(u"tjczsj")},
    };
    for (const Block &b : blocks) {
        // The placeholders are rebuilt to match the template. Prefix TBLTJDASHYJ and column tjdayj
        // give 【TBLTJDASHYJ!TJDAYJ】, and the person column (tjdafzr or tjczfzr) fills the shared
        // !FZR name.
        const FieldSet fields = {
            FieldRule::text(s(u"【") + b.prefix + u'!' + b.opinion.toUpper() + s(u"】"), s(u"bz")).kept().asLongText(),
            FieldRule::text(s(u"【") + b.prefix + s(u"!FZR】"), b.person),
            FieldRule::date(s(u"【") + b.prefix + u'!' + b.date.toUpper() + s(u"】"), b.date,
                            FieldRule::OpinionDayWord),
        };
        // The inner join on a.<opinion> = b.bm means a block without a matching text row yields no
        // record. Only QueryFailed stops the loop.
        const ReportQuery query{QStringLiteral("select a.%1 as %1, a.%2 as %2, b.bz as bz from %3 a, %4 b "
                                               "where a.dwbm = ? and a.dwbm = b.dwbm and a.%5 = b.bm")
                                    .arg(b.person, b.date, YearTable(b.table, year), texts, b.opinion),
                                {unit}};
        if (FillSingleValues(book, query, fields, b.prefix) == FillStatus::QueryFailed)
            return false;
    }
    return true;
}

// ---- Division summaries --------------------------------------------------------------------------------------

struct SummaryArea
{
    QString prefix; // leading digits of the division codes of the area
    int jhdl = 0;   // plan category of the office's division
    // The province name written into the province summary's area cell.
    QString province;
    // The city name written, after eight spaces, into the city summary's area cell.
    QString city;
    QString office; // the office's name
    // When set, projects whose sfzc is '0' are left out of every area and per-unit statement;
    // projects with a NULL sfzc are kept.
    bool sfzcFilter = false;
};

// "总计", kind and list values share the column names of the statements below.
QString amountsSelect(const QString &a)
{
    // With a = "a." the sums read a.sl, a.zysbjf and so on for the joined statements; with an
    // empty prefix they read the bare columns of the per-unit statements. hjsbjf totals the
    // requested sources and hjhdjf the approved ones.
    return QStringLiteral("sum(%1sl) as sl, sum(%1zysbjf) as zysbjf, sum(%1sjsbjf) as sjsbjf, sum(%1qtjf) as qtjf, "
                          "sum(%1sjhdzyjf) as sjhdzyjf, sum(%1sjhdsjjf) as sjhdsjjf, sum(%1sjhdqtjf) as sjhdqtjf, "
                          "%2 as hjsbjf, %3 as hjhdjf")
        .arg(a, sourcesTotal(a + s(u"zysbjf"), a + s(u"sjsbjf"), a + s(u"qtjf")),
             sourcesTotal(a + s(u"sjhdzyjf"), a + s(u"sjhdsjjf"), a + s(u"sjhdqtjf")));
}

QString sfzcCondition(const SummaryArea &area, const QString &a)
{
    // Prefix a. gives " and (a.sfzc <> '0' or a.sfzc is null)". The leading space lets it be
    // appended to any where clause.
    return area.sfzcFilter ? QStringLiteral(" and (%1sfzc <> '0' or %1sfzc is null)").arg(a) : QString();
}

// The projects of the area: tblxm a joined with its unit b and the unit's division c.
QString areaJoin(const QString &projects, const SummaryArea &area)
{
    // The three ? are the prefix length, the prefix and jhdl, in the order areaValues returns
    // them. For example, prefix 3201 keeps units whose division code starts with those four
    // characters.
    return QStringLiteral(" from %1 a, tbldw b, tblxzqh c where a.dwbm = b.dwbm and b.xzqhbm = c.xzqhbm and "
                          "substr(b.xzqhbm, 1, ?) = ? and c.jhdl = ?%2")
        .arg(projects, sfzcCondition(area, s(u"a.")));
}

QVariantList areaValues(const SummaryArea &area)
{
    return {int(area.prefix.size()), area.prefix, area.jhdl};
}

void writeAreaNames(Workbook &book, UnitTable table, const SummaryArea &area)
{
    // Scans the cells from row 1 and column 1 up to the counts and replaces placeholders that
    // match the whole cell text. The city placeholder is the exception: any cell containing it is
    // replaced by eight spaces and the city.
    for (int r = 1; r < book.rowCount(0); ++r) {
        for (int c = 1; c < book.columnCount(0); ++c) {
            const QString text = book.cellText(c, r, 0);
            if (text == s(u"【TBLDW!DWMC】"))
                book.setCellText(c, r, 0, area.office);
            else if (table == UnitTable::ProvinceSummary && text == s(u"【TBLDW!SHENG】"))
                book.setCellText(c, r, 0, area.province);
            else if (table == UnitTable::CitySummary && text.contains(s(u"【TBLDW!SHI】")))
                book.setCellText(c, r, 0, QString(8, u' ') + area.city);
        }
    }
}

QList<FieldRule> listAmountRules()
{
    // The column names are those of amountsSelect and of the per-project statement, so one rule
    // list fills unit, kind and project rows alike.
    return {
        FieldRule::number(s(u"【SL】"), s(u"sl")),           FieldRule::number(s(u"【HJSBJF】"), s(u"hjsbjf")),
        FieldRule::number(s(u"【ZYSBJF】"), s(u"zysbjf")),   FieldRule::number(s(u"【SJSBJF】"), s(u"sjsbjf")),
        FieldRule::number(s(u"【QTJF】"), s(u"qtjf")),       FieldRule::number(s(u"【HJHDJF】"), s(u"hjhdjf")),
        FieldRule::number(s(u"【HDZYJF】"), s(u"sjhdzyjf")), FieldRule::number(s(u"【HDSJJF】"), s(u"sjhdsjjf")),
        FieldRule::number(s(u"【HDQTJF】"), s(u"sjhdqtjf")),
    };
}

FieldSet listRow(const FieldRule &name, const std::optional<FieldRule> &number = std::nullopt)
{
    // Returns the amount rules plus the row's name rule and, for project rows only, the number
    // rule.
    QList<FieldRule> rules = listAmountRules();
    rules.append(name);
    if (number)
        rules.append(*number);
    return rules;
}

void setRowBold(Workbook &book, int row)
{
    Sheet &sheet = book.sheet(0);
    // Sets bold on each column of the row from 1 up to the sheet's column count and keeps each
    // cell's other format fields.
    for (int c = 1; c < sheet.columnCount(); ++c) {
        CellFormat f = sheet.format(c, row);
        f.bold = true;
        sheet.setFormat(c, row, f);
    }
}

bool fillSummaryList(Workbook &book, UnitTable table, const QString &year, const SummaryArea &area)
{
    const QString projects = YearTable(s(u"tblxm"), year);
    const bool province = table == UnitTable::ProvinceSummary;
    Recordset units;
    // Lists the distinct units with at least one project in the area, ordered by division code,
    // then unit code; the summary rows follow this order.
    const QString unitSql =
        QStringLiteral("select distinct b.dwbm as dwbm, b.dwmc as dwmc, b.xzqhbm as xzqhbm%1 order by b.xzqhbm, b.dwbm")
            .arg(areaJoin(projects, area));
    if (!OpenRecordset(units, unitSql, areaValues(area)))
        return false;

    // Has no a. prefix, since these statements query the year's project table on its own.
    const QString sfzc = sfzcCondition(area, QString());
    const QString perUnit =
        QStringLiteral("select %1 from %2 where dwbm = ?%3").arg(amountsSelect(QString()), projects, sfzc);
    const QString perKind = QStringLiteral("select qjbh, %1 from %2 where dwbm = ?%3 group by qjbh order by qjbh")
                                .arg(amountsSelect(QString()), projects, sfzc);
    const QString perProject =
        QStringLiteral("select xmls, dwbm, qjbh, xmmc, sl, zysbjf, sjsbjf, qtjf, %1 as hjsbjf, sjhdzyjf, sjhdsjjf, "
                       "sjhdqtjf, %2 as hjhdjf from %3 where dwbm = ?%4 and qjbh = ? order by xmls")
            .arg(projectTotal(s(u"zysbjf"), s(u"sjsbjf"), s(u"qtjf")),
                 projectTotal(s(u"sjhdzyjf"), s(u"sjhdsjjf"), s(u"sjhdqtjf")), projects, sfzc);

    // The unit subtotal row shows the unit's name followed by 小计. In the province summary, this
    // name and the project names are fitted.
    FieldRule unitName = FieldRule::computed(s(u"【XMMC】"), ValueKind::Text, [](const Recordset &r) -> QVariant {
        return r.text(s(u"dwmc")) + s(u"小计");
    });
    FieldRule projectName = FieldRule::text(s(u"【XMMC】"), s(u"xmmc"));
    if (province) {
        unitName = unitName.fitted();
        projectName = projectName.fitted();
    }
    // Kind rows label kind 0 as rescue (抢救) and any other code as protection (保护).
    const FieldSet kindRow =
        listRow(FieldRule::computed(s(u"【XMMC】"), ValueKind::Text, [](const Recordset &r) -> QVariant {
            return s(u"其中：") + (r.text(s(u"qjbh")).trimmed() == s(u"0") ? s(u"抢救") : s(u"保护"));
        }));
    const FieldSet projectRow =
        listRow(projectName, FieldRule::computed(s(u"【BH】"), ValueKind::Text, [](const Recordset &r) -> QVariant {
                    return ProjectNumber(r.text(s(u"dwbm")), r.text(s(u"qjbh")), r.text(s(u"xmls")));
                }));

    // The sheet's last row is the list template. Each insert adds a row from it, and
    // removeTemplate drops it after the loop, also when no unit matched.
    ListRows rows(book, 0, book.rowCount(0) - 1);
    for (units.moveFirst(); !units.eof(); units.moveNext()) {
        const QString unit = units.text(s(u"dwbm"));
        Recordset sums;
        if (!OpenRecordset(sums, perUnit, {unit}))
            return false;
        // The unit's name comes from the unit list, its sums from its own statement.
        sums.moveFirst();
        // perUnit returns no unit name, so a one-record recordset is built with dwmc first and the
        // sums' fields after it. The name rule and the amount rules can then read one record.
        QVector<QVariant> values{units.value(s(u"dwmc"))};
        for (int i = 0; i < sums.fieldCount(); ++i)
            values.append(sums.value(i));
        Recordset named(QStringList{s(u"dwmc")} + sums.fieldNames(), {values});
        named.moveFirst();
        const int unitRow = rows.insert();
        rows.fill(unitRow, named, listRow(unitName));
        setRowBold(book, unitRow);

        Recordset kinds;
        if (!OpenRecordset(kinds, perKind, {unit}))
            return false;
        // Under the unit's subtotal, each kind gets its own row followed by that kind's projects
        // in serial order.
        for (kinds.moveFirst(); !kinds.eof(); kinds.moveNext()) {
            rows.fill(rows.insert(), kinds, kindRow);
            Recordset list;
            // The kind value from the grouped record is bound as the second parameter.
            if (!OpenRecordset(list, perProject, {unit, kinds.value(s(u"qjbh"))}))
                return false;
            for (list.moveFirst(); !list.eof(); list.moveNext())
                rows.fill(rows.insert(), list, projectRow);
        }
    }
    rows.removeTemplate();
    return true;
}

bool fillSummary(Workbook &book, UnitTable table, const QString &office, const QString &year)
{
    Recordset found;
    if (!OpenRecordset(
            found,
            s(u"select a.xzqhbm as xzqhbm, a.dwmc as dwmc, a.sheng as sheng, a.shi as shi, c.jhdl as jhdl from tbldw a "
              "left join tblxzqh c on c.xzqhbm = a.xzqhbm where a.dwbm = ?"),
            {office}))
        return false;
    // An unknown office gives an empty list: the template row is removed, and its other
    // placeholders are left for ClearPlaceholders.
    if (found.isEmpty()) {
        ListRows(book, 0, book.rowCount(0) - 1).removeTemplate();
        return true;
    }
    found.moveFirst();
    const QString division = found.text(s(u"xzqhbm")).trimmed();
    SummaryArea area;
    // The office's own area: its province (first review), its city, or a county office's county (transfer).
    const int length = table == UnitTable::ProvinceSummary ? 2 : std::max(4, DivisionPrefixLength(division));
    area.prefix = division.left(length);
    // jhdl comes through the left join and may be NULL, which toInt turns into 0.
    area.jhdl = found.value(s(u"jhdl")).toInt();
    area.province = found.text(s(u"sheng"));
    area.city = found.text(s(u"shi"));
    area.office = found.text(s(u"dwmc"));
    // The sfzc filter follows the session's SBFlag.
    area.sfzcFilter = Session().SBFlag;
    writeAreaNames(book, table, area);

    const QString projects = YearTable(s(u"tblxm"), year);
    Recordset byKind;
    if (!OpenRecordset(byKind,
                       QStringLiteral("select a.qjbh as qjbh, %1%2 group by a.qjbh order by a.qjbh")
                           .arg(amountsSelect(s(u"a.")), areaJoin(projects, area)),
                       areaValues(area)))
        return false;
    // Only kinds 0 and 1 have placeholders (the QJ and BH rows). A kind with no projects in the
    // area leaves its row's placeholders for ClearPlaceholders.
    for (byKind.moveFirst(); !byKind.eof(); byKind.moveNext()) {
        const QString kind = byKind.text(s(u"qjbh")).trimmed();
        const QString k = kind == s(u"0") ? s(u"QJ") : kind == s(u"1") ? s(u"BH") : QString();
        if (k.isEmpty())
            continue;
        const FieldSet fields = {
            FieldRule::number(s(u"【TBLXM!Z") + k + s(u"SL】"), s(u"sl")),
            FieldRule::number(s(u"【TBLXM!") + k + s(u"ZZYSBJF】"), s(u"zysbjf")),
            FieldRule::number(s(u"【TBLXM!") + k + s(u"ZSJSBJF】"), s(u"sjsbjf")),
            FieldRule::number(s(u"【TBLXM!") + k + s(u"ZQTJF】"), s(u"qtjf")),
            FieldRule::number(s(u"【TBLXM!") + k + s(u"SJHDZYJF】"), s(u"sjhdzyjf")),
            FieldRule::number(s(u"【TBLXM!") + k + s(u"SJHDSJJF】"), s(u"sjhdsjjf")),
            FieldRule::number(s(u"【TBLXM!") + k + s(u"SJHDQTJF】"), s(u"sjhdqtjf")),
            FieldRule::number(s(u"【HJ") + k + s(u"SQS】"), s(u"hjsbjf")),
            FieldRule::number(s(u"【HJ") + k + s(u"HDS】"), s(u"hjhdjf")),
        };
        FillFromRecord(book, 0, byKind, fields);
    }

    const FieldSet totals = {
        FieldRule::number(s(u"【HJSL】"), s(u"sl")),           FieldRule::number(s(u"【HJSQS】"), s(u"hjsbjf")),
        FieldRule::number(s(u"【HJZYSBJF】"), s(u"zysbjf")),   FieldRule::number(s(u"【HJSJSBJF】"), s(u"sjsbjf")),
        FieldRule::number(s(u"【HJQTSBJF】"), s(u"qtjf")),     FieldRule::number(s(u"【HJHDS】"), s(u"hjhdjf")),
        FieldRule::number(s(u"【HJZYHDJF】"), s(u"sjhdzyjf")), FieldRule::number(s(u"【HJSJHDJF】"), s(u"sjhdsjjf")),
        FieldRule::number(s(u"【HJQTHDJF】"), s(u"sjhdqtjf")),
    };
    // The same sums over the whole area, without grouping, give the grand total row.
    const ReportQuery totalsQuery{QStringLiteral("select %1%2").arg(amountsSelect(s(u"a.")), areaJoin(projects, area)),
                                  areaValues(area)};
    if (FillSingleValues(book, totalsQuery, totals, s(u"【HJ")) == FillStatus::QueryFailed)
        return false;
    return fillSummaryList(book, table, year, area);
}

} // namespace

UnitTableInfo TableInfo(UnitTable table)
{
    // Returns the template name, caption, export file name and orientation flag; the flag is 1 for
    // the detail tables and summaries and 0 for the rest. A value outside the enum gets empty
    // fields.
    switch (table) {
    case UnitTable::Cover:
        return {s(u"封面.cll"), s(u"封面"), s(u"Korvath抢救和保护补助费项目封面.xlsx"), 0};
    case UnitTable::BasicSituation:
        return {s(u"申请单位和项目基本情况表"), s(u"申请单位和项目基本情况表"), s(u"申请单位和项目基本情况表.xlsx"), 0};
    case UnitTable::RescueDetail:
        return {s(u"Korvath抢救明细项目表.cll"), s(u"Korvath抢救明细项目表"), s(u"Korvath抢救明细项目表.xlsx"), 1};
    case UnitTable::ProtectionDetail:
        return {s(u"Korvath保护明细项目表.cll"), s(u"Korvath保护明细项目表"), s(u"Korvath保护明细项目表.xlsx"), 1};
    case UnitTable::Opinion:
        return {s(u"审核意见表.cll"), s(u"同级审核意见表"), s(u"同级审核意见表.xlsx"), 0};
    case UnitTable::ProvinceSummary:
        return {s(u"Korvath抢救和保护补助费项目初审汇总表.cll"), s(u"Korvath抢救和保护补助费项目初审汇总表"),
                s(u"Korvath抢救和保护补助费项目初审汇总表.xlsx"), 1};
    case UnitTable::CitySummary:
        return {s(u"Korvath抢救和保护补助费项目市级转报汇总表.cll"), s(u"Korvath抢救和保护补助费项目市级转报汇总表"),
                s(u"Korvath抢救和保护补助费项目市级转报汇总表.xlsx"), 1};
    }
    return {};
}

QList<UnitTable> UnitApplicationTables()
{
    // Returns the five tables a unit fills in, in the order their windows are registered.
    return {UnitTable::Cover, UnitTable::BasicSituation, UnitTable::RescueDetail, UnitTable::ProtectionDetail,
            UnitTable::Opinion};
}

bool FillUnitTable(Workbook &workbook, UnitTable table, const QString &unit, const QString &year, QString *error)
{
    // The template is opened first. If that fails, error holds whatever the template code set.
    if (!ReportTemplate::open(workbook, TableInfo(table).templateName, TemplateStyle::UnitTable, error))
        return false;
    bool ok = true;
    switch (table) {
    case UnitTable::ProvinceSummary:
    case UnitTable::CitySummary:
        // For the summaries, unit is the office whose area is summed.
        ok = fillSummary(workbook, table, unit, year);
        break;
    default:
        // Every application table gets the unit name and year first, then its own fields. The
        // detail tables pass kind 0 for rescue and 1 for protection.
        ok = fillHeading(workbook, unit, year) != FillStatus::QueryFailed;
        if (!ok)
            break;
        if (table == UnitTable::Cover)
            ok = fillCover(workbook, unit, year);
        else if (table == UnitTable::BasicSituation)
            ok = fillBasicSituation(workbook, unit, year);
        else if (table == UnitTable::Opinion)
            ok = fillOpinion(workbook, unit, year);
        else
            ok = FillDetailList(workbook,
                                detailReport(unit, year, table == UnitTable::RescueDetail ? s(u"0") : s(u"1"))) !=
                 FillStatus::QueryFailed;
        break;
    }
    if (!ok)
        return failed(error);
    // A printed table never shows a bracketed placeholder; totals written as formulas follow the values.
    ClearPlaceholders(workbook, 0);
    workbook.recalculate();
    return true;
}

QString ProjectNumber(const QString &unit, const QString &kind, const QString &serial)
{
    // Each part is trimmed, so padded database text still gives A01-0-3.
    return unit.trimmed() + u'-' + kind.trimmed() + u'-' + serial.trimmed();
}

bool SplitProjectNumber(const QString &number, QString *unit, QString *kind, int *serial)
{
    // The first group is greedy, so a unit code containing hyphens still splits at the last two:
    // A-01-0-12 gives unit A-01, kind 0 and serial 12. The kind must be 0 or 1, and the serial
    // digits only.
    static const QRegularExpression pattern(QStringLiteral("^(.+)-([01])-(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(number.trimmed());
    // When the text doesn't match, the three outputs are left unchanged.
    if (!match.hasMatch())
        return false;
    *unit = match.captured(1);
    *kind = match.captured(2);
    *serial = match.captured(3).toInt();
    return true;
}

} // namespace kv
