#pragma once
// A small hierarchy for the package tests: a province office, a city office with a county office and filling
// units below, and a second city that no package touches; projects, notes, reasons, opinions and survey items.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv::test {

// Unit codes of the fixture hierarchy.
inline const QString Province = QStringLiteral("410000X");
inline const QString City = QStringLiteral("410100X");
inline const QString CityUnit = QStringLiteral("410100001"); // filling unit directly under the city
inline const QString County = QStringLiteral("410102X");     // county office under the city
inline const QString CountyUnitA = QStringLiteral("410102001");
inline const QString CountyUnitB = QStringLiteral("410102002");
inline const QString OtherCity = QStringLiteral("410200X");
inline const QString OtherUnit = QStringLiteral("410200001");

// Inserts the units of the hierarchy into tbldw of the main and survey databases.
bool InsertHierarchy();
bool InsertUnit(const QString &code, const QString &name, const QString &parent, const QString &division, int level);
// A project with every column filled (amounts derived from the serial); `method` "征集" makes an acquisition.
bool InsertProject(const QString &year, const QString &unit, int serial, const QString &kind = QStringLiteral("0"),
                   const QVariant &toqcid = QStringLiteral("1"), const QVariant &sfzc = QVariant(),
                   const QString &method = QStringLiteral("修复"));
// Projects, a reason, two opinions and notes for `unit` in `year`; `tag` makes the texts distinguishable.
bool InsertUnitData(const QString &year, const QString &unit, int projects, const QString &tag);
bool InsertSurveyItem(const QString &unit, int serial, const QString &tag, const QVariant &nd = 2008);

// All rows of a table whose dwbm is one of `units` (every table has dwbm), in a fixed order, as texts.
QStringList Rows(const QString &table, const QStringList &units, bool survey = false);
// A digest of every row of the given tables (to compare whole databases before and after).
QString Digest(const QStringList &tables, bool survey = false);
QStringList YearTables(const QString &year);
// The rows of every table of YearTables(year) whose dwbm is one of `units`, by table.
QMap<QString, QStringList> Snapshot(const QStringList &units, const QString &year);

// Writes the upward (or survey) package of `unit` into `path` with the package writer.
bool WriteUpwardPackage(const QString &unit, const QString &year, const QString &path, bool sbFlag = false);
bool WriteSurveyPackage(const QString &unit, const QString &path);

} // namespace kv::test
