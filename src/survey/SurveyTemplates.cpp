/*
 * Lays out the survey's two report templates in code. Each builder resets the workbook it is
 * given, sizes its only sheet, writes headings and applies styles and borders.
 * WriteSurveyTemplates then saves each built workbook under its file name in a folder. The
 * statistics template carries the keys of repeating row 5 and a total row, which the statistics
 * fill finds by those keys and by the annotation of cell (1,1); the exchange template holds only
 * headings.
 */
#include "survey/SurveyTemplates.h"

#include "component/Formula.h"
#include "component/Workbook.h"
#include "reports/TemplateBuilder.h"

#include <QDir>
#include <functional>

namespace kv {

namespace {

// The only sheet of a fresh workbook: its label, `rows` rows and the widths of columns 1, 2, ...
Sheet &startSheet(Workbook &book, const QString &label, const QList<int> &widths, int rows)
{
    // Reset first, so a workbook reused for another template keeps nothing of the previous one.
    book.reset();
    Sheet &s = book.sheet(0);
    s.setLabel(label);
    // One more than the widths because columns are counted from 1 here, e.g. 16 widths give a
    // count of 17.
    s.setColumnCount(int(widths.size()) + 1);
    s.setRowCount(rows);
    for (int c = 1; c <= widths.size(); ++c)
        s.setColumnWidth(c, widths.at(c - 1));
    return s;
}

// Shared heading style; the exchange template applies it and then overrides the font size.
auto heading = [](CellFormat &f) {
    f.bold = true;
    f.fontSize = 9;
    f.horizontal = HorizontalAlignment::Center;
    f.vertical = VerticalAlignment::Center;
    f.wrapText = true;
};

} // namespace

void BuildStatisticsTemplate(Workbook &book)
{
    // Widths that fit an A4 landscape page: code, unit, item, then thirteen figures.
    constexpr int columns = 16;
    // Rows 1 to 6 are used: title, division line, two heading rows, the repeating row 5 and the
    // total row 6.
    Sheet &s = startSheet(book, QStringLiteral("数量统计表"),
                          {60, 112, 138, 53, 53, 53, 53, 53, 53, 53, 53, 53, 53, 53, 53, 53}, 7);
    s.setRowHeight(1, 42);
    s.setRowHeight(2, 24);
    s.setRowHeight(3, 26);
    s.setRowHeight(4, 40);
    s.setRowHeight(5, 22);
    s.setRowHeight(6, 24);

    PutText(s, 1, 1, QStringLiteral("【YEAR】Korvath数量统计表"), columns);
    StyleRange(s, {1, 1, columns, 1}, [](CellFormat &f) {
        f.bold = true;
        f.fontSize = 16;
        f.horizontal = HorizontalAlignment::Center;
    });

    PutText(s, 1, 2, QStringLiteral("【ADMDIVTYPE】"));
    PutText(s, 2, 2, QStringLiteral("【ADMDIVNAME】"), 3);
    PutText(s, 4, 2, QStringLiteral("区划代码：【ADMDIVID】"), 7);
    PutText(s, 11, 2, QStringLiteral("数量单位：卷（件）　资金单位：万元"), columns);
    StyleRange(s, {1, 2, columns, 2}, [](CellFormat &f) {
        f.fontSize = 10;
        f.horizontal = HorizontalAlignment::Left;
    });
    StyleRange(s, {1, 2, 1, 2}, [](CellFormat &f) { f.horizontal = HorizontalAlignment::Right; });
    StyleRange(s, {11, 2, columns, 2}, [](CellFormat &f) { f.horizontal = HorizontalAlignment::Right; });

    // Headings: groups in row 3, their columns in row 4.
    PutText(s, 1, 3, QStringLiteral("项目编码"), 1, 4);
    PutText(s, 2, 3, QStringLiteral("单位名称"), 2, 4);
    PutText(s, 3, 3, QStringLiteral("项目名称"), 3, 4);
    // Groups span columns 4-8, 9-12 and 13-16, matching the thirteen subheadings placed from
    // column 4.
    PutText(s, 4, 3, QStringLiteral("档案数量（卷、件）"), 8);
    PutText(s, 9, 3, QStringLiteral("已投入资金（清查登记）"), 12);
    PutText(s, 13, 3, QStringLiteral("立项项目核定资金"), 16);
    const QStringList subHeadings = {
        QStringLiteral("总量"),   QStringLiteral("应抢救"), QStringLiteral("已抢救"), QStringLiteral("立项项目已抢救"),
        QStringLiteral("待抢救"), QStringLiteral("合计"),   QStringLiteral("中央"),   QStringLiteral("省级"),
        QStringLiteral("其他"),   QStringLiteral("合计"),   QStringLiteral("中央"),   QStringLiteral("省级"),
        QStringLiteral("其他")};
    for (int i = 0; i < subHeadings.size(); ++i)
        PutText(s, 4 + i, 4, subHeadings.at(i));
    StyleRange(s, {1, 3, columns, 4}, heading);

    // The repeating row: one survey item, its surveyed figures and what its approved projects achieved.
    const QStringList keys = {
        QStringLiteral("【XMLS】"),     QStringLiteral("【DWMC】"),     QStringLiteral("【XMMC】"),
        QStringLiteral("【DAZLHM】"),   QStringLiteral("【YNQJSLHM】"), QStringLiteral("【YIQJSLHM】"),
        QStringLiteral("【YIQJSLXM】"), QStringLiteral("【DQJSLHM】"),  QStringLiteral("【ZJHM】"),
        QStringLiteral("【ZYSBJFHM】"), QStringLiteral("【SJSBJFHM】"), QStringLiteral("【QTJFHM】"),
        QStringLiteral("【ZJXM】"),     QStringLiteral("【ZYSBJFXM】"), QStringLiteral("【SJSBJFXM】"),
        QStringLiteral("【QTJFXM】")};
    // Column c gets keys[c-1], so the order must follow the headings, e.g. column 7 "【YIQJSLXM】"
    // under "立项项目已抢救"; the statistics fill derives each column's role from these keys.
    for (int c = 1; c <= columns; ++c)
        PutText(s, c, 5, keys.at(c - 1));
    StyleRange(s, {1, 5, columns, 6}, [](CellFormat &f) {
        f.fontSize = 9;
        f.horizontal = HorizontalAlignment::Right;
    });
    StyleRange(s, {1, 5, 1, 5}, [](CellFormat &f) { f.horizontal = HorizontalAlignment::Center; });
    StyleRange(s, {2, 5, 3, 5}, [](CellFormat &f) {
        f.horizontal = HorizontalAlignment::Left;
        f.wrapText = true;
    });
    // Quantities are whole numbers, funds in 10,000 yuan with two decimals.
    for (int c = 4; c <= columns; ++c) {
        // Columns 4 to 8 are counts with no decimals (the project quantity in 7 included) and 9 to
        // 16 are funds with two; rows 5 and 6 both get the format.
        const bool quantity = c <= 8;
        StyleRange(s, {c, 5, c, 6}, [quantity](CellFormat &f) {
            f.numberStyle = NumberStyle::Fixed;
            f.decimals = quantity ? 0 : 2;
        });
    }

    // The total of the whole division.
    PutText(s, 1, 6, QStringLiteral("合计"), 3);
    for (int c = 4; c <= columns; ++c) {
        // Each total cell holds an 【FSUM(...)】 key naming its own column in row 5, the repeating
        // row.
        PutText(s, c, 6, QStringLiteral("【FSUM(") + Formula::columnName(c) + QStringLiteral("5)】"));
    }
    StyleRange(s, {1, 6, columns, 6}, [](CellFormat &f) { f.bold = true; });
    StyleRange(s, {1, 6, 3, 6}, [](CellFormat &f) { f.horizontal = HorizontalAlignment::Center; });

    // Thin borders from the heading rows down to the total row.
    s.setBorders({1, 3, columns, 6}, BorderStyle::Thin, qRgb(0, 0, 0));
    // Tells the fill that row 5 is the repeating row and that the sheet has formulas.
    s.setAnnotation(1, 1, QStringLiteral("FloatRow=5|HaveFormula=Y"));
}

void BuildExcelExchangeTemplate(Workbook &book)
{
    constexpr int columns = 9;
    Sheet &s = startSheet(book, QStringLiteral("清查项目"), {72, 240, 84, 84, 84, 84, 96, 96, 96}, 3);
    s.setRowHeight(1, 26);
    s.setRowHeight(2, 26);
    PutText(s, 1, 1, QStringLiteral("项目编码"), 1, 2);
    PutText(s, 2, 1, QStringLiteral("项目名称"), 2, 2);
    PutText(s, 3, 1, QStringLiteral("档案数量（卷、件）"), 6);
    PutText(s, 7, 1, QStringLiteral("已投入资金（万元）"), 9);
    const QStringList subHeadings = {QStringLiteral("总量"),   QStringLiteral("应抢救"),   QStringLiteral("已抢救"),
                                     QStringLiteral("待抢救"), QStringLiteral("中央财政"), QStringLiteral("省级财政"),
                                     QStringLiteral("其他")};
    for (int i = 0; i < subHeadings.size(); ++i)
        PutText(s, 3 + i, 2, subHeadings.at(i));
    StyleRange(s, {1, 1, columns, 2}, heading);
    // Applied after heading, so size 10 replaces its 9.
    StyleRange(s, {1, 1, columns, 2}, [](CellFormat &f) { f.fontSize = 10; });
    s.setBorders({1, 1, columns, 2}, BorderStyle::Thin, qRgb(0, 0, 0));
}

bool WriteSurveyTemplates(const QString &folder, QString *error)
{
    // mkpath's result is not checked; a folder that cannot be made shows up as a failed save.
    QDir().mkpath(folder);
    // Each entry pairs a file name with its builder; one workbook is rebuilt for each entry.
    const std::pair<QString, void (*)(Workbook &)> templates[] = {
        {QStringLiteral("Korvath数量统计表.cll"), BuildStatisticsTemplate},
        {QStringLiteral("Korvath数量统计表E.cll"), BuildExcelExchangeTemplate},
    };
    Workbook book;
    for (const auto &[name, build] : templates) {
        build(book);
        // The first failed save stops the loop, leaving any earlier file written and error set
        // from the workbook.
        if (!book.save(folder + QLatin1Char('/') + name)) {
            if (error)
                *error = book.errorString();
            return false;
        }
    }
    return true;
}

} // namespace kv
