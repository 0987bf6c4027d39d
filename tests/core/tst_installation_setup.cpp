// The installation folder of an installed program: its place, its creation on the first start, and the update
// of its shipped files by a new version.
#include "core/Database.h"
#include "core/InstallationSetup.h"
#include "core/Interaction.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "support/ScopedEnvironment.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDirIterator>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace kv;

namespace {

// The source tree's data folder, fixed at compile time. Each setup call takes it as the data to
// install, and the tests compare installed files against it.
const QString kRepoData = QStringLiteral(KORVATH_SOURCE_DIR "/data");

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as the marker "<missing>" rather than as empty. So a
    // missing installed file never equals an empty reference file, though two missing files do
    // compare equal.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeAll(const QString &path, const QByteArray &data)
{
    // Parent folders are made first, so writes into subfolders that are new to the copy, such as
    // pic/added.svg, succeed. If the folders cannot be made, the failure shows up when the file is
    // opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Truncate drops any longer old content. The write counts as done only when every byte was
    // written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

bool appendTo(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // Unlike writeAll, this creates no folders, so the file's parent folder must already exist.
    return f.open(QIODevice::Append) && f.write(data) == data.size();
}

bool copyDir(const QString &from, const QString &to)
{
    // Only files are visited, recursively, so empty folders are not reproduced in the copy. The
    // relative path keeps the subfolder layout under the target.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        if (!writeAll(to + QLatin1Char('/') + QDir(from).relativeFilePath(src), readAll(src)))
            return false;
    }
    return true;
}

// Rows of a query on a database file, through a connection of the test's own, as "a|b" texts.
QStringList rows(const QString &file, const QString &sql)
{
    QStringList result;
    // The connection name is fixed. It is removed again at the end, so each call can reuse it.
    const QString name = QStringLiteral("inspect");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // If the file cannot be opened, the result is an empty list, just as for a statement that
        // returns no rows.
        if (db.open()) {
            QSqlQuery q(db);
            // A statement without a result set, such as the insert in the update test, yields an
            // empty list on success.
            if (q.exec(sql)) {
                while (q.next()) {
                    QStringList fields;
                    for (int i = 0; i < q.record().count(); ++i)
                        fields << q.value(i).toString();
                    result << fields.join(QLatin1Char('|'));
                }
            } else {
                // A failed statement gives the single row "<error>", so any comparison with
                // expected rows fails and shows the reason.
                result << QStringLiteral("<error>");
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

QByteArray hashOf(const QString &path)
{
    // Compared before and after a setup call to prove a database file was left byte for byte
    // unchanged.
    return QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256);
}

} // namespace

// The slots run in declaration order, and cleanup runs after each of them.
class TestInstallationSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void defaultHomeFollowsEnvironmentThenSettingThenDataFolder();
    void firstStartCreatesAnEmptyInstallationAndSaysWhere();
    void withoutCreationAnEmptyFolderStaysEmpty();
    void newVersionUpdatesShippedFilesAndKeepsDataAndEdits();
    void anotherUsersRunningProgramHoldsASharedInstallation();

private:
    // Holds the settings and data folders for the whole run and is removed when the test object is
    // destroyed.
    QTemporaryDir m_env;
};

void TestInstallationSetup::initTestCase()
{
    // Settings and data folders of this test only; set before the first settings object reads them.
    QVERIFY(m_env.isValid());
    // On this platform, Qt's settings and standard paths take the user's settings, the system
    // settings and the data location from these variables.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_env.path() + QStringLiteral("/user-config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_env.path() + QStringLiteral("/system-config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_env.path() + QStringLiteral("/user-data")));
    // Unset so the first check sees the default under the data folder, not a value from the
    // developer's environment.
    qunsetenv("KORVATH_HOME");
}

void TestInstallationSetup::cleanup()
{
    // Closes every database and releases the single-instance hold, so the next test can point at
    // another folder and acquire it again.
    CloseDatabases(true);
    ReleaseSingleInstance();
}

void TestInstallationSetup::defaultHomeFollowsEnvironmentThenSettingThenDataFolder()
{
    // With no variable and no setting, the default sits under XDG_DATA_HOME, that is,
    // m_env/user-data followed by the organisation and program folders.
    QCOMPARE(DefaultHomeDir(), m_env.path() + QStringLiteral("/user-data/VRQL/korvath"));

    // An office-wide setting in the system settings folder points every user at one folder.
    QVERIFY(writeAll(m_env.path() + QStringLiteral("/system-config/VRQL/korvath.conf"),
                     "[Installation]\nHome=/srv/korvath/shared\n"));
    QCOMPARE(DefaultHomeDir(), QStringLiteral("/srv/korvath/shared"));

    {
        test::ScopedEnvironmentVariable home("KORVATH_HOME", QByteArray("/var/lib/korvath/"));
        // The variable wins over the system setting written above. The trailing slash in
        // "/var/lib/korvath/" is dropped in the result.
        QCOMPARE(DefaultHomeDir(), QStringLiteral("/var/lib/korvath"));
    }
    // Removed so the shared setting does not decide the default for the tests that follow.
    QVERIFY(QFile::remove(m_env.path() + QStringLiteral("/system-config/VRQL/korvath.conf")));
}

void TestInstallationSetup::firstStartCreatesAnEmptyInstallationAndSaysWhere()
{
    QTemporaryDir tmp;
    // Three levels below a fresh temporary folder, none of which exists yet, so the setup call has
    // to create them all.
    const QString home = tmp.path() + QStringLiteral("/not/yet/there");
    SetHomeDir(home);
    ScopedScriptedInteraction ui;
    // The true argument allows creation; with false, nothing is created, as the next test shows.
    QVERIFY(SetUpInstallation(true, kRepoData));

    // Exactly one message, of the information kind, and its text must contain the new folder's
    // path.
    QCOMPARE(ui->messages.size(), 1);
    QCOMPARE(ui->messages.first().kind, MessageKind::Information);
    QVERIFY2(ui->messages.first().text.contains(home), qPrintable(ui->messages.first().text));

    // Reference data and the current year, but no units or projects of a demo.
    const QString year = QString::number(QDate::currentDate().year());
    const QString mainDb = home + QStringLiteral("/db/da.db");
    const QString surveyDb = home + QStringLiteral("/db/dak.db");
    // One row, holding the current year and 1.
    QCOMPARE(rows(mainDb, QStringLiteral("select dqnd, valid from tblnd")), QStringList{year + QStringLiteral("|1")});
    QCOMPARE(rows(mainDb, QStringLiteral("select xzqhmc from tblxzqh where xzqhbm = '410100'")),
             QStringList{QStringLiteral("郑州市")});
    QCOMPARE(rows(mainDb, QStringLiteral("select count(*) from tbldw")), QStringList{QStringLiteral("0")});
    // The year is appended to the table name, so the project table checked is the one for the
    // current year.
    QCOMPARE(rows(mainDb, QStringLiteral("select count(*) from tblxm") + year), QStringList{QStringLiteral("0")});
    QCOMPARE(rows(surveyDb, QStringLiteral("select xzqhmc from tblxzqh where xzqhbm = '410000'")),
             QStringList{QStringLiteral("河南省")});
    // These files must match the source data byte for byte.
    for (const char *file : {"main.ini", "cll/Korvath数量统计表.cll", "help/清查用户手册.html", "script/Script.sql"})
        QCOMPARE(readAll(home + QLatin1Char('/') + QString::fromUtf8(file)),
                 readAll(kRepoData + QLatin1Char('/') + QString::fromUtf8(file)));

    // The new installation starts like any other.
    StartupOptions survey;
    survey.viewShape = AllDataShape::WithDivision;
    survey.compact = false;
    survey.viewsUpToLatestYear = true;
    // The full startup must succeed on the freshly created folder; on failure its message is
    // printed.
    const StartupResult started = RunStartupSequence(survey);
    QVERIFY2(started.ok, qPrintable(started.failureMessage));
    // Closed so the second setup call and the hash see the database file at rest.
    CloseDatabases(true);

    // A second start finds it and says nothing.
    ui->clear();
    const QByteArray before = hashOf(mainDb);
    // The second call must neither speak nor change the main database.
    QVERIFY(SetUpInstallation(true, kRepoData));
    QVERIFY(ui->messages.isEmpty());
    QCOMPARE(hashOf(mainDb), before);
}

void TestInstallationSetup::withoutCreationAnEmptyFolderStaysEmpty()
{
    // --home names the folder as it is: nothing is created there.
    QTemporaryDir tmp;
    SetHomeDir(tmp.path());
    ScopedScriptedInteraction ui;
    // With creation off, the empty folder is accepted as it is, and no message is shown.
    QVERIFY(SetUpInstallation(false, kRepoData));
    QVERIFY(ui->messages.isEmpty());
    // Hidden entries are counted too, so even a hidden file left behind fails the check.
    QVERIFY(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestInstallationSetup::newVersionUpdatesShippedFilesAndKeepsDataAndEdits()
{
    QTemporaryDir tmp;
    const QString oldData = tmp.path() + QStringLiteral("/old");
    const QString newData = tmp.path() + QStringLiteral("/new");
    const QString home = tmp.path() + QStringLiteral("/home");
    // Both versions start as identical copies, so the only differences are the edits below.
    QVERIFY(copyDir(kRepoData, oldData) && copyDir(kRepoData, newData));

    // The new version changes a template, the year script and a manual, adds a picture and main.ini keys, and
    // ships another default for a key installations already have.
    const QString changedTemplate = QStringLiteral("cll/Korvath数量统计表E.cll");
    const QString untouchedTemplate = QStringLiteral("cll/Korvath数量统计表.cll");
    const QString changedHelp = QStringLiteral("help/清查用户手册.html");
    const QString keptHelp = QStringLiteral("help/档案单位及相关编码.html");
    QVERIFY(writeAll(newData + QLatin1Char('/') + changedTemplate, "template of the new version"));
    QVERIFY(appendTo(newData + QStringLiteral("/script/Script.sql"), "-- new version\n"));
    QVERIFY(appendTo(newData + QLatin1Char('/') + changedHelp, "<p>new chapter</p>\n"));
    QVERIFY(writeAll(newData + QStringLiteral("/pic/added.svg"), "<svg/>"));
    QByteArray ini = readAll(newData + QStringLiteral("/main.ini"));
    // The new version ships A3, but the installation must keep the A4 it already has.
    ini.replace("Paper=A4", "Paper=A3");
    // This relies on the section header "[login]\n" being present. If it is missing, the replace
    // does nothing and the later check for Remember fails.
    ini.replace("[login]\n", "[login]\nRemember=1\n");
    ini.append("\n[update]\n; a section of the new version\nFlag=yes\n");
    QVERIFY(writeAll(newData + QStringLiteral("/main.ini"), ini));

    // The old version's installation, used: a unit, an edited main.ini key, locally edited files.
    SetHomeDir(home);
    ScopedScriptedInteraction ui;
    // Installs the old version, then uses it as a user would before the update.
    QVERIFY(SetUpInstallation(true, oldData));
    // A successful insert returns no rows, so an empty list means the unit was added.
    QVERIFY(rows(home + QStringLiteral("/db/da.db"),
                 QStringLiteral("insert into tbldw (dwbm, dwmc) values ('410122001', '中牟县档案馆')"))
                .isEmpty());
    QVERIFY(WriteIni(home + QStringLiteral("/main.ini"), QStringLiteral("login"), QStringLiteral("LoginType"),
                     QStringLiteral("1")));
    // Edited locally in a file that the new version also changes, the case that must produce a
    // backup.
    QVERIFY(writeAll(home + QLatin1Char('/') + changedTemplate, "edited here"));
    // Edited locally in a file that the new version leaves as it was; the edit must survive.
    QVERIFY(writeAll(home + QLatin1Char('/') + keptHelp, "edited manual"));
    const QByteArray mainDb = hashOf(home + QStringLiteral("/db/da.db"));
    const QByteArray surveyDb = hashOf(home + QStringLiteral("/db/dak.db"));
    ui->clear();

    QVERIFY(SetUpInstallation(true, newData));

    // Changed, untouched and added files all end up equal to the new version, including the
    // locally edited template, whose edit moves to the backup.
    for (const QString &file : {changedTemplate, untouchedTemplate, changedHelp, QStringLiteral("script/Script.sql"),
                                QStringLiteral("pic/added.svg")})
        QCOMPARE(readAll(home + QLatin1Char('/') + file), readAll(newData + QLatin1Char('/') + file));
    QCOMPARE(readAll(home + QLatin1Char('/') + keptHelp), QByteArray("edited manual"));
    // Neither database file may change during the update, and the inserted unit is still there.
    QCOMPARE(hashOf(home + QStringLiteral("/db/da.db")), mainDb);
    QCOMPARE(hashOf(home + QStringLiteral("/db/dak.db")), surveyDb);
    QCOMPARE(rows(home + QStringLiteral("/db/da.db"), QStringLiteral("select dwmc from tbldw")),
             QStringList{QStringLiteral("中牟县档案馆")});

    // The local edit of a replaced template is kept in the backup folder, and the user is told where.
    const QStringList backups =
        QDir(home + QStringLiteral("/BAKFILE")).entryList({QStringLiteral("shipped-*")}, QDir::Dirs);
    QCOMPARE(backups.size(), 1);
    const QString backup = home + QStringLiteral("/BAKFILE/") + backups.first();
    // The backup keeps the replaced file at the same relative path, holding the local text.
    QCOMPARE(readAll(backup + QLatin1Char('/') + changedTemplate), QByteArray("edited here"));
    // One information message, naming both the backup folder and the replaced file.
    QCOMPARE(ui->messages.size(), 1);
    QCOMPARE(ui->messages.first().kind, MessageKind::Information);
    QVERIFY(ui->messages.first().text.contains(backup));
    QVERIFY(ui->messages.first().text.contains(changedTemplate));

    // main.ini: values present stay, whether edited or shipped; new keys arrive with their comments.
    const QString installedIni = home + QStringLiteral("/main.ini");
    // LoginType keeps its local edit, and Paper keeps the old A4 over the new A3. Remember and the
    // new section's Flag are added, and AgentWelcome, already present, keeps its value.
    const struct
    {
        const char *section, *key, *value;
    } expected[] = {{"login", "LoginType", "1"},
                    {"prnInfo", "Paper", "A4"},
                    {"login", "Remember", "1"},
                    {"update", "Flag", "yes"},
                    {"agent", "AgentWelcome", "您好！欢迎使用Korvath抢救与保护管理信息系统。"}};
    for (const auto &e : expected)
        QCOMPARE(ReadIni(installedIni, QString::fromUtf8(e.section), QString::fromUtf8(e.key)),
                 QString::fromUtf8(e.value));
    const QByteArray merged = readAll(installedIni);
    // The comment line that precedes a new section arrives with it. A comment line of the copied
    // main.ini must also still be there.
    QVERIFY(merged.contains("; a section of the new version"));
    QVERIFY(merged.contains("; argon2id hashes."));

    // Once up to date, another start changes nothing.
    const ShippedDataUpdate again = UpdateShippedData(home, newData);
    QVERIFY(again.ok);
    QCOMPARE(again.replaced, QStringList());
    QCOMPARE(again.addedKeys, QStringList());
    QCOMPARE(readAll(home + QLatin1Char('/') + keptHelp), QByteArray("edited manual"));
}

void TestInstallationSetup::anotherUsersRunningProgramHoldsASharedInstallation()
{
    QTemporaryDir shared, otherUsersRuntime;
    SetHomeDir(shared.path());
    ScopedScriptedInteraction ui;
    QVERIFY(SetUpInstallation(true, kRepoData));
    // Released so that afterwards only the other process holds the shared folder.
    ReleaseSingleInstance();

    // The other user's program has its own runtime and temporary folders, and still holds the folder.
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVATH_HOLD_INSTANCE"), shared.path());
    // The other process gets its own runtime and temporary folders, so the hold must be visible
    // through the shared installation folder itself.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherUsersRuntime.path());
    env.insert(QStringLiteral("TMPDIR"), otherUsersRuntime.path());
    other.setProcessEnvironment(env);
    // Starts this same test program, which main turns into a holder because KORVATH_HOLD_INSTANCE
    // is set.
    other.start(QCoreApplication::applicationFilePath(), {});
    // Waits up to 20 seconds for "holding", which the helper prints only after it has acquired the
    // folder.
    QVERIFY(other.waitForReadyRead(20000));
    // Acquisition must fail while the other process holds the folder.
    QVERIFY(!AcquireSingleInstance());
    other.kill();
    other.waitForFinished();
    // Once the holder is killed and has finished, the folder can be acquired again.
    QVERIFY(AcquireSingleInstance());
}

int main(int argc, char *argv[])
{
    // Helper mode: another program holding an installation until killed.
    const QByteArray held = qgetenv("KORVATH_HOLD_INSTANCE");
    // Helper mode takes over before any test setup runs. Without the variable, the program runs
    // the tests as usual.
    if (!held.isEmpty()) {
        QCoreApplication app(argc, argv);
        SetHomeDir(QString::fromUtf8(held));
        if (!AcquireSingleInstance())
            return 1;
        std::fputs("holding\n", stdout);
        std::fflush(stdout);
        // Sleeps far longer than the test waits; the test kills the helper.
        QThread::sleep(60);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestInstallationSetup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_installation_setup.moc"
