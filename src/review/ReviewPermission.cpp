/*
 * Decides whether a reviewer may handle a unit by matching the unit's division code against the
 * expert's permitted codes. MayReviewUnit reads the unit's division from tbldw and the expert's
 * codes from tblzjqx on every call. It then hands both to DivisionPermitted, which accepts a match
 * by province, by city or by the exact code.
 */
#include "review/ReviewPermission.h"

#include "core/Database.h"

namespace kv {

namespace {

// Only a code of exactly six digits counts. Both the unit's division and each permitted entry must
// pass, so a blank or malformed division is refused and a malformed entry is skipped.
bool isDivisionCode(const QString &code)
{
    if (code.size() != 6)
        return false;
    for (const QChar ch : code) {
        if (!ch.isDigit())
            return false;
    }
    return true;
}

} // namespace

bool DivisionPermitted(const QString &divisionText, const QStringList &permitted)
{
    const QString division = divisionText.trimmed();
    if (!isDivisionCode(division))
        return false;
    for (const QString &entry : permitted) {
        const QString code = entry.trimmed();
        if (!isDivisionCode(code))
            continue;
        // The "0000" test must come first because such a code also ends in "00". For 110000 the
        // province prefix 11 is compared, not 1100.
        if (code.endsWith(QLatin1String("0000"))) {
            if (division.left(2) == code.left(2))
                return true;
        } else if (code.endsWith(QLatin1String("00"))) {
            if (division.left(4) == code.left(4))
                return true;
        } else if (division == code) {
            return true;
        }
    }
    return false;
}

QStringList ExpertPermittedDivisions(const QString &expertCode)
{
    Recordset rs;
    if (expertCode.trimmed().isEmpty() ||
        !OpenRecordset(rs, QStringLiteral("select xzqhbm from tblzjqx where zjbm=?"), {expertCode.trimmed()}))
        return {};
    QStringList codes;
    // One row may list several codes joined by commas, and empty pieces from doubled commas are
    // dropped.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        codes += rs.text(QStringLiteral("xzqhbm")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return codes;
}

bool MayReviewUnit(const QString &userName, const QString &expertCode, const QString &unitCode)
{
    if (userName == QLatin1String("admin"))
        return true;
    const QString division =
        QueryValue(QStringLiteral("select XZQHBM from tbldw where DWBM=?"), {unitCode.trimmed()}).toString();
    return DivisionPermitted(division, ExpertPermittedDivisions(expertCode));
}

} // namespace kv
