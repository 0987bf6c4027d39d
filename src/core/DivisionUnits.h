#pragma once
// The units of an administrative division's area, as one sub-select with its bound values. Reports, upload
// checks and statistics all select a division's units this way: by the leading digits of the unit's division
// code (2 for a province, 4 for a city, 6 for a county), optionally only in divisions of the chosen division's
// plan category. The central code "000000" (the root of the division picker) covers every unit.
#include <QString>
#include <QVariantList>

namespace kv {

struct SqlSelection
{
    QString sql; // a statement with a "?" for every value
    QVariantList values;
};

enum class PlanCategoryRule
{
    Any,            // every unit of the area
    SameAsDivision, // only units whose division has the chosen division's plan category (jhdl)
};

// True for the central code "000000".
bool IsCentralDivision(const QString &divisionCode);

// "select dwbm from tbldw …": the codes of the division's units, for use as `dwbm in (…)`.
SqlSelection DivisionUnitCodes(const QString &divisionCode, PlanCategoryRule rule);

} // namespace kv
