#pragma once
// Key filters of entry fields, installed on a field by one call each.
#include <QString>

class QObject;

namespace kv {

// Enter, the keypad separator and Down move to the next field; Up to the previous one unless `flag` is "N".
void InstallFieldNavigation(QObject *field, const QString &flag = QStringLiteral("Y"));
// What may enter the field follows NumericKeyAllowed / PatternKeyAllowed, however it is entered: typed, committed
// by an input method or pasted.
void InstallNumericFilter(QObject *field, const QString &mode);
void InstallPatternFilter(QObject *field, const QString &classes);

} // namespace kv
