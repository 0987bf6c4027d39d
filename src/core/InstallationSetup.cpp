/*
 * Finds the installation folder, creates one on the first start, and keeps the shipped files of an
 * existing installation in step with the program's data folder. A manifest in the installation
 * records the SHA-256 of each shipped file as last delivered. Comparing it with the hashes of the
 * installed copy and of the newly shipped copy tells an untouched file from a local edit, and
 * decides whether a file is kept, replaced, or moved aside and then replaced. main.ini is never
 * replaced but merged key by key with SimpleIni. SetUpInstallation drives this at start-up: lock,
 * then create or update, reporting through the interaction seam.
 */
#include "core/InstallationSetup.h"

#include "core/Interaction.h"
#include "core/Settings.h"
#include "core/Startup.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

#define SI_NO_CONVERSION // values are UTF-8 and kept as such
#include <SimpleIni.h>

namespace kv {

namespace {

// What the installation received of each shipped file last time: relative path → content hash. It tells a file
// nobody changed (safe to replace) from one the office edited.
const QString kManifestName = QStringLiteral(".shipped-files");

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, which the update treats as not installed.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

// The files an installation takes from the data folder as they are: everything but main.ini (merged key by key)
// and the reference data and schemas (loaded into new databases).
QStringList shippedFiles(const QString &dataDir)
{
    QStringList files;
    QDirIterator it(dataDir, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = QDir(dataDir).relativeFilePath(it.next());
        if (rel == QLatin1String("main.ini") || rel.startsWith(QLatin1String("ref/")) ||
            rel.startsWith(QLatin1String("schema/")))
            continue;
        files << rel;
    }
    // Sorted, so updates and manifests handle the files in a stable order.
    files.sort();
    return files;
}

QHash<QString, QByteArray> readManifest(const QString &home)
{
    QHash<QString, QByteArray> manifest;
    QFile f(home + QLatin1Char('/') + kManifestName);
    if (!f.open(QIODevice::ReadOnly))
        return manifest;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        // Each line is "hash<TAB>relative path". A line without a tab, or starting with one, is
        // skipped, and a path listed twice keeps its last hash.
        const qsizetype tab = line.indexOf('\t');
        if (tab > 0)
            manifest.insert(QString::fromUtf8(line.mid(tab + 1)), line.left(tab));
    }
    return manifest;
}

bool writeManifest(const QString &home, const QHash<QString, QByteArray> &manifest)
{
    QStringList paths = manifest.keys();
    paths.sort();
    // QSaveFile writes to a temporary file and replaces the manifest only on commit, so an
    // interrupted write leaves the old manifest as it was.
    QSaveFile f(home + QLatin1Char('/') + kManifestName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const QString &path : paths)
        f.write(manifest.value(path) + '\t' + path.toUtf8() + '\n');
    return f.commit();
}

bool copyReplacing(const QString &from, const QString &to)
{
    QFile src(from);
    if (!src.open(QIODevice::ReadOnly))
        return false;
    QDir().mkpath(QFileInfo(to).absolutePath());
    // Written through QSaveFile, so the target is replaced only once the whole content has been
    // written; a failed write leaves the old file.
    QSaveFile dst(to);
    if (!dst.open(QIODevice::WriteOnly) || dst.write(src.readAll()) < 0)
        return false;
    return dst.commit();
}

bool loadIni(CSimpleIniA &ini, const QString &file)
{
    // UTF-8 mode, with conversion disabled at the include, keeps the bytes of values as they are.
    ini.SetUnicode(true);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    // LoadData returns a negative error code on failure; a file that cannot be opened also counts
    // as a failure.
    return ini.LoadData(data.constData(), size_t(data.size())) >= 0;
}

// Adds the keys of the shipped main.ini that the installation's main.ini lacks; values it has stay as they are.
bool mergeMainIni(const QString &shipped, const QString &installed, QStringList *added, QString *error)
{
    CSimpleIniA from(true, false, false), to(true, false, false); // case-insensitive, as Windows INI files
    if (!loadIni(from, shipped))
        return true; // nothing shipped, nothing to add
    // A missing installed main.ini is not an error: `to` stays empty, every shipped key is added,
    // and the file is created when saved.
    if (QFileInfo::exists(installed) && !loadIni(to, installed)) {
        *error = QStringLiteral("cannot read ") + installed;
        return false;
    }
    CSimpleIniA::TNamesDepend sections;
    from.GetAllSections(sections);
    // Sections and keys are visited in the order the shipped file lists them, so added keys are
    // appended in that order.
    sections.sort(CSimpleIniA::Entry::LoadOrder());
    for (const auto &section : sections) {
        CSimpleIniA::TNamesDepend keys;
        from.GetAllKeys(section.pItem, keys);
        keys.sort(CSimpleIniA::Entry::LoadOrder());
        for (const auto &key : keys) {
            // A key the installed file already has is left untouched whatever its value, because
            // GetValue gives nullptr only for an absent key.
            if (to.GetValue(section.pItem, key.pItem, nullptr))
                continue;
            // The shipped key's comment is carried along with its value.
            to.SetValue(section.pItem, key.pItem, from.GetValue(section.pItem, key.pItem), key.pComment);
            added->append(QString::fromUtf8(section.pItem) + QLatin1Char('/') + QString::fromUtf8(key.pItem));
        }
    }
    // When nothing was added, the installed file is not rewritten.
    if (added->isEmpty())
        return true;
    std::string out;
    QSaveFile f(installed);
    if (to.Save(out) < 0 || !f.open(QIODevice::WriteOnly) || f.write(out.data(), qint64(out.size())) < 0 ||
        !f.commit()) {
        *error = QStringLiteral("cannot write ") + installed;
        return false;
    }
    return true;
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

} // namespace

QString DefaultHomeDir()
{
    const QString env = qEnvironmentVariable("KORVATH_HOME");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    // QSettings looks in the per-user file first and then in the system-wide one, so a shared
    // setting applies unless a user overrides it.
    const QSettings settings(QStringLiteral("VRQL"), QStringLiteral("korvath"));
    const QString configured = settings.value(QStringLiteral("Installation/Home")).toString();
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    // The per-user data folder of organisation VRQL, application korvath (QStandardPaths::AppDataLocation of
    // the program), whatever names the calling process carries.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/VRQL/korvath");
}

bool CreateInstallationIfMissing(const QString &home, bool *created, QString *error, const QString &dataDir)
{
    *created = false;
    const QString mainDb = home + QStringLiteral("/db/da.db");
    const QString surveyDb = home + QStringLiteral("/db/dak.db");
    // An existing main database means there is nothing to do: `created` stays false and no
    // manifest is written.
    if (QFileInfo::exists(mainDb))
        return true;
    const bool surveyDbExisted = QFileInfo::exists(surveyDb);
    // The new installation gets one report year, the current calendar year.
    if (!CreateInstallation(home, {QString::number(QDate::currentDate().year())}, error, dataDir)) {
        // Removing the main database makes the next start try again. The survey database is
        // removed only if this call created it.
        QFile::remove(mainDb);
        if (!surveyDbExisted)
            QFile::remove(surveyDb);
        return false;
    }
    QHash<QString, QByteArray> manifest;
    // The manifest records the shipped files' hashes as delivered, so a later update can tell them
    // apart from local edits.
    for (const QString &rel : shippedFiles(dataDir))
        manifest.insert(rel, fileHash(dataDir + QLatin1Char('/') + rel));
    writeManifest(home, manifest);
    *created = true;
    return true;
}

ShippedDataUpdate UpdateShippedData(const QString &home, const QString &dataDir)
{
    ShippedDataUpdate result;
    if (QDir(home).canonicalPath() == QDir(dataDir).canonicalPath())
        return result; // the program runs on its own data folder
    QHash<QString, QByteArray> manifest = readManifest(home);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // One backup folder per run, named by the time of the run; it is created only when a file is
    // moved into it.
    const QString backupDir = home + QStringLiteral("/BAKFILE/shipped-") + stamp;
    bool manifestChanged = false;

    for (const QString &rel : shippedFiles(dataDir)) {
        const QString from = dataDir + QLatin1Char('/') + rel;
        const QString to = home + QLatin1Char('/') + rel;
        const QByteArray shipped = fileHash(from);
        const QByteArray recorded = manifest.value(rel);
        // Three hashes decide each file: the installed one (empty when the file is absent), the
        // one shipped now, and the one recorded at the last delivery.
        const QByteArray installed = QFileInfo::exists(to) ? fileHash(to) : QByteArray();
        // Case: installed equals shipped, so nothing is copied. Case: installed h2, recorded h1,
        // shipped h1, so the local edit stays. A file missing locally never takes this branch, so
        // a deleted shipped file is copied back.
        if (installed == shipped || (!installed.isEmpty() && shipped == recorded)) {
            // Up to date, or a local edit of a file this version did not change.
            if (installed == shipped && recorded != shipped) {
                manifest.insert(rel, shipped);
                manifestChanged = true;
            }
            continue;
        }
        // Installed h2, recorded h1, shipped h3 means both sides changed, so the local file is
        // moved aside first. Installed h1 with recorded h1 is an untouched file and is simply
        // overwritten.
        if (!installed.isEmpty() && installed != recorded) {
            // Changed here and changed by the new version: keep the local file in the backup folder.
            const QString aside = backupDir + QLatin1Char('/') + rel;
            QDir().mkpath(QFileInfo(aside).absolutePath());
            // A failed move stops the whole update before this file is replaced, leaving the local
            // edit where it was.
            if (!QFile::rename(to, aside)) {
                result.ok = false;
                result.error = QStringLiteral("cannot move ") + to;
                break;
            }
            result.keptAside << rel;
            result.backupDir = backupDir;
        }
        if (!copyReplacing(from, to)) {
            result.ok = false;
            result.error = QStringLiteral("cannot write ") + to;
            break;
        }
        result.replaced << rel;
        // The manifest now holds the shipped hash, so the next run sees the file as untouched
        // until someone edits it.
        manifest.insert(rel, shipped);
        manifestChanged = true;
    }
    // Files handled before a break are still recorded. A failed manifest write is reported only
    // when no earlier error is set, so the first error wins.
    if (manifestChanged && !writeManifest(home, manifest) && result.ok) {
        result.ok = false;
        result.error = QStringLiteral("cannot write ") + home + QLatin1Char('/') + kManifestName;
    }
    // main.ini is merged only after every shipped file went through without error.
    if (result.ok && !mergeMainIni(dataDir + QStringLiteral("/main.ini"), home + QStringLiteral("/main.ini"),
                                   &result.addedKeys, &result.error))
        result.ok = false;
    return result;
}

bool SetUpInstallation(bool createWhenMissing, const QString &dataDir)
{
    const QString home = HomeDir();
    const bool exists = QFileInfo::exists(home + QStringLiteral("/db/da.db"));
    // No installation and none to create: the start-up reports the missing database.
    if (!exists && !createWhenMissing)
        return true;
    // The instance lock lives in the installation folder.
    QDir().mkpath(home);
    // The lock is taken before any creation or update; without it, nothing in the folder is
    // touched.
    if (!AcquireSingleInstance())
        return true; // the start-up reports the running instance
    if (!exists) {
        bool created = false;
        QString error;
        // A failure shows the folder and the error in a critical message and stops the start.
        if (!CreateInstallationIfMissing(home, &created, &error, dataDir)) {
            ShowMessage(QStringLiteral("无法在以下文件夹中建立数据文件夹：\n") + nativePath(home) +
                            QStringLiteral("\n") + error,
                        0);
            return false;
        }
        // A fresh installation already holds the current shipped files, so the update step is
        // skipped.
        if (created) {
            ShowMessage(
                QStringLiteral("首次启动：数据库、报表模板和设置文件已建立在以下文件夹中：\n") + nativePath(home), 1);
            return true;
        }
    }
    const ShippedDataUpdate update = UpdateShippedData(home, dataDir);
    if (!update.ok) {
        ShowMessage(QStringLiteral("更新程序文件失败：") + update.error, 0);
        return false;
    }
    // Replacements and added keys are only logged to stderr; the only update the user is shown is
    // the list of files moved aside.
    if (!update.replaced.isEmpty() || !update.addedKeys.isEmpty())
        std::fprintf(stderr, "korvath: updated %d shipped files and %d main.ini keys in %s\n",
                     int(update.replaced.size()), int(update.addedKeys.size()), qPrintable(home));
    if (!update.keptAside.isEmpty())
        ShowMessage(QStringLiteral("新版本更新了以下文件，本机修改过的原文件已保存到 ") + nativePath(update.backupDir) +
                        QStringLiteral("：\n") + update.keptAside.join(QLatin1Char('\n')),
                    1);
    return true;
}

} // namespace kv
