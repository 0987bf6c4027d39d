/*
 * Checks, converts and formats the text of an entry window's fields according to each Field's
 * description. fault classifies a text. message turns a fault into words, looking first in the
 * import messages, then the entry messages, then a default built from the caption. storedValue
 * converts text for binding to SQL. shownText and plainText go the other way, from stored value to
 * text. Every method takes an index that must be valid for the table, because each one uses at()
 * on it.
 */
#include "core/entry/FieldTable.h"

#include "core/Helpers.h"
#include "core/Numbers.h"

#include <QDate>

namespace kv {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// A number as a field or a sheet cell shows it: no exponent, no trailing zeros, readable back by ParseDecimal.
QString numberText(double value)
{
    // Fixed ten decimals, then trimmed. Example: 1.5 becomes "1.5000000000" and then "1.5"; 3.0
    // becomes "3"; -0.00000000001 rounds to "-0.0000000000", which becomes "-0" and then "0".
    QString text = QString::number(value, 'f', 10);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString rangeText(const Field &field)
{
    // Picks the "whole number" or the "number" wording of the two-limit message.
    const QString whole = field.kind == FieldKind::Integer ? QStringLiteral("整数") : QStringLiteral("数字");
    if (field.minimum && field.maximum)
        return field.caption + QStringLiteral("请填写") + numberText(*field.minimum) + QStringLiteral("至") +
               numberText(*field.maximum) + QStringLiteral("之间的") + whole;
    if (field.minimum)
        return field.caption + QStringLiteral("不能小于") + numberText(*field.minimum);
    // When fault reported OutOfRange, at least one limit is set, so this branch covers the case
    // where only a maximum is set.
    return field.caption + QStringLiteral("不能大于") + numberText(field.maximum.value_or(0));
}

QString defaultMessage(const Field &field, FieldFault fault)
{
    switch (fault) {
    case FieldFault::None:
        return {};
    case FieldFault::Empty:
        return field.caption + QStringLiteral("不许空");
    case FieldFault::NotNumber:
        return field.caption + QStringLiteral("请填写数字");
    case FieldFault::NotWhole:
        return field.caption + QStringLiteral("请填写整数");
    case FieldFault::OutOfRange:
        return rangeText(field);
    case FieldFault::TooLong:
        return field.caption + QStringLiteral("不能超过") + QString::number(field.maxLength) + QStringLiteral("个字");
    case FieldFault::BadDate:
        return field.caption + QStringLiteral("请按“年-月-日”填写日期");
    }
    return {};
}

// An empty configured text means "not given", and the caller falls back to the next table.
QString given(const FieldMessages &messages, FieldFault fault)
{
    switch (fault) {
    case FieldFault::None:
        return {};
    case FieldFault::Empty:
        return messages.empty;
    case FieldFault::NotNumber:
        return messages.notNumber;
    case FieldFault::NotWhole:
        return messages.notWhole;
    case FieldFault::OutOfRange:
        return messages.outOfRange;
    case FieldFault::TooLong:
        return messages.tooLong;
    case FieldFault::BadDate:
        return messages.badDate;
    }
    return {};
}

// A text value bound to SQL: an empty text is stored as "", never as NULL.
QVariant textValue(const QString &text)
{
    // A null QString is replaced by an empty one, so the bound value is an empty string and not a
    // null one.
    return QVariant(text.isNull() ? QStringLiteral("") : text);
}

bool isNumeric(FieldKind kind)
{
    return kind == FieldKind::Integer || kind == FieldKind::Decimal;
}

} // namespace

int FieldTable::indexOf(const QString &column) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).column.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList FieldTable::columns() const
{
    QStringList out;
    for (const Field &field : m_fields)
        out << field.column;
    return out;
}

void FieldTable::setMinimum(const QString &column, std::optional<double> minimum)
{
    const int index = indexOf(column);
    if (index >= 0)
        m_fields[index].minimum = minimum;
}

FieldFault FieldTable::fault(int index, const QString &text) const
{
    const Field &field = m_fields.at(index);
    const QString value = text.trimmed();
    // Blank after trimming means Empty for a required field and None otherwise, so an optional
    // field may be left blank whatever its kind.
    if (value.isEmpty())
        return field.required ? FieldFault::Empty : FieldFault::None;
    std::optional<double> number;
    if (field.kind == FieldKind::Integer) {
        // A text that fails as a whole number is NotWhole when IsDecimal accepts it, and NotNumber
        // otherwise.
        if (const auto whole = ParseWholeNumber(value))
            number = double(*whole);
        else
            return IsDecimal(value) ? FieldFault::NotWhole : FieldFault::NotNumber;
    } else if (field.kind == FieldKind::Decimal) {
        number = ParseDecimal(value);
        if (!number)
            return FieldFault::NotNumber;
    }
    // number stays empty for Text, Date and Code, so only numeric kinds are range-checked.
    // Example: minimum 0, maximum 100 and "150" give OutOfRange.
    if (number && ((field.minimum && *number < *field.minimum) || (field.maximum && *number > *field.maximum)))
        return FieldFault::OutOfRange;
    // Length is measured on the trimmed text and only after the range check, so a numeric text
    // that is both too long and out of range reports OutOfRange.
    if (field.maxLength > 0 && value.size() > field.maxLength)
        return FieldFault::TooLong;
    // The fixed yyyy-MM-dd format also rejects dates that do not exist, such as month 13.
    if (field.kind == FieldKind::Date && !QDate::fromString(value, kDateFormat).isValid())
        return FieldFault::BadDate;
    return FieldFault::None;
}

bool FieldTable::checkedIn(int index, MessageSet set) const
{
    // The Entry set checks every field; the Import set checks only fields that have
    // importMessages.
    return set == MessageSet::Entry || m_fields.at(index).importMessages.has_value();
}

QString FieldTable::message(int index, FieldFault fault, MessageSet set) const
{
    const Field &field = m_fields.at(index);
    // The lookup runs per fault, so an import table may override just some of the messages.
    if (set == MessageSet::Import && field.importMessages) {
        const QString text = given(*field.importMessages, fault);
        if (!text.isEmpty())
            return text;
    }
    const QString text = given(field.messages, fault);
    return text.isEmpty() ? defaultMessage(field, fault) : text;
}

QVariant FieldTable::storedValue(int index, const QString &text) const
{
    const Field &field = m_fields.at(index);
    const QString value = text.trimmed();
    // A blank numeric field is stored as a null double; a blank Text, Date or Code field falls
    // through to "".
    if (isNumeric(field.kind) && value.isEmpty())
        return QVariant(QMetaType::fromType<double>());
    switch (field.kind) {
    case FieldKind::Integer:
        if (const auto whole = ParseWholeNumber(value))
            return QVariant(*whole);
        // Text that does not parse gives a null value, so this method is meant for text that fault
        // has already passed.
        return QVariant(QMetaType::fromType<qint64>());
    case FieldKind::Decimal:
        if (const auto number = ParseDecimal(value))
            return QVariant(*number);
        return QVariant(QMetaType::fromType<double>());
    case FieldKind::Code:
        return textValue(BracketCode(value));
    case FieldKind::Text:
    case FieldKind::Date:
        break;
    }
    return textValue(value);
}

QString FieldTable::shownText(int index, const QVariant &value) const
{
    const Field &field = m_fields.at(index);
    if (value.isNull())
        return {};
    // Example: 3 decimals and a stored 2.5 give "2.500". A value that does not convert to double
    // falls back to plainText.
    if (field.kind == FieldKind::Decimal && field.decimals >= 0) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok)
            return QString::number(number, 'f', field.decimals);
    }
    return plainText(value);
}

QString FieldTable::plainText(const QVariant &value)
{
    if (value.isNull())
        return {};
    // Doubles go through numberText, so 0.00001 shows without an exponent; other types use their
    // own string form.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return numberText(value.toDouble());
    return value.toString();
}

} // namespace kv
