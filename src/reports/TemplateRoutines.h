#pragma once
// The shared routines of the template engine that report windows call directly: template properties, the
// division prefix, cell references of total tokens, the XDS amount and cell colours.
#include "core/Helpers.h" // DivisionPrefixLength(code) → 2, 4 or 6; DivisionPrefix(code)

#include <QString>

namespace kv {

class Workbook;

// The value of `key` (case-insensitive) in the cell's attached string "KEY=VALUE|KEY=VALUE": everything after
// the entry's first "=". "" when the string is empty or has no such key. Sheet -1 is the current sheet.
QString ReadTemplateProperty(const Workbook &workbook, const QString &key, int column, int row, int sheet = -1);

// The label of a division's kind in headings: "省：", "市：" or "县：" by its prefix length; none for the central
// code "000000".
QString DivisionTypeLabel(const QString &divisionCode);

// Cell references of "【FSUM(" reference ")】" tokens: "C6", "AB12", "$C$6" or sheet-qualified "Sheet1!C6"
// (then only the part after the first "!" counts).
// A text that contains "NUM" or "STR" (upper-cased) is never a reference.
bool IsReference(const QString &text);
// Letters before the first digit: one letter → its place in the alphabet (A = 1), two → first × 26 + second.
// 0 when there are none or another character stands there.
int ReferenceColumn(const QString &text);
// The number from the first digit to the end; 0 when there is none.
int ReferenceRow(const QString &text);
// True when the text is a reference with a column and a row.
bool IsValidReference(const QString &text);
// The column letters of the reference followed by `row` ("C6", 15 → "C15"); the sheet part is dropped.
QString ReferenceWithRow(const QString &text, int row);

// The amount of a "【XDS(" code ")】" token: the final central amounts (ZYZZHDJF) of the centrally supported
// projects (ZYSFZC = '1') of the division's area and plan category in the year; 0 when there are none or the
// statement fails.
double XdsAmount(const QString &token, const QString &year);
// `value` rounded as the cell's number format shows it: `places` decimals, halves away from zero;
// a negative `places` (general format) leaves it unchanged.
double RoundToPlaces(double value, int places);
// Writes the XDS amount into every cell of the sheet whose trimmed text contains "【XDS", rounded to the cell's
// decimal places, as a number. Returns the number of cells written.
int FillXdsCells(Workbook &workbook, int sheet, const QString &year);

// The palette index of colour `number` of [cellColor] in main.ini: a Windows colour integer
// (blue × 65536 + green × 256 + red) or "none" (white). A missing or unreadable value is white as well.
int CellColourIndex(Workbook &workbook, int number);
// Paints the cell background with that colour.
void ColourCell(Workbook &workbook, int column, int row, int sheet, int number);

} // namespace kv
