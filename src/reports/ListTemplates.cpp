#include "reports/ListTemplates.h"

#include "component/Formula.h"

namespace kv {

using T = TemplateBuilder;
namespace L = ListLayout;

namespace {

inline QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// What distinguishes the two lists: the sheet's label, the title and the headings of the three amounts.
struct ListKind
{
    QString label;
    QString title;
    QString amountsHeading;
    QStringList amountHeadings;
};

// One project per row: number, unit, project, kind, quantity and three approved amounts, with the division's
// total below the list.
void buildProjectList(Workbook &book, const ListKind &kind)
{
    constexpr int last = L::Columns;
    constexpr int list = L::FloatRow;
    constexpr int totals = L::TotalsRow;
    T t(book, kind.label, {118, 170, 250, 46, 90, 96, 96, 96}, totals);
    t.title(1, kind.title);

    // The division: its kind ("省：") right-aligned before its name; the code and the money unit to the right.
    t.put(1, 2, s(u"【ADMDIVTYPE】")).put(2, 2, s(u"【ADMDIVNAME】"), 3);
    t.put(4, 2, s(u"区划代码：【ADMDIVID】"), 5).put(6, 2, s(u"金额单位：万元"), last);
    t.height(2, 26).style({1, 2, 1, 2}, T::labelRight).style({2, 2, 5, 2}, T::valueLeft);
    t.style({6, 2, last, 2}, T::labelRight);

    t.put(1, 3, s(u"项目编号"), 1, 4).put(2, 3, s(u"单位名称"), 2, 4).put(3, 3, s(u"项目名称"), 3, 4);
    t.put(4, 3, s(u"类别"), 4, 4).put(5, 3, s(u"数量（卷、件）"), 5, 4);
    t.put(6, 3, kind.amountsHeading, last).putRow(6, 4, kind.amountHeadings);
    t.heights({{3, 26}, {4, 40}}).style({1, 3, last, 4}, T::heading);

    t.putRow(1, list,
             {s(u"【XMLS】"), s(u"【DWMC】"), s(u"【XMMC】"), s(u"【QJBH】"), s(u"【SL】"), s(u"【SJHDZYJF】"),
              s(u"【ZJHDJF】"), s(u"【ZYZZHDJF】")});
    t.height(list, 28).style({1, list, 1, list}, T::valueCentre).style({2, list, 3, list}, T::valueLeft);
    t.style({4, list, 4, list}, T::valueCentre);

    t.put(1, totals, s(u"合　　计"), 4);
    for (int c = 5; c <= last; ++c)
        t.put(c, totals, s(u"【FSUM(") + Formula::columnName(c) + QString::number(list) + s(u")】"));
    t.height(totals, 28).style({1, totals, 4, totals}, T::label).style({1, totals, last, totals}, T::bold());

    for (int row : {list, totals}) {
        t.style({5, row, last, row}, T::number).decimals({5, row, 5, row}, 0).decimals({6, row, last, row}, 2);
    }
    t.grid({1, 3, last, totals});
    t.sheet().setAnnotation(1, 1, QStringLiteral("FloatRow=%1|HaveFormula=Y").arg(list));
}

// The divisions of the budget summary: the cities of the province, in code order.
const std::pair<const char16_t *, const char16_t *> kCities[] = {
    {u"410100", u"郑州市"},   {u"410200", u"开封市"}, {u"410300", u"洛阳市"}, {u"410400", u"平顶山市"},
    {u"410500", u"安阳市"},   {u"410600", u"鹤壁市"}, {u"410700", u"新乡市"}, {u"410800", u"焦作市"},
    {u"410900", u"濮阳市"},   {u"411000", u"许昌市"}, {u"411100", u"漯河市"}, {u"411200", u"三门峡市"},
    {u"411300", u"南阳市"},   {u"411400", u"商丘市"}, {u"411500", u"信阳市"}, {u"411600", u"周口市"},
    {u"411700", u"驻马店市"},
};

QString xds(const QString &code)
{
    return s(u"【XDS(") + code + s(u")】");
}

} // namespace

void BuildProvinceNoticeTemplate(Workbook &book)
{
    buildProjectList(book, {s(u"分省发文表"),
                            s(u"【YEAR】Korvath抢救和保护补助费项目分省发文表"),
                            s(u"核定补助经费"),
                            {s(u"省级核定"), s(u"专家核定"), s(u"中央核定")}});
}

void BuildReviewProcessTemplate(Workbook &book)
{
    buildProjectList(book, {s(u"审核过程情况统计表"),
                            s(u"【YEAR】Korvath抢救和保护补助费项目审核过程情况统计表"),
                            s(u"各审核阶段核定经费"),
                            {s(u"省级初审核定"), s(u"中央专家审核核定"), s(u"中央最终审批核定")}});
}

void BuildBudgetSummaryTemplate(Workbook &book)
{
    // Rows: the cities, the province's own units (the province's amount less its cities'), the province, the
    // city planned on its own (济源市, plan category of its own), and the sum of both.
    constexpr int last = 5;
    constexpr int first = L::BudgetFirstDivisionRow;
    constexpr int cities = int(std::size(kCities));
    constexpr int lastCity = first + cities - 1;
    constexpr int ownUnits = lastCity + 1;
    constexpr int province = ownUnits + 1;
    constexpr int separate = province + 1;
    constexpr int total = separate + 1;
    T t(book, s(u"预算汇总发文表"), {56, 96, 190, 170, 190}, total);
    t.title(1, s(u"【YEAR】Korvath抢救和保护补助费预算汇总发文表"));
    t.put(1, 2, s(u"省（自治区、直辖市）：河南省"), 3).put(4, 2, s(u"金额单位：万元"), last);
    t.height(2, 26).style({1, 2, 3, 2}, T::valueLeft).style({4, 2, last, 2}, T::labelRight);

    t.putRow(1, 3, {s(u"序号"), s(u"区划代码"), s(u"行政区划"), s(u"中央补助经费"), s(u"备注")});
    t.height(3, 30).style({1, 3, last, 3}, T::heading);

    int row = first;
    for (const auto &[code, name] : kCities) {
        t.putRow(1, row, {QString::number(row - first + 1), s(code), s(name), xds(s(code))});
        ++row;
    }
    const QString amounts = QStringLiteral("D%1:D%2").arg(first).arg(lastCity);
    t.putRow(1, ownUnits, {QString::number(cities + 1), s(u"410000"), s(u"省直单位")});
    t.sheet().setFormula(4, ownUnits, QStringLiteral("D%1-SUM(%2)").arg(province).arg(amounts));
    t.put(last, ownUnits, s(u"省本级项目"));
    t.put(1, province, s(u"河南省小计"), 3).put(4, province, xds(s(u"410000")));
    t.putRow(1, separate, {QString::number(cities + 2), s(u"419001"), s(u"济源市"), xds(s(u"419001"))});
    t.put(last, separate, s(u"计划单列"));
    t.put(1, total, s(u"总　　计"), 3);
    t.sheet().setFormula(4, total, QStringLiteral("D%1+D%2").arg(province).arg(separate));

    for (int r = first; r <= total; ++r)
        t.height(r, 24);
    t.style({1, first, 2, total}, T::valueCentre).style({3, first, 3, total}, T::valueLeft);
    t.style({4, first, 4, total}, T::number).decimals({4, first, 4, total}, 2);
    t.style({last, first, last, total}, T::valueLeft);
    t.style({1, province, 3, province}, T::label).style({1, total, 3, total}, T::label);
    t.style({1, province, last, province}, T::bold()).style({1, total, last, total}, T::bold());
    t.grid({1, 3, last, total});
    // The formulas as opening the file evaluates them, so that the built template equals the shipped one.
    book.recalculate();
}

QList<std::pair<QString, TemplateBuild>> ListTemplates()
{
    return {
        {s(u"分省发文表.cll"), BuildProvinceNoticeTemplate},
        {s(u"审核过程表.cll"), BuildReviewProcessTemplate},
        {s(u"预算汇总发文.cll"), BuildBudgetSummaryTemplate},
    };
}

} // namespace kv
