#include "support/TestInstallation.h"

#include "core/Database.h"
#include "core/Installation.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/Startup.h"

#include <QDebug>
#include <QDir>

namespace kv::test {

TestInstallation::TestInstallation(const QStringList &years, bool open)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    if (!CreateInstallation(m_dir.path(), years, &m_error))
        return;
    SetHomeDir(m_dir.path());
    m_ok = true;
    if (open) {
        m_ok = InitDatabaseParameters() && OpenMainDatabase() && OpenSurveyDatabase();
        if (!m_ok)
            m_error = LastDatabaseError();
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
