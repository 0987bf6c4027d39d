#pragma once
// Whether the two database files can be used as they are: written to, and read without finding damage. The
// start-up checks cost little (a write lock taken and given back, the first page of every table read), so a
// damaged or read-only file is named before the first save or report fails.
#include "core/Database.h"

#include <QString>

namespace kv {

// The start-up refusal naming the first database file that cannot be written (read-only file or mount, immutable
// file, folder without room for the journal); empty when both can be written.
QString UnwritableDatabaseMessage();
// The start-up refusal naming the first database file whose header, schema or first table pages are damaged;
// empty when none is found.
QString DamagedDatabaseCheck();
// What to say about a damaged file: which file and how to get the data back.
QString DamagedDatabaseMessage(Db db);
// `failure` as is, or followed by the damaged-file message when the statement that just failed found the file
// damaged.
QString WithDamageHint(const QString &failure);

} // namespace kv
