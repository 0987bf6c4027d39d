#include "core/Startup.h"

#include "core/Database.h"
#include "core/Session.h"
#include "core/Settings.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <memory>

namespace kv {

namespace {

std::unique_ptr<QLockFile> g_instanceLock;

QString lockPath()
{
    // In the installation folder, so that every user of a shared installation sees a running program.
    const QFileInfo installation(HomeDir());
    if (installation.isDir() && installation.isWritable())
        return HomeDir() + QStringLiteral("/.korvath.lock");
    // Otherwise the per-user runtime folder when the session has one, else the temporary folder.
    QString dir = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")
                      ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                      : QString();
    if (dir.isEmpty())
        dir = QDir::tempPath();
    // One lock per installation: two installations never share a database.
    const QByteArray home = QCryptographicHash::hash(HomeDir().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return dir + QStringLiteral("/korvath-") + QString::fromLatin1(home) + QStringLiteral(".lock");
}

StartupResult fail(const QString &message)
{
    return {false, message};
}

} // namespace

void PrepareInstallation()
{
    const QString db = MainDatabasePath();
    if (QFile::exists(db))
        QFile::setPermissions(db, QFile::permissions(db) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    SetUserSetting(QStringLiteral("PATH"), HomeDir());
}

bool AcquireSingleInstance()
{
    if (g_instanceLock)
        return true;
    auto lock = std::make_unique<QLockFile>(lockPath());
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    g_instanceLock = std::move(lock);
    return true;
}

void ReleaseSingleInstance()
{
    g_instanceLock.reset();
}

StartupResult RunStartupSequence(const StartupOptions &options)
{
    if (!AcquireSingleInstance())
        return fail(QStringLiteral("软件已运行"));

    SetStandardColours();
    SessionValues &s = Session();
    s.UnlockFlag = 0;
    s.AgentStartX = ReadMainIniInt(QStringLiteral("agent"), QStringLiteral("StartX"), 0);
    s.AgentStartY = ReadMainIniInt(QStringLiteral("agent"), QStringLiteral("StartY"), 0);
    s.AgentEnabled = ReadMainIni(QStringLiteral("agent"), QStringLiteral("AgentEnable"));
    s.SBFlag = ReadMainIni(QStringLiteral("sys"), QStringLiteral("SBFlag")) == QLatin1String("true");

    if (!InitDatabaseParameters())
        return fail(QStringLiteral("初始化数据库参数错误！"));
    const bool mainOpen = OpenMainDatabase();
    const bool surveyOpen = OpenSurveyDatabase();
    if (!mainOpen || !surveyOpen)
        return fail(QStringLiteral("打开数据库失败！"));

    Recordset year;
    if (!OpenRecordset(year, QStringLiteral("select dqnd from tblnd where valid=1")))
        return fail(QStringLiteral("初始化数据出错"));
    s.CurrentYear = year.isEmpty() ? QString() : year.text(QStringLiteral("dqnd"));
    if (s.CurrentYear.isEmpty())
        s.CurrentYear = QString::number(QDate::currentDate().year());

    for (int n = 0; n < 3; ++n) {
        Recordset limit;
        if (!OpenRecordset(limit, QStringLiteral("select SBJEXX from TBLSBJE where SBJELX=?"), {n}))
            return fail(QStringLiteral("初始化数据出错"));
        s.AmountLimits[size_t(n)] = limit.isEmpty() ? 0.0 : limit.number(QStringLiteral("sbjexx"));
    }

    SetCurrentYear(s.CurrentYear);
    UpgradeSchema();
    int lastViewYear = s.CurrentYear.toInt();
    if (options.viewsUpToLatestYear) {
        Recordset latest;
        if (!OpenRecordset(latest, QStringLiteral("select dqnd from tblnd order by dqnd desc")))
            return fail(QStringLiteral("初始化数据出错"));
        lastViewYear = latest.isEmpty() ? 0 : latest.value(0).toInt();
        if (lastViewYear < 2006) // no year listed: no project table to link
            return fail(QStringLiteral("初始化数据出错,无法建立视图"));
    }
    if (!BuildViews(options.viewShape, lastViewYear))
        return fail(QStringLiteral("初始化数据出错,无法建立视图"));
    if (options.compact)
        CompactMainDatabaseWhenWorthwhile();
    return {true, {}};
}

} // namespace kv
