#include "core/Startup.h"

#include "core/Database.h"
#include "core/DatabaseHealth.h"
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

// Survey items that arrived without a year (old packages) belong to the first survey, 2007.
bool dateUndatedSurveyItems()
{
    Recordset pending;
    if (!OpenRecordset(pending, QStringLiteral("select nd from tblxm where nd = 0 or nd is null"), {}, Db::Survey))
        return false;
    return pending.isEmpty() ||
           ExecuteSql(QStringLiteral("update tblxm set nd = ? where nd = 0 or nd is null"), {2007}, Db::Survey);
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
    if (options.managementSteps) {
        s.AgentStartX = ReadMainIniInt(QStringLiteral("agent"), QStringLiteral("StartX"), 0);
        s.AgentStartY = ReadMainIniInt(QStringLiteral("agent"), QStringLiteral("StartY"), 0);
        s.AgentEnabled = ReadMainIni(QStringLiteral("agent"), QStringLiteral("AgentEnable"));
    }
    // Both paths filter by it: the management summaries and package, the survey upload.
    s.SBFlag = ReadMainIni(QStringLiteral("sys"), QStringLiteral("SBFlag")) == QLatin1String("true");

    // The start-up defines the views of this run afresh (step by step below); from then on every reopen of the
    // main connection rebuilds them.
    ForgetViews();
    if (!InitDatabaseParameters())
        return fail(QStringLiteral("初始化数据库参数错误！"));
    const bool mainOpen = OpenMainDatabase();
    const bool surveyOpen = OpenSurveyDatabase();
    if (!mainOpen || !surveyOpen)
        return fail(QStringLiteral("打开数据库失败！"));
    // A file that cannot be written or is visibly damaged is named now, not at the first failing save or report.
    if (const QString unwritable = UnwritableDatabaseMessage(); !unwritable.isEmpty())
        return fail(unwritable);
    if (const QString damaged = DamagedDatabaseCheck(); !damaged.isEmpty())
        return fail(damaged);
    if (options.dateUndatedSurveyItems)
        dateUndatedSurveyItems(); // a failure leaves the items undated; the start goes on

    Recordset year;
    if (!OpenRecordset(year, QStringLiteral("select dqnd from tblnd where valid=1")))
        return fail(QStringLiteral("初始化数据出错"));
    s.CurrentYear = year.isEmpty() ? QString() : year.text(QStringLiteral("dqnd"));
    if (s.CurrentYear.isEmpty())
        s.CurrentYear = QString::number(QDate::currentDate().year());

    for (int n = 0; options.managementSteps && n < 3; ++n) {
        Recordset limit;
        if (!OpenRecordset(limit, QStringLiteral("select SBJEXX from TBLSBJE where SBJELX=?"), {n}))
            return fail(QStringLiteral("初始化数据出错"));
        s.AmountLimits[size_t(n)] = limit.isEmpty() ? 0.0 : limit.number(QStringLiteral("sbjexx"));
    }

    if (options.managementSteps)
        SetCurrentYear(s.CurrentYear);
    UpgradeSchema();
    if (!BuildViews(options.viewShape, options.viewsUpToLatestYear ? ViewYears::UpToLatest : ViewYears::UpToCurrent))
        return fail(QStringLiteral("初始化数据出错,无法建立视图"));
    // The compaction reads every page when it runs: damage anywhere in the main file shows there.
    if (options.compact && CompactionWorthwhile() && !CompactMainDatabase() && LastErrorDamagedDatabase() == Db::Main)
        return fail(DamagedDatabaseMessage(Db::Main));
    return {true, {}};
}

} // namespace kv
