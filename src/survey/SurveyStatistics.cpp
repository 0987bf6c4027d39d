/*
 * Fills the quantity statistics workbook from three queries: the survey items up to the year that
 * pass the filters, the approved project sums per unit and linked item, and the set of units with
 * any item up to the year. FillSurveyStatistics opens them and hands a SurveySource to
 * FillDivisionSheets, which calls it for each division sheet through load, list, prepareRow,
 * writeRows and finishRows. load keeps the division's units that have items. writeRows writes one
 * row per passing item and a "小计" row per unit, and records where each subtotal sits. finishRows
 * then turns those records into SUM formulas.
 */
#include "survey/SurveyStatistics.h"

#include "component/Formula.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/DatabaseHealth.h"
#include "core/DivisionUnits.h"
#include "core/Helpers.h"
#include "reports/FieldRule.h"
#include "reports/RecordIndex.h"
#include "reports/ReportTemplate.h"
#include "reports/StatisticalFill.h"
#include "reports/TemplateRoutines.h"
#include "reports/UnitTableFill.h"

#include <QHash>
#include <QSet>

namespace kv {

namespace {

// Written as the note of column 1 on every "小计" row.
const QString kRecordMarker = QStringLiteral("Y");

// Row keys of the template that take the achievements of the linked approved projects.
const QStringList kAchievementKeys = {QStringLiteral("【YIQJSLXM】"), QStringLiteral("【ZJXM】"),
                                      QStringLiteral("【ZYSBJFXM】"), QStringLiteral("【SJSBJFXM】"),
                                      QStringLiteral("【QTJFXM】")};

// What one item row shows besides the item's own columns.
struct RowContext
{
    QString unitName;
    const Recordset *achievements = nullptr; // positioned on the item's row, or past its end when none
};

// Reads the achievements recordset at the row the achievement index last moved it to; only the
// eof/bof check tells a missing project from a found one.
QVariant achievement(const RowContext &context, const QString &column)
{
    const Recordset *rs = context.achievements;
    if (!rs || rs->eof() || rs->bof())
        return QVariant(); // no approved project: written as 0
    return rs->value(column);
}

// The computed rules capture `context` by reference, so the returned set must not outlive it, and
// each rule reads unitName and the achievements cursor when a row is written, not when the set is
// built.
FieldSet rowKeys(const RowContext &context)
{
    // Decimal places come with the repeating row's format, which every copied row keeps.
    auto fromItem = [](const QString &key, const QString &column) { return FieldRule::number(key, column); };
    // Each project rule ignores the item recordset it is given and reads the achievements cursor
    // through the context instead.
    auto fromProjects = [&context](const QString &key, const QString &column) {
        return FieldRule::computed(key, ValueKind::Number,
                                   [&context, column](const Recordset &) { return achievement(context, column); });
    };
    return FieldSet{
        FieldRule::text(QStringLiteral("【XMLS】"), QStringLiteral("xmls1")),
        FieldRule::computed(QStringLiteral("【DWMC】"), ValueKind::Text,
                            [&context](const Recordset &) { return QVariant(context.unitName); }),
        FieldRule::text(QStringLiteral("【XMMC】"), QStringLiteral("xmmc1")),
        fromItem(QStringLiteral("【DAZLHM】"), QStringLiteral("zlsl1")),
        fromItem(QStringLiteral("【YNQJSLHM】"), QStringLiteral("ynqjsl1")),
        fromItem(QStringLiteral("【YIQJSLHM】"), QStringLiteral("yiqjsl1")),
        fromItem(QStringLiteral("【DQJSLHM】"), QStringLiteral("dqjsl1")),
        fromItem(QStringLiteral("【ZJHM】"), QStringLiteral("hejf1")),
        fromItem(QStringLiteral("【ZYSBJFHM】"), QStringLiteral("zyjf1")),
        fromItem(QStringLiteral("【SJSBJFHM】"), QStringLiteral("sjjf1")),
        fromItem(QStringLiteral("【QTJFHM】"), QStringLiteral("qtjf1")),
        fromProjects(QStringLiteral("【YIQJSLXM】"), QStringLiteral("yiqjsl1")),
        fromProjects(QStringLiteral("【ZJXM】"), QStringLiteral("hejf1")),
        fromProjects(QStringLiteral("【ZYSBJFXM】"), QStringLiteral("zyjf1")),
        fromProjects(QStringLiteral("【SJSBJFXM】"), QStringLiteral("sjjf1")),
        fromProjects(QStringLiteral("【QTJFXM】"), QStringLiteral("qtjf1")),
    };
}

// One unit of a division with the bookmarks of its items that pass the filters.
struct UnitBlock
{
    QString code;
    QString name;
    QList<int> items;
};

// Column numbers of the float row grouped by what they hold; the defaults stay when a key is
// absent, itemName 0 meaning there is no item-name column.
struct ColumnRoles
{
    QList<int> numeric;      // columns summed in subtotals
    QList<int> achievements; // columns coloured as achievements
    int label = 1;           // where "小计" is written
    int itemName = 0;        // where a block without item rows names its unit
};

// The float row tells which column holds what.
ColumnRoles columnRoles(const Workbook &book, int sheet, int floatRow)
{
    ColumnRoles roles;
    for (int c = 1; c < book.columnCount(sheet); ++c) {
        const QString key = book.cellText(c, floatRow, sheet).trimmed();
        // Keys ending in "HM】" (surveyed figures) or "XM】" (project figures) are summed; "【XMMC】"
        // ends in "MC】" and "【XMLS】" in "LS】", so name and serial are not.
        if (key.endsWith(QStringLiteral("HM】")) || key.endsWith(QStringLiteral("XM】")))
            roles.numeric << c;
        if (kAchievementKeys.contains(key))
            roles.achievements << c;
        if (key == QStringLiteral("【DWMC】"))
            roles.label = c;
        if (key == QStringLiteral("【XMMC】"))
            roles.itemName = c;
    }
    return roles;
}

// A subtotal row: its unit's rows from `firstItemRow` to the row above it (none when equal).
struct Subtotal
{
    // Example: a unit whose items fill rows 5 and 6 gets {5, 7}; a following unit with no passing
    // item gets {8, 8}.
    int firstItemRow = 0;
    int row = 0;
};

// The survey's list: per unit of the division with items up to the year, one row per item that passes the
// filters and a "小计" row.
class SurveySource : public DivisionSource
{
public:
    // Both indexes are built once over the whole recordsets and reused for every division; the
    // recordsets and the unit set are held by reference and must outlive the source.
    SurveySource(Recordset &items, Recordset &achievements, const QSet<QString> &unitsWithItems)
        : m_items(items), m_achievements(achievements), m_unitsWithItems(unitsWithItems),
          m_itemsByUnit(items, {QStringLiteral("dwbm1")}),
          m_achievementIndex(achievements, {QStringLiteral("dwbm"), QStringLiteral("toqcid")})
    {
    }

    bool load(Workbook &book, const DivisionSheet &division, QString *error) override
    {
        Recordset units;
        if (!OpenDivisionUnits(units, division.code)) {
            *error = WithDamageHint(QStringLiteral("“%1”的单位查询无法执行").arg(division.name));
            return false;
        }
        m_blocks.clear();
        for (units.moveFirst(); !units.eof(); units.moveNext()) {
            const QString code = units.text(QStringLiteral("dwbm")).trimmed();
            // A unit without items up to the year is left out; one whose items all fail the filters keeps its
            // subtotal.
            if (m_unitsWithItems.contains(code))
                m_blocks.append({code, units.text(QStringLiteral("dwmc")), m_itemsByUnit.bookmarks({code})});
        }
        // Roles are stored per sheet because prepareRow, writeRows and finishRows of that sheet
        // read them later; without a float row none are stored and their operator[] lookups yield
        // the defaults.
        if (division.floatRow > 0)
            m_roles[division.sheet] = columnRoles(book, division.sheet, division.floatRow);
        return true;
    }

    DivisionList list() const override
    {
        // Each block takes its item rows plus one subtotal row, e.g. blocks of 2 and 0 items need
        // 3 + 1 = 4 rows.
        int rows = 0;
        for (const UnitBlock &block : m_blocks)
            rows += int(block.items.size()) + 1;
        return {rows, true};
    }

    // The repeating row is coloured once before it is copied, so every item row carries its colours.
    void prepareRow(Workbook &book, const DivisionSheet &division) override
    {
        const ColumnRoles &roles = m_roles[division.sheet];
        const int item = CellColourIndex(book, kItemColour);
        const int achieved = CellColourIndex(book, kAchievementColour);
        // Achievement columns get the achievement colour and every other column from 1 gets the
        // item colour.
        for (int c = 1; c < book.columnCount(division.sheet); ++c)
            book.setCellBackColour(c, division.floatRow, division.sheet,
                                   roles.achievements.contains(c) ? achieved : item);
    }

    void writeRows(Workbook &book, const DivisionSheet &division) override
    {
        const int sheet = division.sheet;
        const ColumnRoles &roles = m_roles[sheet];
        const int subtotalColour = CellColourIndex(book, kSubtotalColour);
        RowContext context;
        context.achievements = &m_achievements;
        // Built once for all blocks; setting context.unitName per block is enough because the
        // rules read the context by reference.
        const FieldSet keys = rowKeys(context);
        QList<Subtotal> &subtotals = m_subtotals[sheet];
        // Rows run on from the float row across all units of the division without gaps.
        int row = division.floatRow;
        for (const UnitBlock &block : m_blocks) {
            context.unitName = block.name;
            const int firstItemRow = row;
            for (int bookmark : block.items) {
                // The bookmark must be set first: the lookup below reads this item's xmls1.
                m_items.setBookmark(bookmark);
                // Moves m_achievements, which the project rules read through the context, to the
                // sum for this unit code and item serial.
                m_achievementIndex.find(m_achievements, {block.code, m_items.text(QStringLiteral("xmls1"))});
                WriteFloatRow(book, sheet, row++, m_items, keys);
            }
            writeSubtotalRow(book, sheet, row, roles, subtotalColour);
            // A block without item rows has nothing naming its unit, so the unit name goes into
            // the item-name column of its subtotal row.
            if (block.items.isEmpty() && roles.itemName > 0)
                book.setCellText(roles.itemName, row, sheet, block.name);
            // Recorded for finishRows, which writes the formulas only after all rows of the sheet
            // exist.
            subtotals.append({firstItemRow, row++});
        }
    }

    void finishRows(Workbook &book, const DivisionSheet &division) override
    {
        const ColumnRoles &roles = m_roles[division.sheet];
        // value() gives an empty list for a sheet that recorded no subtotals.
        for (const Subtotal &subtotal : m_subtotals.value(division.sheet))
            writeSubtotalFormulas(book, division.sheet, subtotal, roles);
    }

private:
    static void writeSubtotalRow(Workbook &book, int sheet, int row, const ColumnRoles &roles, int colour)
    {
        book.setCellNote(1, row, sheet, kRecordMarker);
        for (int c = 1; c < book.columnCount(sheet); ++c) {
            // Cells copied from the template row that still hold a placeholder are blanked so no
            // key shows on a subtotal row.
            if (book.cellText(c, row, sheet).contains(PlaceholderMark))
                book.setCellText(c, row, sheet, QString());
            book.setCellBackColour(c, row, sheet, colour);
        }
        book.setCellText(roles.label, row, sheet, QStringLiteral("小计"));
    }

    static void writeSubtotalFormulas(Workbook &book, int sheet, const Subtotal &subtotal, const ColumnRoles &roles)
    {
        for (int c : roles.numeric) {
            if (subtotal.firstItemRow == subtotal.row) { // every item of the unit was filtered out
                // A range from the subtotal row to the row above would run backwards, so a plain 0
                // is written instead.
                book.setCellDouble(c, subtotal.row, sheet, 0);
                continue;
            }
            const QString letters = Formula::columnName(c);
            // Example: subtotal {5, 7} sums rows 5 to 6 of the column, and markFormula flags the
            // cell as holding a formula.
            book.setFormula(
                c, subtotal.row, sheet,
                QStringLiteral("SUM(%1%2:%1%3)").arg(letters).arg(subtotal.firstItemRow).arg(subtotal.row - 1));
            book.markFormula(c, subtotal.row, sheet, true);
        }
    }

    Recordset &m_items;
    Recordset &m_achievements;
    const QSet<QString> &m_unitsWithItems;
    const RecordIndex m_itemsByUnit; // built once: every unit finds its rows in O(1)
    const RecordIndex m_achievementIndex;
    QList<UnitBlock> m_blocks; // of the division loaded last
    QHash<int, ColumnRoles> m_roles;
    // Appended by writeRows per sheet and read by finishRows for the same sheet.
    QHash<int, QList<Subtotal>> m_subtotals;
};

} // namespace

bool OpenSurveyItems(Recordset &items, const SurveyStatisticsRequest &request)
{
    // The year is bound as QString::toInt, so a non-numeric year compares as 0.
    QString sql = QStringLiteral(
        "select XMLS as xmls1,QJBH as qjbh1,DWBM as dwbm1,XMMC as xmmc1, DAZL as zlsl1,YNQJSL as ynqjsl1,"
        "YIQJSL as yiqjsl1,DQJSL as dqjsl1, ZYSBJF+SJSBJF+QTJF as hejf1, ZYSBJF as zyjf1, SJSBJF as sjjf1, "
        "QTJF as qtjf1, ND as nd1 from tblxm where ND<=?");
    QVariantList values = {request.year.toInt()};
    // Filters match anywhere in the text through surrounding % wildcards and are bound as
    // parameters; the serial is converted to text so LIKE can match part of a number.
    if (!request.nameFilter.trimmed().isEmpty()) {
        sql += QStringLiteral(" and XMMC like ?");
        values << QStringLiteral("%") + request.nameFilter.trimmed() + QStringLiteral("%");
    }
    if (!request.serialFilter.trimmed().isEmpty()) {
        sql += QStringLiteral(" and CONVERT(VARchar(20), XMLS) like ?");
        values << QStringLiteral("%") + request.serialFilter.trimmed() + QStringLiteral("%");
    }
    // Unit first, so each unit's items come out in code and serial order.
    sql += QStringLiteral(" order by DWBM,qjbh,xmls");
    return OpenRecordset(items, sql, values, Db::Survey);
}

bool OpenSurveyAchievements(Recordset &achievements)
{
    // Central final amounts with the province's approved provincial and other amounts.
    return OpenRecordset(
        achievements,
        QStringLiteral("select a.dwbm as dwbm, trim(a.toqcid) as toqcid, sum(a.sl) as yiqjsl1, "
                       "sum(coalesce(a.ZYZZHDJF,0))+sum(coalesce(a.SJHDSJJF,0))+sum(coalesce(a.SJHDQTJF,0)) as hejf1, "
                       "sum(a.ZYZZHDJF) as zyjf1, sum(a.SJHDSJJF) as sjjf1, sum(a.SJHDQTJF) as qtjf1 "
                       "from alldata a where (a.zyzzshzt = ? or a.zyzzshzt = ?) group by a.dwbm, trim(a.toqcid)"),
        {QStringLiteral("同意立项"), QStringLiteral("同意调整后立项")});
}

bool OpenDivisionUnits(Recordset &units, const QString &divisionCode)
{
    // The division's unit codes arrive as a subselect with its own bound values, spliced into the
    // IN clause.
    const SqlSelection codes = DivisionUnitCodes(divisionCode, PlanCategoryRule::SameAsDivision);
    return OpenRecordset(units,
                         QStringLiteral("select DWBM, DWMC from tbldw where dwbm in (") + codes.sql +
                             QStringLiteral(") order by dwbm"),
                         codes.values);
}

bool OpenUnitsWithItems(QSet<QString> &units, const QString &year)
{
    Recordset rs;
    // No filter conditions apply here, so a unit whose items are all filtered out still gets a
    // block with a zero subtotal.
    if (!OpenRecordset(rs, QStringLiteral("select distinct dwbm from tblxm where nd<=?"), {year.toInt()}, Db::Survey))
        return false;
    units.clear();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        units.insert(rs.text(QStringLiteral("dwbm")).trimmed());
    return true;
}

bool FillSurveyStatistics(Workbook &workbook, const SurveyStatisticsRequest &request, QString *error)
{
    QString ignored;
    // Without an error pointer the messages go to a local string, so the code below can write to
    // message unconditionally.
    QString &message = error ? *error : ignored;
    message.clear();
    // Codes and names that differ in count are rejected like an empty choice.
    if (request.divisionCodes.isEmpty() || request.divisionNames.size() != request.divisionCodes.size()) {
        message = QStringLiteral("请选择待查询行政区划");
        return false;
    }
    Recordset items;
    Recordset achievements;
    QSet<QString> unitsWithItems;
    if (!OpenSurveyItems(items, request) || !OpenUnitsWithItems(unitsWithItems, request.year)) {
        // On a failed statement the template is still opened into the workbook before false is
        // returned.
        ReportTemplate::open(workbook, request.templateName, TemplateStyle::Statistical);
        message = WithDamageHint(QStringLiteral("清查项目查询无法执行"));
        return false;
    }
    if (!OpenSurveyAchievements(achievements)) {
        ReportTemplate::open(workbook, request.templateName, TemplateStyle::Statistical);
        message = WithDamageHint(QStringLiteral("立项项目查询无法执行"));
        return false;
    }
    // The recordsets and the set live in this frame and outlive source, which holds them by
    // reference.
    SurveySource source(items, achievements, unitsWithItems);
    const int code = FillDivisionSheets(
        workbook, {request.templateName, request.year, request.divisionCodes, request.divisionNames, request.progress},
        source, &message);
    // Any other result from FillDivisionSheets counts as failure, with message holding what it
    // wrote.
    return code == StatisticalFilled;
}

} // namespace kv
