#pragma once
// Creating an installation folder: the shipped data (main.ini, script/, cll/, pic/, help/, agent/) copied from
// a data folder, and the two database files made from the schema scripts and the reference data.
#include <QString>
#include <QStringList>

namespace kv {

// The data folder of the source tree or of an installed program: $KORVATH_DATA_DIR, else <program>/data,
// else <program>/../share/korvath/data.
QString ShippedDataDir();

// Copies the shipped files into `home` and creates db/da.db and db/dak.db with their schema and reference data,
// then the report years `years` (the last one current). Refuses a folder that already holds a database.
bool CreateInstallation(const QString &home, const QStringList &years, QString *error,
                        const QString &dataDir = ShippedDataDir());

// Runs every statement of an SQL file (statements end with ";" at the end of a line) on a connection.
bool RunSqlFile(const QString &path, const QString &connectionName, QString *error);

} // namespace kv
