#include "exchange/DatabaseFiles.h"

#include "core/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QUrl>

#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace kv::DatabaseFiles {

sqlite3 *mainHandle()
{
    if (!IsOpen(Db::Main))
        return nullptr;
    const QVariant handle = Connection(Db::Main).driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

bool syncPath(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool replaceFile(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    // The rename itself reaches the disk only with its folder.
    syncPath(QFileInfo(to).absolutePath());
    return true;
}

void removeWithCompanions(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (!fa.exists() || !fb.exists())
        return false;
    return fa.canonicalFilePath() == fb.canonicalFilePath();
}

FileKind fileKind(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return FileKind::Missing;
    const QByteArray head = file.read(32);
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return FileKind::SQLite;
    // Access files name their engine at offset 4.
    const QByteArray engine = head.mid(4, 15);
    if (engine == "Standard Jet DB" || engine == "Standard ACE DB")
        return FileKind::Access;
    // An empty file is what SQLite would take for an empty database: it holds none of ours.
    return FileKind::Other;
}

bool integrityOk(const QString &path, bool quick, QString *error)
{
    sqlite3 *db = nullptr;
    // Read-only and immutable: the check never writes, and never rolls back a journal lying beside the file.
    const QByteArray uri = "file:" + QUrl::fromLocalFile(path).path(QUrl::FullyEncoded).toUtf8() + "?immutable=1";
    bool ok = false;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        // The file was usually just written: reading it through the page cache's mapping is the fast way.
        sqlite3_exec(db, "PRAGMA mmap_size=4294967296; PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
        sqlite3_stmt *stmt = nullptr;
        const char *sql = quick ? "PRAGMA quick_check" : "PRAGMA integrity_check";
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            // Exactly one row reading "ok": every other answer lists a fault.
            QString answer;
            if (sqlite3_step(stmt) == SQLITE_ROW)
                answer = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            ok = answer == QLatin1String("ok") && sqlite3_step(stmt) == SQLITE_DONE;
            if (!ok && error)
                *error =
                    answer.isEmpty() || answer == QLatin1String("ok") ? QString::fromUtf8(sqlite3_errmsg(db)) : answer;
        } else if (error) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(stmt);
    } else if (error) {
        *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    }
    sqlite3_close(db);
    return ok;
}

} // namespace kv::DatabaseFiles
