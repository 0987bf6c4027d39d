#pragma once
// The detail tables the project lists are exported into and imported from. Their layout is built with the other
// unit report templates (src/reports/UnitReportTemplates), which keep the positions the import reads.
#include <QString>

namespace kv {

inline const QString RescueDetailTemplate = QStringLiteral("Korvath抢救明细项目表.cll");
inline const QString ProtectionDetailTemplate = QStringLiteral("Korvath保护明细项目表.cll");

} // namespace kv
