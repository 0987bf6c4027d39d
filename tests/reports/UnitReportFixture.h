#pragma once
// A small area for the unit tables and summaries: a province, city and county office, a county unit with
// rescue and protection projects (one amount missing), its reason and archive opinion, a unit without
// projects, and a unit of another plan category in the same province. Report year 2009, 2008 without data.
#include <QString>
#include <QVariant>

namespace kv::test {

inline const QString ProvinceOffice = QStringLiteral("410000X");
inline const QString CityOffice = QStringLiteral("410100X");
inline const QString CountyOffice = QStringLiteral("410122X");
inline const QString ProjectUnit = QStringLiteral("410122001");
inline const QString EmptyUnit = QStringLiteral("410102001");
inline const QString OtherPlanUnit = QStringLiteral("410202001");

bool AddReportUnit(const QString &code, const QString &name, const QString &division, const QString &province,
                   const QString &city = {}, const QString &county = {});
// A project of `year` with its work content text (numbered bm = 1000 + serial, kind-wise unique).
bool AddReportProject(const QString &year, const QString &unit, const QString &kind, int serial, const QString &name,
                      const QVariant &quantity, const QVariant &central, const QVariant &provincial,
                      const QVariant &other, const QString &brief = {}, const QString &fullText = {});
bool AddReason(const QString &year, const QString &unit, const QString &text, const QString &date);
bool BuildUnitReportFixture();

} // namespace kv::test
