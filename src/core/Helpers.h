#pragma once
// Small shared helpers: codes, identifiers, division levels, passwords and the character rules of entry fields.
#include <QString>

namespace kv {

// "[code]name" → "code" / "name" (the text is trimmed first). The code: a text starting with "[" gives what
// stands before the first "]", any other text itself. The name: what follows the first "]", or the whole text
// when it has none. A text without brackets thus gives itself for both.
QString BracketCode(const QString &text);
QString BracketName(const QString &text);
// The text between the first "[" and the next "]" wherever they stand ("抢救[01]征集" → "01"); "" without both.
QString BracketInner(const QString &text);
QString MakeBracketText(const QString &code, const QString &name);
// Tree node text "code - name" → code / name (the part before / after the first " - ").
QString NodeTextCode(const QString &text);
QString NodeTextName(const QString &text);

// The eighteen-digit text identifier: yyyymmddhhmmss + hundredths + two random digits. Never repeats within one
// process, even for two calls in the same hundredth of a second.
QString NewTextId();

// Division levels: 1 province ("xx0000"), 2 city ("xxxx00"), 3 county.
int DivisionLevel(const QString &divisionCode);
// Leading digits that select a division's units: 2 for a province, 4 for a city, 6 for a county.
int DivisionPrefixLength(const QString &divisionCode);
QString DivisionPrefix(const QString &divisionCode);
// A unit whose code ends in "X" (upper-cased) summarises the units below it.
bool IsXUnit(const QString &unitCode);

// Passwords are stored as argon2id hashes.
QString HashPassword(const QString &password);
bool VerifyPassword(const QString &storedHash, const QString &password);
// The administrator password and the default password of new units are settings ([security] in main.ini)
// holding hashes; these check a typed password against them and give the hash new units receive (the hash of
// the default "888" when the setting is missing).
bool IsAdministratorPassword(const QString &password);
QString DefaultUnitPasswordHash();

// The character rules of the numeric and pattern key filters: whether `ch` may enter a field holding
// `currentText`. Numeric: characters 33 to 45 and "/" never; "int" also nothing above "9" and no point; "dbl"
// nothing above "9" and no second point. Pattern classes: i digits, c Latin letters, . point, - hyphen, ,
// comma, ' apostrophe, o other characters; "a" stands for "ci-.o'" and "b" for "ci-.o"; Enter, Backspace and
// parentheses always pass.
bool NumericKeyAllowed(QChar ch, const QString &mode, const QString &currentText);
bool PatternKeyAllowed(QChar ch, const QString &classes);

} // namespace kv
