/*
 * Builds the two process-table templates cell by cell through TemplateBuilder and pairs each with
 * its file name. Each builder lays out a title, a unit line, headings, one float row of 【…】
 * placeholders and a totals row directly under it, whose cells sum their column over the float
 * row. The sheet annotation states the float row and that formulas are present. The helpers share
 * this layout, so headings must end above the float row and the totals always sit at floatRow + 1.
 */
#include "reports/ProcessTemplates.h"

#include "component/Formula.h"

namespace kv {

using T = TemplateBuilder;
namespace L = ProcessLayout;

namespace {

inline QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The totals-row formula of one column: the name Formula::columnName gives the column, followed by
// the float row number and wrapped as 【FSUM(…)】.
QString total(int column, int floatRow)
{
    return s(u"【FSUM(") + Formula::columnName(column) + QString::number(floatRow) + s(u")】");
}

// The division columns every process table starts with: number, name, code and control number.
void divisionColumns(T &t, int headingRow, int lastHeadingRow, int floatRow)
{
    // Each heading spans its own column from headingRow down to lastHeadingRow: the summary passes
    // 3 and 3 (one heading row), the statistics table 3 and 5 (three heading rows).
    t.put(1, headingRow, s(u"序号"), 1, lastHeadingRow)
        .put(2, headingRow, s(u"行政区划"), 2, lastHeadingRow)
        .put(3, headingRow, s(u"区划代码"), 3, lastHeadingRow)
        .put(4, headingRow, s(u"控制数"), 4, lastHeadingRow);
    t.putRow(1, floatRow, {s(u"【NO】"), s(u"【ADMDIVNAME】"), s(u"【ADMDIVID】"), s(u"【KZS】")});
    t.style({1, floatRow, 1, floatRow}, T::valueCentre)
        .style({2, floatRow, 2, floatRow}, T::valueLeft)
        .style({3, floatRow, 3, floatRow}, T::valueCentre);
    // The totals label spans columns 1 to 3, leaving column 4, the control number, for its own
    // total.
    t.put(1, floatRow + 1, s(u"合　计"), 3);
}

// Right-aligned figures in the list and totals rows with their decimal places.
void figures(T &t, int column, int lastColumn, int floatRow, int places)
{
    // Covers the float row and the totals row together, so the sums get the same alignment and
    // decimals as the listed figures.
    const CellRange cells{column, floatRow, lastColumn, floatRow + 1};
    t.style(cells, T::number).decimals(cells, places);
}

void totals(T &t, int firstColumn, int lastColumn, int floatRow)
{
    // Every column from firstColumn to lastColumn inclusive gets a total; both builders pass 4, so
    // the control number is summed as well.
    for (int c = firstColumn; c <= lastColumn; ++c)
        t.put(c, floatRow + 1, total(c, floatRow));
}

// The table's unit line under the title.
void unitLine(T &t, int row, int firstColumn, const QString &text)
{
    // The unit text spans from firstColumn to the last column and is right-aligned, while the
    // smaller font covers the whole row from column 1.
    t.put(firstColumn, row, text, t.lastColumn()).style({firstColumn, row, t.lastColumn(), row}, T::labelRight);
    t.style({1, row, t.lastColumn(), row}, T::size(9));
}

} // namespace

void BuildProcessSummaryTemplate(Workbook &book)
{
    // Headings are in row 3, placeholders in row 4 and totals in row 5; the seven widths are the
    // four division columns and the three amounts in columns 5 to 7.
    constexpr int floatRow = L::SummaryFloatRow;
    T t(book, s(u"过程汇总表"), {44, 150, 76, 104, 118, 118, 118}, floatRow + 1);
    const int last = t.lastColumn();
    t.title(1, s(u"【YEAR】过程汇总表"));
    unitLine(t, 2, 4, s(u"金额单位：万元"));
    divisionColumns(t, 3, 3, floatRow);
    t.putRow(5, 3, {s(u"省级审核经费"), s(u"专家核定经费"), s(u"中央核定经费")});
    t.putRow(5, floatRow, {s(u"【SJSBJF】"), s(u"【ZJHDJF】"), s(u"【ZYZZHDJF】")});
    // Totals run from the control number in column 4 to the last amount, all with two decimals.
    totals(t, 4, last, floatRow);
    figures(t, 4, last, floatRow, 2);
    t.heights({{2, 22}, {3, 40}, {floatRow, 26}, {floatRow + 1, 28}});
    t.style({1, 3, last, 3}, T::heading).style({1, floatRow + 1, last, floatRow + 1}, T::bold());
    t.style({1, floatRow + 1, 3, floatRow + 1}, T::label);
    t.grid({1, 3, last, floatRow + 1});
    // The annotation writes the float row as a literal 4, so it has to be kept equal to
    // SummaryFloatRow by hand.
    t.sheet().setAnnotation(1, 1, s(u"FloatRow=4|HaveFormula=Y"));
}

void BuildProcessStatisticsTemplate(Workbook &book)
{
    constexpr int floatRow = L::StatisticsFloatRow;
    // The 27 widths are: columns 1-4 for the division, 5-13 for the provincial stage (six pair
    // columns, local funds, two quantities), 14-20 for the expert stage and 21-27 for the central
    // stage (six pair columns and one quantity each).
    constexpr int count = 34, amount = 58, quantity = 56;
    // Division columns, then per stage: count and amount for all kinds, rescue and protection, then its extras.
    const QList<int> widths = {36,     84,       58,       62,       count, amount, count, amount, count,
                               amount, amount,   quantity, quantity, count, amount, count, amount, count,
                               amount, quantity, count,    amount,   count, amount, count, amount, quantity};
    T t(book, s(u"过程统计表"), widths, floatRow + 1);
    const int last = t.lastColumn();
    t.title(1, s(u"【YEAR】过程统计表"));
    unitLine(t, 2, 14, s(u"金额单位：万元　　数量单位：卷、件"));
    divisionColumns(t, 3, 5, floatRow);

    const QStringList kinds = {s(u"合计"), s(u"抢救项目"), s(u"保护项目")};
    const QStringList kindKeys = {s(u"HJ"), s(u"QJ"), s(u"BH")};
    const QStringList pair = {s(u"项目数"), s(u"经费")};
    // A stage's count and amount columns for all kinds, rescue and protection, from `column` on.
    auto stageColumns = [&](int column, const QString &stage) {
        for (int k = 0; k < 3; ++k) {
            // Kind k takes columns column+2k and column+2k+1. For the expert stage at 14, that is
            // 14-15 for 合计, 16-17 for rescue and 18-19 for protection; stage "ZJ" with kind "QJ"
            // gives 【CZJQJXMS】 and 【ZJQJJFS】.
            const int c = column + 2 * k;
            t.put(c, 4, kinds.at(k), c + 1).putRow(c, 5, pair);
            t.putRow(
                c, floatRow,
                {s(u"【C") + stage + kindKeys.at(k) + s(u"XMS】"), s(u"【") + stage + kindKeys.at(k) + s(u"JFS】")});
            // Counts get no decimals and amounts get two.
            figures(t, c, c, floatRow, 0);
            figures(t, c + 1, c + 1, floatRow, 2);
        }
    };

    // The provincial heading spans columns 5 to 13, which include its three extra columns 11-13.
    t.put(5, 3, s(u"省级审核通过"), 13);
    stageColumns(5, s(u"SJ"));
    // 地方投入经费 spans rows 4-5 in column 11, while 档案数量 spans columns 12-13 above 抢救 and 保护 in row 5.
    t.put(11, 4, s(u"地方投入经费"), 11, 5).put(12, 4, s(u"档案数量"), 13);
    t.putRow(12, 5, {s(u"抢救"), s(u"保护")});
    t.putRow(11, floatRow, {s(u"【DFTRS】"), s(u"【SJSLQJ】"), s(u"【SJSLBH】")});
    figures(t, 11, 11, floatRow, 2);
    figures(t, 12, 13, floatRow, 0);

    t.put(14, 3, s(u"专家审核通过"), 20);
    stageColumns(14, s(u"ZJ"));
    t.put(20, 4, s(u"档案数量"), 20, 5).put(20, floatRow, s(u"【ZJSL】"));
    figures(t, 20, 20, floatRow, 0);

    t.put(21, 3, s(u"中央审核通过"), 27);
    stageColumns(21, s(u"ZY"));
    t.put(27, 4, s(u"档案数量"), 27, 5).put(27, floatRow, s(u"【ZYSL】"));
    figures(t, 27, 27, floatRow, 0);

    // divisionColumns styles only columns 1-3, so the control number column gets its two decimals
    // here.
    figures(t, 4, 4, floatRow, 2);
    totals(t, 4, last, floatRow);
    t.heights({{2, 22}, {3, 26}, {4, 26}, {5, 26}, {floatRow, 26}, {floatRow + 1, 28}});
    // Rows 3 to 5 are the three heading rows.
    t.style({1, 3, last, 5}, T::heading).style({1, 3, last, 5}, T::size(9));
    t.style({1, floatRow, last, floatRow + 1}, T::size(9));
    t.style({1, floatRow + 1, last, floatRow + 1}, T::bold()).style({1, floatRow + 1, 3, floatRow + 1}, T::label);
    t.grid({1, 3, last, floatRow + 1});
    // The literal 6 has to be kept equal to StatisticsFloatRow by hand.
    t.sheet().setAnnotation(1, 1, s(u"FloatRow=6|HaveFormula=Y"));
}

QList<std::pair<QString, TemplateBuild>> ProcessTemplates()
{
    return {
        {s(u"过程汇总.cll"), BuildProcessSummaryTemplate},
        {s(u"过程统计表.cll"), BuildProcessStatisticsTemplate},
    };
}

} // namespace kv
