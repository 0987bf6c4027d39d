#pragma once
// The demo installation and the synthetic data sets of the benchmarks come from one generator.
#include <QString>

namespace kv {

struct DemoOptions
{
    // 1 makes the demo installation; larger values multiply units, projects and survey items.
    int scale = 1;
    // Report years 2006 .. lastYear are created; lastYear is current.
    int lastYear = 2009;
    // Fixed seed: the same options always give the same data.
    quint32 seed = 20091;
};

// Creates a complete installation in `home` (which must not hold one yet) and fills it with believable data:
// the central office "411001X", a province office, city offices, county offices and filling units in one tree,
// projects of every kind and review state, survey items linked to rescue projects, reasons, opinions, control
// numbers and experts.
bool BuildDemoInstallation(const QString &home, const DemoOptions &options, QString *error);

} // namespace kv
