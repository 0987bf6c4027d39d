// Feeds arbitrary bytes to the package reader: as a package archive (.ws) and, when that is refused, as the
// workbook inside one, merged into the receiving tables of a real installation. Promises: checking a package
// changes nothing; a refused package leaves both databases as they were; a merged package merged again
// leaves them as its first merge did (a merge replaces the package's units).
#include "FuzzTarget.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Installation.h"
#include "core/Settings.h"
#include "exchange/PackageArchive.h"
#include "exchange/PackageLayout.h"
#include "exchange/PackageMerger.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool prepareInstallation()
{
    static int argc = 1;
    static char name[] = "fuzz_package";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    static QTemporaryDir home;
    QString error;
    if (!home.isValid() || !kv::CreateInstallation(home.path(), {QStringLiteral("2008"), QStringLiteral("2009")},
                                                   &error, QStringLiteral(KORVATH_FUZZ_DATA_DIR))) {
        std::fprintf(stderr, "no installation: %s\n", qPrintable(error));
        std::abort();
    }
    kv::SetHomeDir(home.path());
    if (!kv::InitDatabaseParameters() || !kv::OpenMainDatabase() || !kv::OpenSurveyDatabase())
        std::abort();
    return true;
}

// Every row of every table of both databases, as one digest (row order does not count).
QByteArray databaseContent()
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const kv::Db db : {kv::Db::Main, kv::Db::Survey}) {
        QSqlQuery tables(kv::Connection(db));
        tables.exec(QStringLiteral("select name from sqlite_master where type = 'table' order by name"));
        while (tables.next()) {
            const QString table = tables.value(0).toString();
            QSqlQuery rows(kv::Connection(db));
            if (!rows.exec(QStringLiteral("select * from \"%1\"").arg(table)))
                std::abort();
            QStringList lines;
            while (rows.next()) {
                QStringList values;
                for (int i = 0; i < rows.record().count(); ++i)
                    values << (rows.isNull(i) ? QStringLiteral("<null>") : rows.value(i).toString());
                lines << values.join(QChar(0x1f));
            }
            lines.sort();
            digest.addData(table.toUtf8());
            digest.addData(lines.join(QChar(0x1e)).toUtf8());
        }
    }
    return digest.result();
}

} // namespace

FuzzOutcome FuzzOne(const QByteArray &input)
{
    static const bool ready = prepareInstallation();
    Q_UNUSED(ready)
    QByteArray member;
    QString error;
    if (!kv::PackageArchive::readBuffer(input, kv::PackageLayout::upwardMember(), &member, &error, 64 * 1024 * 1024))
        member = input;
    kv::Workbook book;
    if (!book.fromCll(member))
        return FuzzOutcome::Refused;
    bool merged = false;
    for (const kv::PackageKind kind : {kv::PackageKind::Upward, kv::PackageKind::Survey}) {
        const QByteArray before = databaseContent();
        kv::PackageMerger checker(kind, [] { return false; });
        checker.validate(book, QStringLiteral("2009"), &error);
        FUZZ_PROMISE(databaseContent() == before);
        kv::FileMergeResult result;
        if (!kv::PackageMerger(kind, [] { return false; }).merge(book, QStringLiteral("2009"), &result)) {
            FUZZ_PROMISE(databaseContent() == before);
            continue;
        }
        merged = true;
        const QByteArray afterFirst = databaseContent();
        FUZZ_PROMISE(kv::PackageMerger(kind, [] { return false; }).merge(book, QStringLiteral("2009"), &result));
        FUZZ_PROMISE(databaseContent() == afterFirst);
    }
    return merged ? FuzzOutcome::Loaded : FuzzOutcome::Refused;
}
