#include "core/DatabaseHealth.h"

#include "core/Recordset.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QTemporaryFile>

#include <sqlite3.h>

namespace kv {

namespace {

QString pathOf(Db db)
{
    return QFileInfo(db == Db::Main ? MainDatabasePath() : SurveyDatabasePath()).absoluteFilePath();
}

// SQLite writes a journal beside the file: the folder must take a new file too.
bool folderTakesFiles(const QString &path)
{
    QTemporaryFile probe(QFileInfo(path).absolutePath() + QStringLiteral("/.korvath-write-XXXXXX"));
    return probe.open();
}

// SQLite opens a file it may not write (read-only file or mount, immutable file) read-only without a word.
bool openedForWriting(Db db)
{
    const QVariant handle = Connection(db).driver() ? Connection(db).driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *sqlite = *static_cast<sqlite3 *const *>(handle.constData());
    return sqlite && sqlite3_db_readonly(sqlite, "main") == 0;
}

// Reads the schema and the first row of every table: damage in the header, the schema or a table's root page
// shows at once, without reading the whole file.
bool firstPagesReadable(Db db)
{
    Recordset tables;
    if (!OpenRecordset(tables, QStringLiteral("select name from sqlite_master where type = 'table'"), {}, db))
        return !LastErrorDamagedDatabase();
    for (tables.moveFirst(); !tables.eof(); tables.moveNext()) {
        Recordset first;
        const QString name = tables.text(QStringLiteral("name")).replace(QLatin1Char('"'), QStringLiteral("\"\""));
        if (!OpenRecordset(first, QStringLiteral("select * from \"") + name + QStringLiteral("\" limit 1"), {}, db) &&
            LastErrorDamagedDatabase())
            return false;
    }
    return true;
}

} // namespace

QString UnwritableDatabaseMessage()
{
    for (Db db : {Db::Main, Db::Survey}) {
        if (!folderTakesFiles(pathOf(db)) || !openedForWriting(db))
            return QStringLiteral("数据库文件不能写入：") + pathOf(db) +
                   QStringLiteral("\n文件或所在磁盘是只读的，程序不能在只读状态下运行。请取消只读后重新启动。");
    }
    return {};
}

QString DamagedDatabaseCheck()
{
    for (Db db : {Db::Main, Db::Survey}) {
        if (!firstPagesReadable(db))
            return DamagedDatabaseMessage(db);
    }
    return {};
}

QString DamagedDatabaseMessage(Db db)
{
    if (db == Db::Main)
        return QStringLiteral("数据库文件已损坏：") + pathOf(db) +
               QStringLiteral("\n请用“数据恢复”恢复最近一次备份的数据后重新登录。");
    return QStringLiteral("数据库文件已损坏：") + pathOf(db) +
           QStringLiteral("\n请用该文件的备份替换它，或重新收集下级单位的上报数据。");
}

QString WithDamageHint(const QString &failure)
{
    const std::optional<Db> damaged = LastErrorDamagedDatabase();
    return damaged ? failure + QLatin1Char('\n') + DamagedDatabaseMessage(*damaged) : failure;
}

} // namespace kv
