/*
 * Turns field rules into cell writes. The builders set the placeholder, the column or a compute
 * function, and the kind. Each modifier returns an altered copy, so a chain such as
 * text(...).kept().fitted() never changes the rule it starts from. FieldSet indexes the rules by
 * placeholder so a cell's text can find its rule. WriteField reads the rule's value for the
 * record, applies the null policy and writes by kind, using FormatYmdDate for dates and
 * FitCellFont for long or fitted texts.
 */
#include "reports/FieldRule.h"

#include "component/Workbook.h"
#include "reports/FontFitting.h"

namespace kv {

FieldRule FieldRule::text(const QString &placeholder, const QString &column)
{
    FieldRule rule;
    rule.placeholder = placeholder;
    rule.column = column;
    return rule;
}

FieldRule FieldRule::number(const QString &placeholder, const QString &column, int decimals)
{
    // Starts from text() so the placeholder and column are set as for a text rule; only the kind
    // and decimals differ.
    FieldRule rule = text(placeholder, column);
    rule.kind = ValueKind::Number;
    rule.decimals = decimals;
    return rule;
}

FieldRule FieldRule::date(const QString &placeholder, const QString &column, const QString &dayWord)
{
    FieldRule rule = text(placeholder, column);
    rule.kind = ValueKind::Date;
    rule.dayWord = dayWord;
    return rule;
}

FieldRule FieldRule::computed(const QString &placeholder, ValueKind kind,
                              std::function<QVariant(const Recordset &)> compute)
{
    // Leaves `column` empty; valueOf then takes the value from `compute` alone.
    FieldRule rule;
    rule.placeholder = placeholder;
    rule.kind = kind;
    rule.compute = std::move(compute);
    return rule;
}

FieldRule FieldRule::kept() const
{
    // Copies *this, so a rule held in a shared list is never changed by a modifier chain.
    FieldRule rule = *this;
    rule.keep = true;
    return rule;
}

FieldRule FieldRule::fitted() const
{
    FieldRule rule = *this;
    rule.fitFont = true;
    return rule;
}

FieldRule FieldRule::asLongText() const
{
    FieldRule rule = *this;
    rule.longText = true;
    return rule;
}

FieldRule FieldRule::trimmed() const
{
    FieldRule rule = *this;
    rule.trim = true;
    return rule;
}

FieldRule FieldRule::zeroWhenNull() const
{
    FieldRule rule = *this;
    rule.nullAsZero = true;
    return rule;
}

FieldRule FieldRule::withDecimals(int places) const
{
    FieldRule rule = *this;
    rule.decimals = places;
    return rule;
}

QVariant FieldRule::valueOf(const Recordset &record) const
{
    // A set compute function takes precedence over the column, even when a column is also given.
    return compute ? compute(record) : record.value(column);
}

FieldSet::FieldSet(const QList<FieldRule> &rules) : m_rules(rules)
{
    // QHash::insert replaces an existing key, so with duplicate placeholders find() returns the
    // last rule holding it.
    for (int i = 0; i < m_rules.size(); ++i)
        m_index.insert(m_rules.at(i).placeholder, i);
}

const FieldRule *FieldSet::find(const QString &cellText) const
{
    const auto it = m_index.constFind(cellText);
    return it == m_index.constEnd() ? nullptr : &m_rules.at(*it);
}

QString FormatYmdDate(const QString &yyyymmdd, const QString &dayWord)
{
    // Only trimmed, not length-checked: " 20090315 " gives "2009 年 03 月 15" followed by the day
    // word.
    const QString date = yyyymmdd.trimmed();
    if (date.isEmpty())
        return QString();
    return date.left(4) + QStringLiteral(" 年 ") + date.mid(4, 2) + QStringLiteral(" 月 ") + date.mid(6, 2) + dayWord;
}

void WriteField(Workbook &workbook, int column, int row, int sheet, const FieldRule &rule, const Recordset &record,
                NullPolicy nulls)
{
    QVariant value = rule.valueOf(record);
    if (value.isNull()) {
        // Only numbers can become 0. A NULL text or date is written as "" and returns before the
        // annotation, so `keep` has no effect then.
        const bool zero = rule.kind == ValueKind::Number && (rule.nullAsZero || nulls == NullPolicy::ZeroForNumbers);
        if (!zero) {
            workbook.setCellText(column, row, sheet, QString());
            return;
        }
        // From here a NULL number is treated like a stored 0: annotated when kept, with the rule's
        // decimals applied.
        value = 0.0;
    }
    if (rule.keep)
        workbook.setCellNote(column, row, sheet, rule.placeholder);
    switch (rule.kind) {
    case ValueKind::Number:
        // The decimal places go on the cell before the value so that the number is shown with
        // them.
        if (rule.decimals >= 0)
            workbook.setCellDecimal(column, row, sheet, rule.decimals);
        workbook.setCellDouble(column, row, sheet, value.toDouble());
        return;
    case ValueKind::Date:
        workbook.setCellText(column, row, sheet, FormatYmdDate(value.toString(), rule.dayWord));
        return;
    case ValueKind::Text: {
        const QString text = rule.trim ? value.toString().trimmed() : value.toString();
        // Alignment is set before the text so that FitCellFont, whose wrapping defaults to the
        // cell's own, sees the long text as wrapping.
        if (rule.longText)
            workbook.setCellAlign(column, row, sheet, 2);
        workbook.setCellText(column, row, sheet, text);
        // Fitting comes after writing because FitCellFont reads the text back from the sheet.
        if (rule.longText || rule.fitFont)
            FitCellFont(workbook, column, row, sheet);
        return;
    }
    }
}

} // namespace kv
