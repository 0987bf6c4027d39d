/*
 * Builds the dwbm conditions for a unit's package: a single equality for a non-X unit, otherwise
 * two sjdwbm subqueries, for the children and then for the grandchildren.
 */
#include "exchange/UnitScope.h"

#include "core/Helpers.h"

namespace kv {

QList<UnitCondition> UnitScope::conditions(const QString &unitCode)
{
    if (!IsXUnit(unitCode))
        return {{QStringLiteral("dwbm = ?"), {unitCode}}};
    return {
        {QStringLiteral("dwbm in (select dwbm from tbldw where sjdwbm = ?)"), {unitCode}},
        {QStringLiteral("dwbm in (select dwbm from tbldw where sjdwbm in (select dwbm from tbldw where sjdwbm = ?))"),
         {unitCode}},
    };
}

} // namespace kv
