/*
 * Resolves paths inside the installation folder, reads and writes single keys of INI files through
 * SimpleIni, and keeps per-user values in QSettings. HomeDir falls back to the program's folder
 * until SetHomeDir records another, and HomePath and MainIniPath build on it, so SetHomeDir has to
 * run before any path is taken if the folder is to differ. Every read or write loads the whole
 * file again. A write then saves every section back in one piece.
 */
#include "core/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#define SI_NO_CONVERSION // values are UTF-8 and read as such
#include <SimpleIni.h>

namespace kv {

namespace {
QString g_home;
}

QString HomeDir()
{
    // Empty until SetHomeDir runs.
    if (g_home.isEmpty())
        return QCoreApplication::applicationDirPath();
    return g_home;
}

void SetHomeDir(const QString &dir)
{
    // A relative folder is resolved against the current working directory here, so a later change
    // of working directory does not move the home.
    g_home = QDir(dir).absolutePath();
}

QString HomePath(const QString &relative)
{
    QString rel = relative;
    // Example: "\cll\x.cll" becomes "cll/x.cll" and then HOME/cll/x.cll; cleanPath also folds any
    // "." and ".." parts.
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return QDir::cleanPath(HomeDir() + QLatin1Char('/') + rel);
}

QString MainIniPath()
{
    return HomePath(QStringLiteral("main.ini"));
}

namespace {

bool loadIni(CSimpleIniA &ini, const QString &file)
{
    ini.SetUnicode(true);
    ini.SetMultiKey(false);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    // LoadData reports failures as negative codes, so zero and the positive codes both count as
    // loaded.
    return ini.LoadData(data.constData(), size_t(data.size())) >= 0;
}

} // namespace

QString ReadIni(const QString &file, const QString &section, const QString &key)
{
    CSimpleIniA ini(true, false, false); // case-insensitive sections and keys, as Windows INI files
    if (!loadIni(ini, file))
        return QStringLiteral("none");
    const char *value = ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    const QString text = value ? QString::fromUtf8(value).trimmed() : QString();
    return text.isEmpty() ? QStringLiteral("none") : text;
}

bool WriteIni(const QString &file, const QString &section, const QString &key, const QString &value)
{
    CSimpleIniA ini(true, false, false);
    loadIni(ini, file); // a missing file is created
    if (ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(), value.toUtf8().constData()) < 0)
        return false;
    std::string out;
    // The whole document is serialised, not just the changed key.
    if (ini.Save(out) < 0)
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(out.data(), qint64(out.size()));
    return f.commit();
}

QString ReadMainIni(const QString &section, const QString &key)
{
    return ReadIni(MainIniPath(), section, key);
}

bool WriteMainIni(const QString &section, const QString &key, const QString &value)
{
    return WriteIni(MainIniPath(), section, key, value);
}

int ReadMainIniInt(const QString &section, const QString &key, int fallback)
{
    bool ok = false;
    // "none" does not parse as an integer, so a missing key gives the fallback; "12" gives 12,
    // while "1.5" gives the fallback.
    const int v = ReadMainIni(section, key).toInt(&ok);
    return ok ? v : fallback;
}

QVariant UserSetting(const QString &key, const QVariant &fallback)
{
    // A QSettings object is made on every call; SetUserSetting's value is written back when its
    // object is destroyed at the end of the call.
    QSettings s(QStringLiteral("VRQL"), QStringLiteral("korvath"));
    s.beginGroup(QStringLiteral("RIRAZE2"));
    return s.value(key, fallback);
}

void SetUserSetting(const QString &key, const QVariant &value)
{
    QSettings s(QStringLiteral("VRQL"), QStringLiteral("korvath"));
    s.beginGroup(QStringLiteral("RIRAZE2"));
    s.setValue(key, value);
}

QString GetVersionText()
{
    return QStringLiteral("Ver3.03");
}

} // namespace kv
