/*
 * Parses decimal and whole-number text. Each parser first checks the characters after an optional
 * sign itself, then passes the whole text, sign included, to Qt's conversion, which also rejects
 * values out of range.
 */
#include "core/Numbers.h"

#include <cmath>

namespace kv {

namespace {

// The text after an optional leading sign.
QStringView unsignedPart(const QString &text)
{
    QStringView view(text);
    if (view.startsWith(QLatin1Char('+')) || view.startsWith(QLatin1Char('-')))
        view = view.mid(1);
    return view;
}

bool isAsciiDigit(QChar ch)
{
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

} // namespace

std::optional<double> ParseDecimal(const QString &text)
{
    const QStringView digits = unsignedPart(text);
    int digitCount = 0;
    int points = 0;
    for (QChar ch : digits) {
        if (isAsciiDigit(ch))
            ++digitCount;
        else if (ch == QLatin1Char('.'))
            ++points;
        else
            return std::nullopt;
    }
    // This refuses "", "-", "." and "1.2.3", while "+.5" passes with its one digit.
    if (digitCount == 0 || points > 1)
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok); // QString::toDouble always reads the C locale
    // Overflowing text such as a digit string too long for a double is refused, either through ok
    // or through the finiteness test.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> ParseWholeNumber(const QString &text)
{
    const QStringView digits = unsignedPart(text);
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar ch : digits) {
        if (!isAsciiDigit(ch))
            return std::nullopt;
    }
    bool ok = false;
    // Text past the 64-bit range, such as "9223372036854775808", leaves ok false.
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace kv
