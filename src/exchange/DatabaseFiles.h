#pragma once
// File steps shared by backup and restore: durable writes, atomic replacement and the checks of a database
// file opened on its own read-only connection.
#include <QString>

struct sqlite3;

namespace kv::DatabaseFiles {

// The SQLite handle behind the main connection, or nullptr when it is closed.
sqlite3 *mainHandle();
// Flushes the file (or folder) to disk; false when it cannot be opened or synced.
bool syncPath(const QString &path);
// Renames `from` over `to` in one step and syncs the folder, so that after a crash either file is whole.
bool replaceFile(const QString &from, const QString &to);
// Removes the file and the companions SQLite may leave beside it (-journal, -wal, -shm).
void removeWithCompanions(const QString &path);
// True when both paths name the same file on disk.
bool sameFile(const QString &a, const QString &b);

// What a read-only look into a database file found.
enum class FileKind
{
    Missing,
    SQLite,
    Access, // the older program's database format
    Other
};
FileKind fileKind(const QString &path);

// Opens `path` read-only and runs PRAGMA integrity_check (or quick_check); true only when it answers "ok".
bool integrityOk(const QString &path, bool quick = false, QString *error = nullptr);

} // namespace kv::DatabaseFiles
