#pragma once
// The survey database's unit table follows the unit registry of the main database, where the hierarchy is kept.
// A real survey database would otherwise know only the units that have logged in there, so an office's survey
// package would carry no unit below it and a collection could not place the units it receives.
#include <QString>

namespace kv {

// Copies every unit of the main registry into the survey database's unit table (code, name, kind, division,
// upper unit, level, place names), adding the units it lacks and updating those that differ, in one transaction.
// Units only the survey database knows are left as they are; passwords are not copied. False with `error` set
// when a database cannot be read or written.
bool SynchroniseSurveyRegistry(QString *error = nullptr);

} // namespace kv
