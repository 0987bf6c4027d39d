/*
 * Builds a new installation folder from the shipped data folder, and runs SQL script files on
 * named database connections. CreateInstallation copies the plain files, creates the working
 * folders and builds the two SQLite databases, each inside one transaction. It then points the
 * program's home folder at the new one just long enough to open the main database and run the year
 * script for each report year. The home folder in force before the call is put back afterwards,
 * whether the years succeeded or not.
 */
#include "core/Installation.h"

#include "core/Database.h"
#include "core/Schema.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace kv {

QString ShippedDataDir()
{
    // The environment setting wins. Otherwise the first candidate holding a main.ini is used: next
    // to the program, then the installed share folder, then the source-tree path fixed at build
    // time.
    const QString env = qEnvironmentVariable("KORVATH_DATA_DIR");
    if (!env.isEmpty())
        return env;
    const QString app = QCoreApplication::applicationDirPath();
    for (const QString &candidate : {app + QStringLiteral("/data"), app + QStringLiteral("/../share/korvath/data"),
                                     QStringLiteral(KORVATH_SOURCE_DATA_DIR)}) {
        if (QFileInfo::exists(candidate + QStringLiteral("/main.ini")))
            return QDir::cleanPath(candidate);
    }
    // When no candidate holds main.ini, the folder next to the program is still returned, so
    // callers fail later on the missing files rather than here.
    return app + QStringLiteral("/data");
}

namespace {

bool copyTree(const QString &from, const QString &to, QString *error)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(from).relativeFilePath(src);
        if (rel.startsWith(QLatin1String("ref/")) || rel.startsWith(QLatin1String("schema/")))
            continue; // reference data go into the databases, not into the folder
        const QString dst = to + QLatin1Char('/') + rel;
        QDir().mkpath(QFileInfo(dst).absolutePath());
        // QFile::copy does not overwrite an existing file, so the destination is removed first.
        QFile::remove(dst);
        if (!QFile::copy(src, dst)) {
            *error = QStringLiteral("cannot copy ") + src;
            return false;
        }
        // A copy keeps the source's permissions, which may be read-only in an installed share
        // folder; owner write lets later updates replace the file.
        QFile::setPermissions(dst, QFile::permissions(dst) | QFileDevice::WriteOwner);
    }
    return true;
}

bool createDatabase(const QString &path, const QStringList &sqlFiles, QString *error)
{
    // The fixed connection name is added and removed within each call, so calls must not overlap.
    const QString name = QStringLiteral("InstallationBuilder");
    bool ok = true;
    {
        // The handle lives in this inner block so that it is destroyed before removeDatabase,
        // which Qt needs in order to drop the connection cleanly.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        if (!ok)
            *error = db.lastError().text();
        if (ok) {
            // All scripts of one database run in one transaction, so the schema and the reference
            // data are committed together or not at all.
            db.transaction();
            for (const QString &file : sqlFiles) {
                if (!RunSqlFile(file, name, error)) {
                    ok = false;
                    break;
                }
            }
            // A failed commit also makes the result false. After a failed script the rollback
            // runs, the result stays false and the script's error text is kept.
            ok = ok ? db.commit() : (db.rollback(), false);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

bool RunSqlFile(const QString &path, const QString &connectionName, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("missing ") + path;
        return false;
    }
    // The connection is looked up without being opened, so it must already be open under that
    // name.
    QSqlQuery q(QSqlDatabase::database(connectionName, false));
    // Statements run in file order and the first failing one stops the file. The error text names
    // the file and the driver's message, not the statement.
    for (const QString &statement : SqlScriptStatements(QString::fromUtf8(f.readAll()))) {
        if (!q.exec(statement)) {
            *error = QFileInfo(path).fileName() + QStringLiteral(": ") + q.lastError().text();
            return false;
        }
    }
    return true;
}

bool CreateInstallation(const QString &home, const QStringList &years, QString *error, const QString &dataDir)
{
    // A null error pointer is allowed; messages then go to a local string.
    QString dummy;
    if (!error)
        error = &dummy;
    // An existing main database makes the call refuse before anything is copied or created.
    if (QFileInfo::exists(home + QStringLiteral("/db/da.db"))) {
        *error = QStringLiteral("an installation exists already in ") + home;
        return false;
    }
    if (!QDir().mkpath(home + QStringLiteral("/db")) || !copyTree(dataDir, home, error))
        return false;
    for (const char *folder : {"WSFILE", "WZFILE", "BAKFILE", "OUTFILE"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(folder));

    const QString script = dataDir + QStringLiteral("/script/");
    const QString ref = dataDir + QStringLiteral("/ref/");
    // da.db receives the main schema first, then the divisions and codes reference data, in that
    // order.
    if (!createDatabase(home + QStringLiteral("/db/da.db"),
                        {script + QStringLiteral("MainSchema.sql"), ref + QStringLiteral("divisions.sql"),
                         ref + QStringLiteral("codes.sql")},
                        error))
        return false;
    if (!createDatabase(home + QStringLiteral("/db/dak.db"),
                        {script + QStringLiteral("SurveySchema.sql"), ref + QStringLiteral("survey_divisions.sql")},
                        error))
        return false;

    // The years are made with the year script, as the program itself does.
    const QString previousHome = HomeDir();
    // The year scripts and the database helpers work on HomeDir(), so it points at the new folder
    // for this part.
    SetHomeDir(home);
    bool ok = InitDatabaseParameters() && OpenMainDatabase();
    for (const QString &year : years) {
        if (!ok)
            break;
        // Years run in the order given, and the first failure skips the rest.
        ok = RunYearScript(year, error);
    }
    // Only the last year is marked current: with two years given, only the second one's row in
    // tblnd gets valid = 1, and every other row gets 0.
    if (ok && !years.isEmpty())
        ok = ExecuteRawSql(QStringLiteral("update tblnd set valid = case when DQND = ? then 1 else 0 end"),
                           {years.last().toInt()});
    // From here the databases are closed and the previous home folder restored, whether the steps
    // above succeeded or not.
    CloseDatabases(true);
    SetHomeDir(previousHome);
    return ok;
}

} // namespace kv
