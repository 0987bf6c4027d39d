#pragma once

#include "Sheet.h"

#include <QString>

namespace kv {

// How a spreadsheet file's number format shows a number, as far as an import needs it: fixed places,
// thousands separators, percent, dates and text. Shared by the .xlsx and .xls readers.
struct NumberDisplay
{
    enum Kind
    {
        General,
        Fixed,
        Percent,
        Date,
        Text
    } kind = General;
    int decimals = 0;
    bool thousands = false;
};

NumberDisplay displayFromCode(const QString &code); // "#,##0.00", "yyyy-mm-dd", "@", "0.0%"...
NumberDisplay builtinDisplay(int id);               // the formats every workbook knows by number
QString displayNumber(double value, const NumberDisplay &display);

} // namespace kv
