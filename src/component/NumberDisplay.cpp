/*
 * Turns a spreadsheet number-format code or builtin format id into a NumberDisplay, and renders a
 * double with it. displayFromCode and builtinDisplay both produce the struct that displayNumber
 * consumes. Unknown or unsupported formats come back as General, which displayNumber prints with
 * FormatGeneralNumber.
 */
#include "NumberDisplay.h"

#include <QDate>
#include <cmath>

namespace kv {

NumberDisplay displayFromCode(const QString &code)
{
    NumberDisplay d;
    // Only the first section (positive numbers) matters for display here.
    QString section;
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        // The character after a backslash, underscore or asterisk is skipped with its marker, so
        // it never counts as a digit or date letter.
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        if (c == u'[') { // colours and conditions
            const int end = code.indexOf(u']', i);
            if (end < 0)
                break;
            // Jumping to the closing bracket lets the loop's ++i resume after it; an unclosed
            // bracket ends the section.
            i = end;
            continue;
        }
        if (c == u';')
            break;
        section += c;
    }
    const QString lower = section.toLower();
    if (lower == u"general" || lower.isEmpty())
        return d;
    if (lower == u"@")
        return {NumberDisplay::Text, 0, false};
    // Any remaining y, d, m, h or s makes the section a date, even when digit placeholders are
    // present too.
    if (lower.contains(u'y') || lower.contains(u'd') || lower.contains(u'm') || lower.contains(u'h') ||
        lower.contains(u's'))
        return {NumberDisplay::Date, 0, false};
    if (!lower.contains(u'0') && !lower.contains(u'#'))
        return d;
    // Example: "#,##0.00" has its point at index 5. The part before it holds a comma, so thousands
    // is set, and the two zeros after it give 2 decimals.
    const int point = int(lower.indexOf(u'.'));
    d.kind = lower.contains(u'%') ? NumberDisplay::Percent : NumberDisplay::Fixed;
    d.thousands = lower.left(point < 0 ? lower.size() : point).contains(u',');
    if (point >= 0)
        for (int i = point + 1; i < lower.size() && (lower[i] == u'0' || lower[i] == u'#'); ++i)
            ++d.decimals;
    return d;
}

NumberDisplay builtinDisplay(int id)
{
    switch (id) {
    case 1:
        return {NumberDisplay::Fixed, 0, false};
    case 2:
        return {NumberDisplay::Fixed, 2, false};
    case 3:
        return {NumberDisplay::Fixed, 0, true};
    case 4:
        return {NumberDisplay::Fixed, 2, true};
    case 9:
        return {NumberDisplay::Percent, 0, false};
    case 10:
        return {NumberDisplay::Percent, 2, false};
    case 49:
        return {NumberDisplay::Text, 0, false};
    default:
        if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
            return {NumberDisplay::Date, 0, false};
        return {};
    }
}

QString displayNumber(double value, const NumberDisplay &d)
{
    CellFormat f;
    switch (d.kind) {
    case NumberDisplay::Fixed:
        f.numberStyle = NumberStyle::Fixed;
        f.decimals = d.decimals;
        f.thousands = d.thousands;
        return FormatNumber(value, f);
    case NumberDisplay::Percent:
        f.numberStyle = NumberStyle::Fixed;
        f.decimals = d.decimals;
        // Percent multiplies by 100 and never uses thousands separators; 0.125 with 1 decimal
        // formats 12.5 and appends %.
        return FormatNumber(value * 100, f) + u'%';
    case NumberDisplay::Date:
        if (value >= 1 && value < 2958466) {
            // The value counts days from 1899-12-30, and floor drops the time of day, so 2.75
            // shows as 1900-01-01.
            const QDate date = QDate(1899, 12, 30).addDays(qint64(std::floor(value)));
            return date.toString(QStringLiteral("yyyy-MM-dd"));
        }
        return FormatGeneralNumber(value);
    default:
        return FormatGeneralNumber(value);
    }
}

} // namespace kv
