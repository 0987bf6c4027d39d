#pragma once
// The start-up sequence both start-up windows run. It returns the message of the step that failed, so the
// windows only show it and end.
#include "core/Schema.h"

#include <QString>

namespace kv {

struct StartupOptions
{
    AllDataShape viewShape = AllDataShape::Plain;
    bool compact = true;
    // The project views reach the latest year listed in tblnd instead of the current year (survey start-up).
    bool viewsUpToLatestYear = false;
    // The management start-up marks the current year in tblnd (valid) and reads the assistant's position and the
    // minimum amounts; the survey start-up does neither.
    bool managementSteps = true;
    // Survey items without a year are dated 2007 once the connections are open, before the views are built.
    bool dateUndatedSurveyItems = false;
};

struct StartupResult
{
    bool ok = false;
    QString failureMessage; // one of the start-up messages; empty when ok
};

// Before the window shows: clears the read-only flag of the main file and remembers the installation folder.
void PrepareInstallation();
// Holds the single-instance lock of this installation for the life of the process; false when another
// instance holds it.
bool AcquireSingleInstance();
void ReleaseSingleInstance();
// Runs the start-up steps in order: single instance, parameters, connections, (dating of survey items), current
// year, (amount limits, SetCurrentYear), UpgradeSchema, views, compaction.
StartupResult RunStartupSequence(const StartupOptions &options = {});

} // namespace kv
