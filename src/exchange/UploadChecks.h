#pragma once
// The checks made before a package is written: every rescue project (other than an acquisition) is linked to a
// survey item, and the applied central funds of the unit's division stay within its control number.
#include <QString>
#include <QStringList>

namespace kv {

class UploadChecks
{
public:
    // True unless a rescue project of the unit (for an X unit: of the units one or two levels below) in
    // tblxm{year} lacks its survey link and is not an acquisition ("征集"). A table that cannot be read passes.
    static bool surveyLinksComplete(const QString &unitCode, const QString &year);
    // The years to check before reporting `year`, in order: 2006-2009 for 2009, else the year itself.
    static QStringList surveyLinkYears(const QString &year);
    // The message for a failed link check of `checkedYear` while reporting `year`.
    static QString surveyLinkMessage(const QString &year, const QString &checkedYear);

    // True when the unit may report: its division has no control number (or 0), or the division's summed funds
    // do not exceed it. County and city sum zysbjf, a province sjhdzyjf; `sbFlag` leaves out SFZC "0".
    static bool withinControlNumber(const QString &unitCode, const QString &year, bool sbFlag);
};

} // namespace kv
