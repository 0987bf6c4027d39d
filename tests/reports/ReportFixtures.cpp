/*
 * Builds four small report templates with the workbook API and saves them into the installation's
 * cll folder, inserts unit and project rows through the shared record builders, and describes the
 * reports the tests fill into those templates. Each report pairs SQL queries with FieldSet rules
 * keyed by 【…】 tokens. A token written into a template and the key of its rule must match exactly,
 * e.g. 【TBLXM!SL】 in row 7 of the detail template and in the row fields of RescueDetailReport. The
 * templates must be saved before a report that names them is filled.
 */
#include "ReportFixtures.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Settings.h"
#include "reports/RecordIndex.h"
#include "support/Fixtures.h"
#include "support/TestInstallation.h"

#include <QDebug>
#include <QDir>

namespace kv::test {

namespace {

// The mkpath result is not checked; if the folder cannot be made, save fails and its error string
// is logged.
bool saveToStore(const Workbook &workbook, const QString &name)
{
    QDir().mkpath(HomePath(QStringLiteral("cll")));
    if (workbook.save(HomePath(QStringLiteral("cll/") + name)))
        return true;
    qWarning().noquote() << workbook.errorString();
    return false;
}

// Writes texts[i] into column firstColumn + i of sheet 0. Empty strings are skipped and leave the
// cell untouched, so {"", "a"} with firstColumn 1 writes "a" into column 2 only.
void setTexts(Workbook &wb, int row, const QStringList &texts, int firstColumn = 1)
{
    for (int i = 0; i < texts.size(); ++i)
        if (!texts.at(i).isEmpty())
            wb.setCellText(firstColumn + i, row, 0, texts.at(i));
}

// The project number "unit-kind-serial" of the current record.
QVariant projectNumber(const Recordset &r)
{
    // E.g. dwbm 410122001, qjbh 0 and xmls 3 give "410122001-0-3".
    return r.text(QStringLiteral("dwbm")) + u'-' + r.text(QStringLiteral("qjbh")) + u'-' +
           r.text(QStringLiteral("xmls"));
}

} // namespace

// Row 2 holds the province, city and county tokens with the literal 省 and 市 between them, in
// columns 2 to 6; the tokens are the keys of CoverFields.
bool SaveCoverTemplate()
{
    Workbook wb;
    wb.setColumnCount(8, 0);
    wb.setRowCount(10, 0);
    setTexts(wb, 2,
             {QString(), QStringLiteral("【TBLDW!SHENG】"), QStringLiteral("省"), QStringLiteral("【TBLDW!SHI】"),
              QStringLiteral("市"), QStringLiteral("【TBLDW!XIAN】")});
    wb.mergeCells(1, 4, 7, 4, 0);
    wb.setCellText(1, 4, 0, QStringLiteral("Korvath抢救和保护补助费项目申请书"));
    wb.setCellText(2, 7, 0, QStringLiteral("申请日期："));
    wb.mergeCells(3, 7, 6, 7, 0);
    wb.setCellText(3, 7, 0, QStringLiteral("【TBLLY!SQSJ】"));
    return saveToStore(wb, CoverTemplate);
}

// Each block takes three rows, so the blocks at rows 1 and 5 fill rows 1-3 and 5-7, with row 4
// left empty between them.
bool SaveOpinionTemplate()
{
    Workbook wb;
    wb.setColumnCount(7, 0);
    wb.setRowCount(9, 0);
    // A block: heading, the opinion in a tall merged row, then who and when.
    auto block = [&wb](int row, const QString &heading, const QString &opinion, const QString &person,
                       const QString &date) {
        // The heading goes in column 1, the opinion in a merged row 60 high spanning columns 1-6,
        // and 负责人, person and date in columns 1, 2 and 4 of the third row.
        wb.setCellText(1, row, 0, heading);
        wb.mergeCells(1, row + 1, 6, row + 1, 0);
        wb.sheet(0).setRowHeight(row + 1, 60);
        wb.setCellText(1, row + 1, 0, opinion);
        setTexts(wb, row + 2, {QStringLiteral("负责人："), person, QString(), date});
    };
    block(1, QStringLiteral("同级档案部门意见"), QStringLiteral("【TBLTJDASHYJ!TJDAYJ】"),
          QStringLiteral("【TBLTJDASHYJ!FZR】"), QStringLiteral("【TBLTJDASHYJ!TJDASJ】"));
    block(5, QStringLiteral("同级财政部门意见"), QStringLiteral("【TBLTJCZSHYJ!TJCZYJ】"),
          QStringLiteral("【TBLTJCZSHYJ!FZR】"), QStringLiteral("【TBLTJCZSHYJ!TJCZSJ】"));
    // The grid covers columns 1-6 and rows 1-7, both blocks.
    wb.drawGridLines(1, 1, 6, 7, 1, 2, -1, 0);
    return saveToStore(wb, OpinionTemplate);
}

bool SaveDetailTemplate()
{
    Workbook wb;
    wb.setColumnCount(12, 0); // columns 1-11; the last one holds the full work content and is not printed
    wb.setRowCount(DetailTemplateRows, 0);
    Sheet &s = wb.sheet(0);
    // Indexed by column number; index 0 is never read because the loop starts at column 1.
    const int widths[] = {0, 130, 150, 70, 50, 70, 70, 70, 70, 50, 120, 200};
    for (int c = 1; c < 12; ++c)
        s.setColumnWidth(c, widths[c]);
    // The title merge stops at column 10, so column 11 is not under it.
    wb.mergeCells(1, 1, 10, 1, 0);
    wb.setCellText(1, 1, 0, QStringLiteral("重点档案抢救项目明细表"));
    s.setFontSize(1, 1, 16);
    s.setAlignment(1, 1, HorizontalAlignment::Center, VerticalAlignment::Center, false);
    wb.setCellText(1, 3, 0, QStringLiteral("单位：万元"));
    setTexts(wb, 5,
             {QStringLiteral("项目编号"), QStringLiteral("项目名称"), QStringLiteral("抢救方式"),
              QStringLiteral("数量"), QStringLiteral("合计"), QStringLiteral("中央"), QStringLiteral("省级"),
              QStringLiteral("其他"), QStringLiteral("周期"), QStringLiteral("工作内容"),
              QStringLiteral("工作内容详细")});
    // These totals tokens are exactly the keys of RescueDetailReport's totalsFields.
    setTexts(wb, DetailTotalsRow,
             {QStringLiteral("合计"), QString(), QString(), QStringLiteral("【GS!SUM(SL)】"),
              QStringLiteral("【GS!SUM(ZYSBJF+SJSBJF+QTJF)】"), QStringLiteral("【GS!SUM(ZYSBJF)】"),
              QStringLiteral("【GS!SUM(SJSBJF)】"), QStringLiteral("【GS!SUM(QTJF)】")});
    // The template row's tokens are the keys of RescueDetailReport's row fields, in column order
    // 1-11.
    setTexts(wb, DetailTemplateRow,
             {QStringLiteral("【TBLXM!BH】"), QStringLiteral("【TBLXM!XMMC】"), QStringLiteral("【TBLXM!QJFS】"),
              QStringLiteral("【TBLXM!SL】"), QStringLiteral("【GS!HHJ】"), QStringLiteral("【TBLXM!ZYSBJF】"),
              QStringLiteral("【TBLXM!SJSBJF】"), QStringLiteral("【TBLXM!QTJF】"), QStringLiteral("【TBLXM!SSZQ】"),
              QStringLiteral("【TBLXM!GZNR】"), QStringLiteral("【GZNRXX】")});
    // Columns 5-8 (total, central, provincial, other) show two decimals in both the totals row and
    // the template row.
    for (int c = 5; c <= 8; ++c) {
        wb.setCellDecimal(c, DetailTotalsRow, 0, 2);
        wb.setCellDecimal(c, DetailTemplateRow, 0, 2);
    }
    s.setRowHeight(DetailTemplateRow, 30);
    s.setAlignment(10, DetailTemplateRow, HorizontalAlignment::Left, VerticalAlignment::Top, true);
    // The grid runs from the heading row 5 to the template row 7 across all eleven columns.
    wb.drawGridLines(1, 5, 11, DetailTemplateRow, 5, 2, -1, 0);
    wb.setCellText(1, 8, 0, QStringLiteral("注：金额单位为万元。"));
    return saveToStore(wb, DetailTemplate);
}

// Cell (1, 1) carries the properties as its note; the other tokens are the keys of
// ProjectStatistics plus a few with no rule.
bool SaveStatisticsTemplate(const QString &properties)
{
    Workbook wb;
    wb.setColumnCount(7, 0);
    wb.setRowCount(11, 0);
    for (int c : {1, 2, 5})
        wb.sheet(0).setColumnWidth(c, 120);
    wb.setCellText(1, 1, 0, QStringLiteral("【YEAR】重点档案项目统计表"));
    wb.setCellNote(1, 1, 0, properties);
    setTexts(wb, 2,
             {QStringLiteral("【ADMDIVTYPE】"), QStringLiteral("【ADMDIVNAME】"), QString(), QStringLiteral("编码："),
              QStringLiteral("【ADMDIVID】")});
    wb.setCellText(1, 3, 0, QStringLiteral("上年结转"));
    // The fixed value 100 sits in C3 (column 3, row 3), which row 8's 【FSUM(C3)】 refers to.
    wb.setCellDouble(3, 3, 0, 100);
    setTexts(wb, 5,
             {QStringLiteral("项目编号"), QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("核定经费"),
              QStringLiteral("项目名称"), QStringLiteral("类别")});
    // The quantity token is written with a space on each side.
    setTexts(wb, StatisticsFloatRow,
             {QStringLiteral("【XMLS】"), QStringLiteral("【DWMC】"), QStringLiteral(" 【SL】 "),
              QStringLiteral("【ZYZZHDJF】"), QStringLiteral("【XMMC】"), QStringLiteral("【QJBH】")});
    wb.setCellDecimal(4, StatisticsFloatRow, 0, 2);
    // 【UNKNOWN】 matches no key in ProjectStatistics's rowKeys.
    setTexts(wb, 7,
             {QStringLiteral("合计"), QString(), QStringLiteral("【FSUM(C6)】"), QStringLiteral("【FSUM(D6)】"),
              QStringLiteral("【UNKNOWN】")});
    setTexts(wb, 8,
             {QStringLiteral("含结转"), QString(), QStringLiteral("【FSUM(C3)】"), QStringLiteral("【FSUM(D7)】"),
              QStringLiteral("【FSUM(NUMBER5)】")});
    wb.setCellText(1, 10, 0, QStringLiteral("制表：【ADMDIVNAME】档案局"));
    wb.drawGridLines(1, 5, 6, 8, 5, 2, -1, 0);
    return saveToStore(wb, StatisticsTemplate);
}

// Every unit inserted here gets kind "0"; province, city and county default to empty strings.
bool InsertUnit(const QString &unit, const QString &name, const QString &division, const QString &province,
                const QString &city, const QString &county)
{
    return UnitRecord(unit, name).kind(QStringLiteral("0")).division(division).place(province, city, county).insert();
}

// Every project gets sszq 2, whatever the row holds; ZYSFZC comes from centralPass.
bool InsertProject(const QString &year, const ProjectRow &p)
{
    return ProjectRecord(year, p.unit, p.serial, p.kind)
        .name(p.name)
        .method(p.method)
        .quantity(p.quantity)
        .amounts(p.central, p.provincial, p.other)
        .brief(p.brief)
        .textId(p.textId)
        .finalAmount(p.finalAmount)
        .set(QStringLiteral("ZYSFZC"), p.centralPass)
        .set(QStringLiteral("sszq"), 2)
        .insert();
}

// Lists the unit's rescue projects (qjbh '0') ordered by serial. In SQL, hj is NULL when any of
// the three amounts is NULL, so ZYSBJF 2 with a NULL SJSBJF gives a NULL hj.
DetailListReport RescueDetailReport(const QString &unit, const QString &year)
{
    const QString projects = YearTable(QStringLiteral("tblxm"), year);
    DetailListReport report;
    report.list = {QStringLiteral("select *,(ZYSBJF + SJSBJF + QTJF) as hj from %1 where dwbm=? and qjbh='0' "
                                  "order by xmls")
                       .arg(projects),
                   {unit}};
    // The full work contents of all the unit's projects, read once and looked up per project.
    auto texts = std::make_shared<Recordset>();
    // The unit's bz rows are read once. Both the recordset and its index are held by shared_ptr,
    // so the lambda below keeps them alive after this function returns.
    OpenRecordset(*texts,
                  QStringLiteral("select bm,bz from %1 where dwbm=?").arg(YearTable(QStringLiteral("tblbz"), year)),
                  {unit});
    // The index looks rows up by bm, the value each project stores in qjgznr.
    auto index = std::make_shared<RecordIndex>(*texts, QStringList{QStringLiteral("bm")});
    report.rowFields = FieldSet{
        FieldRule::computed(QStringLiteral("【TBLXM!BH】"), ValueKind::Text, projectNumber).kept(),
        FieldRule::text(QStringLiteral("【TBLXM!GZNR】"), QStringLiteral("qjgznrjj")).trimmed().kept().fitted(),
        FieldRule::text(QStringLiteral("【TBLXM!XMMC】"), QStringLiteral("xmmc")),
        FieldRule::text(QStringLiteral("【TBLXM!QJFS】"), QStringLiteral("qjfs")).fitted(),
        FieldRule::number(QStringLiteral("【TBLXM!SL】"), QStringLiteral("sl"), 0),
        FieldRule::number(QStringLiteral("【GS!HHJ】"), QStringLiteral("hj")),
        FieldRule::number(QStringLiteral("【TBLXM!ZYSBJF】"), QStringLiteral("zysbjf")),
        FieldRule::number(QStringLiteral("【TBLXM!SJSBJF】"), QStringLiteral("sjsbjf")),
        FieldRule::number(QStringLiteral("【TBLXM!QTJF】"), QStringLiteral("qtjf")),
        FieldRule::text(QStringLiteral("【TBLXM!SSZQ】"), QStringLiteral("sszq")),
        FieldRule::computed(QStringLiteral("【GZNRXX】"), ValueKind::Text,
                            [texts, index](const Recordset &r) {
                                // An empty QVariant is returned when the project has no qjgznr or
                                // no bz row has that bm. Otherwise the bz of the matching row is
                                // read, which relies on find leaving the recordset on that row.
                                if (r.isNull(QStringLiteral("qjgznr")) ||
                                    !index->find(*texts, {r.text(QStringLiteral("qjgznr"))}))
                                    return QVariant();
                                return texts->value(QStringLiteral("bz"));
                            }),
    };
    // A single aggregate row. SQL sum skips NULLs, so hjjf is NULL only when one whole column has
    // no value, unlike the per-row hj.
    report.totals = {QStringLiteral("select sum(sl) as sl,sum(zysbjf) as zysbjf,sum(sjsbjf) as sjsbjf,sum(qtjf) as "
                                    "qtjf,(sum(zysbjf)+sum(sjsbjf)+sum(qtjf)) as hjjf from %1 where dwbm=? and "
                                    "qjbh='0'")
                         .arg(projects),
                     {unit}};
    report.totalsFields = FieldSet{
        FieldRule::number(QStringLiteral("【GS!SUM(SL)】"), QStringLiteral("sl"), 0),
        FieldRule::number(QStringLiteral("【GS!SUM(ZYSBJF+SJSBJF+QTJF)】"), QStringLiteral("hjjf")),
        FieldRule::number(QStringLiteral("【GS!SUM(ZYSBJF)】"), QStringLiteral("zysbjf")),
        FieldRule::number(QStringLiteral("【GS!SUM(SJSBJF)】"), QStringLiteral("sjsbjf")),
        FieldRule::number(QStringLiteral("【GS!SUM(QTJF)】"), QStringLiteral("qtjf")),
    };
    return report;
}

// The keys match the tokens SaveCoverTemplate writes.
FieldSet CoverFields()
{
    return FieldSet{
        FieldRule::text(QStringLiteral("【TBLDW!SHENG】"), QStringLiteral("sheng")),
        FieldRule::text(QStringLiteral("【TBLDW!SHI】"), QStringLiteral("shi")),
        FieldRule::text(QStringLiteral("【TBLDW!XIAN】"), QStringLiteral("xian")),
        FieldRule::date(QStringLiteral("【TBLLY!SQSJ】"), QStringLiteral("sqsj"), FieldRule::CoverDayWord),
    };
}

ReportQuery CoverQuery(const QString &unit, const QString &year)
{
    // Inner join by dwbm, so a unit with no row in that year's tblly gives no result row.
    return {QStringLiteral("select a.sheng as sheng,a.shi as shi,a.xian as xian,b.sqsj as sqsj from tbldw a,%1 b "
                           "where a.dwbm=? and a.dwbm=b.dwbm")
                .arg(YearTable(QStringLiteral("tblly"), year)),
            {unit}};
}

StatisticalReport ProjectStatistics(const QString &year, const QStringList &codes, const QStringList &names)
{
    StatisticalReport report;
    report.templateName = StatisticsTemplate;
    report.year = year;
    report.divisionCodes = codes;
    report.divisionNames = names;
    // The first prefixLength characters of the code select divisions by prefix, and jhdl must
    // equal that of the division given by the full code. With code 410100 and prefixLength 4,
    // "4101" and "410100" are bound.
    report.query = [](const QString &code, int prefixLength, const QString &y) {
        return ReportQuery{QStringLiteral("SELECT a.*,b.dwmc,c.xzqhbm,c.xzqhmc from %1 a, tbldw b,tblxzqh c where "
                                          "b.xzqhbm=c.xzqhbm and a.dwbm=b.dwbm and mid(c.xzqhbm,1,%2)=? and "
                                          "c.jhdl=(select jhdl from tblxzqh where xzqhbm=?) order by "
                                          "c.xzqhbm,b.dwbm,a.xmls")
                               .arg(YearTable(QStringLiteral("tblxm"), y))
                               .arg(prefixLength),
                           {code.left(prefixLength), code}};
    };
    report.rowKeys = FieldSet{
        FieldRule::computed(QStringLiteral("【XMLS】"), ValueKind::Text, projectNumber),
        FieldRule::text(QStringLiteral("【DWMC】"), QStringLiteral("dwmc")),
        FieldRule::text(QStringLiteral("【XMMC】"), QStringLiteral("xmmc")),
        FieldRule::computed(QStringLiteral("【QJBH】"), ValueKind::Text,
                            [](const Recordset &r) {
                                // Only qjbh "0" gives 抢救; any other value, empty included, gives
                                // 保护.
                                return QVariant(r.text(QStringLiteral("qjbh")) == u"0" ? QStringLiteral("抢救")
                                                                                       : QStringLiteral("保护"));
                            }),
        FieldRule::number(QStringLiteral("【SL】"), QStringLiteral("sl")),
        FieldRule::number(QStringLiteral("【ZYZZHDJF】"), QStringLiteral("ZYZZHDJF")),
    };
    return report;
}

// Unlike CellLines, this starts at row 0 and column 0. A hit gives e.g. "0:2,7=【TBLXM!SL】".
QStringList CellsContaining(const Workbook &workbook, const QString &marker)
{
    QStringList found;
    for (int s = 0; s < workbook.sheetCount(); ++s)
        for (int r = 0; r < workbook.rowCount(s); ++r)
            for (int c = 0; c < workbook.columnCount(s); ++c)
                if (workbook.cellText(c, r, s).contains(marker))
                    found << QStringLiteral("%1:%2,%3=%4").arg(s).arg(c).arg(r).arg(workbook.cellText(c, r, s));
    return found;
}

} // namespace kv::test
