/*
 * Builds the level's review list sheet. ReviewListQuery combines ReviewScope with the list-mode
 * condition. FillReviewList opens the level's template, records the placeholder columns and fills
 * the fixed rows. It then expands the float row to one row per project, where RowWriter writes the
 * cells, ColourReviewRow tints each row by pass flag and TotalsCollector accumulates the figures.
 * Summary lines are then added under the list, merged across the visible columns. The layout, with
 * the row count, is handed back through layoutOut.
 */
#include "review/ReviewList.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "reports/FieldRule.h"
#include "reports/ReportTemplate.h"
#include "reports/StatisticalFill.h"
#include "reports/UnitTableFill.h"
#include "review/ReviewTemplates.h"

namespace kv {

namespace {

const QString kCentralOffice = QStringLiteral("411001X");

// For example, "sjzjshzt" gives "【SJZJSHZT】".
QString placeholderOf(const QString &column)
{
    return QStringLiteral("【") + column.toUpper() + QStringLiteral("】");
}

// Same rule as the detail sheet: trimmed "0" is rescue, anything else protection.
QString qjbhName(const QString &qjbh)
{
    return qjbh.trimmed() == QLatin1String("0") ? QStringLiteral("抢救") : QStringLiteral("保护");
}

// Writes list rows with the record's field positions found once from the template row, instead of looking every
// cell's placeholder and field up by name (the list may hold tens of thousands of projects).
class RowWriter
{
public:
    // Scans the template row from column 1 for cells wrapped in 【】. XMBH and QJBHMC are computed
    // from dwbm, xmls and qjbh; every other name is matched to a record field. Names in `numbers`
    // are written as doubles, the rest as text.
    RowWriter(const Workbook &workbook, int templateRow, const Recordset &rs)
    {
        static const QStringList numbers = {"SL",       "ZYSBJF",   "SJSBJF", "QTJF",    "SJHDZYJF",
                                            "SJHDSJJF", "SJHDQTJF", "ZJHDJF", "ZYZZHDJF"};
        m_unit = rs.fieldIndex(QStringLiteral("dwbm"));
        m_serial = rs.fieldIndex(QStringLiteral("xmls"));
        m_qjbh = rs.fieldIndex(QStringLiteral("qjbh"));
        for (int c = 1; c < workbook.columnCount(0); ++c) {
            const QString text = workbook.cellText(c, templateRow, 0).trimmed();
            if (!text.startsWith(QStringLiteral("【")) || !text.endsWith(QStringLiteral("】")))
                continue;
            const QString name = text.mid(1, text.size() - 2);
            if (name == QLatin1String("XMBH"))
                m_cells.append({c, -1, Kind::ProjectNumber});
            else if (name == QLatin1String("QJBHMC"))
                m_cells.append({c, -1, Kind::KindName});
            else
                m_cells.append({c, rs.fieldIndex(name), numbers.contains(name) ? Kind::Number : Kind::Text});
        }
    }

    // A project number joins unit and serial, e.g. "A01" and "7" give "A01-7". A field index below
    // 0 writes an empty cell.
    void write(Workbook &workbook, int row, const Recordset &rs) const
    {
        for (const Cell &cell : m_cells) {
            switch (cell.kind) {
            case Kind::ProjectNumber:
                workbook.setCellText(cell.column, row, 0, textAt(rs, m_unit) + QLatin1Char('-') + textAt(rs, m_serial));
                break;
            case Kind::KindName:
                workbook.setCellText(cell.column, row, 0, qjbhName(textAt(rs, m_qjbh)));
                break;
            case Kind::Number: {
                // Amounts that were never set stay empty: 0 would read as an approved nothing.
                const QVariant value = cell.field < 0 ? QVariant() : rs.value(cell.field);
                if (value.isNull())
                    workbook.setCellText(cell.column, row, 0, QString());
                else
                    workbook.setCellDouble(cell.column, row, 0, value.toDouble());
                break;
            }
            case Kind::Text:
                workbook.setCellText(cell.column, row, 0, textAt(rs, cell.field));
                break;
            }
        }
    }

private:
    enum class Kind
    {
        Text,
        Number,
        ProjectNumber,
        KindName
    };
    struct Cell
    {
        int column;
        int field;
        Kind kind;
    };
    // Treats a negative index or a null value as empty text; otherwise returns the trimmed text.
    static QString textAt(const Recordset &rs, int field)
    {
        const QVariant value = field < 0 ? QVariant() : rs.value(field);
        return value.isNull() ? QString() : value.toString().trimmed();
    }
    QList<Cell> m_cells;
    int m_unit = -1;
    int m_serial = -1;
    int m_qjbh = -1;
};

// The figures of the summary lines, gathered row by row with the field positions found once.
class TotalsCollector
{
public:
    // Caches the qjbh and state positions, the three applied columns and the columns this level
    // writes.
    TotalsCollector(ReviewKind kind, const Recordset &rs)
    {
        const ReviewColumns &columns = ColumnsOf(kind);
        m_qjbh = rs.fieldIndex(QStringLiteral("qjbh"));
        m_state = rs.fieldIndex(columns.state);
        for (const char *name : {"zysbjf", "sjsbjf", "qtjf"})
            m_applied << rs.fieldIndex(QString::fromLatin1(name));
        for (const QString &name : columns.written)
            m_approved << rs.fieldIndex(name);
    }

    void add(const Recordset &rs)
    {
        // Group 1 is rescue (qjbh "0") and group 2 everything else; index 0 holds the total over
        // both. Applied funds are counted for every row, whatever its state.
        const int group = rs.value(m_qjbh).toString().trimmed() == QLatin1String("0") ? 1 : 2;
        for (int i = 0; i < 3; ++i) {
            const double value = rs.value(m_applied.at(i)).toDouble();
            totals.applied[0][i] += value;
            totals.applied[group][i] += value;
        }
        const QString state = rs.value(m_state).toString().trimmed();
        // Only the three fixed states are counted; any other state ends here, after the applied
        // funds were added.
        const int stateIndex = state == StateApproved           ? 0
                               : state == StateApprovedAdjusted ? 1
                               : state == StateRejected         ? 2
                                                                : -1;
        if (stateIndex < 0)
            return;
        ++totals.states[stateIndex][0];
        ++totals.states[stateIndex][group];
        // Rejected projects are counted but add nothing to the approved funds.
        if (stateIndex == 2)
            return;
        // Approved sums follow `written`, so central levels fill only column 0 and Provincial
        // fills all three.
        for (int i = 0; i < m_approved.size() && i < 3; ++i) {
            const double value = rs.value(m_approved.at(i)).toDouble();
            totals.approved[0][i] += value;
            totals.approved[group][i] += value;
        }
    }

    ReviewTotals totals;

private:
    int m_qjbh = -1;
    int m_state = -1;
    QList<int> m_applied;
    QList<int> m_approved;
};

// Returns the first column in the row whose trimmed text equals the placeholder, or -1 if none
// does.
int columnOf(const Workbook &workbook, int row, const QString &placeholder)
{
    for (int c = 1; c < workbook.columnCount(0); ++c) {
        if (workbook.cellText(c, row, 0).trimmed() == placeholder)
            return c;
    }
    return -1;
}

QString amountText(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

// An empty code gives "1=1", which selects all units. For an office with a six-character division
// code: a non-central office whose division is like "AB0000" covers every unit whose division
// starts with "AB". An office with a division like "ABCD00" covers every unit whose division
// starts with "ABCD". Any other unit covers only itself.
ReportQuery ReviewScope(const QString &unitCodeText)
{
    const QString unitCode = unitCodeText.trimmed();
    if (unitCode.isEmpty())
        return {QStringLiteral("1=1"), {}};
    const QString division =
        QueryValue(QStringLiteral("select xzqhbm from tbldw where dwbm=?"), {unitCode}).toString().trimmed();
    const bool office = IsXUnit(unitCode);
    int prefix = 0;
    if (office && division.size() == 6) {
        if (unitCode.toUpper() != kCentralOffice && division.mid(2, 2) == QLatin1String("00") &&
            division.left(2) != QLatin1String("00"))
            prefix = 2;
        else if (division.mid(4, 2) == QLatin1String("00"))
            prefix = 4;
    }
    if (prefix == 0)
        return {QStringLiteral("a.dwbm=?"), {unitCode}};
    return {QStringLiteral("a.dwbm in (select c.dwbm from tbldw c where substr(c.xzqhbm,1,%1)=?)").arg(prefix),
            {division.left(prefix)}};
}

// Only the scope has bound values; the mode condition is plain text. Rows are ordered by unit,
// qjbh and serial.
ReportQuery ReviewListQuery(const ReviewListRequest &request)
{
    const ReportQuery scope = ReviewScope(request.unitCode);
    const QString table = YearTable(QStringLiteral("tblxm"), request.year);
    ReportQuery query;
    query.sql = QStringLiteral("select a.*, b.dwmc as dwmc from ") + table +
                QStringLiteral(" a, tbldw b where a.dwbm=b.dwbm and ") + scope.sql +
                ListModeCondition(request.kind, request.mode) + QStringLiteral(" order by a.dwbm,a.qjbh,a.xmls");
    query.values = scope.values;
    return query;
}

// Reads placeholder columns from ReviewListFloatRow, so it must run before filling overwrites
// them. A missing placeholder gives -1, and amountColumns follows the order of columns.amounts.
ReviewListLayout LayoutOfTemplate(const Workbook &workbook, ReviewKind kind)
{
    const ReviewColumns &columns = ColumnsOf(kind);
    ReviewListLayout layout;
    const int row = ReviewListFloatRow;
    layout.unitColumn = columnOf(workbook, row, QStringLiteral("【DWBM】"));
    layout.serialColumn = columnOf(workbook, row, QStringLiteral("【XMLS】"));
    layout.qjbhColumn = columnOf(workbook, row, QStringLiteral("【QJBH】"));
    layout.stateColumn = columnOf(workbook, row, placeholderOf(columns.state));
    layout.reasonColumn = columnOf(workbook, row, placeholderOf(columns.reason));
    for (const QString &amount : columns.amounts)
        layout.amountColumns << columnOf(workbook, row, placeholderOf(amount));
    layout.lastColumn = workbook.columnCount(0) - 1;
    layout.firstRow = row;
    return layout;
}

// A column is hidden when its caption-row note contains "Hidden=Y", in any case.
QList<int> HiddenListColumns(const Workbook &workbook)
{
    QList<int> hidden;
    for (int c = 1; c < workbook.columnCount(0); ++c) {
        if (workbook.cellNote(c, ReviewListCaptionRow, 0).contains(QLatin1String("Hidden=Y"), Qt::CaseInsensitive))
            hidden << c;
    }
    return hidden;
}

// "1" gives a green tint and "0" a red one; anything else gives 0, which leaves the row
// uncoloured.
QRgb ReviewRowColour(const QString &passFlag)
{
    if (passFlag.trimmed() == QLatin1String("1"))
        return qRgb(0xd8, 0xf0, 0xd0);
    if (passFlag.trimmed() == QLatin1String("0"))
        return qRgb(0xf8, 0xd8, 0xd4);
    return 0;
}

void ColourReviewRow(Workbook &workbook, const ReviewListLayout &layout, int row, const QString &passFlag)
{
    const QRgb colour = ReviewRowColour(passFlag);
    // Index -1 is passed for no colour, which clears the background of each cell up to lastColumn.
    const int index = colour ? workbook.paletteIndex(colour) : -1;
    for (int c = 1; c <= layout.lastColumn; ++c)
        workbook.setCellBackColour(c, row, 0, index);
}

// Arrays are indexed [group][column], with group 0 for all, 1 for rescue and 2 for protection.
// Each applied source gets a line, followed by a total line. Approved lines depend on the level:
// Provincial gets three and the central levels get one, read from column 0. Then comes one count
// line per fixed state.
QStringList ReviewSummaryLines(ReviewKind kind, const ReviewTotals &t)
{
    const auto split = [](const double values[3][3], int i) {
        return amountText(values[0][i]) + QStringLiteral("万元（其中：抢救") + amountText(values[1][i]) +
               QStringLiteral("万元，其中：保护") + amountText(values[2][i]) + QStringLiteral("万元）");
    };
    const auto sum = [](const double values[3][3], int group) {
        return values[group][0] + values[group][1] + values[group][2];
    };
    QStringList lines;
    lines << QStringLiteral("申报中央经费：") + split(t.applied, 0)
          << QStringLiteral("申报省级经费：") + split(t.applied, 1)
          << QStringLiteral("申报其他经费：") + split(t.applied, 2)
          << QStringLiteral("申报经费合计：") + amountText(sum(t.applied, 0)) + QStringLiteral("万元（其中：抢救") +
                 amountText(sum(t.applied, 1)) + QStringLiteral("万元，其中：保护") + amountText(sum(t.applied, 2)) +
                 QStringLiteral("万元）");
    switch (kind) {
    case ReviewKind::Provincial:
        lines << QStringLiteral("省级已核定中央金额：") + split(t.approved, 0)
              << QStringLiteral("省级已核定省级金额：") + split(t.approved, 1)
              << QStringLiteral("省级已核定其它金额：") + split(t.approved, 2);
        break;
    case ReviewKind::CentralExpert:
        lines << QStringLiteral("中央专家已核定金额：") + split(t.approved, 0);
        break;
    case ReviewKind::CentralFinal:
        lines << QStringLiteral("中央已核定金额：") + split(t.approved, 0);
        break;
    case ReviewKind::None:
        break;
    }
    const QString names[3] = {StateApproved, StateApprovedAdjusted, StateRejected};
    for (int s = 0; s < 3; ++s)
        lines << names[s] + QString::number(t.states[s][0]) + QStringLiteral("个，其中抢救") +
                     QString::number(t.states[s][1]) + QStringLiteral("个，保护") + QString::number(t.states[s][2]) +
                     QStringLiteral("个");
    return lines;
}

bool FillReviewList(Workbook &workbook, const ReviewListRequest &request, ReviewListLayout *layoutOut, QString *error,
                    const ReportProgress &progress)
{
    const ReviewColumns &columns = ColumnsOf(request.kind);
    if (!ReportTemplate::open(workbook, columns.templateName, TemplateStyle::UnitTable, error))
        return false;
    ReviewListLayout layout = LayoutOfTemplate(workbook, request.kind);
    const TemplateProperties properties = ReadTemplateProperties(workbook, 0);
    // The template's own float-row property wins when positive; otherwise the fixed row is used.
    const int floatRow = properties.floatRow > 0 ? properties.floatRow : ReviewListFloatRow;

    Recordset rs;
    if (!ReviewListQuery(request).open(rs)) {
        if (error)
            *error = QStringLiteral("专家审核列表查询失败");
        return false;
    }
    const QString unitName =
        request.unitCode.isEmpty()
            ? QStringLiteral("全部单位")
            : QueryValue(QStringLiteral("select dwmc from tbldw where dwbm=?"), {request.unitCode.trimmed()})
                  .toString();
    PrepareFixedRows(workbook, 0, floatRow, InlineTokens{request.year, {}, {}});
    for (int c = 1; c <= layout.lastColumn; ++c) {
        if (workbook.cellText(c, 2, 0) == QStringLiteral("【UNITNAME】"))
            workbook.setCellText(c, 2, 0, unitName);
    }

    const int count = rs.recordCount();
    // The range is at least 1 so an empty list still has a valid range. An empty list clears the
    // float row instead of expanding it.
    progress.range(0, qMax(1, count));
    if (count == 0)
        ClearFloatRow(workbook, 0, floatRow);
    // Built from the float row while it still holds the placeholders, which is why it comes before
    // ExpandFloatRow.
    const RowWriter writer(workbook, floatRow, rs);
    TotalsCollector totals(request.kind, rs);
    const int flagField = rs.fieldIndex(columns.passFlag);
    if (count > 0)
        ExpandFloatRow(workbook, 0, floatRow, count);
    int row = floatRow;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++row) {
        // Each data row gets the note "Y" on its first column.
        workbook.setCellNote(1, row, 0, QStringLiteral("Y"));
        writer.write(workbook, row, rs);
        ColourReviewRow(workbook, layout, row, rs.value(flagField).toString());
        totals.add(rs);
        // Reports progress every 500 rows, i.e. at 0, 500, 1000 and so on.
        if ((row - floatRow) % 500 == 0)
            progress.value(row - floatRow);
    }
    ApplyTotals(workbook, 0, floatRow, DivisionList{count});
    workbook.recalculate();

    // The summary lines under the list, each across the visible columns.
    const QStringList lines = ReviewSummaryLines(request.kind, totals.totals);
    // The summary starts right after the data rows, e.g. float row 5 with 3 projects gives row 8.
    // An empty list counts as one row.
    const int first = floatRow + qMax(count, 1);
    const QList<int> hidden = HiddenListColumns(workbook);
    int lastShown = layout.lastColumn;
    // The merge ends at the last column that is not hidden, so the line text is not cut off by
    // hidden columns.
    while (lastShown > 1 && hidden.contains(lastShown))
        --lastShown;
    const int rowHeight = workbook.rowHeight(first);
    // The first line uses the existing row at `first`; the others get new rows, and all take that
    // row's height.
    if (lines.size() > 1)
        workbook.insertRows(first + 1, int(lines.size()) - 1, 0);
    for (int i = 0; i < lines.size(); ++i) {
        workbook.sheet(0).setRowHeight(first + i, rowHeight);
        workbook.mergeCells(1, first + i, lastShown, first + i, 0);
        workbook.setCellText(1, first + i, 0, lines.at(i));
    }
    // Columns are hidden after the merges, which were sized over the visible columns.
    for (int c : hidden)
        workbook.hideColumns(c, c, 0);
    // Sets progress to its end, at least 1, whatever the row count.
    progress.value(qMax(1, count));
    layout.rows = count;
    if (layoutOut)
        *layoutOut = layout;
    return true;
}

} // namespace kv
