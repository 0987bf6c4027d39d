/*
 * Builds each chosen division's process figures from SQL and writes them into the process table
 * template. One aggregate statement, assembled once from the stage and kind tables, yields one
 * record per division; LoadProcessRow joins it with the control number into a ProcessRow under
 * upper-case names and adds the derived summary columns. FillProcessTable loads every division
 * first, then grows the template's float row, writes the rows through the key set that matches the
 * template, and adds totals. ChartSeriesOf reads the same rows, so table and chart show the same
 * figures.
 */
#include "reports/ProcessStatistics.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/DatabaseHealth.h"
#include "core/Helpers.h"
#include "reports/FieldRule.h"
#include "reports/ReportTemplate.h"
#include "reports/StatisticalFill.h"

#include <QFileInfo>

namespace kv {

namespace {

// A review stage: the prefix of its column names, its pass condition and the amount it approves.
struct Stage
{
    const char *name;
    const char *passed;
    const char *amount;
};

// Each stage crossed with each kind gives a count and an amount, so these three stages make 18 of
// the aggregates; their order fixes the order of those columns and of the statistics table's keys.
constexpr Stage kStages[] = {
    {"SJ", "a.SFZC='1'", "a.SJHDZYJF"},
    {"ZJ", "a.ZYZJSFZC='1'", "a.ZJHDJF"},
    {"ZY", "a.ZYSFZC='1'", "a.ZYZZHDJF"},
};

// All kinds, rescue, protection.
struct Kind
{
    const char *name;
    const char *condition;
};

// A kind's condition is appended to a stage's pass condition, so it begins with " and "; the empty
// one for HJ takes every project the stage passed.
constexpr Kind kKinds[] = {
    {"HJ", ""},
    {"QJ", " and a.qjbh='0'"},
    {"BH", " and a.qjbh='1'"},
};

QString sumWhen(const QString &condition, const QString &column, const QString &alias)
{
    // A case without else gives NULL for other rows, which sum skips; over no matching row the sum
    // is NULL, not 0.
    return QStringLiteral("sum(case when %1 then %2 end) as %3").arg(condition, column, alias);
}

QString countWhen(const QString &condition, const QString &alias)
{
    // count skips the NULLs the case yields for non-matching rows, so this counts the projects
    // meeting the condition, and gives 0 when none do.
    return QStringLiteral("count(case when %1 then a.XMLS end) as %2").arg(condition, alias);
}

// The columns of the grouped statement: per stage and kind the count and amount, then the stage's extras.
QStringList aggregateColumns()
{
    QStringList columns;
    for (const Stage &stage : kStages) {
        const QString name = QLatin1String(stage.name);
        for (const Kind &kind : kKinds) {
            const QString condition = QLatin1String(stage.passed) + QLatin1String(kind.condition);
            const QString kindName = QLatin1String(kind.name);
            // Aliases are C + stage + kind + XMS for counts and stage + kind + JFS for amounts:
            // stage ZJ with kind QJ gives CZJQJXMS and ZJQJJFS over "a.ZYZJSFZC='1' and
            // a.qjbh='0'".
            columns << countWhen(condition, QLatin1Char('C') + name + kindName + QStringLiteral("XMS"))
                    << sumWhen(condition, QLatin1String(stage.amount), name + kindName + QStringLiteral("JFS"));
        }
    }
    // The extras: local funds split into provincial and other parts and the quantities by kind,
    // under the province's pass condition, then the quantities passed at the expert and central
    // stages.
    const QString province = QLatin1String(kStages[0].passed);
    columns << sumWhen(province, QStringLiteral("a.SJHDSJJF"), QStringLiteral("SJHDSJJF"))
            << sumWhen(province, QStringLiteral("a.SJHDQTJF"), QStringLiteral("SJHDQTJF"))
            << sumWhen(province + QLatin1String(kKinds[1].condition), QStringLiteral("a.SL"), QStringLiteral("SJSLQJ"))
            << sumWhen(province + QLatin1String(kKinds[2].condition), QStringLiteral("a.SL"), QStringLiteral("SJSLBH"))
            << sumWhen(QLatin1String(kStages[1].passed), QStringLiteral("a.SL"), QStringLiteral("ZJSL"))
            << sumWhen(QLatin1String(kStages[2].passed), QStringLiteral("a.SL"), QStringLiteral("ZYSL"));
    return columns;
}

const QString &figuresStatementPattern()
{
    // Projects passed by no stage add nothing to any column: they are left out before grouping.
    static const QString pattern = QStringLiteral("select %1 from %2 a, tbldw b, tblxzqh c where a.dwbm=b.dwbm "
                                                  "and substr(b.xzqhbm, 1, ?)=? and b.xzqhbm=c.xzqhbm "
                                                  "and (a.SFZC='1' or a.ZYZJSFZC='1' or a.ZYSFZC='1') "
                                                  "and c.jhdl=(select jhdl from tblxzqh where xzqhbm=?)")
                                       .arg(aggregateColumns().join(QStringLiteral(", ")), QStringLiteral("%1"));
    return pattern;
}

// Local funds approved by the province: the provincial and the other funds; a part nobody entered counts as
// nothing rather than hiding the other part.
QVariant localFunds(const QVariant &provincial, const QVariant &other)
{
    // Example: 12 and NULL give 12.0, since a null QVariant converts to 0; only when both are NULL
    // is the result NULL.
    if (provincial.isNull() && other.isNull())
        return QVariant();
    return provincial.toDouble() + other.toDouble();
}

// Row keys of the two tables. The statistics table shows 0 for a sum over nothing, the summary leaves its
// amounts empty; the control number is empty in both when the division has none.
FieldSet rowKeys(bool summary)
{
    QList<FieldRule> rules = {
        FieldRule::number(QStringLiteral("【NO】"), QStringLiteral("NO")),
        FieldRule::text(QStringLiteral("【ADMDIVNAME】"), QStringLiteral("ADMDIVNAME")),
        FieldRule::text(QStringLiteral("【ADMDIVID】"), QStringLiteral("ADMDIVID")),
        FieldRule::number(QStringLiteral("【KZS】"), QStringLiteral("KZS")),
    };
    // The summary keys carry no zeroWhenNull, so its amounts stay empty when NULL, while the
    // statistics keys below turn NULL into 0.
    if (summary) {
        for (const char *key : {"SJSBJF", "ZJHDJF", "ZYZZHDJF"})
            rules << FieldRule::number(QStringLiteral("【%1】").arg(QLatin1String(key)), QLatin1String(key));
        return FieldSet(rules);
    }
    // Key order mirrors aggregateColumns, then DFTRS (derived in LoadProcessRow) and the extra
    // quantities; SJHDSJJF and SJHDQTJF are keys of neither table.
    QStringList keys;
    for (const Stage &stage : kStages)
        for (const Kind &kind : kKinds)
            keys << QLatin1Char('C') + QLatin1String(stage.name) + QLatin1String(kind.name) + QStringLiteral("XMS")
                 << QLatin1String(stage.name) + QLatin1String(kind.name) + QStringLiteral("JFS");
    keys << QStringLiteral("DFTRS") << QStringLiteral("SJSLQJ") << QStringLiteral("SJSLBH") << QStringLiteral("ZJSL")
         << QStringLiteral("ZYSL");
    for (const QString &key : keys)
        rules << FieldRule::number(QStringLiteral("【%1】").arg(key), key).zeroWhenNull();
    return FieldSet(rules);
}

Recordset recordsOf(const QList<ProcessRow> &rows)
{
    QVector<QVector<QVariant>> data;
    for (const ProcessRow &row : rows)
        data.append(QVector<QVariant>(row.values.begin(), row.values.end()));
    // Field names come from the first row; each row from LoadProcessRow has the same fields in the
    // same order. With no rows the recordset has neither fields nor records.
    return Recordset(rows.isEmpty() ? QStringList() : rows.first().fields, data);
}

double orZero(const QVariant &value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

} // namespace

bool IsProcessSummary(const QString &templateName)
{
    return QFileInfo(templateName).fileName() == ProcessSummaryTemplate;
}

ReportQuery ProcessFiguresQuery(const QString &divisionCode, const QString &year)
{
    // The parameter list follows the order of the ? in the statement: prefix length, prefix, then
    // the full code for the division's jhdl.
    const int length = DivisionPrefixLength(divisionCode);
    return {figuresStatementPattern().arg(YearTable(QStringLiteral("tblxm"), year)),
            {length, divisionCode.left(length), divisionCode}};
}

ReportQuery ControlNumberQuery(const QString &divisionCode, const QString &year)
{
    return {QStringLiteral("select kzs from %1 where xzqhbm=?").arg(YearTable(QStringLiteral("tblkzs"), year)),
            {divisionCode}};
}

QVariant ProcessRow::value(const QString &field) const
{
    const qsizetype at = fields.indexOf(field);
    // A field that is not there reads as a null QVariant, the same as a sum over nothing.
    return at < 0 ? QVariant() : values.at(at);
}

bool LoadProcessRow(int number, const QString &code, const QString &name, const QString &year, ProcessRow *row,
                    QString *error)
{
    Recordset control, figures;
    // Both statements are opened before the row is touched, so a failure leaves `row` as it was.
    if (!ControlNumberQuery(code, year).open(control) || !ProcessFiguresQuery(code, year).open(figures)) {
        *error = WithDamageHint(QStringLiteral("“%1”的统计查询无法执行").arg(name));
        return false;
    }
    row->fields = {QStringLiteral("NO"), QStringLiteral("ADMDIVNAME"), QStringLiteral("ADMDIVID"),
                   QStringLiteral("KZS")};
    control.moveFirst();
    // With no control-number record KZS stays NULL rather than 0.
    row->values = {number, name, code, control.eof() ? QVariant() : control.value(QStringLiteral("kzs"))};
    figures.moveFirst();
    for (const QString &field : figures.fieldNames()) {
        // Upper-cased so the names match the upper-case row keys whatever case the result reports.
        row->fields << field.toUpper();
        row->values << figures.value(field);
    }
    // These lookups read the figures just appended, so they must come after the loop.
    const QVariant funds = localFunds(row->value(QStringLiteral("SJHDSJJF")), row->value(QStringLiteral("SJHDQTJF")));
    // The summary's amounts are the stage totals over all kinds.
    row->fields << QStringLiteral("DFTRS") << QStringLiteral("SJSBJF") << QStringLiteral("ZJHDJF")
                << QStringLiteral("ZYZZHDJF");
    // The summary's three amounts copy each stage's all-kinds (HJ) total.
    row->values << funds << row->value(QStringLiteral("SJHJJFS")) << row->value(QStringLiteral("ZJHJJFS"))
                << row->value(QStringLiteral("ZYHJJFS"));
    return true;
}

bool FillProcessTable(Workbook &workbook, const ProcessRequest &request, QList<ProcessRow> *rows, QString *error)
{
    rows->clear();
    // Codes and names are paired by index, so a count mismatch is rejected like an empty choice.
    if (request.divisionCodes.isEmpty() || request.divisionCodes.size() != request.divisionNames.size()) {
        *error = QStringLiteral("请选择待查询行政区划");
        return false;
    }
    if (!ReportTemplate::open(workbook, request.templateName, TemplateStyle::Statistical, error))
        return false;
    const TemplateProperties properties = ReadTemplateProperties(workbook, 0);
    const int floatRow = properties.floatRow;
    // The float row must leave at least one row above it and lie inside the sheet.
    if (floatRow < 1 || floatRow >= workbook.rowCount(0)) {
        *error = QStringLiteral("报表模板“%1”没有可用的重复行（FloatRow）")
                     .arg(QFileInfo(ReportTemplate::path(request.templateName)).fileName());
        return false;
    }

    const int count = int(request.divisionCodes.size());
    request.progress.range(0, count);
    // Every division is loaded before the sheet is changed further; a failing division stops the
    // fill with the rows loaded so far left in `rows`.
    for (int i = 0; i < count; ++i) {
        request.progress.value(i);
        ProcessRow row;
        if (!LoadProcessRow(i + 1, request.divisionCodes.at(i), request.divisionNames.at(i), request.year, &row, error))
            return false;
        rows->append(row);
    }

    PrepareFixedRows(workbook, 0, floatRow, {request.year, QString(), QString()});
    // The float row becomes `count` rows starting at floatRow, which the loop below writes in the
    // order chosen.
    ExpandFloatRow(workbook, 0, floatRow, count);
    const FieldSet keys = rowKeys(IsProcessSummary(request.templateName));
    Recordset records = recordsOf(*rows);
    int row = floatRow;
    for (records.moveFirst(); !records.eof(); records.moveNext())
        WriteFloatRow(workbook, 0, row++, records, keys, NullPolicy::Empty);
    // Totals become formulas only when the template asks for them; recalculate then computes them
    // with the sheet's other formulas.
    if (properties.haveFormula)
        ApplyTotals(workbook, 0, floatRow, {count, false});
    // The rows above the division rows become the sheet's heading rows.
    if (floatRow > 1)
        workbook.sheet(0).setHeadingRows(1, floatRow - 1);
    workbook.recalculate();
    request.progress.value(count);
    return true;
}

ProcessChartSeries ChartSeriesOf(const QList<ProcessRow> &rows)
{
    ProcessChartSeries series;
    for (const ProcessRow &row : rows) {
        series.divisions << row.value(QStringLiteral("ADMDIVNAME")).toString();
        // NULL reads as 0 so that each division still gets a bar, of zero height.
        series.controlNumbers << orZero(row.value(QStringLiteral("KZS")));
        series.provincial << orZero(row.value(QStringLiteral("SJSBJF")));
        series.expert << orZero(row.value(QStringLiteral("ZJHDJF")));
        series.central << orZero(row.value(QStringLiteral("ZYZZHDJF")));
    }
    return series;
}

} // namespace kv
