#pragma once
// Which units an expert may review: the divisions of tblzjqx, read each time the question is asked so that a
// change made while the expert is logged in counts at once.
#include <QString>
#include <QStringList>

namespace kv {

// Whether the division `division` lies within one of the permitted codes: a code ending "0000" covers its
// province (first 2 digits equal), one ending "00" its city (first 4 digits equal), any other code only itself.
bool DivisionPermitted(const QString &division, const QStringList &permitted);

// The permitted division codes of an expert (tblzjqx, joined by ","), read now; empty when there is no row.
QStringList ExpertPermittedDivisions(const QString &expertCode);

// Whether the logged-in reviewing user may review the unit: the administrator always; an expert when the unit's
// division is permitted to him. A unit without a division is refused.
bool MayReviewUnit(const QString &userName, const QString &expertCode, const QString &unitCode);

} // namespace kv
