/*
 * Fills a statistical template with one sheet per chosen division. FillDivisionSheets opens the
 * template and copies its first sheet once for each extra division. For each sheet it reads
 * FloatRow and HaveFormula from cell (1, 1), loads the division's records through a
 * DivisionSource, replaces inline tokens on the fixed rows, copies the float row once per record
 * and writes the fields into the copies. Totals are applied in a second pass once every sheet has
 * been written, and the workbook is recalculated once at the end. The column-1 notes "N" and "Y"
 * mark fixed rows and record rows, and ApplyTotals only touches rows noted "N". FillStatistical is
 * the statement-driven case, with QuerySource supplying one record per list row.
 */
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

// Column-1 cell notes: "N" marks a fixed row (PrepareFixedRows) and "Y" a record row
// (WriteFloatRow).
const QString kFixedRow = QStringLiteral("N");
const QString kRecordRow = QStringLiteral("Y");
// A fixed-row placeholder of the form 【FSUM(reference)】 becomes a total formula in ApplyTotals.
const QString kFsumStart = QStringLiteral("【FSUM(");
const QString kFsumEnd = QStringLiteral(")】");

bool usableFloatRow(const Workbook &workbook, int sheet, int floatRow)
{
    // Row 0 is the hidden header row, so a float row must be at least 1 and inside the sheet.
    return floatRow >= 1 && floatRow < workbook.rowCount(sheet);
}

// The formula a total cell receives, or an empty text for an empty list.
QString totalFormula(const QString &reference, int floatRow, const DivisionList &list)
{
    // Example: a reference on row 5, with floatRow 5 and 3 records, sums rows 5 to 7; a reference
    // on row 9 moves to row 11, because the list grew by 2 rows.
    const int row = ReferenceRow(reference);
    const int count = list.rows;
    if (row == floatRow) {
        // An empty list gives an empty text, which ApplyTotals writes as a blank cell.
        if (count <= 0)
            return QString();
        const QString sum =
            QStringLiteral("SUM(%1:%2)").arg(reference, ReferenceWithRow(reference, floatRow + count - 1));
        // Each record is in the list twice, once in its row and once in its block's subtotal.
        return list.subtotalled ? sum + QStringLiteral("/2") : sum;
    }
    // A row below the list moved down with the rows the list grew by; references to other sheets keep theirs.
    if (row > floatRow && count > 1 && !reference.contains(QLatin1Char('!')))
        return ReferenceWithRow(reference, row + count - 1);
    return reference;
}

QString templateFileName(const QString &name)
{
    // Used only to name the template in the defective-sheet message.
    return QFileInfo(ReportTemplate::path(name)).fileName();
}

} // namespace

TemplateProperties ReadTemplateProperties(const Workbook &workbook, int sheet)
{
    TemplateProperties properties;
    bool ok = false;
    const double floatRow =
        ReadTemplateProperty(workbook, QStringLiteral("FloatRow"), 1, 1, sheet).trimmed().toDouble(&ok);
    // A non-numeric value, or one below 1 or at least MaxRows, gives 0, which usableFloatRow
    // rejects; a fraction is truncated, so "4.7" gives 4.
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
    // Replaces every occurrence of the first token found in the text, then stops; any other token
    // in the same text is left as it is.
    for (const auto &[token, value] : replacements)
        if (text.contains(token))
            return QString(text).replace(token, value);
    return text;
}

int PrepareDivisionSheets(Workbook &workbook, int divisions)
{
    // With a single division, only the template sheet is used.
    if (divisions > 1) {
        workbook.insertSheets(1, divisions - 1);
        for (int i = 1; i < workbook.sheetCount() && i < divisions; ++i) {
            // Each added sheet is a copy of sheet 0 while it is still the unfilled template, which
            // is why FillDivisionSheets calls this before filling any sheet.
            workbook.copySheet(i, 0);
            ReportTemplate::prepareSheet(workbook, i);
        }
    }
    workbook.setShowSheetTabs(workbook.sheetCount() > 1);
    // If fewer sheets exist than divisions, the count returned limits the fill and the remaining
    // divisions are dropped.
    return std::min(divisions, workbook.sheetCount());
}

void ClearFloatRow(Workbook &workbook, int sheet, int floatRow)
{
    // Only placeholder cells are cleared; fixed text in the float row stays.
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
        // Every row except the float row gets the "N" note, even rows without placeholders;
        // ApplyTotals looks for FSUM cells only in rows with this note.
        workbook.setCellNote(1, r, sheet, kFixedRow);
        for (int c = 1; c < columns; ++c) {
            const QString original = workbook.cellText(c, r, sheet);
            const QString text = original.trimmed();
            // The trimmed text goes to ReplaceInlineTokens, so a placeholder cell with blanks
            // around it is written back trimmed even when no token matched.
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
    // A single record fits in the float row itself; for 4 records, 3 copies are inserted below it.
    if (count <= 1 || !usableFloatRow(workbook, sheet, floatRow))
        return;
    // Copy and paste act on the current sheet's selection, so the sheet is made current first;
    // FillDivisionSheets returns to sheet 0 at the end.
    workbook.setCurrentSheet(sheet);
    workbook.selectRange(1, floatRow, workbook.columnCount(sheet) - 1, floatRow);
    workbook.copy();
    workbook.pasteInsert(1, floatRow + 1, count - 1);
}

void WriteFloatRow(Workbook &workbook, int sheet, int row, const Recordset &record, const FieldSet &rowKeys,
                   NullPolicy nulls)
{
    workbook.setCellNote(1, row, sheet, kRecordRow);
    const int columns = workbook.columnCount(sheet);
    for (int c = 1; c < columns; ++c) {
        const QString text = workbook.cellText(c, row, sheet);
        if (text.isEmpty())
            continue;
        // The copied row's cell text is the field key, matched after trimming; cells whose text
        // matches no key keep it.
        if (const FieldRule *rule = rowKeys.find(text.trimmed()))
            WriteField(workbook, c, row, sheet, *rule, record, nulls);
    }
}

void ApplyTotals(Workbook &workbook, int sheet, int floatRow, const DivisionList &list)
{
    const int rows = workbook.rowCount(sheet);
    const int columns = workbook.columnCount(sheet);
    for (int r = 1; r < rows; ++r) {
        // Only rows noted "N" are handled, so record rows are never turned into formulas.
        if (workbook.cellNote(1, r, sheet) != kFixedRow)
            continue;
        for (int c = 1; c < columns; ++c) {
            const QString text = workbook.cellText(c, r, sheet);
            if (!text.contains(PlaceholderMark))
                continue;
            if (!text.contains(kFsumStart)) {
                // A placeholder left on a fixed row that is not an FSUM, such as an unmatched
                // token, is blanked.
                workbook.setCellText(c, r, sheet, QString());
                continue;
            }
            const QString reference = QString(text).remove(kFsumStart).remove(kFsumEnd).trimmed();
            if (!IsValidReference(reference))
                continue; // left as the template has it
            const QString formula = totalFormula(reference, floatRow, list);
            if (formula.isEmpty())
                workbook.setCellText(c, r, sheet, QString());
            else
                workbook.setFormula(c, r, sheet, formula);
            // Marked as a formula cell even when it was blanked for an empty list.
            workbook.markFormula(c, r, sheet, true);
        }
    }
}

namespace {

// One record of the division's statement per list row.
class QuerySource : public DivisionSource
{
public:
    explicit QuerySource(const StatisticalReport &report) : m_report(report) {}

    bool load(Workbook &, const DivisionSheet &division, QString *error) override
    {
        // Reset before each division, so a failed open keeps no records from the previous
        // division.
        m_records = Recordset();
        if (m_report.query(division.code, DivisionPrefixLength(division.code), division.year).open(m_records))
            return true;
        *error = QStringLiteral("“%1”的统计查询无法执行").arg(division.name);
        return false;
    }
    // The list is not subtotalled, so totals are not halved.
    DivisionList list() const override { return {m_records.recordCount(), false}; }
    void writeRows(Workbook &workbook, const DivisionSheet &division) override
    {
        // Records go to consecutive rows from the float row, matching the rows ExpandFloatRow made
        // room for.
        int row = division.floatRow;
        for (m_records.moveFirst(); !m_records.eof(); m_records.moveNext())
            WriteFloatRow(workbook, division.sheet, row++, m_records, m_report.rowKeys);
    }

private:
    const StatisticalReport &m_report;
    Recordset m_records;
};

// A sheet whose rows are written, waiting for its formulas.
struct WrittenSheet
{
    DivisionSheet division;
    DivisionList list;
    bool haveFormula = false;
};

} // namespace

int FillDivisionSheets(Workbook &workbook, const DivisionSheetsRequest &request, DivisionSource &source, QString *error)
{
    // Sets `error` only when one is given and returns the code, so callers can write return
    // fail(...).
    auto fail = [error](int code, const QString &text) {
        if (error)
            *error = text;
        return code;
    };
    if (error)
        error->clear();
    // Code and name lists of different lengths are treated as no choice at all.
    if (request.divisionCodes.isEmpty() || request.divisionCodes.size() != request.divisionNames.size())
        return fail(StatisticalTemplateMissing, QStringLiteral("请选择待查询行政区划"));
    QString message;
    if (!ReportTemplate::open(workbook, request.templateName, TemplateStyle::Statistical, &message))
        return fail(StatisticalTemplateMissing, message);

    const int divisions = PrepareDivisionSheets(workbook, int(request.divisionCodes.size()));
    // Example: 3 divisions give the range 0..2, with value i set before each sheet and 2 at the
    // end. A single sheet gets 0..1, so the bar can still reach its end.
    const int last = workbook.sheetCount() == 1 ? 1 : workbook.sheetCount() - 1;
    request.progress.range(0, last);

    int result = StatisticalFilled;
    QStringList defective;
    QList<WrittenSheet> written;
    for (int i = 0; i < divisions; ++i) {
        request.progress.value(i);
        workbook.setCurrentSheet(i);
        const QString &name = request.divisionNames.at(i);
        workbook.setSheetLabel(i, name);
        const TemplateProperties properties = ReadTemplateProperties(workbook, i);
        const DivisionSheet division{i, request.divisionCodes.at(i), name, request.year, properties.floatRow};
        // A failed load stops the loop, but the sheets already written still get their totals
        // below; the message also carries WithDamageHint's addition.
        if (!source.load(workbook, division, &message)) {
            result = fail(StatisticalQueryFailed, WithDamageHint(message));
            break;
        }
        PrepareFixedRows(workbook, i, division.floatRow, {division.year, division.code, division.name});
        const DivisionList list = source.list();
        const bool hasFloatRow = usableFloatRow(workbook, i, division.floatRow);
        // Everything above the list (title and column headings) repeats on every printed page.
        if (hasFloatRow && division.floatRow > 1)
            workbook.sheet(i).setHeadingRows(1, division.floatRow - 1);
        // A defective sheet is skipped before it is added to `written`, so it gets no totals.
        if (list.rows > 0 && !hasFloatRow) {
            // Nowhere to write the rows: leave the sheet without them and without raw placeholders.
            ClearPlaceholders(workbook, i);
            defective << workbook.sheetLabel(i);
            continue;
        }
        if (list.rows == 0) {
            if (hasFloatRow)
                ClearFloatRow(workbook, i, division.floatRow);
        } else {
            // prepareRow runs on the float row before it is copied, so every copy inherits its
            // preparation.
            source.prepareRow(workbook, division);
            ExpandFloatRow(workbook, i, division.floatRow, list.rows);
            source.writeRows(workbook, division);
        }
        written.append({division, list, properties.haveFormula});
    }

    // Totals wait until every sheet is written, and each sheet's finishRows is called before its
    // totals.
    for (const WrittenSheet &sheet : written) {
        source.finishRows(workbook, sheet.division);
        if (sheet.haveFormula)
            ApplyTotals(workbook, sheet.division.sheet, sheet.division.floatRow, sheet.list);
    }
    // A single recalculation covers all sheets and all formulas written above.
    workbook.recalculate();
    request.progress.value(last);
    workbook.setCurrentSheet(0);
    // Defective sheets are reported only when no query failed; a query failure's message takes
    // precedence.
    if (result == StatisticalFilled && !defective.isEmpty())
        result = fail(StatisticalDefectiveSheet,
                      QStringLiteral("报表模板“%1”的工作表“%2”没有可用的重复行（FloatRow），其记录未写入")
                          .arg(templateFileName(request.templateName), defective.join(QStringLiteral("”、“"))));
    return result;
}

int FillStatistical(Workbook &workbook, const StatisticalReport &report, QString *error)
{
    // Without a statement, the workbook is left untouched and the template-missing code is
    // returned with its own message.
    if (!report.query) {
        if (error)
            *error = QStringLiteral("没有统计查询");
        return StatisticalTemplateMissing;
    }
    QuerySource source(report);
    return FillDivisionSheets(
        workbook, {report.templateName, report.year, report.divisionCodes, report.divisionNames, report.progress},
        source, error);
}

} // namespace kv
