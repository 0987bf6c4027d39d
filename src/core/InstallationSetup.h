#pragma once
// The installation folder of an installed program: where it is when no --home is given, its creation on the
// first start, and bringing the shipped files of an existing installation up to the program's version.
#include "core/Installation.h"

#include <QString>
#include <QStringList>

namespace kv {

// The installation folder without --home: $KORVATH_HOME; else the setting Installation/Home of the per-user
// settings or of the system-wide ones (/etc/xdg/VRQL/korvath.conf, where an office points every user at one
// shared folder); else the user's data folder (~/.local/share/VRQL/korvath).
QString DefaultHomeDir();

// What an update of the shipped files did.
struct ShippedDataUpdate
{
    bool ok = true;
    QString error;
    QStringList replaced;  // files replaced by the program's version (relative paths)
    QStringList keptAside; // locally changed files moved to backupDir before their replacement
    QString backupDir;     // empty when nothing was moved
    QStringList addedKeys; // main.ini keys added, as "section/key"
};

// Creates an installation in `home` from the shipped data when it holds no main database: empty databases with
// the reference data and the current calendar year. A failed creation leaves no database behind, so the next
// start tries again. `created` tells whether it did anything.
bool CreateInstallationIfMissing(const QString &home, bool *created, QString *error,
                                 const QString &dataDir = ShippedDataDir());

// Brings the shipped files (templates, help, pictures, scripts) of an existing installation to the versions
// in `dataDir`, and adds main.ini keys it lacks. Databases and existing main.ini values are left alone. A file
// the installation changed itself stays when the program's version did not change; otherwise it is moved to a
// backup folder under BAKFILE/ before the new version replaces it.
ShippedDataUpdate UpdateShippedData(const QString &home, const QString &dataDir = ShippedDataDir());

// Run before the start-up window on HomeDir(): creates the installation when it is missing and `createWhenMissing`
// (saying where through the interaction seam), then updates its shipped data. False when the program cannot go
// on (the reason has been shown). Does nothing while another instance runs on the same installation.
bool SetUpInstallation(bool createWhenMissing, const QString &dataDir = ShippedDataDir());

} // namespace kv
