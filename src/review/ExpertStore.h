#pragma once
// Experts (tblzj) and the divisions each may review (tblzjqx).
#include <QString>

namespace kv {

// Whether another expert than `exceptCode` (empty: any expert) already has the user name; a failing query
// counts as taken.
bool ExpertUserNameTaken(const QString &userName, const QString &exceptCode = {});
// Deletes the expert and his permission row in one transaction; false when nothing was deleted.
bool DeleteExpert(const QString &expertCode, QString *error = nullptr);
// The expert's permitted divisions as stored ("" when there is no row).
QString LoadExpertPermission(const QString &expertCode);
// Updates the expert's one permission row, or inserts it; one transaction.
bool SaveExpertPermission(const QString &expertCode, const QString &divisions, QString *error = nullptr);

} // namespace kv
