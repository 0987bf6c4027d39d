/*
 * Builds the rescue and protection detail-table workbooks that project lists are exported into,
 * and saves them as template files. One layout routine, buildDetailTable, turns a list of Column
 * descriptions into a fixed row plan: title, units line, three heading rows, totals, a single list
 * row and a signature note. It writes and merges cells with put and adjusts formats cell by cell
 * with styleRange. The list and totals rows hold bracketed placeholders rather than values.
 * WriteProjectListTemplates reuses one Workbook, building and saving each template in turn; each
 * build resets the workbook first.
 */
#include "declaration/ProjectListTemplates.h"

#include "component/Workbook.h"

#include <QDir>
#include <functional>

namespace kv {

namespace {

// Row plan of every detail table; kListRow has to stay at 7, the first row the project import
// reads (ProjectExcel::FirstProjectRow).
constexpr int kTitleRow = 1;
constexpr int kUnitsRow = 2;
constexpr int kFirstHeadingRow = 3;
constexpr int kLastHeadingRow = 5;
constexpr int kTotalsRow = 6;
constexpr int kListRow = 7;
constexpr int kNoteRow = 8;

// Reads each cell's current format before applying change, so settings from earlier calls survive
// unless the lambda overwrites them; later styleRange calls win where they overlap. The range is
// inclusive on both ends.
void styleRange(Sheet &sheet, const CellRange &range, const std::function<void(CellFormat &)> &change)
{
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
        for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
            CellFormat format = sheet.format(c, r);
            change(format);
            sheet.setFormat(c, r, format);
        }
    }
}

// Merges only when lastColumn or lastRow reaches past the cell, so the default 0 leaves a single
// cell; qMax keeps the other side at the cell itself, e.g. put(s, 1, 1, title, 10) merges columns
// 1-10 of row 1 only.
void put(Sheet &sheet, int column, int row, const QString &text, int lastColumn = 0, int lastRow = 0)
{
    sheet.setText(column, row, text);
    if (lastColumn > column || lastRow > row)
        sheet.merge({column, row, qMax(column, lastColumn), qMax(row, lastRow)});
}

// A column: its heading (alone over rows 3-5, or under a group heading in rows 4-5), width, the placeholder of
// the list row and of the totals row, and how many decimals its numbers show (-1: text).
struct Column
{
    QString heading;
    int width;
    QString listPlaceholder;
    QString totalPlaceholder{};
    int decimals = -1;
    bool grouped = false; // under the funds heading
    bool wraps = false;   // long text, left-aligned
};

void buildDetailTable(Workbook &book, const QString &label, const QString &title, const QList<Column> &columns,
                      int printedColumns)
{
    // Clears everything, so a workbook reused for a second template keeps nothing of the first.
    book.reset();
    Sheet &s = book.sheet(0);
    s.setLabel(label);
    const int count = int(columns.size());
    s.setColumnCount(count + 1);
    s.setRowCount(kNoteRow + 1);
    s.setRowHeight(kTitleRow, 40);
    s.setRowHeight(kUnitsRow, 22);
    for (int r = kFirstHeadingRow; r <= kLastHeadingRow; ++r)
        s.setRowHeight(r, 22);
    s.setRowHeight(kTotalsRow, 24);
    s.setRowHeight(kListRow, 36);
    s.setRowHeight(kNoteRow, 26);

    // Title, units line and note span printedColumns (10 in both builders), while headings, body
    // and borders span every column: the rescue table's 11th column and the protection table's
    // 11th and 12th fall outside these merges.
    put(s, 1, kTitleRow, title, printedColumns);
    styleRange(s, {1, kTitleRow, printedColumns, kTitleRow}, [](CellFormat &f) {
        f.bold = true;
        f.fontSize = 16;
        f.horizontal = HorizontalAlignment::Center;
        f.vertical = VerticalAlignment::Center;
    });
    put(s, 1, kUnitsRow, QStringLiteral("资金单位：万元"), printedColumns);
    styleRange(s, {1, kUnitsRow, printedColumns, kUnitsRow},
               [](CellFormat &f) { f.horizontal = HorizontalAlignment::Right; });

    // The funds heading is spanned from the first to the last grouped column, so grouped columns
    // are expected to be adjacent; in both builders they are columns 6-9.
    int firstGrouped = 0;
    int lastGrouped = 0;
    for (int c = 1; c <= count; ++c) {
        const Column &column = columns.at(c - 1);
        s.setColumnWidth(c, column.width);
        if (column.grouped) {
            firstGrouped = firstGrouped ? firstGrouped : c;
            lastGrouped = c;
            // A grouped heading takes only rows 4-5, leaving row 3 for the shared funds heading
            // written after the loop; other headings merge rows 3-5.
            put(s, c, kFirstHeadingRow + 1, column.heading, c, kLastHeadingRow);
        } else {
            put(s, c, kFirstHeadingRow, column.heading, c, kLastHeadingRow);
        }
        put(s, c, kListRow, column.listPlaceholder);
        if (!column.totalPlaceholder.isEmpty())
            put(s, c, kTotalsRow, column.totalPlaceholder);
        // The totals and list rows of the column: numbers are right-aligned with fixed decimals,
        // text is centred, or left-aligned and wrapped when the column wraps.
        const CellRange body{c, kTotalsRow, c, kListRow};
        styleRange(s, body, [&column](CellFormat &f) {
            f.fontSize = 9;
            f.vertical = VerticalAlignment::Center;
            if (column.decimals >= 0) {
                f.numberStyle = NumberStyle::Fixed;
                f.decimals = column.decimals;
                f.horizontal = HorizontalAlignment::Right;
            } else {
                f.horizontal = column.wraps ? HorizontalAlignment::Left : HorizontalAlignment::Center;
                f.wrapText = column.wraps;
            }
        });
    }
    if (firstGrouped)
        put(s, firstGrouped, kFirstHeadingRow, QStringLiteral("申请补助经费"), lastGrouped);
    // Also styles the funds heading just written, since it lies in row 3.
    styleRange(s, {1, kFirstHeadingRow, count, kLastHeadingRow}, [](CellFormat &f) {
        f.bold = true;
        f.fontSize = 9;
        f.horizontal = HorizontalAlignment::Center;
        f.vertical = VerticalAlignment::Center;
        f.wrapText = true;
    });

    // "合计" stands over the columns before the first total.
    int firstTotal = 1;
    // Finds the first column with a total placeholder, so that "合计" can be merged over the columns
    // before it: column 5 in the rescue table (label over 1-4), column 3 in the protection table
    // (label over 1-2).
    while (firstTotal <= count && columns.at(firstTotal - 1).totalPlaceholder.isEmpty())
        ++firstTotal;
    put(s, 1, kTotalsRow, QStringLiteral("合计"), firstTotal - 1);
    styleRange(s, {1, kTotalsRow, count, kTotalsRow}, [](CellFormat &f) { f.bold = true; });
    // Only column 1 is centred, so the numeric totals keep the right alignment given by the body
    // style.
    styleRange(s, {1, kTotalsRow, 1, kTotalsRow}, [](CellFormat &f) { f.horizontal = HorizontalAlignment::Center; });

    put(s, 1, kNoteRow, QStringLiteral("填表人：　　　　　　　　联系电话：　　　　　　　　填表日期："), printedColumns);
    styleRange(s, {1, kNoteRow, printedColumns, kNoteRow}, [](CellFormat &f) {
        f.fontSize = 10;
        f.horizontal = HorizontalAlignment::Left;
        f.vertical = VerticalAlignment::Center;
    });
    // The frame covers the heading, totals and list rows (3-7) of all columns; title, units line
    // and note stay unframed.
    s.setBorders({1, kFirstHeadingRow, count, kListRow}, BorderStyle::Thin, qRgb(0, 0, 0));
}

} // namespace

void BuildRescueDetailTemplate(Workbook &book)
{
    // Filled with a fund column name, e.g. 【TBLXM!ZYSBJF】; the 合计 column's total sums those three
    // fund columns.
    const QString money = QStringLiteral("【TBLXM!%1】");
    // Column entries give heading, width, list placeholder, total placeholder, decimals, grouped
    // and wraps in that order; omitted trailing fields mean no total, text, ungrouped and not
    // wrapped.
    buildDetailTable(book, QStringLiteral("抢救明细"), QStringLiteral("Korvath抢救明细项目表"),
                     {
                         {QStringLiteral("项目编号"), 110, QStringLiteral("【TBLXM!BH】")},
                         {QStringLiteral("项目名称"), 150, QStringLiteral("【TBLXM!XMMC】"), {}, -1, false, true},
                         {QStringLiteral("抢救方式"), 80, QStringLiteral("【TBLXM!QJFS】")},
                         {QStringLiteral("抢救工作内容"), 190, QStringLiteral("【TBLXM!GZNR】"), {}, -1, false, true},
                         {QStringLiteral("抢救数量（卷、件）"), 64, QStringLiteral("【TBLXM!SL】"),
                          QStringLiteral("【GS!SUM(SL)】"), 0},
                         {QStringLiteral("合计"), 64, QStringLiteral("【GS!HHJ】"),
                          QStringLiteral("【GS!SUM(ZYSBJF+SJSBJF+QTJF)】"), 2, true},
                         {QStringLiteral("中央财政"), 64, money.arg(QStringLiteral("ZYSBJF")),
                          QStringLiteral("【GS!SUM(ZYSBJF)】"), 2, true},
                         {QStringLiteral("省级财政"), 64, money.arg(QStringLiteral("SJSBJF")),
                          QStringLiteral("【GS!SUM(SJSBJF)】"), 2, true},
                         {QStringLiteral("其他"), 64, money.arg(QStringLiteral("QTJF")),
                          QStringLiteral("【GS!SUM(QTJF)】"), 2, true},
                         {QStringLiteral("实施周期（月）"), 56, QStringLiteral("【TBLXM!SSZQ】")},
                         {QStringLiteral("详细工作内容"), 200, QStringLiteral("【GZNRXX】"), {}, -1, false, true},
                     },
                     10);
}

void BuildProtectionDetailTemplate(Workbook &book)
{
    const QString money = QStringLiteral("【TBLXM!%1】");
    buildDetailTable(
        book, QStringLiteral("保护明细"), QStringLiteral("Korvath保护明细项目表"),
        {
            {QStringLiteral("项目编号"), 110, QStringLiteral("【TBLXM!BH】")},
            {QStringLiteral("项目名称"), 180, QStringLiteral("【TBLXM!XMMC】"), {}, -1, false, true},
            {QStringLiteral("净增保护容量"), 70, QStringLiteral("【TBLXM!SL】"), QStringLiteral("【GS!SUM(SL)】"), 0},
            {QStringLiteral("建成特藏库面积（平米）"), 70, QStringLiteral("【TBLXM!TCKMJ】"),
             QStringLiteral("【GS!SUM(TCKMJ)】"), 0},
            {QStringLiteral("购置重点档案保护装具或设备（台件）"), 84, QStringLiteral("【TBLXM!ZJSB】"),
             QStringLiteral("【GS!SUM(ZJSB)】"), 0},
            {QStringLiteral("合计"), 64, QStringLiteral("【GS!HHJ】"), QStringLiteral("【GS!SUM(ZYSBJF+SJSBJF+QTJF)】"),
             2, true},
            {QStringLiteral("中央财政"), 64, money.arg(QStringLiteral("ZYSBJF")), QStringLiteral("【GS!SUM(ZYSBJF)】"),
             2, true},
            {QStringLiteral("省级财政"), 64, money.arg(QStringLiteral("SJSBJF")), QStringLiteral("【GS!SUM(SJSBJF)】"),
             2, true},
            {QStringLiteral("其他"), 64, money.arg(QStringLiteral("QTJF")), QStringLiteral("【GS!SUM(QTJF)】"), 2,
             true},
            {QStringLiteral("实施周期（月）"), 56, QStringLiteral("【TBLXM!SSZQ】")},
            {QStringLiteral("保护工作内容"), 190, QStringLiteral("【GZNRJJ】"), {}, -1, false, true},
            {QStringLiteral("详细工作内容"), 200, QStringLiteral("【GZNRXX】"), {}, -1, false, true},
        },
        10);
}

bool WriteProjectListTemplates(const QString &folder, QString *error)
{
    // The result is not checked; a folder that cannot be created shows up only as a failed save.
    QDir().mkpath(folder);
    // Pairs each template file name with its builder; the first failed save stops the loop, so
    // later templates are not written.
    const std::pair<QString, void (*)(Workbook &)> templates[] = {
        {RescueDetailTemplate, BuildRescueDetailTemplate},
        {ProtectionDetailTemplate, BuildProtectionDetailTemplate},
    };
    Workbook book;
    for (const auto &[name, build] : templates) {
        build(book);
        if (!book.save(folder + QLatin1Char('/') + name)) {
            if (error)
                *error = book.errorString();
            return false;
        }
    }
    return true;
}

} // namespace kv
