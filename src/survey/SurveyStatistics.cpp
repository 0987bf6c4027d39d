#include "survey/SurveyStatistics.h"

#include "component/Formula.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/DatabaseHealth.h"
#include "core/Helpers.h"
#include "reports/FieldRule.h"
#include "reports/RecordIndex.h"
#include "reports/ReportTemplate.h"
#include "reports/StatisticalFill.h"
#include "reports/TemplateRoutines.h"
#include "reports/UnitTableFill.h"

namespace kv {

namespace {

const QString kCentralCode = QStringLiteral("000000");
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

QVariant achievement(const RowContext &context, const QString &column)
{
    const Recordset *rs = context.achievements;
    if (!rs || rs->eof() || rs->bof())
        return QVariant(); // no approved project: written as 0
    return rs->value(column);
}

FieldSet rowKeys(const RowContext &context)
{
    // Decimal places come with the repeating row's format, which every copied row keeps.
    auto fromItem = [](const QString &key, const QString &column) { return FieldRule::number(key, column); };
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

// One unit of a division with the bookmarks of its items.
struct UnitBlock
{
    QString code;
    QString name;
    QList<int> items;
};

QList<UnitBlock> unitBlocks(const Recordset &units, const RecordIndex &itemsByUnit)
{
    QList<UnitBlock> blocks;
    Recordset cursor = units.clone();
    for (cursor.moveFirst(); !cursor.eof(); cursor.moveNext()) {
        const QString code = cursor.text(QStringLiteral("dwbm")).trimmed();
        const QList<int> items = itemsByUnit.bookmarks({code});
        if (!items.isEmpty()) // a unit without items up to the year is left out
            blocks.append({code, cursor.text(QStringLiteral("dwmc")), items});
    }
    return blocks;
}

struct ColumnRoles
{
    QList<int> numeric;      // columns summed in subtotals
    QList<int> achievements; // columns coloured as achievements
    int label = 1;           // where "小计" is written
};

// The float row tells which column holds what.
ColumnRoles columnRoles(const Workbook &book, int sheet, int floatRow)
{
    ColumnRoles roles;
    for (int c = 1; c < book.columnCount(sheet); ++c) {
        const QString key = book.cellText(c, floatRow, sheet).trimmed();
        if (key.endsWith(QStringLiteral("HM】")) || key.endsWith(QStringLiteral("XM】")))
            roles.numeric << c;
        if (kAchievementKeys.contains(key))
            roles.achievements << c;
        if (key == QStringLiteral("【DWMC】"))
            roles.label = c;
    }
    return roles;
}

void writeSubtotalRow(Workbook &book, int sheet, int row, const ColumnRoles &roles, int colour)
{
    book.setCellNote(1, row, sheet, kRecordMarker);
    for (int c = 1; c < book.columnCount(sheet); ++c) {
        if (book.cellText(c, row, sheet).contains(PlaceholderMark))
            book.setCellText(c, row, sheet, QString());
        book.setCellBackColour(c, row, sheet, colour);
    }
    book.setCellText(roles.label, row, sheet, QStringLiteral("小计"));
}

void writeSubtotalFormulas(Workbook &book, int sheet, int row, int firstItemRow, const ColumnRoles &roles)
{
    for (int c : roles.numeric) {
        const QString letters = Formula::columnName(c);
        book.setFormula(c, row, sheet, QStringLiteral("SUM(%1%2:%1%3)").arg(letters).arg(firstItemRow).arg(row - 1));
        book.markFormula(c, row, sheet, true);
    }
}

// The repeating row is coloured once before it is copied, so every item row carries its colours.
void colourFloatRow(Workbook &book, int sheet, int floatRow, const ColumnRoles &roles)
{
    const int item = CellColourIndex(book, kItemColour);
    const int achieved = CellColourIndex(book, kAchievementColour);
    for (int c = 1; c < book.columnCount(sheet); ++c)
        book.setCellBackColour(c, floatRow, sheet, roles.achievements.contains(c) ? achieved : item);
}

// Each item is counted once in its row and once in its unit's subtotal, so the grand total over the whole list
// is half the column sum; this keeps the total one short formula however many units the division has.
void halveGrandTotals(Workbook &book, int sheet, int floatRow, int count)
{
    const int lastListRow = floatRow + count - 1;
    for (int r = lastListRow + 1; r < book.rowCount(sheet); ++r) {
        for (int c = 1; c < book.columnCount(sheet); ++c) {
            const QString formula = book.formula(c, r, sheet);
            const QString listSum =
                QStringLiteral("SUM(%1%2:%1%3)").arg(Formula::columnName(c)).arg(floatRow).arg(lastListRow);
            if (formula == listSum)
                book.setFormula(c, r, sheet, listSum + QStringLiteral("/2"));
        }
    }
}

// What a division's sheet still needs once every sheet has its rows: the formulas.
struct FilledSheet
{
    int floatRow = 0;
    int count = 0;
    bool haveFormula = false;
    ColumnRoles roles;
    QList<QPair<int, int>> subtotals; // (first item row, subtotal row)
};

// Rows are written for every sheet before any formula: inserting rows into one sheet then never has to move
// the formulas of the sheets already filled.
void applyFormulas(Workbook &book, int sheet, const FilledSheet &filled)
{
    for (const auto &[first, row] : filled.subtotals)
        writeSubtotalFormulas(book, sheet, row, first, filled.roles);
    if (filled.haveFormula) {
        ApplyTotals(book, sheet, filled.floatRow, filled.count);
        if (filled.count > 0)
            halveGrandTotals(book, sheet, filled.floatRow, filled.count);
    }
}

// Sheet i serves division i.
bool fillDivision(Workbook &book, int sheet, const SurveyStatisticsRequest &request, Recordset &items,
                  const RecordIndex &itemsByUnit, Recordset &achievements, const RecordIndex &achievementIndex,
                  FilledSheet *filled, QString *error)
{
    const QString &code = request.divisionCodes.at(sheet);
    const QString &name = request.divisionNames.at(sheet);
    book.setCurrentSheet(sheet);
    book.setSheetLabel(sheet, name);
    Recordset units;
    if (!OpenDivisionUnits(units, code)) {
        *error = WithDamageHint(QStringLiteral("“%1”的单位查询无法执行").arg(name));
        return false;
    }
    const TemplateProperties properties = ReadTemplateProperties(book, sheet);
    const int floatRow = properties.floatRow;
    if (floatRow < 1 || floatRow >= book.rowCount(sheet)) {
        *error = QStringLiteral("报表模板没有可用的重复行（FloatRow）");
        return false;
    }
    const ColumnRoles roles = columnRoles(book, sheet, floatRow);
    PrepareFixedRows(book, sheet, floatRow, {request.year, code, name});

    const QList<UnitBlock> blocks = unitBlocks(units, itemsByUnit);
    int count = 0;
    for (const UnitBlock &block : blocks)
        count += int(block.items.size()) + 1;
    if (count == 0) {
        ClearFloatRow(book, sheet, floatRow);
    } else {
        colourFloatRow(book, sheet, floatRow, roles);
        ExpandFloatRow(book, sheet, floatRow, count);
    }
    const int subtotalColour = CellColourIndex(book, kSubtotalColour);

    RowContext context;
    context.achievements = &achievements;
    const FieldSet keys = rowKeys(context);
    int row = floatRow;
    for (const UnitBlock &block : blocks) {
        context.unitName = block.name;
        const int firstItemRow = row;
        for (int bookmark : block.items) {
            items.setBookmark(bookmark);
            achievementIndex.find(achievements, {block.code, items.text(QStringLiteral("xmls1"))});
            WriteFloatRow(book, sheet, row, items, keys);
            ++row;
        }
        filled->subtotals.append({firstItemRow, row});
        writeSubtotalRow(book, sheet, row++, roles, subtotalColour);
    }
    filled->floatRow = floatRow;
    filled->count = count;
    filled->haveFormula = properties.haveFormula;
    filled->roles = roles;
    return true;
}

} // namespace

bool OpenSurveyItems(Recordset &items, const SurveyStatisticsRequest &request)
{
    QString sql = QStringLiteral(
        "select XMLS as xmls1,QJBH as qjbh1,DWBM as dwbm1,XMMC as xmmc1, DAZL as zlsl1,YNQJSL as ynqjsl1,"
        "YIQJSL as yiqjsl1,DQJSL as dqjsl1, ZYSBJF+SJSBJF+QTJF as hejf1, ZYSBJF as zyjf1, SJSBJF as sjjf1, "
        "QTJF as qtjf1, ND as nd1 from tblxm where ND<=?");
    QVariantList values = {request.year.toInt()};
    if (!request.nameFilter.trimmed().isEmpty()) {
        sql += QStringLiteral(" and XMMC like ?");
        values << QStringLiteral("%") + request.nameFilter.trimmed() + QStringLiteral("%");
    }
    if (!request.serialFilter.trimmed().isEmpty()) {
        sql += QStringLiteral(" and CONVERT(VARchar(20), XMLS) like ?");
        values << QStringLiteral("%") + request.serialFilter.trimmed() + QStringLiteral("%");
    }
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
    if (divisionCode == kCentralCode)
        return OpenRecordset(units, QStringLiteral("select DWBM,DWMC from tbldw order by dwbm"));
    const int length = DivisionPrefixLength(divisionCode);
    return OpenRecordset(units,
                         QStringLiteral("select a.DWBM as DWBM, a.DWMC as DWMC from tbldw a, tblxzqh b "
                                        "where a.xzqhbm=b.xzqhbm and SUBSTRING(a.xzqhbm, 1, ?)=? "
                                        "and b.JHDL=(select jhdl from tblxzqh where xzqhbm=?) order by a.dwbm"),
                         {length, divisionCode.left(length), divisionCode});
}

bool FillSurveyStatistics(Workbook &workbook, const SurveyStatisticsRequest &request, QString *error)
{
    QString ignored;
    QString &message = error ? *error : ignored;
    message.clear();
    const int divisions = int(request.divisionCodes.size());
    if (divisions == 0 || request.divisionNames.size() != divisions) {
        message = QStringLiteral("请选择待查询行政区划");
        return false;
    }
    if (!ReportTemplate::open(workbook, request.templateName, TemplateStyle::Statistical, &message))
        return false;
    Recordset items;
    Recordset achievements;
    if (!OpenSurveyItems(items, request)) {
        message = WithDamageHint(QStringLiteral("清查项目查询无法执行"));
        return false;
    }
    if (!OpenSurveyAchievements(achievements)) {
        message = WithDamageHint(QStringLiteral("立项项目查询无法执行"));
        return false;
    }
    // Built once: every item then finds its unit's rows and its achievements in O(1).
    const RecordIndex itemsByUnit(items, {QStringLiteral("dwbm1")});
    const RecordIndex achievementIndex(achievements, {QStringLiteral("dwbm"), QStringLiteral("toqcid")});

    const int sheets = PrepareDivisionSheets(workbook, divisions);
    const int last = sheets == 1 ? 1 : sheets - 1;
    request.progress.range(0, last);
    QList<FilledSheet> filled(sheets);
    for (int i = 0; i < sheets; ++i) {
        request.progress.value(i);
        if (!fillDivision(workbook, i, request, items, itemsByUnit, achievements, achievementIndex, &filled[i],
                          &message))
            return false;
    }
    for (int i = 0; i < sheets; ++i)
        applyFormulas(workbook, i, filled.at(i));
    workbook.recalculate();
    request.progress.value(last);
    workbook.setCurrentSheet(0);
    return true;
}

} // namespace kv
