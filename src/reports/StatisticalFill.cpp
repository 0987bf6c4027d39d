#include "reports/StatisticalFill.h"

#include "component/Workbook.h"
#include "core/DatabaseHealth.h"
#include "reports/ReportTemplate.h"
#include "reports/TemplateRoutines.h"
#include "reports/UnitTableFill.h"

#include <QFileInfo>

#include <algorithm>

namespace kv {

namespace {

const QString kFixedRow = QStringLiteral("N");
const QString kRecordRow = QStringLiteral("Y");
const QString kFsumStart = QStringLiteral("【FSUM(");
const QString kFsumEnd = QStringLiteral(")】");

bool usableFloatRow(const Workbook &workbook, int sheet, int floatRow)
{
    return floatRow >= 1 && floatRow < workbook.rowCount(sheet);
}

// The formula a total cell receives, or an empty text for an empty list.
QString totalFormula(const QString &reference, int floatRow, int count)
{
    const int row = ReferenceRow(reference);
    if (row == floatRow)
        return count > 0
                   ? QStringLiteral("SUM(%1:%2)").arg(reference, ReferenceWithRow(reference, floatRow + count - 1))
                   : QString();
    // A row below the list moved down with the rows the list grew by; references to other sheets keep theirs.
    if (row > floatRow && count > 1 && !reference.contains(QLatin1Char('!')))
        return ReferenceWithRow(reference, row + count - 1);
    return reference;
}

QString templateFileName(const QString &name)
{
    return QFileInfo(ReportTemplate::path(name)).fileName();
}

} // namespace

TemplateProperties ReadTemplateProperties(const Workbook &workbook, int sheet)
{
    TemplateProperties properties;
    bool ok = false;
    const double floatRow =
        ReadTemplateProperty(workbook, QStringLiteral("FloatRow"), 1, 1, sheet).trimmed().toDouble(&ok);
    properties.floatRow = ok && floatRow >= 1 && floatRow < Sheet::MaxRows ? int(floatRow) : 0;
    properties.haveFormula =
        ReadTemplateProperty(workbook, QStringLiteral("HaveFormula"), 1, 1, sheet).trimmed() == QLatin1String("Y");
    return properties;
}

QString ReplaceInlineTokens(const QString &text, const InlineTokens &tokens)
{
    const std::pair<QString, QString> replacements[] = {
        {QStringLiteral("【YEAR】"), tokens.year + QStringLiteral("年")},
        {QStringLiteral("【ADMDIVTYPE】"), DivisionTypeLabel(tokens.divisionCode)},
        {QStringLiteral("【ADMDIVNAME】"), tokens.divisionName},
        {QStringLiteral("【ADMDIVID】"), tokens.divisionCode},
    };
    for (const auto &[token, value] : replacements)
        if (text.contains(token))
            return QString(text).replace(token, value);
    return text;
}

int PrepareDivisionSheets(Workbook &workbook, int divisions)
{
    if (divisions > 1) {
        workbook.insertSheets(1, divisions - 1);
        for (int i = 1; i < workbook.sheetCount() && i < divisions; ++i) {
            workbook.copySheet(i, 0);
            ReportTemplate::prepareSheet(workbook, i);
        }
    }
    workbook.setShowSheetTabs(workbook.sheetCount() > 1);
    return std::min(divisions, workbook.sheetCount());
}

void ClearFloatRow(Workbook &workbook, int sheet, int floatRow)
{
    for (int c = 1; c < workbook.columnCount(sheet); ++c)
        if (workbook.cellText(c, floatRow, sheet).contains(PlaceholderMark))
            workbook.setCellText(c, floatRow, sheet, QString());
}

void PrepareFixedRows(Workbook &workbook, int sheet, int floatRow, const InlineTokens &tokens)
{
    const int rows = workbook.rowCount(sheet);
    const int columns = workbook.columnCount(sheet);
    for (int r = 1; r < rows; ++r) {
        if (r == floatRow)
            continue;
        workbook.setCellNote(1, r, sheet, kFixedRow);
        for (int c = 1; c < columns; ++c) {
            const QString original = workbook.cellText(c, r, sheet);
            const QString text = original.trimmed();
            if (text.isEmpty() || !text.contains(PlaceholderMark))
                continue;
            const QString replaced = ReplaceInlineTokens(text, tokens);
            if (replaced != original)
                workbook.setCellText(c, r, sheet, replaced);
        }
    }
}

void ExpandFloatRow(Workbook &workbook, int sheet, int floatRow, int count)
{
    if (count <= 1 || !usableFloatRow(workbook, sheet, floatRow))
        return;
    workbook.setCurrentSheet(sheet);
    workbook.selectRange(1, floatRow, workbook.columnCount(sheet) - 1, floatRow);
    workbook.copy();
    workbook.pasteInsert(1, floatRow + 1, count - 1);
}

void WriteFloatRow(Workbook &workbook, int sheet, int row, const Recordset &record, const FieldSet &rowKeys)
{
    workbook.setCellNote(1, row, sheet, kRecordRow);
    const int columns = workbook.columnCount(sheet);
    for (int c = 1; c < columns; ++c) {
        const QString text = workbook.cellText(c, row, sheet);
        if (text.isEmpty())
            continue;
        if (const FieldRule *rule = rowKeys.find(text.trimmed()))
            WriteField(workbook, c, row, sheet, *rule, record, NullPolicy::ZeroForNumbers);
    }
}

void ApplyTotals(Workbook &workbook, int sheet, int floatRow, int count)
{
    const int rows = workbook.rowCount(sheet);
    const int columns = workbook.columnCount(sheet);
    for (int r = 1; r < rows; ++r) {
        if (workbook.cellNote(1, r, sheet) != kFixedRow)
            continue;
        for (int c = 1; c < columns; ++c) {
            const QString text = workbook.cellText(c, r, sheet);
            if (!text.contains(PlaceholderMark))
                continue;
            if (!text.contains(kFsumStart)) {
                workbook.setCellText(c, r, sheet, QString());
                continue;
            }
            const QString reference = QString(text).remove(kFsumStart).remove(kFsumEnd).trimmed();
            if (!IsValidReference(reference))
                continue; // left as the template has it
            const QString formula = totalFormula(reference, floatRow, count);
            if (formula.isEmpty())
                workbook.setCellText(c, r, sheet, QString());
            else
                workbook.setFormula(c, r, sheet, formula);
            workbook.markFormula(c, r, sheet, true);
        }
    }
}

int FillStatistical(Workbook &workbook, const StatisticalReport &report, QString *error)
{
    auto fail = [error](int code, const QString &text) {
        if (error)
            *error = text;
        return code;
    };
    if (error)
        error->clear();
    if (report.divisionCodes.isEmpty() || report.divisionCodes.size() != report.divisionNames.size() || !report.query)
        return fail(StatisticalTemplateMissing, QStringLiteral("没有选择行政区划"));
    QString openError;
    if (!ReportTemplate::open(workbook, report.templateName, TemplateStyle::Statistical, &openError))
        return fail(StatisticalTemplateMissing, openError);

    const int divisions = PrepareDivisionSheets(workbook, int(report.divisionCodes.size()));
    const int last = workbook.sheetCount() == 1 ? 1 : workbook.sheetCount() - 1;
    report.progress.range(0, last);

    int result = StatisticalFilled;
    QStringList defective;
    for (int i = 0; i < divisions; ++i) {
        const QString &code = report.divisionCodes.at(i);
        const QString &name = report.divisionNames.at(i);
        report.progress.value(i);
        workbook.setCurrentSheet(i);
        workbook.setSheetLabel(i, name);

        Recordset records;
        if (!report.query(code, DivisionPrefixLength(code), report.year).open(records)) {
            result = fail(StatisticalQueryFailed, WithDamageHint(QStringLiteral("“%1”的统计查询无法执行").arg(name)));
            break;
        }
        const TemplateProperties properties = ReadTemplateProperties(workbook, i);
        PrepareFixedRows(workbook, i, properties.floatRow, {report.year, code, name});
        const int count = records.recordCount();
        const bool hasFloatRow = usableFloatRow(workbook, i, properties.floatRow);
        if (count > 0 && !hasFloatRow) {
            // Nowhere to write the records: leave the sheet without them and without raw placeholders.
            ClearPlaceholders(workbook, i);
            defective << workbook.sheetLabel(i);
            continue;
        }
        if (count == 0) {
            if (hasFloatRow)
                ClearFloatRow(workbook, i, properties.floatRow);
        } else {
            ExpandFloatRow(workbook, i, properties.floatRow, count);
            int row = properties.floatRow;
            for (records.moveFirst(); !records.eof(); records.moveNext())
                WriteFloatRow(workbook, i, row++, records, report.rowKeys);
        }
        if (properties.haveFormula)
            ApplyTotals(workbook, i, properties.floatRow, count);
        workbook.recalculate();
    }

    report.progress.value(last);
    workbook.setCurrentSheet(0);
    if (result == StatisticalFilled && !defective.isEmpty())
        result = fail(StatisticalDefectiveSheet,
                      QStringLiteral("报表模板“%1”的工作表“%2”没有可用的重复行（FloatRow），其记录未写入")
                          .arg(templateFileName(report.templateName), defective.join(QStringLiteral("”、“"))));
    return result;
}

} // namespace kv
