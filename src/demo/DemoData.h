#pragma once
// The demo installation and the synthetic data sets of the benchmarks come from one generator.
#include <QString>

namespace kv {

struct DemoOptions
{
    // 1 makes the demo installation; larger values multiply the filling units under every office (and with them
    // projects, texts and survey items).
    int scale = 1;
    // Report years 2006 .. lastYear are created and filled; lastYear is current.
    int lastYear = 2009;
    // Fixed seed: the same options always give the same data.
    quint32 seed = 20091;
    // City offices under the province office (the first cities of the reference divisions) and county offices
    // under each city office.
    int cities = 3;
    int countiesPerCity = 2;
    // Filling units under each office at scale 1.
    int unitsPerOffice = 2;
    // Survey items per filling unit (item numbers are 16-bit: at most 32767).
    int itemsPerUnit = 4;
    // Projects per filling unit and year.
    int rescueProjectsPerUnit = 3;
    int protectionProjectsPerUnit = 1;
};

// The password of every demo unit and reviewing user (stored hashed).
inline constexpr const char *kDemoPassword = "888";

// Creates a complete installation in `home` (which must not hold one yet) and fills it with believable data:
// the central office "411001X", a province office, city offices, county offices and filling units in one tree,
// projects of every kind and review state, survey items linked to rescue projects, reasons, opinions, control
// numbers and experts. The program's home folder is restored afterwards and both connections are left closed.
bool BuildDemoInstallation(const QString &home, const DemoOptions &options, QString *error);

} // namespace kv
