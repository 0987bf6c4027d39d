#pragma once
// Installation folder, main.ini and per-user settings.
#include <QString>
#include <QVariant>

namespace kv {

// The installation folder: the program's folder unless --home DIR names another one.
QString HomeDir();
void SetHomeDir(const QString &dir);
// Path of a file or folder inside the installation ("db/da.db", "cll/x.cll"); "\" separators become "/".
QString HomePath(const QString &relative);
QString MainIniPath();

// Reads [section] key of an INI file: the whole value, trimmed; "none" when the key is missing or empty.
QString ReadIni(const QString &file, const QString &section, const QString &key);
bool WriteIni(const QString &file, const QString &section, const QString &key, const QString &value);
// The same on the installation's main.ini.
QString ReadMainIni(const QString &section, const QString &key);
bool WriteMainIni(const QString &section, const QString &key, const QString &value);
// An integer setting; `fallback` when the key is missing ("none") or not a number.
int ReadMainIniInt(const QString &section, const QString &key, int fallback);

// Per-user settings: organisation "VRQL", group "RIRAZE2" (PATH, UNITID, USERID, XZQHBM).
QVariant UserSetting(const QString &key, const QVariant &fallback = {});
void SetUserSetting(const QString &key, const QVariant &value);

QString GetVersionText();

} // namespace kv
