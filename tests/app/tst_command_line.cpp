// The program as a user starts it: its options, the demo installation it builds, and the smoke-test exit.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each run may take this long to start and as long again to finish before it is killed.
constexpr int TimeLimitMs = 60000;

struct Run
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString out;
    QString err;
};

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private:
    // Runs the program with its own settings folder; a run over the time limit is killed and reported unfinished.
    Run run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Settings go to a folder inside the temporary directory, so the runs neither read nor
        // change the user's own settings.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        // The offscreen platform lets the windowed paths run without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KORVATH_PROGRAM), arguments);
        Run result;
        // The && skips waiting for the end when the start failed; both count as unfinished.
        result.finished = process.waitForStarted(TimeLimitMs) && process.waitForFinished(TimeLimitMs);
        if (!result.finished) {
            // A hung program is killed so that it does not outlive the test; the short wait lets
            // it end before its exit status is read.
            process.kill();
            process.waitForFinished(5000);
        }
        result.status = process.exitStatus();
        result.code = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    QString demoHome() const { return m_dir.filePath(QStringLiteral("demo")); }

    QTemporaryDir m_dir;
    // The result of the demo build, checked by one test and needed by the runs that start on the
    // demo installation.
    Run m_demo;

private slots:
    // One demo installation for the whole program: the other runs start on it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QFileInfo(QStringLiteral(KORVATH_PROGRAM)).isExecutable());
        // Not verified here, so a failed build fails only the tests that need it instead of
        // stopping them all.
        m_demo = run({QStringLiteral("--make-demo"), QStringLiteral("--home"), demoHome()});
    }

    void helpListsTheOptions()
    {
        const Run help = run({QStringLiteral("--help")});
        QVERIFY(help.finished);
        QCOMPARE(help.code, 0);
        for (const char *option : {"--home <DIR>", "--manage", "--make-demo", "--scale <N>", "--quit-after <MS>",
                                   "--screenshot <FILE>", "--help"})
            QVERIFY2(help.out.contains(QLatin1String(option)), option);
    }

    void makeDemoCreatesTheInstallation()
    {
        QVERIFY2(m_demo.finished, "the demo build did not end in time");
        QCOMPARE(m_demo.status, QProcess::NormalExit);
        // The program's error output becomes the failure message.
        QVERIFY2(m_demo.code == 0, qPrintable(m_demo.err));
        QCOMPARE(m_demo.out.trimmed(), QStringLiteral("demo installation ready in ") + demoHome());
        // The demo's filling unit of 中牟县, in the main file and with the survey file beside it.
        const QString mainFile = demoHome() + QStringLiteral("/db/da.db");
        QVERIFY(QFileInfo(demoHome() + QStringLiteral("/db/dak.db")).size() > 0);
        QString name;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(mainFile);
            // Opened read-only, so the check cannot change the demo database.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("select dwmc from tbldw where dwbm='410122001'")) && q.next());
            name = q.value(0).toString();
        }
        // The braces end the database handle and the query first, because removeDatabase expects
        // no copy of the connection to be alive.
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        QCOMPARE(name, QStringLiteral("中牟县档案馆"));
    }

    void makeDemoRefusesAFolderItCannotUse()
    {
        // An ordinary file stands where a folder is needed, so blocker/home cannot be created
        // beneath it.
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const Run failed = run(
            {QStringLiteral("--make-demo"), QStringLiteral("--home"), blocker.fileName() + QStringLiteral("/home")});
        QVERIFY(failed.finished);
        QCOMPARE(failed.code, 1);
        QVERIFY(!failed.err.trimmed().isEmpty());
    }

    // A smoke test's start: either path ends by itself, with exit code 0, within the time limit.
    void quitAfterEndsEitherPath_data()
    {
        QTest::addColumn<QStringList>("path");
        // No option starts the survey path; --manage starts the management path.
        QTest::newRow("survey") << QStringList();
        QTest::newRow("management") << QStringList{QStringLiteral("--manage")};
    }
    void quitAfterEndsEitherPath()
    {
        QFETCH(QStringList, path);
        QVERIFY2(m_demo.finished && m_demo.code == 0, "no demo installation to start on");
        // Asks the program to quit after 1 millisecond, following the --quit-after <MS> option.
        const Run started = run(path + QStringList{QStringLiteral("--home"), demoHome(), QStringLiteral("--quit-after"),
                                                   QStringLiteral("1")});
        QVERIFY2(started.finished, "still running after the time limit");
        QCOMPARE(started.status, QProcess::NormalExit);
        QVERIFY2(started.code == 0, qPrintable(QString::number(started.code) + QLatin1Char(' ') + started.err));
    }
};

// A core application is enough here: the windows belong to the program under test, which runs in
// its own process.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
