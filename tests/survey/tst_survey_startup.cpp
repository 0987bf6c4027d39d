// The survey start-up path: preparation, single instance, login with unit synchronisation, main window.
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "demo/DemoData.h"
#include "session/ReportYears.h"
#include "support/Fixtures.h"
#include "support/TestInstallation.h"
#include "support/WindowDriver.h"
#include "survey/SurveyLoginWindow.h"
#include "survey/SurveyMainWindow.h"
#include "survey/SurveyStartupWindow.h"
#include "survey/SurveyStatisticsWindow.h"
#include "units/CodeTree.h"
#include "units/UnitPicker.h"
#include "widgets/AboutWindow.h"
#include "widgets/HelpWindow.h"
#include "widgets/PictureButton.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTreeWidget>

using namespace kv;

namespace {

// Inserts a unit with the given code, name, division and password under the upper code "0" at
// level 2, with fixed place and head, and returns whether the insert succeeded; the login test
// later reads the head back as fzr and the level as dwjc "2" from the survey copy.
bool addUnit(const QString &code, const QString &name, const QString &division, const QString &password)
{
    return test::UnitRecord(code, name)
        .division(division)
        .upper(QStringLiteral("0"))
        .level(2)
        .place(QStringLiteral("河南省"), QStringLiteral("郑州市"))
        .head(QStringLiteral("王敏"))
        .password(password)
        .insert();
}

// Sets the line edit's text directly, without key events, so only code that reads the field
// afterwards (such as a click on the login button) sees it.
void type(QWidget *window, const char *field, const QString &text)
{
    window->findChild<QLineEdit *>(QLatin1String(field))->setText(text);
}

// The one visible top-level window of type T (a window the code under test opened on its own).
template <typename T> T *topLevel()
{
    // Hidden windows are skipped, so a window that was closed but not yet deleted is never
    // returned in place of the one the code just opened.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<T *>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

QString surveyText(const QString &sql, const QVariantList &values = {})
{
    // Runs the query on the survey connection rather than the main one and returns its first value
    // as text.
    return QueryValue(sql, values, Db::Survey).toString();
}

} // namespace

class TestSurveyStartup : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Each test starts with no remembered unit and a default session, so tests that need
        // either set them themselves.
        SetUserSetting(QStringLiteral("UNITID"), QString());
        Session() = SessionValues();
    }
    // Windows the program opened on its own (re-login) are closed even when a test stopped half-way.
    void cleanup() { QApplication::closeAllWindows(); }

    void prepareDatesItemsWithoutYearAndBuildsTheViews()
    {
        // The installation here has the years 2008 and 2009.
        test::TestInstallation inst({QStringLiteral("2008"), QStringLiteral("2009")}, false);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(OpenMainDatabase() && OpenSurveyDatabase());
        // Three items of one unit whose years are null, zero and 2009; after preparation the first
        // two read back as 2007, so both a missing year and a zero year are replaced by the same
        // value.
        QVERIFY(
            test::SurveyItemRecord(QStringLiteral("410101"), 1).name(QStringLiteral("甲")).year(QVariant()).insert());
        QVERIFY(test::SurveyItemRecord(QStringLiteral("410101"), 2).name(QStringLiteral("乙")).year(0).insert());
        QVERIFY(test::SurveyItemRecord(QStringLiteral("410101"), 3).name(QStringLiteral("丙")).year(2009).insert());
        // Two years marked current (a management database left that way): the survey start-up reads the current
        // year but leaves the marks and the minimum amounts of the management path alone.
        QVERIFY(test::Exec(QStringLiteral("update tblnd set valid = 1")));
        QVERIFY(test::Exec(QStringLiteral("delete from TBLSBJE")));
        QVERIFY(test::Exec(QStringLiteral("insert into TBLSBJE(SBJELX, SBJEXX) values(0, 5)")));
        // Closing the connections first makes prepare() open them on its own, as at a real start.
        CloseDatabases(true);
        ScopedScriptedInteraction ui;
        SurveyStartupWindow startup;
        QVERIFY(startup.prepare());
        QVERIFY(ui->messages.isEmpty());
        // The items are ordered by xmls, so the result lists the null-year, zero-year and 2009
        // items in that order: "2007,2007,2009".
        QCOMPARE(surveyText(QStringLiteral("select group_concat(nd) from (select nd from tblxm order by xmls)")),
                 QStringLiteral("2007,2007,2009"));
        // Both years are marked current, so either may be taken; the test only requires that one
        // of them is.
        QVERIFY(Session().CurrentYear == QStringLiteral("2008") || Session().CurrentYear == QStringLiteral("2009"));
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from tblnd where valid = 1")).toInt(), 2);
        // The table still holds a limit of 5 for type 0, yet the session's first limit stays 0.0,
        // showing that this start-up does not load the limits.
        QCOMPARE(Session().AmountLimits[0], 0.0);
        QVERIFY(ObjectExists(QStringLiteral("ALLDATA")));
        // The survey start-up's view carries the unit's division.
        Recordset columns;
        // "limit 0" returns no rows, only the column list, which is enough to check for the
        // division column.
        QVERIFY(OpenRecordset(columns, QStringLiteral("select * from alldata limit 0")));
        QVERIFY(columns.hasField(QStringLiteral("xzqhbm")));
    }

    void emptyYearListEndsTheStart()
    {
        test::TestInstallation inst({QStringLiteral("2008"), QStringLiteral("2009")}, false);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(OpenMainDatabase());
        // With no year rows left, prepare() cannot build its views and must report it.
        QVERIFY(test::Exec(QStringLiteral("delete from tblnd")));
        CloseDatabases(true);
        ScopedScriptedInteraction ui;
        SurveyStartupWindow startup;
        QVERIFY(!startup.prepare());
        // Exactly one message is shown, the view-building error, and prepare() returns false.
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("初始化数据出错,无法建立视图")});
    }

    void secondInstanceIsRefused()
    {
        test::TestInstallation inst({QStringLiteral("2009")}, false);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        // Another process holds the installation.
        QProcess holder;
        // The helper is this same test binary, started again with KORVATH_HOLD_INSTANCE set to the
        // installation's home; main() then only takes the lock and waits.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVATH_HOLD_INSTANCE"), inst.home());
        holder.setProcessEnvironment(env);
        holder.start(QCoreApplication::applicationFilePath(), {});
        // The helper prints "holding" only after it has the lock, so waiting for output (up to 20
        // seconds) guarantees the lock is held before prepare() runs.
        QVERIFY(holder.waitForReadyRead(20000));
        ScopedScriptedInteraction ui;
        SurveyStartupWindow startup;
        QVERIFY(!startup.prepare());
        // The refusal is reported with a single message and prepare() returns false.
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("软件已运行")});
        holder.kill();
        holder.waitForFinished();
        // A killed instance does not block the next start; taking and releasing the lock also removes its file.
        QVERIFY(AcquireSingleInstance());
        ReleaseSingleInstance();
    }

    void loginValidatesItsFields_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // Whitespace-only fields count as empty, so the unit field must be trimmed before it is
        // checked.
        QTest::newRow("no unit") << "  "
                                 << "123"
                                 << "单位不许空";
        QTest::newRow("no password") << "410101"
                                     << " "
                                     << "密码不许空";
        // A wrong password and an unknown unit give the same message, so the text does not reveal
        // which of the two was wrong.
        QTest::newRow("wrong password") << "410101"
                                        << "999"
                                        << "单位不存在或密码错误";
        QTest::newRow("unknown unit") << "419999"
                                      << "123"
                                      << "单位不存在或密码错误";
    }
    void loginValidatesItsFields()
    {
        QFETCH(QString, unit);
        QFETCH(QString, password);
        QFETCH(QString, message);
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(addUnit(QStringLiteral("410101"), QStringLiteral("郑州市档案馆"), QStringLiteral("410100"),
                        QStringLiteral("123")));
        // A remembered unit different from any typed in, so the test can see that a failed login
        // does not overwrite it.
        SetUserSetting(QStringLiteral("UNITID"), QStringLiteral("410888"));
        ScopedScriptedInteraction ui;
        SurveyLoginWindow login(false, false);
        QSignalSpy succeeded(&login, &SurveyLoginWindow::loginSucceeded);
        type(&login, "TXTDW", unit);
        type(&login, "TXTMM", password);
        // Clicking the button, rather than calling login(), covers the path the user takes through
        // the window.
        login.findChild<QPushButton *>(QStringLiteral("CMDDL"))->click();
        QCOMPARE(ui->texts(), QStringList{message});
        QCOMPARE(succeeded.count(), 0);
        QVERIFY(Session().CurrentUnitCode.isEmpty());
        // A failed login leaves the remembered unit as it was.
        QCOMPARE(UserSetting(QStringLiteral("UNITID")).toString(), QStringLiteral("410888"));
    }

    void loginTakesTheUnitAndCopiesItIntoTheSurvey()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(addUnit(QStringLiteral("410101"), QStringLiteral("郑州市档案馆"), QStringLiteral("410100"),
                        QStringLiteral("123")));
        // The division's jhdl is set in the main database so the test can check that the value
        // reaches the survey copy and the session's PlanCategory.
        QVERIFY(test::Exec(QStringLiteral("update tblxzqh set jhdl=1 where xzqhbm='410100'")));
        ScopedScriptedInteraction ui;
        SurveyLoginWindow login(false, false);
        QSignalSpy succeeded(&login, &SurveyLoginWindow::loginSucceeded);
        // The surrounding spaces must be trimmed, or the unit lookup would fail.
        type(&login, "TXTDW", QStringLiteral(" 410101 "));
        type(&login, "TXTMM", QStringLiteral("123"));
        QVERIFY(login.login());
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->lastText()));
        QCOMPARE(succeeded.count(), 1);
        // A successful login both emits loginSucceeded once and accepts the dialog.
        QCOMPARE(login.result(), int(QDialog::Accepted));
        const SessionValues &s = Session();
        QCOMPARE(s.CurrentUnitCode, QStringLiteral("410101"));
        QCOMPARE(s.CurrentUnitName, QStringLiteral("郑州市档案馆"));
        QCOMPARE(s.CurrentDivisionCode, QStringLiteral("410100"));
        QCOMPARE(s.CurrentDivisionName, QStringLiteral("郑州市"));
        QCOMPARE(s.CurrentProvince, QStringLiteral("河南省"));
        QCOMPARE(int(s.PlanCategory), 1);
        QCOMPARE(UserSetting(QStringLiteral("UNITID")).toString(), QStringLiteral("410101"));
        // Only the unit code is remembered; no password setting is written.
        QVERIFY(!UserSetting(QStringLiteral("UNITPWSD")).isValid());
        // The unit had no row in the survey file yet: it was created with the copied columns.
        QCOMPARE(surveyText(QStringLiteral("select dwmc||'|'||xzqhbm||'|'||fzr||'|'||dwjc from tbldw where dwbm=?"),
                            {QStringLiteral("410101")}),
                 QStringLiteral("郑州市档案馆|410100|王敏|2"));
        QCOMPARE(surveyText(QStringLiteral("select jhdl from tblxzqh where xzqhbm='410100'")), QStringLiteral("1"));
    }

    void rememberedUnitPutsTheFocusIntoThePassword()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        SetUserSetting(QStringLiteral("UNITID"), QStringLiteral("410101"));
        SurveyLoginWindow login(false, false);
        // The remembered unit is filled in when the window is built, before it is shown, while the
        // password stays empty.
        QCOMPARE(login.findChild<QLineEdit *>(QStringLiteral("TXTDW"))->text(), QStringLiteral("410101"));
        QLineEdit *password = login.findChild<QLineEdit *>(QStringLiteral("TXTMM"));
        QVERIFY(password->text().isEmpty());
        login.show();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        // Focus is set once the window is active, so the comparison is polled rather than checked
        // once.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(password));
    }

    void failedSynchronisationWarnsAndLogsIn()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(addUnit(QStringLiteral("410101"), QStringLiteral("郑州市档案馆"), QStringLiteral("410100"),
                        QStringLiteral("123")));
        // The login below still finds the unit, so only the synchronisation step fails; it is
        // reported with the WSZ000 text while the session still keeps the unit.
        QVERIFY(test::Exec(QStringLiteral("drop table tbldw"), {}, true));
        ScopedScriptedInteraction ui;
        SurveyLoginWindow login(false, false);
        type(&login, "TXTDW", QStringLiteral("410101"));
        type(&login, "TXTMM", QStringLiteral("123"));
        QVERIFY(login.login());
        QCOMPARE(ui->texts(), QStringList{QStringLiteral(
                                  "同步单位信息出现问题,错误号: WSZ000 点击确认继续...请及时联系技术支持人员")});
        QCOMPARE(Session().CurrentUnitCode, QStringLiteral("410101"));
    }

    void startupRunsTheLoginModally()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(addUnit(QStringLiteral("410101"), QStringLiteral("郑州市档案馆"), QStringLiteral("410100"),
                        QStringLiteral("123")));
        ScopedScriptedInteraction ui;
        QString shown;
        // The handler stands in for the modal loop: it receives the dialog the start-up runs,
        // fills and submits it, and its return value is taken as the dialog's result.
        ui->modalHandler = [&shown](QObject *dialog) {
            auto *login = qobject_cast<QDialog *>(dialog);
            shown = login->objectName();
            type(login, "TXTDW", QStringLiteral("410101"));
            type(login, "TXTMM", QStringLiteral("123"));
            login->findChild<QPushButton *>(QStringLiteral("CMDDL"))->click();
            return login->result();
        };
        SurveyStartupWindow startup;
        // A zero splash time keeps the start-up from waiting before it shows the login.
        startup.setSplashMilliseconds(0);
        QVERIFY(startup.runLogin());
        QCOMPARE(shown, QStringLiteral("frm_Tamsel登录"));
        QVERIFY(startup.LoginSucceeded);
    }

    // 重新登录: the main window closes, the login window comes back on reopened connections, a second unit logs
    // in, the new main window shows it, and the statistics still read the project views.
    void reloginFromTheMainWindowTakesTheNextUnit()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(addUnit(QStringLiteral("410101"), QStringLiteral("郑州市档案馆"), QStringLiteral("410100"),
                        QStringLiteral("123")));
        QVERIFY(addUnit(QStringLiteral("410102A"), QStringLiteral("中原区档案馆"), QStringLiteral("410102"),
                        QStringLiteral("456")));
        // Survey item 1 of the second unit has the year 2009, so the project below can point to it
        // through surveyItem "1".
        QVERIFY(test::SurveyItemRecord(QStringLiteral("410102A"), 1)
                    .name(QStringLiteral("婚姻档案"))
                    .counts(100, 60, 20, 40)
                    .year(2009)
                    .insert());
        QVERIFY(test::ProjectRecord(QStringLiteral("2009"), QStringLiteral("410102A"), 1)
                    .method(QStringLiteral("修复"))
                    .quantity(35)
                    .finalState(QStringLiteral("同意立项"))
                    .surveyItem(QStringLiteral("1"))
                    .insert());
        // The views are built here as prepare() would build them, because this test does not run
        // the start-up.
        QVERIFY(BuildViews(AllDataShape::WithDivision)); // as the start-up leaves them
        // The session is filled as if 410101 had logged in, which the main window needs to open.
        Session().CurrentUnitCode = QStringLiteral("410101");
        Session().CurrentUnitName = QStringLiteral("郑州市档案馆");
        Session().CurrentYear = QStringLiteral("2009");
        ScopedScriptedInteraction ui;

        QPointer<SurveyMainWindow> first = new SurveyMainWindow;
        // With delete-on-close the window is destroyed after re-login closes it, so the QPointer
        // turns null and shows the window is really gone.
        first->setAttribute(Qt::WA_DeleteOnClose);
        first->show();
        auto *relogin = first->findChild<QAction *>(QStringLiteral("mnuCXDL"));
        QVERIFY(relogin);
        relogin->trigger();
        // Deletion is deferred to the event loop, so the check is polled.
        QTRY_VERIFY(first.isNull());
        auto *login = topLevel<SurveyLoginWindow>();
        QVERIFY(login);
        // The window the program opened for re-login must reopen the connections and show a new
        // main window on success, unlike the plain login windows built in the other tests.
        QVERIFY(login->ReopenConnections());
        QVERIFY(login->ShowMainOnSuccess());
        QVERIFY(Session().CurrentUnitCode.isEmpty()); // the old unit's values are gone
        QVERIFY(IsOpen(Db::Main) && IsOpen(Db::Survey));

        test::WindowDriver d(login);
        // DRIVE runs a driver step and stops the test with the driver's failure if the step fails.
        DRIVE(d, fill(QStringLiteral("TXTDW"), QStringLiteral("410102A")));
        DRIVE(d, fill(QStringLiteral("TXTMM"), QStringLiteral("456")));
        DRIVE(d, click(QStringLiteral("CMDDL")));
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(QLatin1Char('|'))));
        QCOMPARE(Session().CurrentUnitCode, QStringLiteral("410102A"));
        QPointer<SurveyMainWindow> second = topLevel<SurveyMainWindow>();
        QVERIFY(second);
        QCOMPARE(second->panelText(2), QStringLiteral("中原区档案馆"));
        // 410102A shows as a filling unit; in the kind test below, 410100X shows as 汇总 instead.
        QCOMPARE(second->panelText(4), QStringLiteral("填报"));

        // The statistics of the new unit's city, from its main window: the item and its approved project's 35.
        QString item;
        double rescued = -1;
        // Other dialogs are ignored and return 0; the statistics window is queried for the city
        // 410100, which takes in the district 410102 of the new unit.
        ui->modalHandler = [&](QObject *dialog) {
            auto *statistics = qobject_cast<SurveyStatisticsWindow *>(dialog);
            if (!statistics)
                return 0;
            statistics->setDivisions(QStringLiteral("410100"), QStringLiteral("郑州市"));
            if (statistics->query()) {
                item = statistics->workbook().cellText(3, 5);
                // Cell (7, 5) must hold the 35 of the one project with the final state 同意立项 that
                // is linked to the item in cell (3, 5).
                rescued = statistics->workbook().cellDouble(7, 5); // achieved by approved projects
            }
            return 0;
        };
        second->findChild<QAction *>(QStringLiteral("mnuTJB"))->trigger();
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(QLatin1Char('|'))));
        QCOMPARE(item, QStringLiteral("婚姻档案"));
        // rescued starts at -1, so a handler that never ran or a failed query cannot pass as 35.
        QCOMPARE(rescued, 35.0);
        second->close();
        QTRY_VERIFY(second.isNull());
    }

    // The unit picker of the login window starts at the unit typed in and hands back the unit chosen in it.
    void unitPickerFillsTheUnitCode_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unit chosen") << true << "410102A";
        QTest::newRow("picker cancelled") << false << "410101";
    }
    void unitPickerFillsTheUnitCode()
    {
        QFETCH(bool, confirm);
        QFETCH(QString, expected);
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        // A top unit with upper "0" and two units below it give the picker's tree two levels.
        QVERIFY(test::UnitRecord(QStringLiteral("410000X"), QStringLiteral("河南省档案局"))
                    .upper(QStringLiteral("0"))
                    .insert());
        for (const auto &[code, name] : {std::pair{"410101", "郑州市档案馆"}, std::pair{"410102A", "中原区档案馆"}})
            QVERIFY(test::UnitRecord(QString::fromUtf8(code), QString::fromUtf8(name))
                        .upper(QStringLiteral("410000X"))
                        .insert());
        // The remembered unit is filled into the login window, which is where the picker starts.
        SetUserSetting(QStringLiteral("UNITID"), QStringLiteral("410101"));
        ScopedScriptedInteraction ui;
        QString shownAt;
        QString failure;
        ui->modalHandler = [&](QObject *dialog) {
            auto *picker = qobject_cast<UnitPicker *>(dialog);
            auto *tree = picker ? picker->findChild<QTreeWidget *>(QStringLiteral("treeMain")) : nullptr;
            if (!tree) {
                failure = QStringLiteral("no unit picker with its tree");
                return 0;
            }
            // The tree's current item when the picker opens is recorded, so the test can see that
            // the picker starts at 410101.
            shownAt = tree->currentItem() ? tree->currentItem()->text(0) : QString();
            // Select the other unit before closing, so that confirming and cancelling lead to
            // different codes in the login window.
            tree->setCurrentItem(CodeTree::find(tree, QStringLiteral("410102A")));
            test::WindowDriver d(picker);
            if (!d.click(confirm ? QStringLiteral("CMDQR") : QStringLiteral("CMDQX")))
                failure = d.failure();
            // The picker's own result becomes the value of its modal run, which the login window
            // uses to decide whether to take the chosen code.
            return picker->result();
        };
        SurveyLoginWindow login(false, false);
        login.show();
        test::WindowDriver d(&login);
        DRIVE(d, click(QStringLiteral("CMDXZQH")));
        // Failures inside the handler are collected in a string, because a QVERIFY there would
        // only return from the lambda.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(shownAt.contains(QStringLiteral("郑州市档案馆")), qPrintable(shownAt));
        QString code;
        DRIVE(d, text(QStringLiteral("TXTDW"), &code));
        // Confirming hands back 410102A; cancelling leaves the typed 410101 unchanged.
        QCOMPARE(code, expected);
        QVERIFY(ui->messages.isEmpty());
        if (confirm)
            QCOMPARE(QApplication::focusWidget(), login.findChild<QWidget *>(QStringLiteral("TXTMM")));
    }

    // A new user's first start on the demo installation: start-up, login with a demo unit, main window.
    void demoInstallationStartsAndLogsIn_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("filling");
        QTest::newRow("county filling unit") << "410122001"
                                             << "中牟县档案馆" << true;
        QTest::newRow("city office") << "410100X"
                                     << "郑州市档案局" << false;
    }
    void demoInstallationStartsAndLogsIn()
    {
        QFETCH(QString, unit);
        QFETCH(QString, name);
        QFETCH(bool, filling);
        QTemporaryDir home;
        QString error;
        // A demo installation is built in a throwaway directory and made the home directory, so
        // the start-up reads only its data.
        QVERIFY2(BuildDemoInstallation(home.path(), DemoOptions(), &error), qPrintable(error));
        SetHomeDir(home.path());
        ScopedScriptedInteraction ui;
        // Every demo unit in the data rows logs in with the password 888.
        ui->modalHandler = [&unit](QObject *dialog) {
            auto *login = qobject_cast<QDialog *>(dialog);
            type(login, "TXTDW", unit);
            type(login, "TXTMM", QStringLiteral("888"));
            login->findChild<QPushButton *>(QStringLiteral("CMDDL"))->click();
            return login->result();
        };
        {
            // The inner block destroys the start-up window before the session and views are
            // checked, so the results do not depend on it still existing.
            SurveyStartupWindow startup;
            startup.setSplashMilliseconds(0);
            QVERIFY(startup.prepare());
            QVERIFY(startup.runLogin());
            QVERIFY(startup.LoginSucceeded);
        }
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(QLatin1Char('|'))));
        QCOMPARE(Session().CurrentUnitCode, unit);
        QCOMPARE(Session().CurrentUnitName, name);
        QCOMPARE(Session().CurrentYear, QStringLiteral("2009"));
        // The views built during prepare() must already contain rows for the demo data.
        QVERIFY(QueryValue(QStringLiteral("select count(*) from alldata")).toInt() > 0);
        SurveyMainWindow window;
        window.show();
        QCOMPARE(window.panelText(2), name);
        // The filling menu and the entry button are shown only for the county filling unit, not
        // for the city office.
        QCOMPARE(window.findChild<QMenu *>(QStringLiteral("mnutB"))->menuAction()->isVisible(), filling);
        QCOMPARE(window.findChild<PictureButton *>(QStringLiteral("imaXMTB"))->isVisible(), filling);
        window.close();
        // Closing the connections and releasing the single-instance lock leaves nothing held by
        // this installation for the next test.
        CloseDatabases(true);
        ReleaseSingleInstance();
    }

    // Re-login closes and reopens both connections and a year change rebuilds the views: the statistics table
    // must work after each, with the views the survey start-up built (division column, projects of every year).
    void statisticsWorkAfterReloginAndYearChange()
    {
        QTemporaryDir home;
        QString error;
        QVERIFY2(BuildDemoInstallation(home.path(), DemoOptions(), &error), qPrintable(error));
        SetHomeDir(home.path());
        ScopedScriptedInteraction ui;
        {
            SurveyStartupWindow startup;
            // Only prepare() runs, without a login; the unit code set below is enough for the
            // statistics window.
            QVERIFY(startup.prepare());
        }
        Session().CurrentUnitCode = QStringLiteral("410100X");
        // The 2009 count is taken before re-login and the year changes, so the test can check that
        // the views still return the same rows afterwards.
        const int linked = QueryValue(QStringLiteral("select count(*) from alldata where nd=2009")).toInt();
        QVERIFY(linked > 0);
        // Each run builds a fresh statistics window for the city 410100 and returns whether its
        // query succeeded.
        const auto statisticsRun = [] {
            SurveyStatisticsWindow window;
            window.setDivisions(QStringLiteral("410100"), QStringLiteral("郑州市"));
            return window.query();
        };
        QVERIFY(statisticsRun());

        // Constructing this window is enough for the statistics run below to follow the re-login
        // path; no login is submitted.
        SurveyLoginWindow relogin(true, false);
        QVERIFY(statisticsRun());
        // Switching the year and then adding one both rebuild the views, and the statistics must
        // still run after each.
        QVERIFY(SwitchReportYear(QStringLiteral("2008")));
        QVERIFY(statisticsRun());
        QVERIFY(AddReportYear(QStringLiteral("2010")));
        QVERIFY(statisticsRun());
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(QLatin1Char('|'))));
        // Still the survey's views: projects of the years after the current one, and the division column.
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from alldata where nd=2009")).toInt(), linked);
        QVERIFY(QueryValue(QStringLiteral("select count(*) from alldata where xzqhbm like '41%'")).toInt() > 0);
        CloseDatabases(true);
        ReleaseSingleInstance();
    }

    void mainWindowShowsTheKindOfUnit_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("kind");
        QTest::newRow("filling unit") << "410101"
                                      << "填报";
        QTest::newRow("X unit") << "410100X"
                                << "汇总";
    }
    void mainWindowShowsTheKindOfUnit()
    {
        QFETCH(QString, unit);
        QFETCH(QString, kind);
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        // Only the unit code and name are set; the window reads the kind shown in panel 4 from the
        // code.
        Session().CurrentUnitCode = unit;
        Session().CurrentUnitName = QStringLiteral("郑州市档案局");
        SurveyMainWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("frm_Tamsel主窗体"));
        QCOMPARE(window.panelText(2), QStringLiteral("郑州市档案局"));
        QCOMPARE(window.panelText(4), kind);
        // Panel 6 shows a fixed version text.
        QCOMPARE(window.panelText(6), QStringLiteral("Ver3.03"));
        const bool filling = kind == QStringLiteral("填报");
        QMenu *fill = window.findChild<QMenu *>(QStringLiteral("mnutB"));
        QVERIFY(fill);
        // An action's visibility is its own flag, so the menu can be checked before the window is
        // shown.
        QCOMPARE(fill->menuAction()->isVisible(), filling);
        QVERIFY(window.findChild<QMenu *>(QStringLiteral("mnuBB"))->menuAction()->isVisible());
        window.show();
        // A child widget reports itself visible only once its window is shown, so the buttons are
        // checked after show().
        QCOMPARE(window.findChild<PictureButton *>(QStringLiteral("imaXMTB"))->isVisible(), filling);
        QVERIFY(window.findChild<PictureButton *>(QStringLiteral("imaSLTJB"))->isVisible());
    }

    void pictureButtonsHighlightAndOpenTheirWindows()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        Session().CurrentUnitCode = QStringLiteral("410101");
        ScopedScriptedInteraction ui;
        QStringList opened;
        // Each window the main window runs modally is recorded by object name and closed at once
        // with result 0.
        ui->modalHandler = [&opened](QObject *dialog) {
            opened << dialog->objectName();
            return 0;
        };
        SurveyMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *entry = window.findChild<PictureButton *>(QStringLiteral("imaXMTB"));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        // An enter event sent straight to the button highlights it, without moving the real
        // cursor.
        QApplication::sendEvent(entry, &enter);
        QVERIFY(entry->isHighlighted());
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // A mouse move over the background label clears the highlight, which the button alone
        // would not see after the enter event.
        QApplication::sendEvent(window.findChild<QLabel *>(QStringLiteral("ImaMain")), &move);
        QVERIFY(!entry->isHighlighted());

        QTest::mouseClick(entry, Qt::LeftButton);
        QTest::mouseClick(window.findChild<PictureButton *>(QStringLiteral("imaSLTJB")), Qt::LeftButton);
        window.findChild<QAction *>(QStringLiteral("mnuGY"))->trigger();
        // The entry button, the statistics button and the about action open their windows in this
        // order.
        QCOMPARE(opened, (QStringList{QStringLiteral("frm_Tamsel录入"), QStringLiteral("frm_Tamsel汇总表"),
                                      QStringLiteral("frmGYQC")}));

        // Upload and collection open what is registered under their window names.
        RegisterWindow(QStringLiteral("frm_Tamsel上报"), [](QWidget *parent) {
            // The factory receives the main window as parent and returns a dialog whose object
            // name is the one the handler records.
            auto *dialog = new QDialog(parent);
            dialog->setObjectName(QStringLiteral("frm_Tamsel上报"));
            return dialog;
        });
        // The action opens the window registered under that name, so the handler records the name
        // of the dialog made by this factory.
        window.findChild<QAction *>(QStringLiteral("mnuSB"))->trigger();
        QCOMPARE(opened.last(), QStringLiteral("frm_Tamsel上报"));
    }

    void manualsOpenInTheHelpWindow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::newRow("user manual") << "mnuYHSC"
                                     << "清查用户手册";
        QTest::newRow("codes") << "mnuXGBM"
                               << "档案单位及相关编码";
    }
    void manualsOpenInTheHelpWindow()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        SurveyMainWindow window;
        // The help window is created as a child of the main window, which is why findChild on the
        // window finds it.
        window.findChild<QAction *>(action)->trigger();
        auto *help = window.findChild<HelpWindow *>();
        QVERIFY(help);
        QVERIFY(help->isLoaded());
        QCOMPARE(help->windowTitle(), title);
        // The title must also appear in the loaded text, showing that the content of the manual
        // was loaded and not just the title set.
        QVERIFY(help->browser()->toPlainText().contains(title));
    }

    void aboutClosesOnAClickOnItsPicture()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        // The unique_ptr deletes the about window at the end of the test.
        std::unique_ptr<AboutWindow> aboutBox(NewSurveyAboutWindow());
        AboutWindow &about = *aboutBox;
        about.show();
        // A click on the picture accepts the dialog and hides it.
        QTest::mouseClick(about.findChild<QLabel *>(QStringLiteral("Image1")), Qt::LeftButton);
        QCOMPARE(about.result(), int(QDialog::Accepted));
        QVERIFY(!about.isVisible());
    }
};

int main(int argc, char *argv[])
{
    // Helper mode of the single-instance test: hold an installation's lock until killed.
    const QByteArray held = qgetenv("KORVATH_HOLD_INSTANCE");
    // In helper mode no tests run; the process only holds the lock for the single-instance test.
    if (!held.isEmpty()) {
        // A core application is enough here, since the helper shows no window.
        QCoreApplication app(argc, argv);
        SetHomeDir(QString::fromUtf8(held));
        // Exit code 1 and no "holding" line leave the parent's wait to time out, so the test fails
        // instead of passing without a real holder.
        if (!AcquireSingleInstance())
            return 1;
        std::fputs("holding\n", stdout);
        std::fflush(stdout);
        // The parent kills the helper long before this sleep ends; the sleep only keeps the lock
        // held meanwhile.
        QThread::sleep(60);
        return 0;
    }
    QTemporaryDir config;
    // Settings such as the remembered unit go to a temporary directory, where Qt's settings honour
    // XDG_CONFIG_HOME, so the tests never touch the user's real settings; this has to be set
    // before the application is created.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    TestSurveyStartup test;
    // The temporary settings directory lives until the tests return, as it is destroyed only when
    // main() ends.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_survey_startup.moc"
