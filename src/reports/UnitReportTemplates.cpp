/*
 * Builds, in code, the sheet templates of a unit's application tables and of the two division
 * summaries. Each builder makes one sheet through TemplateBuilder: it places labels and bracketed
 * placeholders such as 【TBLDW!DWMC】 at fixed cells, then sets row heights, styles, number formats,
 * merges and borders. The fill code later finds these placeholders by their exact text. So a
 * placeholder's text and position here must change together with the matching fill rule and with
 * the UnitReportLayout constants. UnitReportTemplates pairs every builder with its file name, and
 * WriteUnitReportTemplates hands that list to WriteTemplates.
 */
#include "reports/UnitReportTemplates.h"

#include "reports/TemplateBuilder.h"

namespace kv {

using T = TemplateBuilder;
namespace L = UnitReportLayout;

namespace {

// Turns a UTF-16 literal into a QString, so every Chinese label and placeholder below keeps its
// text as written.
inline QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The closing line of the unit tables: who answers for the figures, who filled them in, and when.
void signatureRow(T &t, int row, const QList<std::pair<int, int>> &blocks)
{
    // Text i goes into the (first, last) column pair i of blocks. The loop stops at the shorter of
    // the two lists, so fewer than four blocks drop the later texts and extra blocks stay empty.
    const QStringList texts = {s(u"单位负责人（签字）："), s(u"填表人："), s(u"联系电话："),
                               s(u"填报日期：　　年　　月　　日")};
    for (int i = 0; i < blocks.size() && i < texts.size(); ++i)
        t.put(blocks.at(i).first, row, texts.at(i), blocks.at(i).second);
    // Left and bottom alignment is set on the whole row up to the last column. Each text then sits
    // at the foot of the 36-high row, whatever span it got.
    t.height(row, 36).style({1, row, t.lastColumn(), row}, [](CellFormat &f) {
        f.horizontal = HorizontalAlignment::Left;
        f.vertical = VerticalAlignment::Bottom;
    });
}

// "填报单位：" and the unit's name on the left, the year in the middle, "金额单位：万元" on the right.
void unitLine(T &t, int row, int nameLast, int yearFirst, int yearLast, int unitFirst)
{
    // Callers choose the spans so the three parts don't overlap. The rescue table passes 4, 5, 6,
    // 8: the name gets columns 2-4, the year 5-6, and the amount unit 8 to the last column, which
    // leaves column 7 blank.
    t.put(1, row, s(u"填报单位：")).put(2, row, s(u"【TBLDW!DWMC】"), nameLast);
    t.put(yearFirst, row, s(u"【TBLND!DQND】"), yearLast);
    t.put(unitFirst, row, s(u"金额单位：万元"), t.lastColumn());
    t.height(row, 26)
        .style({1, row, 1, row}, T::labelRight)
        .style({2, row, nameLast, row}, T::valueLeft)
        .style({yearFirst, row, yearLast, row}, T::valueCentre)
        .style({unitFirst, row, t.lastColumn(), row}, T::labelRight);
}

// Amount columns of a list row: right-aligned, two decimals; quantities without decimals.
void listNumbers(T &t, int row, const QList<int> &quantities, const QList<int> &amounts)
{
    // Each column is styled as a one-cell range on the given row only, so callers call this once
    // per row: the totals row, the list template row and each summary row.
    for (int c : quantities)
        t.style({c, row, c, row}, T::number).decimals({c, row, c, row}, 0);
    for (int c : amounts)
        t.style({c, row, c, row}, T::number).decimals({c, row, c, row}, 2);
}

} // namespace

// Puts the year on row 2, two title rows, five label/value pairs on rows 6-10 with the value cells
// underlined, the seal note on row 12 and a footer on row 14. The last builder argument, 14,
// equals the last row written here.
void BuildCoverTemplate(Workbook &book)
{
    T t(book, s(u"封面"), {50, 150, 110, 150, 150, 50}, 14);
    // Rows 11 and 13 only get heights and no content; they space the seal note away from the value
    // block and from the footer.
    t.heights({{1, 90}, {2, 36}, {3, 56}, {4, 64}, {5, 150}, {11, 60}, {12, 110}, {13, 40}, {14, 40}});
    t.put(1, 2, s(u"【TBLND!DQND】"), 6).style({1, 2, 6, 2}, T::valueCentre).style({1, 2, 6, 2}, T::size(16));
    t.title(3, s(u"Korvath抢救和保护补助费项目"), 24, 56);
    t.title(4, s(u"申　　报　　书"), 30, 64);
    const QStringList labels = {s(u"申报单位："), s(u"省（自治区、直辖市）："), s(u"市（地、州、盟）："),
                                s(u"县（市、区、旗）："), s(u"申报日期：")};
    const QStringList values = {s(u"【TBLDW!DWMC】"), s(u"【TBLDW!SHENG】"), s(u"【TBLDW!SHI】"), s(u"【TBLDW!XIAN】"),
                                s(u"【TBLLY!SQSJ】")};
    // Row 6 + i takes label i in columns 2-3 and value i in columns 4-5. values.at(i) is read for
    // every label, so the two lists must keep the same length and order.
    for (int i = 0; i < labels.size(); ++i) {
        const int row = 6 + i;
        t.height(row, 44).put(2, row, labels.at(i), 3).put(4, row, values.at(i), 5);
        t.style({2, row, 3, row}, T::labelRight).style({4, row, 5, row}, T::valueCentre);
        t.style({2, row, 5, row}, T::size(14)).underline({4, row, 5, row});
    }
    t.put(4, 12, s(u"（申报单位盖章）"), 5).style({4, 12, 5, 12}, T::valueCentre).style({4, 12, 5, 12}, T::size(12));
    t.put(1, 14, s(u"Korvath项目管理办公室　制"), 6).style({1, 14, 6, 14}, T::valueCentre);
}

// Lays out two bordered blocks: the unit profile and the reason on rows 3-9, then the requested
// amounts by project kind and source on rows 10-14. An unbordered signature line follows on row
// 15, and the last builder argument, 15, is that row.
void BuildBasicSituationTemplate(Workbook &book)
{
    // Cells read by the unit profile import: name (2,4), person in charge (2,5), address (5,5), telephone (2,6),
    // e-mail (5,6), building area (2,7), usable area (6,7), holdings (2,8), key archives (6,8), reason (2,9).
    T t(book, s(u"基本情况表"), {118, 140, 62, 62, 120, 150}, 15);
    t.title(1, s(u"申请单位和项目基本情况表"));
    t.put(1, 2, s(u"【TBLND!DQND】"), 2).style({1, 2, 2, 2}, T::valueLeft);
    t.put(5, 2, s(u"金额单位：万元"), 6).style({5, 2, 6, 2}, T::labelRight).height(2, 26);

    t.put(1, 3, s(u"一、申请单位基本情况"), 6).style({1, 3, 6, 3}, T::valueLeft).style({1, 3, 6, 3}, T::bold());
    t.put(1, 4, s(u"单位名称")).put(2, 4, s(u"【TBLDW!DWMC】"), 6);
    t.put(1, 5, s(u"负 责 人")).put(2, 5, s(u"【TBLDW!FZR】")).put(3, 5, s(u"通讯地址"), 4);
    t.put(5, 5, s(u"【TBLDW!TXDZ】"), 6);
    t.put(1, 6, s(u"联系电话")).put(2, 6, s(u"【TBLDW!LXDH】")).put(3, 6, s(u"电子邮箱"), 4);
    t.put(5, 6, s(u"【TBLDW!DZYX】"), 6);
    t.put(1, 7, s(u"库房建筑面积（平方米）")).put(2, 7, s(u"【TBLDW!KFJZMJ】"));
    t.put(3, 7, s(u"其中：使用面积（平方米）"), 5).put(6, 7, s(u"【TBLDW!SYMJ】"));
    t.put(1, 8, s(u"馆藏档案总量（卷、件）")).put(2, 8, s(u"【TBLDW!GCDAZL】"));
    t.put(3, 8, s(u"Korvath数（卷、件）"), 5).put(6, 8, s(u"【TBLDW!GJZDDAS】"));
    t.put(1, 9, s(u"申请理由")).put(2, 9, s(u"【TBLLY!SQLY】"), 6);
    t.heights({{3, 30}, {4, 34}, {5, 34}, {6, 34}, {7, 40}, {8, 40}, {9, 330}});
    // The style ranges overlap. Rows 4-8 are centred first. Then column 1 and the label cells of
    // columns 3-5 get the label style, and the name, address and e-mail values are set to the
    // left.
    t.style({1, 4, 6, 8}, T::valueCentre).style({1, 4, 1, 9}, T::label).style({3, 5, 5, 8}, T::label);
    t.style({2, 4, 6, 4}, T::valueLeft).style({5, 5, 6, 6}, T::valueLeft).style({2, 9, 6, 9}, T::longText);

    t.put(1, 10, s(u"二、申请补助经费情况"), 6).style({1, 10, 6, 10}, T::valueLeft).style({1, 10, 6, 10}, T::bold());
    // Row 11 heads the amounts table. 省级财政 spans columns 3-4, so the provincial figures sit in
    // merged C:D cells and the other sources in B and E, with the row total in F.
    t.putRow(1, 11, {s(u"项目类别"), s(u"中央财政")}).put(3, 11, s(u"省级财政"), 4);
    t.putRow(5, 11, {s(u"其他"), s(u"合计")});
    t.put(1, 12, s(u"抢救项目")).put(2, 12, s(u"【QJZYSBJF】")).put(3, 12, s(u"【QJSJSBJF】"), 4);
    t.put(5, 12, s(u"【QJQTJF】"));
    t.put(1, 13, s(u"保护项目")).put(2, 13, s(u"【BHZYSBJF】")).put(3, 13, s(u"【BHSJSBJF】"), 4);
    t.put(5, 13, s(u"【BHQTJF】"));
    t.put(1, 14, s(u"合　　计"));
    // Row and column totals are formulas over the filled amounts.
    Sheet &sheet = t.sheet();
    // Column D lies inside the merged C:D cell, so a row total adds only B, C and E. For example,
    // 10, 5 and 2 in row 12 give F12 = 17.
    sheet.setFormula(6, 12, s(u"B12+C12+E12"));
    sheet.setFormula(6, 13, s(u"B13+C13+E13"));
    // Each pair builds a column total over rows 12-13; for column 3 the text becomes SUM(C12:C13).
    // F14 sums the two row totals, so it equals B14 + C14 + E14.
    for (const auto &[column, letter] :
         QList<std::pair<int, QString>>{{2, s(u"B")}, {3, s(u"C")}, {5, s(u"E")}, {6, s(u"F")}})
        sheet.setFormula(column, 14, QStringLiteral("SUM(%1%2:%1%3)").arg(letter).arg(12).arg(13));
    // Merges C14:D14 so the provincial total has the same span as the provincial cells above it.
    sheet.merge({3, 14, 4, 14});
    t.heights({{10, 30}, {11, 30}, {12, 30}, {13, 30}, {14, 30}});
    t.style({1, 11, 6, 11}, T::heading).style({1, 12, 1, 14}, T::label).style({2, 12, 6, 14}, T::number);
    t.decimals({2, 12, 6, 14}, 2).style({1, 14, 6, 14}, T::bold());
    t.grid({1, 3, 6, 14});
    // The signature line on row 15 lies outside the grid of rows 3-14. Its three texts sit at the
    // bottom left of a 56-high row.
    t.put(1, 15, s(u"单位负责人（签字）："), 2).put(3, 15, s(u"（单位盖章）"), 4);
    t.put(5, 15, s(u"填报日期：　　年　　月　　日"), 6);
    t.height(15, 56).style({1, 15, 6, 15}, [](CellFormat &f) {
        f.horizontal = HorizontalAlignment::Left;
        f.vertical = VerticalAlignment::Bottom;
    });
}

// Builds the heading rows 3-5, the totals on row 6, one list template row on row 7 and the
// signature line on row 8, using the columns named in the comment below.
void BuildRescueDetailTemplate(Workbook &book)
{
    // Columns read by the project import: 1 number, 2 name, 3 method, 4 brief, 5 quantity, 7-9 amounts,
    // 10 period, the last one the full work content.
    constexpr int last = L::RescueColumns;
    T t(book, s(u"抢救明细项目表"), {108, 150, 66, 230, 72, 74, 74, 74, 74, 60, 240}, 8);
    t.title(1, s(u"Korvath抢救明细项目表"));
    unitLine(t, 2, 4, 5, 6, 8);
    // Headings of single columns span rows 3-5. 申请补助经费 spans columns 6-9 on row 3 alone, and its
    // four parts fill rows 4-5 beneath it, which gives a three-row header.
    t.put(1, 3, s(u"项目编号"), 1, 5).put(2, 3, s(u"项目名称"), 2, 5).put(3, 3, s(u"抢救方式"), 3, 5);
    t.put(4, 3, s(u"工作内容简介"), 4, 5).put(5, 3, s(u"抢救数量（卷、件）"), 5, 5);
    t.put(6, 3, s(u"申请补助经费"), 9);
    t.put(6, 4, s(u"合计"), 6, 5).put(7, 4, s(u"中央财政"), 7, 5).put(8, 4, s(u"省级财政"), 8, 5);
    t.put(9, 4, s(u"其他"), 9, 5).put(10, 3, s(u"实施周期（月）"), 10, 5).put(11, 3, s(u"工作内容"), 11, 5);
    t.heights({{3, 26}, {4, 22}, {5, 22}}).style({1, 3, last, 5}, T::heading);

    t.put(1, L::DetailTotalsRow, s(u"合　　计"), 4);
    // Five placeholders go into columns 5-9: the quantity, then the grand total and the three
    // source totals. The fill code finds them by their exact text.
    t.putRow(5, L::DetailTotalsRow,
             {s(u"【GS!SUM(SL)】"), s(u"【GS!SUM(ZYSBJF+SJSBJF+QTJF)】"), s(u"【GS!SUM(ZYSBJF)】"),
              s(u"【GS!SUM(SJSBJF)】"), s(u"【GS!SUM(QTJF)】")});
    t.height(L::DetailTotalsRow, 28).style({1, 6, last, 6}, T::label).style({1, 6, last, 6}, T::bold());
    listNumbers(t, L::DetailTotalsRow, {5}, {6, 7, 8, 9});

    const int row = L::DetailFirstListRow;
    // Eleven placeholders fill columns 1-11. 【GS!HHJ】 takes the project's own total, and 【GZNRXX】
    // takes the full work content in the last column.
    t.putRow(1, row,
             {s(u"【TBLXM!BH】"), s(u"【TBLXM!XMMC】"), s(u"【TBLXM!QJFS】"), s(u"【TBLXM!GZNR】"), s(u"【TBLXM!SL】"),
              s(u"【GS!HHJ】"), s(u"【TBLXM!ZYSBJF】"), s(u"【TBLXM!SJSBJF】"), s(u"【TBLXM!QTJF】"),
              s(u"【TBLXM!SSZQ】"), s(u"【GZNRXX】")});
    t.height(row, 44).style({1, row, last, row}, T::valueCentre).style({2, row, 2, row}, T::valueLeft);
    t.style({4, row, 4, row}, T::valueLeft).style({last, row, last, row}, T::longText);
    listNumbers(t, row, {5}, {6, 7, 8, 9});
    // The period in column 10 is a whole number of months. listNumbers skips this column, so it
    // gets its own zero-decimal format here.
    t.style({10, row, 10, row}, T::valueCentre).decimals({10, row, 10, row}, 0);
    t.grid({1, 3, last, row});
    // The four signature texts go to columns 1-2, 4, 5-7 and 8-10; columns 3 and 11 stay blank.
    signatureRow(t, 8, {{1, 2}, {4, 4}, {5, 7}, {8, 10}});
}

// Has the same rows as the rescue table with one more column. Capacity, store area and fittings
// take columns 3-5, and columns 11-12 hold the brief and the full work content.
void BuildProtectionDetailTemplate(Workbook &book)
{
    // Columns read by the project import: 1 number, 2 name, 3 capacity, 4 store area, 5 fittings, 7-9 amounts,
    // 10 period, 11 brief, the last one the full work content.
    constexpr int last = L::ProtectionColumns;
    T t(book, s(u"保护明细项目表"), {108, 220, 86, 86, 86, 74, 74, 74, 74, 60, 200, 240}, 8);
    t.title(1, s(u"Korvath保护明细项目表"));
    // The name takes columns 2-3, the year 4-5 and the amount unit 7-12; column 6 stays blank.
    unitLine(t, 2, 3, 4, 5, 7);
    t.put(1, 3, s(u"项目编号"), 1, 5).put(2, 3, s(u"项目名称"), 2, 5);
    t.put(3, 3, s(u"净增保护容量"), 3, 5).put(4, 3, s(u"建造特藏库面积（平方米）"), 4, 5);
    t.put(5, 3, s(u"购置装具或设备（件）"), 5, 5).put(6, 3, s(u"申请补助经费"), 9);
    t.put(6, 4, s(u"合计"), 6, 5).put(7, 4, s(u"中央财政"), 7, 5).put(8, 4, s(u"省级财政"), 8, 5);
    t.put(9, 4, s(u"其他"), 9, 5).put(10, 3, s(u"实施周期（月）"), 10, 5);
    t.put(11, 3, s(u"工作内容简介"), 11, 5).put(12, 3, s(u"工作内容"), 12, 5);
    t.heights({{3, 26}, {4, 22}, {5, 22}}).style({1, 3, last, 5}, T::heading);

    t.put(1, L::DetailTotalsRow, s(u"合　　计"), 2);
    // Seven placeholders fill columns 3-9: capacity, store area and fittings, then the grand total
    // and the three source totals.
    t.putRow(3, L::DetailTotalsRow,
             {s(u"【GS!SUM(SL)】"), s(u"【GS!SUM(TCKMJ)】"), s(u"【GS!SUM(ZJSB)】"),
              s(u"【GS!SUM(ZYSBJF+SJSBJF+QTJF)】"), s(u"【GS!SUM(ZYSBJF)】"), s(u"【GS!SUM(SJSBJF)】"),
              s(u"【GS!SUM(QTJF)】")});
    t.height(L::DetailTotalsRow, 28).style({1, 6, last, 6}, T::label).style({1, 6, last, 6}, T::bold());
    // Capacity and fittings are counts without decimals. The store area in column 4 keeps two
    // decimals, like the amounts.
    listNumbers(t, L::DetailTotalsRow, {3, 5}, {4, 6, 7, 8, 9});

    const int row = L::DetailFirstListRow;
    t.putRow(1, row,
             {s(u"【TBLXM!BH】"), s(u"【TBLXM!XMMC】"), s(u"【TBLXM!SL】"), s(u"【TBLXM!TCKMJ】"), s(u"【TBLXM!ZJSB】"),
              s(u"【GS!HHJ】"), s(u"【TBLXM!ZYSBJF】"), s(u"【TBLXM!SJSBJF】"), s(u"【TBLXM!QTJF】"),
              s(u"【TBLXM!SSZQ】"), s(u"【GZNRJJ】"), s(u"【GZNRXX】")});
    t.height(row, 44).style({1, row, last, row}, T::valueCentre).style({2, row, 2, row}, T::valueLeft);
    t.style({11, row, last, row}, T::longText);
    listNumbers(t, row, {3, 5}, {4, 6, 7, 8, 9});
    t.style({10, row, 10, row}, T::valueCentre).decimals({10, row, 10, row}, 0);
    t.grid({1, 3, last, row});
    signatureRow(t, 8, {{1, 2}, {3, 4}, {5, 7}, {8, 10}});
}

// Lays out two opinion blocks of three rows each: the archive department's from row 3 and the
// finance department's from row 6. A note follows on row 9 and a 10-high blank row 10 ends the
// sheet.
void BuildOpinionTemplate(Workbook &book)
{
    T t(book, s(u"审核意见表"), {34, 150, 182, 100, 180}, 10);
    t.title(1, s(u"同级档案、财政部门审核意见表"));
    t.put(1, 2, s(u"申请单位："), 2).put(3, 2, s(u"【TBLDW!DWMC】"), 4).put(5, 2, s(u"【TBLND!DQND】"));
    t.height(2, 30).style({1, 2, 2, 2}, T::labelRight).style({3, 2, 4, 2}, T::valueLeft);
    t.style({5, 2, 5, 2}, T::labelRight);

    struct Block
    {
        int first;
        QString label;
        QString table;
        QString opinion;
        QString person;
        QString date;
    };
    const Block blocks[] = {
        {3, s(u"同级档案部门审核意见"), s(u"TBLTJDASHYJ"), s(u"TJDAYJ"), s(u"FZR"), s(u"TJDASJ")},
        {6, s(u"同级财政部门审核意见"), s(u"TBLTJCZSHYJ"), s(u"TJCZYJ"), s(u"FZR"), s(u"TJCZSJ")},
    };
    for (const Block &b : blocks) {
        const int opinion = b.first, signature = b.first + 1, seal = b.first + 2;
        // Builds a placeholder such as 【TBLTJDASHYJ!TJDAYJ】 from the block's table and one of its
        // fields. fillOpinion forms the same texts from its own block list, so the two lists must
        // change together.
        auto placeholder = [&b](const QString &field) { return s(u"【") + b.table + u'!' + field + s(u"】"); };
        // The label in column 1 spans the three rows first to first + 2. The opinion text spans
        // columns 2-5 of its 300-high row.
        t.put(1, opinion, b.label, 1, seal).put(2, opinion, placeholder(b.opinion), 5);
        t.put(2, signature, s(u"负责人（签字）：")).put(3, signature, placeholder(b.person));
        t.put(4, signature, s(u"日期：")).put(5, signature, placeholder(b.date));
        t.put(4, seal, s(u"（部门盖章）"), 5);
        t.heights({{opinion, 300}, {signature, 34}, {seal, 34}});
        t.style({1, opinion, 1, seal}, T::label).style({1, opinion, 1, seal}, T::bold());
        t.style({1, opinion, 1, seal}, T::size(12)).style({2, opinion, 5, opinion}, T::longText);
        t.style({2, signature, 2, signature}, T::labelRight).style({4, signature, 4, signature}, T::labelRight);
        t.style({3, signature, 3, signature}, T::valueLeft).style({5, signature, 5, signature}, T::valueLeft);
        t.style({4, seal, 5, seal}, T::valueCentre);
        // Each block gets two outlines, one around the label column and one around the rest,
        // instead of a full grid.
        t.outline({1, opinion, 1, seal}).outline({2, opinion, 5, seal});
    }
    t.put(1, 9, s(u"注：本表由申请单位所在地的同级档案部门和财政部门分别填写审核意见并签字盖章。"), 5);
    t.height(9, 30).style({1, 9, 5, 9}, T::valueLeft).style({1, 9, 5, 9}, T::size(9));
    t.put(1, 10, QString(), 5).height(10, 10);
}

namespace {

// Both summaries: headings, the totals of the area and of each kind, and the list template row.
void buildSummary(Workbook &book, const QString &label, const QString &title, const QString &areaLabel,
                  const QString &areaPlaceholder)
{
    constexpr int last = L::SummaryColumns;
    // The row count given to the builder is the list template row, so that row is the sheet's
    // last. fillSummaryList hands book.rowCount(0) - 1 to ListRows as its template, so the
    // template has to stay the last row.
    T t(book, label, {110, 250, 66, 70, 66, 66, 66, 70, 66, 66, 66}, L::SummaryTemplateRow);
    t.title(1, title);
    // On row 2, the area label and placeholder take columns 1-3, the reporting office 4-8 and the
    // amount unit 9-11. writeAreaNames later replaces the area and office placeholders by their
    // text.
    t.put(1, 2, areaLabel).put(2, 2, areaPlaceholder, 3).put(9, 2, s(u"金额单位：万元"), last);
    t.put(4, 2, s(u"报送单位："), 5).put(6, 2, s(u"【TBLDW!DWMC】"), 8);
    t.height(2, 26).style({1, 2, 1, 2}, T::labelRight).style({2, 2, 3, 2}, T::valueLeft);
    t.style({4, 2, 5, 2}, T::labelRight).style({6, 2, 8, 2}, T::valueLeft);
    t.style({9, 2, last, 2}, T::labelRight);

    t.put(1, 3, s(u"项目编号"), 1, 4).put(2, 3, s(u"单位及项目名称"), 2, 4).put(3, 3, s(u"数量（卷、件）"), 3, 4);
    // Requested amounts take columns 4-7 and approved amounts columns 8-11. On row 4 each group is
    // split into total, central, provincial and other.
    t.put(4, 3, s(u"申请补助经费"), 7).put(8, 3, s(u"核定补助经费"), 11);
    const QStringList kinds = {s(u"合计"), s(u"中央财政"), s(u"省级财政"), s(u"其他")};
    t.putRow(4, 4, kinds).putRow(8, 4, kinds);
    t.heights({{3, 26}, {4, 26}}).style({1, 3, last, 4}, T::heading);

    t.put(1, 5, s(u"总　　计"), 2);
    // Nine grand-total placeholders fill columns 3-11. fillSummary's totals rules read them by
    // these exact names.
    t.putRow(3, 5,
             {s(u"【HJSL】"), s(u"【HJSQS】"), s(u"【HJZYSBJF】"), s(u"【HJSJSBJF】"), s(u"【HJQTSBJF】"),
              s(u"【HJHDS】"), s(u"【HJZYHDJF】"), s(u"【HJSJHDJF】"), s(u"【HJQTHDJF】")});
    // Row 6 takes the rescue figures and row 7 the protection figures. The code k is spliced into
    // each placeholder: QJ gives 【TBLXM!ZQJSL】, 【HJQJSQS】 and 【TBLXM!QJZZYSBJF】, which fillSummary
    // builds the same way from the kind code.
    const std::pair<QString, QString> kindRows[] = {{s(u"QJ"), s(u"其中：抢救项目")}, {s(u"BH"), s(u"　　　保护项目")}};
    int row = 6;
    for (const auto &[k, text] : kindRows) {
        t.put(1, row, text, 2);
        t.putRow(3, row,
                 {s(u"【TBLXM!Z") + k + s(u"SL】"), s(u"【HJ") + k + s(u"SQS】"), s(u"【TBLXM!") + k + s(u"ZZYSBJF】"),
                  s(u"【TBLXM!") + k + s(u"ZSJSBJF】"), s(u"【TBLXM!") + k + s(u"ZQTJF】"),
                  s(u"【HJ") + k + s(u"HDS】"), s(u"【TBLXM!") + k + s(u"SJHDZYJF】"),
                  s(u"【TBLXM!") + k + s(u"SJHDSJJF】"), s(u"【TBLXM!") + k + s(u"SJHDQTJF】")});
        ++row;
    }
    t.heights({{5, 28}, {6, 28}, {7, 28}}).style({1, 5, 2, 7}, T::label).style({1, 5, last, 5}, T::bold());
    t.style({1, 6, 2, 7}, T::valueLeft);
    for (int r = 5; r <= 7; ++r)
        listNumbers(t, r, {3}, {4, 5, 6, 7, 8, 9, 10, 11});

    const int list = L::SummaryTemplateRow;
    // The list template row holds the number, the name and nine amounts. The summary filler
    // inserts rows from it for each unit, kind and project, then removes it.
    t.putRow(1, list,
             {s(u"【BH】"), s(u"【XMMC】"), s(u"【SL】"), s(u"【HJSBJF】"), s(u"【ZYSBJF】"), s(u"【SJSBJF】"),
              s(u"【QTJF】"), s(u"【HJHDJF】"), s(u"【HDZYJF】"), s(u"【HDSJJF】"), s(u"【HDQTJF】")});
    t.height(list, 30).style({1, list, 1, list}, T::valueCentre).style({2, list, 2, list}, T::valueLeft);
    listNumbers(t, list, {3}, {4, 5, 6, 7, 8, 9, 10, 11});
    t.grid({1, 3, last, list});
}

} // namespace

void BuildProvinceSummaryTemplate(Workbook &book)
{
    // The area here is the province, written into the 【TBLDW!SHENG】 cell.
    buildSummary(book, s(u"初审汇总表"), s(u"Korvath抢救和保护补助费项目初审汇总表"), s(u"填报省份："),
                 s(u"【TBLDW!SHENG】"));
}

void BuildCitySummaryTemplate(Workbook &book)
{
    // The area here is the city. writeAreaNames matches 【TBLDW!SHI】 by containment and writes the
    // city after eight spaces.
    buildSummary(book, s(u"市级转报汇总表"), s(u"Korvath抢救和保护补助费项目市级转报汇总表"), s(u"填报市（地）："),
                 s(u"【TBLDW!SHI】"));
}

QList<std::pair<QString, void (*)(Workbook &)>> UnitReportTemplates()
{
    // Pairs each of the seven template file names with the builder that produces that sheet.
    return {
        {s(u"封面.cll"), BuildCoverTemplate},
        {s(u"申请单位和项目基本情况表.cll"), BuildBasicSituationTemplate},
        {s(u"Korvath抢救明细项目表.cll"), BuildRescueDetailTemplate},
        {s(u"Korvath保护明细项目表.cll"), BuildProtectionDetailTemplate},
        {s(u"审核意见表.cll"), BuildOpinionTemplate},
        {s(u"Korvath抢救和保护补助费项目初审汇总表.cll"), BuildProvinceSummaryTemplate},
        {s(u"Korvath抢救和保护补助费项目市级转报汇总表.cll"), BuildCitySummaryTemplate},
    };
}

bool WriteUnitReportTemplates(const QString &folder, QString *error)
{
    // Returns what WriteTemplates returns for the full list; error is passed on as given and may
    // be null.
    return WriteTemplates(folder, UnitReportTemplates(), error);
}

} // namespace kv
