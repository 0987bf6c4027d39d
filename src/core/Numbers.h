#pragma once
// The one reading of numbers the program accepts, however they arrive: typed, pasted, imported from a workbook
// or read from a package cell.
#include <QString>
#include <optional>

namespace kv {

// An optional sign, digits and at most one point, in the C locale ("-12", "3.5", ".5", "7."). Blanks, group
// separators, exponents, "nan", "inf" and values too large to be finite are refused.
std::optional<double> ParseDecimal(const QString &text);
inline bool IsDecimal(const QString &text)
{
    return ParseDecimal(text).has_value();
}

// An optional sign and digits only, within the range of a 64-bit integer.
std::optional<qint64> ParseWholeNumber(const QString &text);

} // namespace kv
