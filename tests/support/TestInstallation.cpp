#include "support/TestInstallation.h"

#include "core/Database.h"
#include "core/Installation.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/Startup.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <memory>

namespace kv::test {

namespace {

// A plain copy: QFile::copy writes every file through to the disk, which a throw-away folder does not need.
bool copyFile(const QString &source, const QString &target)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray content = in.readAll();
    return out.write(content) == content.size() && out.setPermissions(in.permissions());
}

bool copyFolder(const QString &from, const QString &to, QString *error)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !copyFile(source, target)) {
            *error = QStringLiteral("cannot copy ") + source;
            return false;
        }
    }
    for (const char *folder : {"WSFILE", "WZFILE", "BAKFILE", "OUTFILE"})
        QDir().mkpath(to + QLatin1Char('/') + QLatin1String(folder));
    return true;
}

// A test program makes many installations with the same years: the first one of each list of years is made by
// the program's own routine into a folder kept for the life of the process, the later ones are copies of it.
// Creating the databases statement by statement costs far more (each statement is written through to the disk).
bool CreateFromTemplate(const QString &home, const QStringList &years, QString *error)
{
    static std::map<QString, std::unique_ptr<QTemporaryDir>> templates;
    const QString key = ShippedDataDir() + QLatin1Char('|') + years.join(QLatin1Char(','));
    auto found = templates.find(key);
    if (found == templates.end()) {
        auto made = std::make_unique<QTemporaryDir>();
        if (!made->isValid() || !CreateInstallation(made->path(), years, error))
            return false;
        found = templates.emplace(key, std::move(made)).first;
    }
    return copyFolder(found->second->path(), home, error);
}

} // namespace

TestInstallation::TestInstallation(const QStringList &years, bool open)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    if (!CreateFromTemplate(m_dir.path(), years, &m_error))
        return;
    SetHomeDir(m_dir.path());
    m_ok = true;
    if (open) {
        m_ok = InitDatabaseParameters() && OpenMainDatabase() && OpenSurveyDatabase();
        if (!m_ok)
            m_error = LastDatabaseError();
        // The files are thrown away after the test: nothing needs to reach the disk before the next statement.
        for (Db db : {Db::Main, Db::Survey})
            m_ok = m_ok && ExecuteRawSql(QStringLiteral("PRAGMA synchronous=OFF"), {}, db);
        Session() = SessionValues();
        if (!years.isEmpty())
            Session().CurrentYear = years.last();
    }
}

TestInstallation::~TestInstallation()
{
    CloseDatabases(true);
    ReleaseSingleInstance();
}

QString TestInstallation::path(const QString &relative) const
{
    return m_dir.path() + QLatin1Char('/') + relative;
}

bool Exec(const QString &sql, const QVariantList &values, bool survey)
{
    if (ExecuteRawSql(sql, values, survey ? Db::Survey : Db::Main))
        return true;
    qWarning().noquote() << "statement failed:" << sql << LastDatabaseError();
    return false;
}

} // namespace kv::test
