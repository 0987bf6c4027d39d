/*
 * Builds the review's report templates in code and saves them as .cll files: three list sheets
 * whose columns depend on the review kind, one project detail sheet and one central approval
 * sheet. listColumns assembles a list's columns from the common ones, the kind's own ones and the
 * hidden key columns, and BuildReviewListTemplate lays the sheet out from that list. Every builder
 * starts from startSheet, which resets the workbook, so WriteReviewTemplates can pass one Workbook
 * through all five builders. The names from ReviewTemplateNames are paired with the builders by
 * position, so both lists must keep the same order.
 */
#include "review/ReviewTemplates.h"

#include "component/Formula.h"
#include "component/Workbook.h"
#include "reports/TemplateBuilder.h"

#include <QDir>
#include <functional>

namespace kv {

namespace {

// Decides a column's number format and whether the totals row sums it: Text gets neither, Quantity
// shows no decimals and Amount shows two.
enum class ColumnKind
{
    Text,
    Quantity,
    Amount
};

// One list column, from its heading down to the placeholder in the project row.
struct ListColumn
{
    QString group;       // heading over several columns in row 3 (empty: the caption stands in row 3)
    QString caption;     // row 3, or row 4 under a group
    QString placeholder; // of the FloatRow row
    // Passed unchanged to setColumnWidth.
    int width;
    ColumnKind kind = ColumnKind::Text;
    // A hidden column gets the Hidden=Y annotation in the caption row and is left out of the span
    // of the title and the unit line.
    bool hidden = false;
};

// Empties the whole workbook and prepares its first sheet; the sheet is given one column more than
// the template fills.
Sheet &startSheet(Workbook &book, const QString &label, int columns, int rows)
{
    book.reset();
    Sheet &s = book.sheet(0);
    s.setLabel(label);
    s.setColumnCount(columns + 1);
    s.setRowCount(rows);
    return s;
}

// Bold, small, centred and wrapped text shared by the list headings, the detail sheet's labels and
// the approval sheet's header row.
const auto heading = [](CellFormat &f) {
    f.bold = true;
    f.fontSize = 9;
    f.horizontal = HorizontalAlignment::Center;
    f.vertical = VerticalAlignment::Center;
    f.wrapText = true;
};

// Wraps a field code in the 【】 brackets that every placeholder of these templates uses, the year
// and the totals formulas included.
QString key(const char *column)
{
    return QStringLiteral("【") + QString::fromLatin1(column) + QStringLiteral("】");
}

// The first four columns are text and the fifth is the quantity; the totals row relies on this
// order, writing its caption across columns 1-4 and summing only from column 5 on. The three
// amount columns share one group, so a single row-3 heading spans them.
QList<ListColumn> commonColumns()
{
    return {
        {{}, QStringLiteral("项目编号"), key("XMBH"), 74},
        {{}, QStringLiteral("单位名称"), key("DWMC"), 120},
        {{}, QStringLiteral("项目名称"), key("XMMC"), 170},
        {{}, QStringLiteral("类别"), key("QJBHMC"), 36},
        {{}, QStringLiteral("数量（卷、件）"), key("SL"), 56, ColumnKind::Quantity},
        {QStringLiteral("申报经费"), QStringLiteral("中央财政"), key("ZYSBJF"), 58, ColumnKind::Amount},
        {QStringLiteral("申报经费"), QStringLiteral("省级财政"), key("SJSBJF"), 58, ColumnKind::Amount},
        {QStringLiteral("申报经费"), QStringLiteral("其他"), key("QTJF"), 58, ColumnKind::Amount},
    };
}

// Appended after every other column, so the visible columns come first and the last visible one
// ends the title's span.
QList<ListColumn> keyColumns()
{
    return {
        {{}, QStringLiteral("单位编码"), key("DWBM"), 60, ColumnKind::Text, true},
        {{}, QStringLiteral("抢救保护"), key("QJBH"), 30, ColumnKind::Text, true},
        {{}, QStringLiteral("项目序号"), key("XMLS"), 40, ColumnKind::Text, true},
    };
}

// Column counts: Provincial has 8 common, 5 own and 3 key columns (16, of which 13 are visible);
// CentralExpert and CentralFinal have 8 + 4 + 3 (15, 12 visible); None keeps only the 11 common
// and key columns.
QList<ListColumn> listColumns(ReviewKind kind)
{
    QList<ListColumn> columns = commonColumns();
    switch (kind) {
    case ReviewKind::Provincial:
        columns << ListColumn{QStringLiteral("省级核定经费"), QStringLiteral("中央"), key("SJHDZYJF"), 58,
                              ColumnKind::Amount}
                << ListColumn{QStringLiteral("省级核定经费"), QStringLiteral("省级"), key("SJHDSJJF"), 58,
                              ColumnKind::Amount}
                << ListColumn{QStringLiteral("省级核定经费"), QStringLiteral("其他"), key("SJHDQTJF"), 58,
                              ColumnKind::Amount}
                << ListColumn{{}, QStringLiteral("审核状态"), key("SJZJSHZT"), 78}
                << ListColumn{{}, QStringLiteral("审核理由"), key("SJZJSHLY"), 170};
        break;
    case ReviewKind::CentralExpert:
        columns << ListColumn{{}, QStringLiteral("省级核定中央经费"), key("SJHDZYJF"), 62, ColumnKind::Amount}
                << ListColumn{{}, QStringLiteral("专家核定经费"), key("ZJHDJF"), 62, ColumnKind::Amount}
                << ListColumn{{}, QStringLiteral("审核状态"), key("ZYZJSHZT"), 78}
                << ListColumn{{}, QStringLiteral("审核理由"), key("ZYZJSHYJ"), 170};
        break;
    case ReviewKind::CentralFinal:
        // The experts' figure is shown under a caption the results import does not take as its own.
        columns << ListColumn{{}, QStringLiteral("专家审定经费"), key("ZJHDJF"), 62, ColumnKind::Amount}
                << ListColumn{{}, QStringLiteral("中央最终核定经费"), key("ZYZZHDJF"), 62, ColumnKind::Amount}
                << ListColumn{{}, QStringLiteral("审核状态"), key("ZYZZSHZT"), 78}
                << ListColumn{{}, QStringLiteral("审核理由"), key("ZYZZSHYJ"), 170};
        break;
    case ReviewKind::None:
        break;
    }
    return columns << keyColumns();
}

// Sets the number format of one cell; text cells keep their default format.
void numberFormat(Sheet &s, int column, int row, ColumnKind kind)
{
    if (kind == ColumnKind::Text)
        return;
    StyleRange(s, {column, row, column, row}, [kind](CellFormat &f) {
        f.numberStyle = NumberStyle::Fixed;
        f.decimals = kind == ColumnKind::Quantity ? 0 : 2;
        f.horizontal = HorizontalAlignment::Right;
    });
}

} // namespace

void BuildReviewListTemplate(Workbook &book, ReviewKind kind)
{
    const QList<ListColumn> columns = listColumns(kind);
    const int count = int(columns.size());
    // Becomes the 1-based number of the last visible column, 13 for Provincial; the title and the
    // unit line stop there so the hidden key columns stay outside them.
    int lastShown = 0;
    for (int i = 0; i < count; ++i) {
        if (!columns.at(i).hidden)
            lastShown = i + 1;
    }
    Sheet &s = startSheet(book, QStringLiteral("审核列表"), count, 9);
    for (int c = 1; c <= count; ++c)
        s.setColumnWidth(c, columns.at(c - 1).width);
    s.setRowHeight(1, 36);
    s.setRowHeight(2, 22);
    s.setRowHeight(3, 22);
    s.setRowHeight(4, 22);
    // Row 5 only completes the merged heading cells below row 4, so it is kept thin.
    s.setRowHeight(5, 8);
    s.setRowHeight(6, 22);
    s.setRowHeight(7, 22);
    s.setRowHeight(8, 20);

    PutText(s, 1, 1, QStringLiteral("Korvath抢救与保护补助费项目专家审核表"), lastShown);
    StyleRange(s, {1, 1, lastShown, 1}, [](CellFormat &f) {
        f.bold = true;
        f.fontSize = 15;
        f.horizontal = HorizontalAlignment::Center;
    });
    PutText(s, 1, 2, QStringLiteral("单位："));
    PutText(s, 2, 2, key("UNITNAME"), 3);
    PutText(s, 4, 2, QStringLiteral("【YEAR】"), 5);
    // The unit note takes the last three visible columns, 11-13 for Provincial; this needs at
    // least three visible columns, and the common columns alone give eight.
    PutText(s, lastShown - 2, 2, QStringLiteral("资金单位：万元"), lastShown);
    StyleRange(s, {1, 2, lastShown, 2}, [](CellFormat &f) { f.fontSize = 10; });
    StyleRange(s, {1, 2, 1, 2}, [](CellFormat &f) { f.horizontal = HorizontalAlignment::Right; });
    StyleRange(s, {lastShown - 2, 2, lastShown, 2}, [](CellFormat &f) { f.horizontal = HorizontalAlignment::Right; });

    // Headings: a caption alone spans rows 3-5; a group takes row 3 and its columns rows 4-5.
    for (int c = 1; c <= count; ++c) {
        const ListColumn &column = columns.at(c - 1);
        if (column.group.isEmpty()) {
            PutText(s, c, 3, column.caption, c, 5);
        } else {
            // For a grouped column, finds the last column of the run sharing its group: at
            // Provincial column 6 the loop steps over columns 7 and 8 and stops at 9, whose group
            // differs, so last is 8. Only the first column of a run writes the group heading
            // across c..last; the later ones find the same end and write nothing. Only adjacent
            // columns are joined under one heading.
            int last = c;
            while (last < count && columns.at(last).group == column.group)
                ++last;
            if (c == 1 || columns.at(c - 2).group != column.group)
                PutText(s, c, 3, column.group, last, 3);
            PutText(s, c, 4, column.caption, c, 5);
        }
        if (column.hidden)
            s.setAnnotation(c, ReviewListCaptionRow, QStringLiteral("Hidden=Y"));
    }
    StyleRange(s, {1, 3, count, 5}, heading);

    // Totals above the list, so that the rows from 7 on are projects only.
    PutText(s, 1, ReviewListTotalsRow, QStringLiteral("合计"), 4);
    // Starts at column 5 because columns 1-4 are covered by the totals caption.
    for (int c = 5; c <= count; ++c) {
        const ListColumn &column = columns.at(c - 1);
        if (column.kind == ColumnKind::Text)
            continue;
        // Each numeric column sums its own placeholder cell in the float row: FSUM of the column's
        // name from Formula::columnName followed by ReviewListFloatRow, inside the placeholder
        // brackets.
        PutText(s, c, ReviewListTotalsRow,
                QStringLiteral("【FSUM(") + Formula::columnName(c) + QString::number(ReviewListFloatRow) +
                    QStringLiteral(")】"));
        numberFormat(s, c, ReviewListTotalsRow, column.kind);
    }
    StyleRange(s, {1, ReviewListTotalsRow, count, ReviewListTotalsRow}, [](CellFormat &f) {
        f.bold = true;
        f.fontSize = 9;
    });
    StyleRange(s, {1, ReviewListTotalsRow, 1, ReviewListTotalsRow},
               [](CellFormat &f) { f.horizontal = HorizontalAlignment::Center; });

    // The hidden key columns get their placeholders here too, so the project key is carried in
    // each project row.
    for (int c = 1; c <= count; ++c) {
        const ListColumn &column = columns.at(c - 1);
        PutText(s, c, ReviewListFloatRow, column.placeholder);
        StyleRange(s, {c, ReviewListFloatRow, c, ReviewListFloatRow}, [](CellFormat &f) {
            f.fontSize = 9;
            f.horizontal = HorizontalAlignment::Left;
        });
        numberFormat(s, c, ReviewListFloatRow, column.kind);
    }
    // The grid covers headings, totals and the float row across every column, hidden ones
    // included.
    s.setBorders({1, 3, count, ReviewListFloatRow}, BorderStyle::Thin, qRgb(0, 0, 0));

    // Row 8 is where the summary lines go.
    StyleRange(s, {1, 8, count, 8}, [](CellFormat &f) {
        f.fontSize = 9;
        f.horizontal = HorizontalAlignment::Left;
    });
    // The FloatRow value is written as literal text, so changing ReviewListFloatRow also needs
    // this annotation changed to match.
    s.setAnnotation(1, 1, QStringLiteral("FloatRow=7|HaveFormula=Y"));
}

// Lays out one project's details as label/value pairs: labels in columns 1 and 3, values in
// columns 2 and 4, and rows with a single field spanning the value across columns 2-4.
void BuildReviewDetailTemplate(Workbook &book)
{
    Sheet &s = startSheet(book, QStringLiteral("审核查询结果"), 4, 13);
    const QList<int> widths = {96, 110, 96, 110};
    for (int c = 1; c <= 4; ++c)
        s.setColumnWidth(c, widths.at(c - 1));
    for (int r = 1; r <= 12; ++r)
        s.setRowHeight(r, 22);
    // The taller rows 3, 10 and 12 give the wrapped project name and the two long texts room.
    s.setRowHeight(3, 40);
    s.setRowHeight(10, 54);
    s.setRowHeight(12, 54);
    PutText(s, 1, 1, QStringLiteral("项目审核查询结果"), 4);
    StyleRange(s, {1, 1, 4, 1}, [](CellFormat &f) {
        f.bold = true;
        f.fontSize = 12;
        f.horizontal = HorizontalAlignment::Center;
    });
    const auto label = [&](int column, int row, const QString &text) {
        PutText(s, column, row, text);
        StyleRange(s, {column, row, column, row}, heading);
    };
    label(1, 2, QStringLiteral("单位名称"));
    PutText(s, 2, 2, key("DWMC"), 4);
    label(1, 3, QStringLiteral("项目名称"));
    PutText(s, 2, 3, key("XMMC"), 4);
    label(1, 4, QStringLiteral("类别"));
    PutText(s, 2, 4, key("QJBHMC"));
    label(3, 4, QStringLiteral("抢救方式"));
    PutText(s, 4, 4, key("QJFS"));
    label(1, 5, QStringLiteral("数量（卷、件）"));
    PutText(s, 2, 5, key("SL"));
    label(3, 5, QStringLiteral("申报合计"));
    PutText(s, 4, 5, key("HJSBJF"));
    label(1, 6, QStringLiteral("中央财政"));
    PutText(s, 2, 6, key("ZYSBJF"));
    label(3, 6, QStringLiteral("省级财政"));
    PutText(s, 4, 6, key("SJSBJF"));
    label(1, 7, QStringLiteral("其他"));
    PutText(s, 2, 7, key("QTJF"));
    label(3, 7, QStringLiteral("审核状态"));
    PutText(s, 4, 7, key("SHZT"));
    label(1, 8, QStringLiteral("核定经费"));
    PutText(s, 2, 8, key("HDJF"));
    label(3, 8, QStringLiteral("审核理由"));
    PutText(s, 4, 8, key("SHLY"));
    label(1, 9, QStringLiteral("清查项目"));
    PutText(s, 2, 9, key("QCXM"), 4);
    label(1, 10, QStringLiteral("本项目"));
    PutText(s, 2, 10, key("BXM"), 4);
    label(1, 11, QStringLiteral("历年立项"));
    PutText(s, 2, 11, key("LNSL"), 4);
    label(1, 12, QStringLiteral("历年情况"));
    PutText(s, 2, 12, key("LNQK"), 4);
    // Applied after the values are written; wrapping covers each value cell, merged spans
    // included.
    for (int r = 2; r <= 12; ++r) {
        StyleRange(s, {2, r, 4, r}, [](CellFormat &f) {
            f.fontSize = 9;
            f.wrapText = true;
        });
    }
    // Row 5's amount sits in column 4 while rows 6-8 put theirs in column 2, so the column is
    // chosen per row; the quantity in row 5, column 2 is then set to no decimals.
    for (const int r : {5, 6, 7, 8}) {
        const int column = r == 5 ? 4 : 2;
        StyleRange(s, {column, r, column, r}, [](CellFormat &f) {
            f.numberStyle = NumberStyle::Fixed;
            f.decimals = 2;
        });
    }
    StyleRange(s, {2, 5, 2, 5}, [](CellFormat &f) {
        f.numberStyle = NumberStyle::Fixed;
        f.decimals = 0;
    });
    s.setBorders({1, 2, 4, 12}, BorderStyle::Thin, qRgb(0, 0, 0));
}

// One header row with ten captions, and a note row merged across all columns.
void BuildCentralApprovalTemplate(Workbook &book)
{
    const QStringList captions = {QStringLiteral("序号"),
                                  QStringLiteral("-"),
                                  QStringLiteral("项目名称"),
                                  QStringLiteral("抢救方式"),
                                  QStringLiteral("工作内容简介"),
                                  QStringLiteral("数量"),
                                  QStringLiteral("中央最终核定经费"),
                                  QStringLiteral("审核状态"),
                                  QStringLiteral("审核理由"),
                                  QStringLiteral("抢救保护")};
    // Indexed alongside captions, so it must have at least as many entries.
    const QList<int> widths = {44, 14, 180, 70, 180, 56, 84, 120, 200, 40};
    Sheet &s = startSheet(book, QStringLiteral("中央审批结果"), int(captions.size()), 3);
    for (int c = 1; c <= captions.size(); ++c) {
        s.setColumnWidth(c, widths.at(c - 1));
        PutText(s, c, 1, captions.at(c - 1));
    }
    s.setRowHeight(1, 30);
    s.setRowHeight(2, 24);
    StyleRange(s, {1, 1, int(captions.size()), 1}, heading);
    PutText(s, 1, 2, QStringLiteral("注：中央最终核定经费单位为万元；审核状态与审核理由从下拉列表中选择。"),
            int(captions.size()));
    StyleRange(s, {1, 2, int(captions.size()), 2}, [](CellFormat &f) {
        f.fontSize = 9;
        f.horizontal = HorizontalAlignment::Left;
    });
    // Only the header row is bordered; the note row stays plain.
    s.setBorders({1, 1, int(captions.size()), 1}, BorderStyle::Thin, qRgb(0, 0, 0));
}

// Order: provincial, central expert and central final lists, then the detail and approval sheets;
// WriteReviewTemplates pairs its builders with these names by index.
QStringList ReviewTemplateNames()
{
    return {ColumnsOf(ReviewKind::Provincial).templateName, ColumnsOf(ReviewKind::CentralExpert).templateName,
            ColumnsOf(ReviewKind::CentralFinal).templateName, QStringLiteral("审核查询结果显示表.cll"),
            QStringLiteral("下级单位填写中央审批结果.cll")};
}

bool WriteReviewTemplates(const QString &folder, QString *error)
{
    QDir().mkpath(folder);
    const QList<std::function<void(Workbook &)>> builders = {
        [](Workbook &b) { BuildReviewListTemplate(b, ReviewKind::Provincial); },
        [](Workbook &b) { BuildReviewListTemplate(b, ReviewKind::CentralExpert); },
        [](Workbook &b) { BuildReviewListTemplate(b, ReviewKind::CentralFinal); },
        BuildReviewDetailTemplate,
        BuildCentralApprovalTemplate,
    };
    const QStringList names = ReviewTemplateNames();
    // One workbook serves every builder, since each one starts by resetting it.
    Workbook book;
    for (int i = 0; i < builders.size(); ++i) {
        builders.at(i)(book);
        // Stops at the first file that cannot be saved and reports the workbook's error text;
        // files saved before it stay on disk.
        if (!book.save(folder + QLatin1Char('/') + names.at(i))) {
            if (error)
                *error = book.errorString();
            return false;
        }
    }
    return true;
}

} // namespace kv
