#pragma once
// The rules of the unit registry that need no window: the profile's fields in the order they are checked, the
// checks between fields and against other units, the division level and names a unit is saved with, and what
// keeps a unit code from being changed.
#include "core/entry/FieldTable.h"
#include "core/entry/RecordValidator.h"

#include <functional>

namespace kv {

// Level and names derived from a division code at save time.
struct UnitDivision
{
    int level = 3; // 1 province, 2 city, 3 county
    QString sheng;
    QString shi;
    QString xian;
};

class UnitRules
{
public:
    // What the checks need to know about the record being saved.
    struct Context
    {
        bool adding = false;
        QString storedCode;  // the loaded unit's code; empty while adding
        QString storedUpper; // the loaded unit's upper code
    };

    static FieldTable fields();
    // Adds the registry's own checks at their places; `onDivisionFault` runs when the division is missing or
    // unknown (the window offers the division picker then).
    static void addChecks(RecordValidator &validator, std::function<Context()> context,
                          std::function<void()> onDivisionFault = {});

    static UnitDivision deriveDivision(const QString &divisionCode);
    // The name of a division code in tblxzqh; empty when there is none.
    static QString divisionName(const QString &divisionCode);

    static bool exists(const QString &unitCode);
    static bool hasChildren(const QString &unitCode);
    // Whether rows anywhere refer to the unit: units below it, projects, texts, reasons, opinions of any report
    // year, experts, survey items or the survey copy of the unit.
    static bool hasDependants(const QString &unitCode);
    // Whether `candidate` is the unit itself or lies below it in the hierarchy.
    static bool isSelfOrBelow(const QString &unitCode, const QString &candidate);

    // The stored kind of the combo box text ("汇总" → "1", anything else "0") and back.
    static QString kindCode(const QString &kindText);
    static QString kindText(const QString &kindCode);
};

} // namespace kv
