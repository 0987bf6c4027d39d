/*
 * Builds the sub-select of the unit codes in a division's area, with its bound values in the order
 * of its "?" marks.
 */
#include "core/DivisionUnits.h"

#include "core/Helpers.h"

namespace kv {

namespace {

const QString kCentralCode = QStringLiteral("000000");

} // namespace

bool IsCentralDivision(const QString &divisionCode)
{
    return divisionCode.trimmed() == kCentralCode;
}

SqlSelection DivisionUnitCodes(const QString &divisionCode, PlanCategoryRule rule)
{
    const QString code = divisionCode.trimmed();
    if (IsCentralDivision(code))
        return {QStringLiteral("select dwbm from tbldw"), {}};
    // SUBSTRING is written in the program's dialect; ExecuteSql and OpenRecordset translate it
    // into substr.
    const int length = DivisionPrefixLength(code);
    if (rule == PlanCategoryRule::Any)
        return {QStringLiteral("select dwbm from tbldw where SUBSTRING(xzqhbm, 1, ?) = ?"),
                {length, code.left(length)}};
    // The inner select binds the full code and compares plan categories, so only units in
    // divisions of the chosen division's category remain.
    return {QStringLiteral("select u.dwbm from tbldw u, tblxzqh d where u.xzqhbm = d.xzqhbm "
                           "and SUBSTRING(u.xzqhbm, 1, ?) = ? "
                           "and d.jhdl = (select jhdl from tblxzqh where xzqhbm = ?)"),
            {length, code.left(length), code}};
}

} // namespace kv
