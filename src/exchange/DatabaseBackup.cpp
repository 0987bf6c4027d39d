#include "exchange/DatabaseBackup.h"

#include "core/Database.h"
#include "core/Settings.h"
#include "exchange/DatabaseFiles.h"

#include <QDir>
#include <QFileInfo>

#include <future>
#include <sqlite3.h>

namespace kv {

QString DatabaseBackup::defaultFolder()
{
    return HomePath(QStringLiteral("BAKFILE")) + QLatin1Char('/');
}

QString DatabaseBackup::defaultFileName(const QDate &day)
{
    return QStringLiteral("%1-%2-%3.bk").arg(day.year()).arg(day.month()).arg(day.day());
}

QString DatabaseBackup::defaultPath(const QDate &day)
{
    return defaultFolder() + defaultFileName(day);
}

bool DatabaseBackup::fail(const QString &error)
{
    m_error = error;
    return false;
}

bool DatabaseBackup::run(const QString &target)
{
    m_error.clear();
    sqlite3 *source = DatabaseFiles::mainHandle();
    if (!source)
        return fail(QStringLiteral("数据库未打开"));
    const QFileInfo info(target);
    if (info.fileName().isEmpty() || info.isDir())
        return fail(QStringLiteral("备份文件名无效"));
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("无法创建文件夹 ") + info.absolutePath());
    if (DatabaseFiles::sameFile(target, MainDatabasePath()))
        return fail(QStringLiteral("不能备份到正在使用的数据库文件"));

    // The snapshot is built beside the target, so that the final rename stays on one file system.
    const QString partial = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
    DatabaseFiles::removeWithCompanions(partial);
    sqlite3 *dest = nullptr;
    bool copied = false;
    QString error;
    if (sqlite3_open_v2(QFile::encodeName(partial).constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) == SQLITE_OK) {
        // No journal and no syncs for a file nobody sees yet: it is synced once below, before its rename.
        sqlite3_exec(dest, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        // The backup reads the main database in one read transaction: a consistent snapshot.
        if (sqlite3_backup *backup = sqlite3_backup_init(dest, "main", source, "main")) {
            const int rc = sqlite3_backup_step(backup, -1);
            copied = rc == SQLITE_DONE;
            sqlite3_backup_finish(backup);
        }
        if (!copied)
            error = QString::fromUtf8(sqlite3_errmsg(dest));
    } else {
        error = QString::fromUtf8(dest ? sqlite3_errmsg(dest) : "out of memory");
    }
    sqlite3_close(dest);

    bool checked = false;
    bool synced = false;
    if (copied) {
        // Writing the copy to disk waits on the device and the check on the processor: both run at once.
        auto sync = std::async(std::launch::async, [&partial] { return DatabaseFiles::syncPath(partial); });
        // The copy is page for page what SQLite kept in the working file; the structural check of every page
        // (quick_check) finds what a failed write leaves. The full check, which also compares every index with
        // its table, is left to the restore, where the file comes from outside.
        checked = DatabaseFiles::integrityOk(partial, true, &error);
        synced = sync.get();
        if (checked && !synced)
            error = QStringLiteral("无法写入 ") + partial;
    }
    if (!checked || !synced || !DatabaseFiles::replaceFile(partial, target)) {
        DatabaseFiles::removeWithCompanions(partial);
        return fail(error.isEmpty() ? QStringLiteral("无法写入 ") + target : error);
    }
    return true;
}

} // namespace kv
