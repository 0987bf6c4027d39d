// The management path's shell on the demo installation: logins, visibility of the main window's commands,
// password change, report years and the main window's own routines.
#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Recordset.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "demo/DemoData.h"
#include "session/Assistant.h"
#include "session/LoginService.h"
#include "session/MainCommands.h"
#include "session/ManagementLoginWindow.h"
#include "session/ManagementMainWindow.h"
#include "session/PasswordWindow.h"
#include "session/ReportYears.h"
#include "session/SurveyLinkWindow.h"
#include "session/YearsWindow.h"
#include "support/Fixtures.h"
#include "support/TestInstallation.h"
#include "widgets/PictureButton.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;

namespace {

// Looks up a descendant of the given type by object name; findChild searches recursively by
// default. When nothing matches, it logs a warning naming both the class and the object name, then
// returns null, so the log shows which widget was missing.
template <typename T> T *child(QObject *parent, const QString &name)
{
    T *found = parent->findChild<T *>(name);
    if (!found)
        qWarning("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}

// Runs a one-value query with the bound values and reads the result as an int. This suits "select
// count(*)" statements, which always give exactly one row.
int count(const QString &sql, const QVariantList &values = {})
{
    return QueryValue(sql, values).toInt();
}

// Logs in with the fixed password "888", which every demo account used here accepts. The exact
// string "unit" selects the unit login; any other kind goes to the reviewing-user login. Only the
// success flag is returned, so a refusal message is lost.
bool loginAs(const QString &kind, const QString &code)
{
    const LoginOutcome outcome = kind == QLatin1String("unit")
                                     ? LoginService::loginUnit(code, QStringLiteral("888"))
                                     : LoginService::loginReviewingUser(code, QStringLiteral("888"));
    return outcome.succeeded;
}

} // namespace

// QtTest runs the private slots in declaration order, calling initTestCase once first, init before
// each function and each data row, and cleanupTestCase at the end. The last slot replaces the demo
// installation, so it must stay last.
class ManagementTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void visibility_data();
    void visibility();
    void repeatedProjectsFollowTheYear();
    void logins_data();
    void logins();
    void expertsSharingANameAndRelogin();
    void cancelAfterFailedLookupLeavesNoSession();
    void loginWindowRemembersKindAndCode();
    void passwordChange();
    void years();
    void brokenYearScriptLeavesNothing();
    void yearsWindow();
    void dataDeletionAndCorrection();
    void entryGuardAndUnbuiltWindows();
    void unlockKeys();
    void assistantToggleAndTour();
    void surveyLinks();
    void reloginFromTheMainWindow();
    void installationSetUpByTheProgram();

private:
    // Holds the demo installation for the whole run. QTemporaryDir removes the directory when the
    // test object is destroyed.
    QTemporaryDir m_home;
};

// The order matters: build the installation, point the home directory at it, run startup against
// it, and only then register the management windows.
void ManagementTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    QString error;
    // The error out-parameter carries the reason when the build fails, so it goes into the failure
    // text.
    QVERIFY2(BuildDemoInstallation(m_home.path(), DemoOptions(), &error), qPrintable(error));
    SetHomeDir(m_home.path());
    // Startup opens the databases of the home directory just set. Every later query depends on
    // this.
    const StartupResult started = RunStartupSequence({AllDataShape::Plain, false});
    QVERIFY2(started.ok, qPrintable(started.failureMessage));
    // Menu commands depend on these registrations: entryGuardAndUnbuiltWindows shows that a
    // command whose window is not registered is disabled.
    RegisterManagementWindows();
}

// Resets the shared state before every test and every data row. The year goes back to 2009, the
// project views are rebuilt for it, and the login values are cleared, so a year switch or login in
// one test never leaks into the next.
void ManagementTest::init()
{
    SetCurrentYear(QStringLiteral("2009"));
    RebuildProjectViews();
    LoginService::clearLoginValues();
}

// Closes the databases before releasing the single-instance hold. installationSetUpByTheProgram
// repeats the same two steps in the middle of the run.
void ManagementTest::cleanupTestCase()
{
    CloseDatabases(true);
    ReleaseSingleInstance();
}

// Expected visibility, written from the command table of the main window (not from the rules in code).
void ManagementTest::visibility_data()
{
    // Each row gives a login kind ("unit" or "user"), a code and a report year, then the names
    // expected visible and the names expected hidden. A name may be a menu command or a picture
    // button.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("provincial expert") << "user"
                                       << "sjzj01"
                                       << "2009" << QStringList{"mnuXT",   "mnuG1", "mnuSH",  "mnuZJSH",
                                                                "imaZJSH", "mnuBZ", "mnuCXDL"}
                                       << QStringList{"mnuSZ",       "mnuSB",         "mnuCXTJ", "mnuSBSJ",
                                                      "mnuDY",       "mnuSJBF",       "mnuSJHF", "mnuG7",
                                                      "mnuTJDASHYJ", "mnuTJCZBMSHYJ", "imaDWXX", "imaCSHZB",
                                                      "imaButton_0", "imaButton_7"};
    QTest::newRow("administrator") << "user"
                                   << "admin"
                                   << "2009" << QStringList{"mnuZJSH", "imaZJSH", "mnuXGMM"}
                                   << QStringList{"mnuSZ", "mnuSB", "imaSHZT", "imaButton_3", "mnuGM"};
    QTest::newRow("central office") << "unit"
                                    << "411001X"
                                    << "2009"
                                    << QStringList{"mnuSHGCBTJ", "mnuFSFW",  "mnuGCHZB",   "mnuGCTJB",     "mnuYSHZFWB",
                                                   "mnuCSHZB",   "imaCSHZB", "mnuSB",      "mnuASDFGHJKL", "mnuCFXMTJ",
                                                   "imaZJSZ",    "imaDWXX",  "imaButton_0"}
                                    << QStringList{"mnuXJDWTXZYSPJG", "mnuZBHZ", "imaZBHZ", "mnuQJXMTB", "imaQJXMTB",
                                                   "mnuZJSH",         "imaZJSH", "mnuGM",   "mnuG7"};
    QTest::newRow("province office") << "unit"
                                     << "410000X"
                                     << "2009" << QStringList{"mnuXJDWTXZYSPJG", "mnuCSHZB", "imaCSHZB", "imaSHZT",
                                                              "imaSHLY",         "mnuSHZT",  "mnuZJQX"}
                                     << QStringList{"mnuFSFW",      "mnuSHGCBTJ", "mnuZBHZ", "imaZBHZ",
                                                    "mnuSQLYJGZNR", "imaSQLY",    "imaCZYJ", "mnuG13"};
    QTest::newRow("city office") << "unit"
                                 << "410100X"
                                 << "2009" << QStringList{"mnuZBHZ", "imaZBHZ", "mnuXJDWTXZYSPJG", "mnuTJDASHYJ"}
                                 << QStringList{"mnuCSHZB", "imaCSHZB", "mnuGCTJB", "imaDAYJ", "mnuBHXMTB"};
    QTest::newRow("county office (below province level)")
        << "unit"
        << "410122X"
        << "2009" << QStringList{"mnuZBHZ", "imaZBHZ"} << QStringList{"mnuCSHZB", "imaCSHZB"};
    QTest::newRow("filling unit") << "unit"
                                  << "410122001"
                                  << "2009"
                                  << QStringList{"imaDWXX",         "imaSQLY",      "imaQJXMTB",   "imaBHXMTB",
                                                 "imaCZYJ",         "imaDAYJ",      "mnuQJXMTB",   "mnuCFXMTJ",
                                                 "mnuXJDWTXZYSPJG", "mnuASDFGHJKL", "imaButton_3", "mnuGM",
                                                 "mnuSJBF"}
                                  << QStringList{"mnuSHZT", "mnuSHLY", "mnuZJSZ", "mnuZJQX",  "mnuG2",   "mnuG3",
                                                 "mnuG5",   "mnuG6",   "imaZJSZ", "mnuCSHZB", "mnuZBHZ", "mnuZJSH",
                                                 "imaZJSH", "mnuG7",   "mnuFSFW", "imaSHZT"};
    // The same filling unit in 2006 reverses mnuCFXMTJ: it is shown in 2009 and hidden here.
    // repeatedProjectsFollowTheYear checks the same dependency while the window stays open.
    QTest::newRow("filling unit in 2006") << "unit"
                                          << "410122001"
                                          << "2006" << QStringList{"mnuQJXMTB"} << QStringList{"mnuCFXMTJ"};
}

void ManagementTest::visibility()
{
    QFETCH(QString, kind);
    QFETCH(QString, code);
    QFETCH(QString, year);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    // The year is switched and the login done before the window is built, so the window starts
    // from this row's year and session.
    QVERIFY(SwitchReportYear(year));
    QVERIFY(loginAs(kind, code));
    ManagementMainWindow window;
    // A command action, when one has that name, decides through its own visible property.
    // Otherwise the picture button must exist and not be hidden. isHidden is used because the
    // window is never shown, and isVisible would then be false for every child widget.
    const auto isShown = [&window](const QString &name) {
        if (QAction *action = window.commandAction(name))
            return action->isVisible();
        PictureButton *button = window.pictureButton(name);
        return button && !button->isHidden();
    };
    for (const QString &name : shown)
        QVERIFY2(isShown(name), qPrintable(name + " should be shown"));
    for (const QString &name : hidden) {
        // Each hidden name must first exist, so a misspelt name cannot pass as hidden.
        QVERIFY2(window.commandAction(name) || window.pictureButton(name), qPrintable(name + " does not exist"));
        QVERIFY2(!isShown(name), qPrintable(name + " should be hidden"));
    }
}

// Logs in for 2006, where mnuCFXMTJ is hidden, then switches to 2007 through the mnuyear command.
// The session year, status panel 6 and the command's visibility must all follow without building a
// new window.
void ManagementTest::repeatedProjectsFollowTheYear()
{
    QVERIFY(SwitchReportYear(QStringLiteral("2006")));
    QVERIFY(loginAs(QStringLiteral("unit"), QStringLiteral("410122001")));
    ManagementMainWindow window;
    QVERIFY(!window.commandAction(QStringLiteral("mnuCFXMTJ"))->isVisible());
    QCOMPARE(window.panelText(6), QStringLiteral("2006"));
    // The scripted interaction stands in for the user while it is in scope. Queued answers reply
    // to questions in order, every message shown is recorded, and modalHandler receives each
    // dialog that would run modally, its return value standing as the dialog's result.
    ScopedScriptedInteraction ui;
    // One yes is queued for the question asked on the way through the year switch.
    ui->answers.enqueue(true);
    // Only the years window is handled. Any other dialog gets 0, the value of QDialog::Rejected.
    ui->modalHandler = [](QObject *dialog) {
        auto *years = qobject_cast<YearsWindow *>(dialog);
        if (!years)
            return 0;
        // In the years grid, column 1 holds the header in row 1 and the years from row 2 downward.
        // 2006 to 2009 take rows 2 to 5, so row 3 is 2007.
        child<SheetView>(years, QStringLiteral("Cellyear"))->setCurrentCell(1, 3); // 2007
        // The years window's own result is passed back, so whether switchYear accepted it decides
        // the command's outcome.
        years->switchYear();
        return years->result();
    };
    window.runCommand(QStringLiteral("mnuyear"));
    QCOMPARE(Session().CurrentYear, QStringLiteral("2007"));
    QCOMPARE(window.panelText(6), QStringLiteral("2007"));
    QVERIFY(window.commandAction(QStringLiteral("mnuCFXMTJ"))->isVisible());
}

// The expected message is empty for a success. unitCode and userName are the session values
// expected afterwards, and both are empty after every refusal.
void ManagementTest::logins_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("unitCode");
    QTest::addColumn<QString>("userName");
    QTest::newRow("unit, right password") << "unit"
                                          << "410122001"
                                          << "888" << true << ""
                                          << "410122001"
                                          << "";
    // A wrong password and an unknown code give the same message, so a refusal does not tell which
    // of the two was wrong.
    QTest::newRow("unit, wrong password") << "unit"
                                          << "410122001"
                                          << "889" << false << "单位不存在或密码错误"
                                          << ""
                                          << "";
    // A password of blanks only counts as empty, so input is trimmed before the emptiness check.
    QTest::newRow("unit, empty password") << "unit"
                                          << "410122001"
                                          << "  " << false << "密码不许空"
                                          << ""
                                          << "";
    QTest::newRow("unit, empty code") << "unit"
                                      << ""
                                      << "888" << false << "单位不许空"
                                      << ""
                                      << "";
    QTest::newRow("unit, unknown code") << "unit"
                                        << "999999999"
                                        << "888" << false << "单位不存在或密码错误"
                                        << ""
                                        << "";
    // Quotes are removed and blanks trimmed from both fields: " 4101'22001 " becomes 410122001 and
    // "8'88" becomes 888, which succeed.
    QTest::newRow("unit, quotes and blanks removed") << "unit"
                                                     << " 4101'22001 "
                                                     << "8'88" << true << ""
                                                     << "410122001"
                                                     << "";
    // The expert's session unit is 410000X, taken from the expert's record and not from the user
    // name.
    QTest::newRow("expert") << "user"
                            << "sjzj03"
                            << "888" << true << ""
                            << "410000X"
                            << "sjzj03";
    QTest::newRow("expert, wrong password") << "user"
                                            << "sjzj03"
                                            << "8" << false << "用户不存在或密码错误"
                                            << ""
                                            << "";
    QTest::newRow("empty user") << "user"
                                << " "
                                << "888" << false << "用户不许空"
                                << ""
                                << "";
    // The built-in administrator matches regardless of case and surrounding blanks in both fields.
    // The session stores the name as "admin" with unit 411001X.
    QTest::newRow("administrator, any case and blanks") << "user"
                                                        << "  aDmIn "
                                                        << " 888 " << true << ""
                                                        << "411001X"
                                                        << "admin";
    QTest::newRow("administrator, wrong password") << "user"
                                                   << "ADMIN"
                                                   << "887" << false << "用户不存在或密码错误"
                                                   << ""
                                                   << "";
    // The quote is removed before matching, so "ad'min" logs in as admin.
    QTest::newRow("administrator, quotes in the name") << "user"
                                                       << "ad'min"
                                                       << "888" << true << ""
                                                       << "411001X"
                                                       << "admin";
}

void ManagementTest::logins()
{
    QFETCH(QString, kind);
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(bool, succeeds);
    QFETCH(QString, message);
    QFETCH(QString, unitCode);
    QFETCH(QString, userName);
    // A previous login's values must not survive a failed one.
    QVERIFY(loginAs(QStringLiteral("user"), QStringLiteral("sjzj01")));
    LoginService::clearLoginValues();
    const LoginOutcome outcome = kind == QLatin1String("unit") ? LoginService::loginUnit(code, password)
                                                               : LoginService::loginReviewingUser(code, password);
    QCOMPARE(outcome.succeeded, succeeds);
    QCOMPARE(outcome.message, message);
    QCOMPARE(Session().CurrentUnitCode, unitCode);
    QCOMPARE(Session().CurrentUserName, userName);
    // A unit login sets LoginKind 0 and remembers the code under the UNITID user setting. For
    // 410122001 the division code 410122 matches the code's first six characters.
    if (succeeds && kind == QLatin1String("unit")) {
        QCOMPARE(Session().LoginKind, qint16(0));
        QCOMPARE(Session().CurrentDivisionName, QStringLiteral("中牟县"));
        QCOMPARE(Session().CurrentDivisionCode, QStringLiteral("410122"));
        QCOMPARE(UserSetting(QStringLiteral("UNITID")).toString(), QStringLiteral("410122001"));
    }
    // sjzj03 belongs to unit 410000X yet carries division 410300, so the expert's division is kept
    // apart from its unit.
    if (userName == QLatin1String("sjzj03")) {
        QCOMPARE(Session().CurrentExpertCode, QStringLiteral("3"));
        QCOMPARE(Session().ExpertDivisionCode, QStringLiteral("410300"));
    }
    // The built-in administrator has no expert record, so both expert fields stay empty.
    if (userName == QLatin1String("admin")) {
        QVERIFY(Session().CurrentExpertCode.isEmpty());
        QVERIFY(Session().ExpertDivisionCode.isEmpty());
    }
}

// The rows fill the expert code, user name, password hash, display name and unit. The login below
// shows that the first becomes CurrentExpertCode and the last becomes CurrentUnitCode.
void ManagementTest::expertsSharingANameAndRelogin()
{
    // Two experts with one user name: the one whose password matches logs in.
    QVERIFY(ExecuteSql(QStringLiteral("insert into tblzj(zjbm, yhm, mm, xm, dwbm) values(?,?,?,?,?)"),
                       {91, QStringLiteral("twin"), HashPassword(QStringLiteral("one")), QStringLiteral("甲"),
                        QStringLiteral("410000X")}));
    QVERIFY(ExecuteSql(QStringLiteral("insert into tblzj(zjbm, yhm, mm, xm, dwbm) values(?,?,?,?,?)"),
                       {92, QStringLiteral("twin"), HashPassword(QStringLiteral("two")), QStringLiteral("乙"),
                        QStringLiteral("411001X")}));
    // Both rows share the name; the password "two" selects row 92 and its unit 411001X. The
    // password is therefore checked against each candidate row, not only the first row with that
    // name.
    QVERIFY(LoginService::loginReviewingUser(QStringLiteral("twin"), QStringLiteral("two")).succeeded);
    QCOMPARE(Session().CurrentExpertCode, QStringLiteral("92"));
    QCOMPARE(Session().CurrentUnitCode, QStringLiteral("411001X"));
    // A tblzj row named admin with its own password wins over the built-in administrator.
    QVERIFY(ExecuteSql(QStringLiteral("insert into tblzj(zjbm, yhm, mm, xm, dwbm) values(?,?,?,?,?)"),
                       {93, QStringLiteral("admin"), HashPassword(QStringLiteral("888")), QStringLiteral("丙"),
                        QStringLiteral("410100X")}));
    QVERIFY(LoginService::loginReviewingUser(QStringLiteral("admin"), QStringLiteral("888")).succeeded);
    QCOMPARE(Session().CurrentExpertCode, QStringLiteral("93"));
    // Removes rows 91, 92 and 93 again. This has to happen before the ADMIN login below, or row 93
    // would still win over the built-in administrator.
    QVERIFY(ExecuteSql(QStringLiteral("delete from tblzj where zjbm>90")));
    // Re-login from an expert to the administrator keeps no expert value.
    QVERIFY(LoginService::loginReviewingUser(QStringLiteral("sjzj01"), QStringLiteral("888")).succeeded);
    // sjzj01 fills the expert division, so the empty checks that follow show that the
    // administrator's login clears it.
    QVERIFY(!Session().ExpertDivisionCode.isEmpty());
    QVERIFY(LoginService::loginReviewingUser(QStringLiteral("ADMIN"), QStringLiteral("888")).succeeded);
    QVERIFY(Session().CurrentExpertCode.isEmpty());
    QVERIFY(Session().ExpertDivisionCode.isEmpty());
    QCOMPARE(Session().CurrentUserName, QStringLiteral("admin"));
}

// A refused unit login followed by Cancel: exactly one message is shown, the dialog ends rejected,
// and no unit value is left in the session.
void ManagementTest::cancelAfterFailedLookupLeavesNoSession()
{
    ScopedScriptedInteraction ui;
    ManagementLoginWindow login;
    login.prepare();
    child<QRadioButton>(&login, QStringLiteral("optDWDL"))->click();
    child<QLineEdit>(&login, QStringLiteral("TXTDW"))->setText(QStringLiteral("410122001"));
    child<QLineEdit>(&login, QStringLiteral("TXTMM"))->setText(QStringLiteral("wrong"));
    child<QPushButton>(&login, QStringLiteral("CMDDL"))->click();
    // texts() holds every message shown in this scope, so the comparison also proves that no
    // second message was shown.
    QCOMPARE(ui->texts(), QStringList{QStringLiteral("单位不存在或密码错误")});
    child<QPushButton>(&login, QStringLiteral("CMDQX"))->click();
    QCOMPARE(login.result(), int(QDialog::Rejected));
    QVERIFY(!login.LoginSucceeded);
    QVERIFY(Session().CurrentUnitCode.isEmpty());
    QVERIFY(Session().CurrentUnitName.isEmpty());
}

// Stores a remembered user code and a remembered unit code before any login window exists. Each
// login kind then fills TXTDW from its own setting.
void ManagementTest::loginWindowRemembersKindAndCode()
{
    ScopedScriptedInteraction ui;
    SetUserSetting(QStringLiteral("USERID"), QStringLiteral("sjzj02"));
    SetUserSetting(QStringLiteral("UNITID"), QStringLiteral("410100X"));
    {
        ManagementLoginWindow login;
        // With ShowMainOnSuccess off, a successful login here opens no main window.
        // reloginFromTheMainWindow relies on the default, which does open one.
        login.ShowMainOnSuccess = false;
        login.prepare();
        // Switching the kind writes the setting at once and fills the remembered code, never a password.
        child<QRadioButton>(&login, QStringLiteral("optSHYHDL"))->click();
        // The user kind is stored as LoginType "1" in the main ini's login section; the unit kind
        // as "0", as the end of this test shows.
        QCOMPARE(ReadMainIni(QStringLiteral("login"), QStringLiteral("LoginType")), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(&login, QStringLiteral("TXTDW"))->text(), QStringLiteral("sjzj02"));
        QVERIFY(child<QLineEdit>(&login, QStringLiteral("TXTMM"))->text().isEmpty());
        QVERIFY(child<QPushButton>(&login, QStringLiteral("CMDXZQH"))->isHidden());
        child<QLineEdit>(&login, QStringLiteral("TXTMM"))->setText(QStringLiteral("888"));
        // A successful login changes the remembered kind and code, which the second window reads.
        QVERIFY(login.login());
        QVERIFY(login.LoginSucceeded);
        QCOMPARE(Session().CurrentUserName, QStringLiteral("sjzj02"));
    }
    // The new window reads LoginType "1", left by the first window, so it opens with the user kind
    // checked.
    ManagementLoginWindow again;
    again.prepare();
    QVERIFY(child<QRadioButton>(&again, QStringLiteral("optSHYHDL"))->isChecked());
    child<QRadioButton>(&again, QStringLiteral("optDWDL"))->click();
    QCOMPARE(child<QLineEdit>(&again, QStringLiteral("TXTDW"))->text(), QStringLiteral("410100X"));
    // CMDXZQH is hidden for the user kind and shown for the unit kind.
    QVERIFY(!child<QPushButton>(&again, QStringLiteral("CMDXZQH"))->isHidden());
    QCOMPARE(ReadMainIni(QStringLiteral("login"), QStringLiteral("LoginType")), QStringLiteral("0"));
}

// Uses unit 410181001 so the units other tests log into keep password 888.
void ManagementTest::passwordChange()
{
    ScopedScriptedInteraction ui;
    QVERIFY(loginAs(QStringLiteral("unit"), QStringLiteral("410181001")));
    PasswordWindow window;
    const auto change = [&window](const QString &oldPassword, const QString &newPassword) {
        child<QLineEdit>(&window, QStringLiteral("TXTOMM"))->setText(oldPassword);
        child<QLineEdit>(&window, QStringLiteral("TXTNMM"))->setText(newPassword);
        child<QPushButton>(&window, QStringLiteral("cmdOk"))->click();
    };
    // Three attempts in order. The wrong old password is refused. The new password "''" is empty
    // once its quotes are removed and is refused. Then "8'88" matches 888 and "new'pass" is stored
    // as newpass.
    change(QStringLiteral("000"), QStringLiteral("123"));
    change(QStringLiteral("888"), QStringLiteral("''"));
    change(QStringLiteral("8'88"), QStringLiteral("new'pass"));
    QCOMPARE(ui->texts(), (QStringList{QStringLiteral("原密码错误,请重试"), QStringLiteral("新密码不许空"),
                                       QStringLiteral("密码已更新,下次登录请使用新密码")}));
    // Only the final success message is of Information kind.
    QCOMPARE(ui->messages.last().kind, MessageKind::Information);
    const QString stored =
        QueryValue(QStringLiteral("select mm from tbldw where dwbm=?"), {QStringLiteral("410181001")}).toString();
    // The stored value is an Argon2 encoded hash string, recognised by its "$argon2" prefix, not
    // the password itself.
    QVERIFY(stored.startsWith(QStringLiteral("$argon2")));
    QVERIFY(!LoginService::loginUnit(QStringLiteral("410181001"), QStringLiteral("888")).succeeded);
    QVERIFY(LoginService::loginUnit(QStringLiteral("410181001"), QStringLiteral("newpass")).succeeded);

    // The administrator's password is a setting.
    QVERIFY(LoginService::loginReviewingUser(QStringLiteral("admin"), QStringLiteral("888")).succeeded);
    QVERIFY(LoginService::changePassword(QStringLiteral("888"), QStringLiteral("246")).succeeded);
    QVERIFY(!LoginService::loginReviewingUser(QStringLiteral("admin"), QStringLiteral("888")).succeeded);
    QVERIFY(LoginService::loginReviewingUser(QStringLiteral("admin"), QStringLiteral("246")).succeeded);
    // Puts back 888 so later logins through loginAs keep working.
    QVERIFY(LoginService::changePassword(QStringLiteral("246"), QStringLiteral("888")).succeeded);
}

void ManagementTest::years()
{
    // CheckNewYear returns an empty string for an acceptable year and a refusal otherwise. 2005 is
    // below the 2006 limit. "209" and "20101" are not four digits and share one message. 2008
    // already exists.
    const QStringList refusals = {CheckNewYear(QStringLiteral("2005")), CheckNewYear(QStringLiteral("209")),
                                  CheckNewYear(QStringLiteral("20101")), CheckNewYear(QStringLiteral("2008"))};
    QCOMPARE(refusals, (QStringList{QStringLiteral("2006年以前不能建立"), QStringLiteral("年度不合法,请重新输入"),
                                    QStringLiteral("年度不合法,请重新输入"), QStringLiteral("年份已存在,请重新输入")}));
    QVERIFY(CheckNewYear(QStringLiteral("2010")).isEmpty());
    QVERIFY(AddReportYear(QStringLiteral("2010")));
    QCOMPARE(ListReportYears(), (QStringList{"2006", "2007", "2008", "2009", "2010"}));
    // The new year's project table exists and is empty. alldata keeps answering, so the view
    // survives the schema change.
    QCOMPARE(count(QStringLiteral("select count(*) from tblxm2010")), 0);
    QVERIFY(count(QStringLiteral("select count(*) from alldata")) > 0);

    // Switching marks exactly one tblnd row valid for 2010.
    QVERIFY(SwitchReportYear(QStringLiteral("2010")));
    QCOMPARE(count(QStringLiteral("select count(*) from tblnd where valid=1 and dqnd=2010")), 1);
    QVERIFY(count(QStringLiteral("select count(*) from alldata")) > 0);
    // The test switches back before deleting, because the current year cannot be deleted, as
    // yearsWindow shows.
    QVERIFY(SwitchReportYear(QStringLiteral("2009")));

    QVERIFY(DeleteReportYear(QStringLiteral("2010")));
    QCOMPARE(ListReportYears(), (QStringList{"2006", "2007", "2008", "2009"}));
    // Deleting a year also drops its tables.
    QVERIFY(!ObjectExists(QStringLiteral("tblxm2010"), QStringLiteral("TABLE")));
    QVERIFY(count(QStringLiteral("select count(*) from alldata")) > 0);
}

// Appends a malformed statement in the script's year form to Script.sql. Adding a year must then
// fail as a whole: no new table, no tblnd row, and alldata still usable.
void ManagementTest::brokenYearScriptLeavesNothing()
{
    const QString script = HomePath(QStringLiteral("script/Script.sql"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    file.close();
    // A script that fails half-way: its first tables must not stay behind.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write("\ncreate table broken[year] (;\n");
    file.close();
    QString error;
    QVERIFY(!AddReportYear(QStringLiteral("2011"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!ObjectExists(QStringLiteral("tblxm2011"), QStringLiteral("TABLE")));
    QCOMPARE(count(QStringLiteral("select count(*) from tblnd where dqnd=2011")), 0);
    QVERIFY(count(QStringLiteral("select count(*) from alldata")) > 0);
    // The mended script then adds the same year.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(original);
    file.close();
    // After the restore, the same year adds cleanly. It is then deleted, so the year list stays as
    // the other tests expect.
    QVERIFY(AddReportYear(QStringLiteral("2011")));
    QVERIFY(ObjectExists(QStringLiteral("tblxm2011"), QStringLiteral("TABLE")));
    QVERIFY(DeleteReportYear(QStringLiteral("2011")));
}

// The grid lists the years down column 1 under the header row. 2009 sits at row 5 and is selected
// first because it is the current year.
void ManagementTest::yearsWindow()
{
    ScopedScriptedInteraction ui;
    QVERIFY(loginAs(QStringLiteral("unit"), QStringLiteral("410122001")));
    YearsWindow window;
    auto *grid = child<SheetView>(&window, QStringLiteral("Cellyear"));
    QVERIFY(grid);
    QCOMPARE(grid->workbook()->cellText(1, 1), QStringLiteral("年度"));
    QCOMPARE(grid->workbook()->cellText(1, 5), QStringLiteral("2009"));
    QCOMPARE(window.selectedYear(), QStringLiteral("2009"));
    // The current year: switching does nothing, deleting is refused.
    QVERIFY(!window.switchYear());
    QVERIFY(!window.deleteYear());
    QCOMPARE(ui->lastText(), QStringLiteral("要删除年度为当前年度不能删除,请切换年度后删除"));
    // Adding through sys_新增报表年度: a refusal, then a year.
    ui->modalHandler = [](QObject *dialog) {
        auto *add = qobject_cast<AddYearWindow *>(dialog);
        auto *year = child<QLineEdit>(add, QStringLiteral("TxtYear"));
        year->setText(QStringLiteral("2005"));
        add->confirm();
        year->setText(QStringLiteral("2012"));
        add->confirm();
        return add->result();
    };
    child<QPushButton>(&window, QStringLiteral("CmdAdd"))->click();
    // mid(1) skips the refusal recorded earlier for deleting the current year. The new year
    // appears at row 6, after 2009.
    QCOMPARE(ui->texts().mid(1), (QStringList{QStringLiteral("2006年以前不能建立"), QStringLiteral("增加年度成功")}));
    QCOMPARE(grid->workbook()->cellText(1, 6), QStringLiteral("2012"));
    QVERIFY(QFileInfo(HomePath(QStringLiteral("WSFILE/2009"))).isDir());
    // Deleting 2012 after the question.
    grid->setCurrentCell(1, 6);
    ui->answers.enqueue(true);
    QVERIFY(window.deleteYear());
    QCOMPARE(ui->questionsAsked.last(), QStringLiteral("2012年度被删除后将不可再恢复,建议做好备份,是否确认现在删除"));
    QCOMPARE(ui->lastText(), QStringLiteral("删除成功"));
    // Row 6 is empty after the deletion, so the grid is reloaded.
    QCOMPARE(grid->workbook()->cellText(1, 6), QString());
}

// mnuSJSC removes the logged-in unit's data for the current year. A No answer leaves everything in
// place.
void ManagementTest::dataDeletionAndCorrection()
{
    ScopedScriptedInteraction ui;
    QVERIFY(loginAs(QStringLiteral("unit"), QStringLiteral("410122002")));
    const QString own = QStringLiteral("select count(*) from tblxm2009 where dwbm='410122002'");
    const int others = count(QStringLiteral("select count(*) from tblxm2009 where dwbm<>'410122002'"));
    const int earlier = count(QStringLiteral("select count(*) from tblxm2008 where dwbm='410122002'"));
    QVERIFY(count(own) > 0);
    ManagementMainWindow window;
    // A queued no declines the deletion, so the unit's rows must still be there.
    ui->answers.enqueue(false);
    window.runCommand(QStringLiteral("mnuSJSC"));
    QVERIFY(count(own) > 0);
    // A failing statement in the middle leaves every table as it was.
    QVERIFY(ExecuteSql(QStringLiteral("create temp trigger stop_delete before delete on tbltjdashyj2009 begin "
                                      "select raise(abort, 'refused'); end")));
    const int reasons = count(QStringLiteral("select count(*) from tblly2009 where dwbm='410122002'"));
    ui->answers.enqueue(true);
    window.runCommand(QStringLiteral("mnuSJSC"));
    QCOMPARE(ui->lastText(), QStringLiteral("删除失败"));
    QCOMPARE(count(QStringLiteral("select count(*) from tblly2009 where dwbm='410122002'")), reasons);
    QVERIFY(count(own) > 0);
    // A temp trigger lives in the temp schema, hence the qualified name.
    QVERIFY(ExecuteSql(QStringLiteral("drop trigger temp.stop_delete")));
    ui->answers.enqueue(true);
    window.runCommand(QStringLiteral("mnuSJSC"));
    QCOMPARE(ui->lastText(), QStringLiteral("删除成功"));
    // After the successful run, only this unit's 2009 rows are gone. Other units in 2009 and the
    // unit's own 2008 rows keep their counts.
    QCOMPARE(count(own), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from tblly2009 where dwbm='410122002'")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from tblxm2009 where dwbm<>'410122002'")), others);
    QCOMPARE(count(QStringLiteral("select count(*) from tblxm2008 where dwbm='410122002'")), earlier);

    // Data correction asks first; Yes marks every project of the year passed.
    const QString notPassed = QStringLiteral("select count(*) from tblxm2009 where coalesce(SFZC,'')<>'1'");
    // coalesce counts a NULL SFZC as not passed. The count covers every unit, so correction is not
    // limited to the logged-in unit.
    QVERIFY(count(notPassed) > 0);
    ui->answers.enqueue(false);
    window.runCommand(QStringLiteral("mnuSJXZ"));
    QVERIFY(count(notPassed) > 0);
    ui->answers.enqueue(true);
    window.runCommand(QStringLiteral("mnuSJXZ"));
    QCOMPARE(ui->lastText(), QStringLiteral("数据修正成功"));
    QCOMPARE(count(notPassed), 0);
}

// Clearing ApplicationDate makes the session look as if nothing was declared this year. The entry
// command then shows its message and opens the registered window instead of the entry form.
void ManagementTest::entryGuardAndUnbuiltWindows()
{
    ScopedScriptedInteraction ui;
    QVERIFY(loginAs(QStringLiteral("unit"), QStringLiteral("410181002")));
    Session().ApplicationDate.clear();
    // The registration outlives this test: the factory owns what it records.
    auto opened = std::make_shared<QStringList>();
    // The factory records each opening and returns a plain dialog owned by the parent it is given.
    // The list is captured by shared pointer so it stays alive as long as the registration does.
    RegisterWindow(QStringLiteral("frm_项目申请理由"), [opened](QWidget *parent) {
        opened->append(QStringLiteral("frm_项目申请理由"));
        return new QDialog(parent);
    });
    ManagementMainWindow window;
    // Returning 0 ends the opened dialog at once, as rejected.
    ui->modalHandler = [](QObject *) { return 0; };
    window.runCommand(QStringLiteral("mnuQJXMTB"));
    QCOMPARE(ui->texts(), QStringList{QStringLiteral("请先填写本年度项目申请理由")});
    QCOMPARE(*opened, QStringList{QStringLiteral("frm_项目申请理由")});
    // A window that is not part of the program yet: its entry and button cannot be chosen.
    if (!HasRegisteredWindow(QStringLiteral("frm_封面"))) {
        QVERIFY(!window.commandAction(QStringLiteral("mnuFM"))->isEnabled());
        QVERIFY(!window.pictureButton(QStringLiteral("imaButton_2"))->isEnabled());
    }
    // mnuXGMM has a registered window, so it stays enabled.
    QVERIFY(window.commandAction(QStringLiteral("mnuXGMM"))->isEnabled());
}

// Starts from UnlockFlag 0. The window is shown and exposed so the key clicks reach it. Two
// Ctrl+Shift+Meta+F12 presses each report success and leave the window unlocked.
void ManagementTest::unlockKeys()
{
    ScopedScriptedInteraction ui;
    Session().UnlockFlag = 0;
    QVERIFY(loginAs(QStringLiteral("unit"), QStringLiteral("410122001")));
    ManagementMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QTest::keyClick(&window, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
    QTest::keyClick(&window, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
    QCOMPARE(ui->texts(), (QStringList{QStringLiteral("成功解锁"), QStringLiteral("成功解锁")}));
    QVERIFY(window.isUnlocked());
    // Puts the flag back so no later test starts unlocked.
    Session().UnlockFlag = 0;
}

// AgentEnable is written before the window is built, so the window loads the assistant and checks
// mnuJL at construction.
void ManagementTest::assistantToggleAndTour()
{
    ScopedScriptedInteraction ui;
    QVERIFY(WriteMainIni(QStringLiteral("agent"), QStringLiteral("AgentEnable"), QStringLiteral("true")));
    QVERIFY(loginAs(QStringLiteral("unit"), QStringLiteral("410122001")));
    ManagementMainWindow window;
    window.show();
    QVERIFY(window.assistant()->isLoaded());
    QVERIFY(window.commandAction(QStringLiteral("mnuJL"))->isChecked());
    // The tour: step 0 points at 单位信息 with the first tip, a double click goes on to the next button.
    window.runCommand(QStringLiteral("mnuGM"));
    QCOMPARE(window.assistant()->balloonText(), HelpText(QStringLiteral("Help_TB1")));
    QCOMPARE(window.assistant()->currentPose(), QStringLiteral("GestureRight"));
    emit window.assistant()->doubleClicked();
    QCOMPARE(window.tourStep(), 1);
    QCOMPARE(window.assistant()->balloonText(), HelpText(QStringLiteral("Help_TB2")));
    // Entry windows reach the character while it is shown.
    AssistantAction(QStringLiteral("speak"), QStringLiteral("请填写项目名称"));
    QCOMPARE(window.assistant()->balloonText(), QStringLiteral("请填写项目名称"));
    // Hiding it from the menu writes the setting and silences every later action.
    window.commandAction(QStringLiteral("mnuJL"))->trigger();
    QVERIFY(!window.commandAction(QStringLiteral("mnuJL"))->isChecked());
    QCOMPARE(ReadMainIni(QStringLiteral("agent"), QStringLiteral("AgentEnable")), QStringLiteral("false"));
    QVERIFY(!window.assistant()->isLoaded());
    AssistantAction(QStringLiteral("speak"), QStringLiteral("无声"));
    QVERIFY(window.assistant()->balloonText().isEmpty());
    window.runCommand(QStringLiteral("mnuJL"));
    QVERIFY(window.assistant()->isLoaded());
    QCOMPARE(ReadMainIni(QStringLiteral("agent"), QStringLiteral("AgentEnable")), QStringLiteral("true"));
    // None of these toggles and tour steps shows a message to the user.
    QVERIFY(ui->messages.isEmpty());
}

// The year box starts at 2006. Choosing 2008 loads the logged-in unit's projects into the grid.
void ManagementTest::surveyLinks()
{
    ScopedScriptedInteraction ui;
    QVERIFY(loginAs(QStringLiteral("unit"), QStringLiteral("410122001")));
    SurveyLinkWindow window;
    auto *years = child<QComboBox>(&window, QStringLiteral("COMND"));
    QVERIFY(years);
    QCOMPARE(years->itemText(0), QStringLiteral("2006"));
    years->setCurrentText(QStringLiteral("2008"));
    QCOMPARE(window.shownUnit(), QStringLiteral("410122001"));
    // Cells are addressed column first, then row. Row 2 holds the first project, and column 3 its
    // linked item as "[n]name", where n is the stored TOQCID. Grid row r maps to serial xmls r-1.
    Workbook *grid = child<SheetView>(&window, QStringLiteral("CellMain"))->workbook();
    QCOMPARE(grid->cellText(2, 2), QStringLiteral("老照片档案修裱项目"));
    QCOMPARE(grid->cellText(3, 2), QStringLiteral("[1]老照片档案"));
    const QString link = QStringLiteral("select TOQCID from tblxm2008 where dwbm='410122001' and qjbh='0' and xmls=?");

    // Two rows on one item, then a character that is not allowed: refused, nothing stored.
    grid->setCellText(3, 3, 0, QStringLiteral("[1]老照片档案"));
    QVERIFY(!window.confirm());
    grid->setCellText(3, 3, 0, QStringLiteral("[4%]"));
    QVERIFY(!window.confirm());
    QCOMPARE(ui->texts(), (QStringList{QStringLiteral("第2行清查项目重复,请重新填写"), QStringLiteral("字符不合法")}));
    QCOMPARE(QueryValue(link, {2}).toString(), QStringLiteral("2"));

    // Row 2 moves to item 4, row 3 loses its link; the other unit with the same serials is untouched.
    const QString otherUnit = QueryValue(QStringLiteral("select group_concat(toqcid) from tblxm2008 where "
                                                        "dwbm='410122002' and qjbh='0'"))
                                  .toString();
    // Row 3, which is serial 2, moves to item 4; clearing row 4 removes the link of serial 3;
    // serial 1 keeps 1.
    grid->setCellText(3, 3, 0, QStringLiteral("[4]录音录像档案"));
    grid->setCellText(3, 4, 0, QString());
    QVERIFY(window.confirm());
    QCOMPARE(ui->lastText(), QStringLiteral("执行完成！"));
    QCOMPARE(QueryValue(link, {1}).toString(), QStringLiteral("1"));
    QCOMPARE(QueryValue(link, {2}).toString(), QStringLiteral("4"));
    QCOMPARE(QueryValue(link, {3}).toString(), QString());
    // The update is limited to this unit: 410122002 has the same serials, and its concatenated
    // links are unchanged.
    QCOMPARE(QueryValue(QStringLiteral("select group_concat(toqcid) from tblxm2008 where dwbm='410122002' and "
                                       "qjbh='0'"))
                 .toString(),
             otherUnit);
    // alldata picks up the new link: serial 2 of 2008 now carries the name of item 4.
    QCOMPARE(count(QStringLiteral("select count(*) from alldata where dwbm='410122001' and nd=2008 and xmls=2 and "
                                  "qc_xmmc='录音录像档案'")),
             1);
}

// mnuCXDL closes the first window, which deletes itself because of WA_DeleteOnClose. QTRY_VERIFY
// spins the event loop until the QPointer goes null, then the visible login window is looked up
// among the top-level widgets.
void ManagementTest::reloginFromTheMainWindow()
{
    ScopedScriptedInteraction ui;
    QVERIFY(loginAs(QStringLiteral("user"), QStringLiteral("sjzj01")));
    auto *first = new ManagementMainWindow;
    first->setAttribute(Qt::WA_DeleteOnClose);
    first->show();
    QPointer<ManagementMainWindow> closed(first);
    first->runCommand(QStringLiteral("mnuCXDL"));
    QTRY_VERIFY(!closed);
    ManagementLoginWindow *login = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *candidate = qobject_cast<ManagementLoginWindow *>(w); candidate && candidate->isVisible())
            login = candidate;
    }
    QVERIFY(login);
    // The main connection was reopened: the project views answer on it.
    QVERIFY(count(QStringLiteral("select count(*) from alldata")) > 0);
    child<QRadioButton>(login, QStringLiteral("optSHYHDL"))->click();
    child<QLineEdit>(login, QStringLiteral("TXTDW"))->setText(QStringLiteral("admin"));
    child<QLineEdit>(login, QStringLiteral("TXTMM"))->setText(QStringLiteral("888"));
    // With ShowMainOnSuccess left at its default, a successful login opens a new visible main
    // window. Its panel 2 shows the user name, and the expert fields are cleared.
    QVERIFY(login->login());
    QCOMPARE(Session().CurrentUserName, QStringLiteral("admin"));
    QVERIFY(Session().CurrentExpertCode.isEmpty());
    QVERIFY(Session().ExpertDivisionCode.isEmpty());
    ManagementMainWindow *second = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *candidate = qobject_cast<ManagementMainWindow *>(w); candidate && candidate->isVisible())
            second = candidate;
    }
    QVERIFY(second);
    QCOMPARE(second->panelText(2), QStringLiteral("admin"));
    // Closing the second window keeps it from outliving the test.
    second->close();
}

// Not the demo: an installation as the program creates it, with an office and a unit entered as the unit
// registry enters them (default password), logging in one after the other. Runs last: it leaves the demo.
void ManagementTest::installationSetUpByTheProgram()
{
    // The demo databases and the single-instance hold are released first, so startup can open the
    // new installation with years 2008 and 2009.
    CloseDatabases(true);
    ReleaseSingleInstance();
    test::TestInstallation inst({QStringLiteral("2008"), QStringLiteral("2009")});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    const StartupResult started = RunStartupSequence({AllDataShape::Plain, false});
    QVERIFY2(started.ok, qPrintable(started.failureMessage));
    const QString longName = QStringLiteral("郑州市中原区城市建设档案管理中心档案馆");
    // A city office at level 2 with upper code "0", then a unit at level 3 under it. Both get the
    // default unit password hash, which "888" matches.
    QVERIFY(test::UnitRecord(QStringLiteral("410100X"), QStringLiteral("郑州市档案局"))
                .division(QStringLiteral("410100"))
                .upper(QStringLiteral("0"))
                .level(2)
                .passwordHash(DefaultUnitPasswordHash())
                .insert());
    QVERIFY(test::UnitRecord(QStringLiteral("410102001"), longName)
                .division(QStringLiteral("410102"))
                .upper(QStringLiteral("410100X"))
                .level(3)
                .passwordHash(DefaultUnitPasswordHash())
                .insert());

    ScopedScriptedInteraction ui;
    ManagementLoginWindow login;
    login.prepare();
    child<QRadioButton>(&login, QStringLiteral("optDWDL"))->click();
    child<QLineEdit>(&login, QStringLiteral("TXTDW"))->setText(QStringLiteral("410102001"));
    child<QLineEdit>(&login, QStringLiteral("TXTMM"))->setText(QStringLiteral("888"));
    QVERIFY(login.login());
    // The unit's division name comes from division 410102.
    QCOMPARE(Session().CurrentDivisionName, QStringLiteral("中原区"));
    QVERIFY(Session().ApplicationDate.isEmpty()); // nothing declared yet this year
    {
        ManagementMainWindow window;
        // Panel 2 shows the full unit name, however long, and panel 4 the unit's kind of work.
        QCOMPARE(window.panelText(2), longName);
        QCOMPARE(window.panelText(4), QStringLiteral("填报"));
        QVERIFY(window.commandAction(QStringLiteral("mnuQJXMTB"))->isVisible());
        // The first declaration meets the entry guard.
        ui->modalHandler = [](QObject *) { return 0; };
        window.runCommand(QStringLiteral("mnuQJXMTB"));
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("请先填写本年度项目申请理由")});
        SurveyLinkWindow links;
        QCOMPARE(child<QLabel>(&links, QStringLiteral("lblStatus"))->text(),
                 QStringLiteral("该单位本年度没有抢救项目"));
    }
    // A year added to a fresh installation can be switched to. alldata then opens with no rows
    // instead of failing.
    QVERIFY(AddReportYear(QStringLiteral("2010")));
    QVERIFY(SwitchReportYear(QStringLiteral("2010")));
    Recordset joined; // no project yet: the view answers with no rows
    QVERIFY(OpenRecordset(joined, QStringLiteral("select * from alldata")));
    QVERIFY(joined.isEmpty());

    // The office logs in next and sees a city office's commands.
    QVERIFY(LoginService::loginUnit(QStringLiteral("410100X"), QStringLiteral("888")).succeeded);
    ManagementMainWindow office;
    QCOMPARE(office.panelText(4), QStringLiteral("汇总"));
    QVERIFY(office.commandAction(QStringLiteral("mnuZBHZ"))->isVisible());
    QVERIFY(!office.commandAction(QStringLiteral("mnuCSHZB"))->isVisible());
    QVERIFY(office.commandAction(QStringLiteral("mnuCFXMTJ"))->isVisible());
}

// QTEST_MAIN creates the QApplication that the widgets need and runs the slots of ManagementTest.
QTEST_MAIN(ManagementTest)
#include "tst_management.moc"
