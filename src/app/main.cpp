// korvath: the survey path starts by default; --manage starts the project management path.
#include "core/Installation.h"
#include "core/InstallationSetup.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "declaration/CodeTableWindow.h"
#include "declaration/OpinionWindow.h"
#include "declaration/OtherChangeWindow.h"
#include "declaration/ReasonWindow.h"
#include "declaration/RescueMethodPicker.h"
#include "declaration/WorkContentEditor.h"
#include "declaration/ProtectionProjectWindow.h"
#include "declaration/RescueProjectWindow.h"
#include "demo/DemoData.h"
#include "exchange/BackupWindow.h"
#include "exchange/CollectionWindow.h"
#include "exchange/ConvertWindow.h"
#include "exchange/ReportUpwardWindow.h"
#include "exchange/ReportingStatusWindow.h"
#include "exchange/RestoreWindow.h"
#include "exchange/SurveyCollectionWindow.h"
#include "exchange/SurveyUploadWindow.h"
#include "reports/BudgetSummaryWindow.h"
#include "reports/ControlNumberWindow.h"
#include "reports/ProcessStatisticsWindow.h"
#include "reports/ProjectListWindow.h"
#include "reports/RepeatedProjectWindow.h"
#include "reports/UnitReportWindow.h"
#include "review/ReviewWindows.h"
#include "session/ManagementLoginWindow.h"
#include "session/ManagementMainWindow.h"
#include "session/ManagementStartupWindow.h"
#include "survey/SurveyStartupWindow.h"
#include "units/UnitRegistryWindow.h"
#include "widgets/FormIcon.h"
#include "widgets/QtInteraction.h"
#include "widgets/ScreenFitting.h"
#include "widgets/Translations.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

// Set only by the --quit-after timer. The management path reads it before and after the modal
// login and before entering the event loop, so a timer that fires during start-up stops the
// program instead of letting later windows open.
bool g_quitRequested = false;

// The unit registry, the code tables and the texts of a declaration.
void registerDeclarationWindows()
{
    using kv::CodeTableKind;
    using kv::OpinionKind;
    // Each registration maps a window name to a factory that builds a new dialog under the given
    // parent.
    kv::RegisterWindow(QStringLiteral("frm_单位信息维护"),
                       [](QWidget *parent) -> QDialog * { return new kv::UnitRegistryWindow(parent); });
    // The three code table windows share one class and differ only in the CodeTableKind passed.
    kv::RegisterWindow(QStringLiteral("frm_抢救方式维护"), [](QWidget *parent) -> QDialog * {
        return new kv::CodeTableWindow(CodeTableKind::RescueMethods, parent);
    });
    kv::RegisterWindow(QStringLiteral("frm_审核状态"), [](QWidget *parent) -> QDialog * {
        return new kv::CodeTableWindow(CodeTableKind::ReviewStates, parent);
    });
    kv::RegisterWindow(QStringLiteral("frm_审核理由"), [](QWidget *parent) -> QDialog * {
        return new kv::CodeTableWindow(CodeTableKind::ReviewReasons, parent);
    });
    kv::RegisterWindow(QStringLiteral("frm_选择抢救方式"),
                       [](QWidget *parent) -> QDialog * { return new kv::RescueMethodPicker(parent); });
    kv::RegisterWindow(QStringLiteral("frm_修改其他"),
                       [](QWidget *parent) -> QDialog * { return new kv::OtherChangeWindow(parent); });
    kv::RegisterWindow(QStringLiteral("frm_项目申请理由"),
                       [](QWidget *parent) -> QDialog * { return new kv::ReasonWindow(parent); });
    // Both names share WorkContentEditor. The lambda copies name, because the loop's reference
    // ends with the loop, and the built editor carries the name it was opened under as its object
    // name.
    for (const QString &name : {QStringLiteral("frm_抢救工作内容"), QStringLiteral("frm_抢救内容修改")}) {
        kv::RegisterWindow(name, [name](QWidget *parent) -> QDialog * {
            auto *editor = new kv::WorkContentEditor(parent);
            editor->setObjectName(name);
            return editor;
        });
    }
    // Both opinion windows share one class, with OpinionKind Archive or Finance.
    kv::RegisterWindow(QStringLiteral("frm_同级档案部门审核意见"), [](QWidget *parent) -> QDialog * {
        return new kv::OpinionWindow(OpinionKind::Archive, parent);
    });
    kv::RegisterWindow(QStringLiteral("frm_同级财政部门审核意见"), [](QWidget *parent) -> QDialog * {
        return new kv::OpinionWindow(OpinionKind::Finance, parent);
    });
}

// Both main windows open the windows of other libraries by name.
void registerWindows()
{
    kv::RegisterWindow(QStringLiteral("frm_Tamsel上报"),
                       [](QWidget *parent) -> QDialog * { return new kv::SurveyUploadWindow(parent); });
    kv::RegisterWindow(QStringLiteral("frm_Tamsel收集"),
                       [](QWidget *parent) -> QDialog * { return new kv::SurveyCollectionWindow(parent); });
    kv::RegisterWindow(QStringLiteral("frm_数据上报"),
                       [](QWidget *parent) -> QDialog * { return new kv::ReportUpwardWindow(parent); });
    kv::RegisterWindow(QStringLiteral("frm_数据收集"),
                       [](QWidget *parent) -> QDialog * { return new kv::CollectionWindow(parent); });
    kv::RegisterWindow(QStringLiteral("frm_数据备份"),
                       [](QWidget *parent) -> QDialog * { return new kv::BackupWindow(parent); });
    kv::RegisterWindow(QStringLiteral("frm_数据恢复"),
                       [](QWidget *parent) -> QDialog * { return new kv::RestoreWindow(parent); });
    kv::RegisterWindow(QStringLiteral("frm_Convert"),
                       [](QWidget *parent) -> QDialog * { return new kv::ConvertWindow(parent); });
    // Which units below have reported: upward packages first from the management window, survey packages
    // from the survey window.
    kv::RegisterWindow(QStringLiteral("frm_上报情况"), [](QWidget *parent) -> QDialog * {
        // One status class serves both names, with the package kind set by which name was used.
        return new kv::ReportingStatusWindow(kv::PackageKind::Upward, parent);
    });
    kv::RegisterWindow(QStringLiteral("frm_Tamsel上报情况"), [](QWidget *parent) -> QDialog * {
        return new kv::ReportingStatusWindow(kv::PackageKind::Survey, parent);
    });
    kv::RegisterWindow(QStringLiteral("frm_抢救项目填报"),
                       [](QWidget *parent) -> QDialog * { return new kv::RescueProjectWindow(parent); });
    kv::RegisterWindow(QStringLiteral("frm_保护项目填报"),
                       [](QWidget *parent) -> QDialog * { return new kv::ProtectionProjectWindow(parent); });
    // The review, management and unit report windows are registered by functions from their own
    // modules.
    kv::RegisterReviewWindows();
    kv::RegisterManagementWindows();
    kv::RegisterUnitReportWindows();
    // These two take their name from a constant in their class instead of a literal.
    kv::RegisterWindow(kv::ProjectListWindow::WindowName,
                       [](QWidget *parent) -> QDialog * { return new kv::ProjectListWindow(parent); });
    kv::RegisterWindow(kv::BudgetSummaryWindow::WindowName,
                       [](QWidget *parent) -> QDialog * { return new kv::BudgetSummaryWindow(parent); });
    kv::RegisterWindow(QStringLiteral("frm_按行政区划统计窗口2"),
                       [](QWidget *parent) -> QDialog * { return new kv::ProcessStatisticsWindow(parent); });
    kv::RegisterWindow(QStringLiteral("frm_控制数维护"),
                       [](QWidget *parent) -> QDialog * { return new kv::ControlNumberWindow(parent); });
    kv::RegisterWindow(QStringLiteral("frm_重复项目统计"),
                       [](QWidget *parent) -> QDialog * { return new kv::RepeatedProjectWindow(parent); });
    // All registrations finish before main chooses a path, so either path can open any of these
    // windows by name.
    registerDeclarationWindows();
}

// frm_初始化, then frm_登录 modally, then MainForm.
int runManagementApplication()
{
    // Returns 1 when start-up fails, and 0 when the login is cancelled, fails or a quit was
    // requested. Otherwise it returns the event loop's result.
    kv::ManagementStartupWindow startup;
    if (!startup.runStartup())
        return 1;
    kv::ManagementLoginWindow login;
    login.prepare();
    // The flag is tested again after execModal because the quit timer may end the login dialog's
    // loop by closing every window.
    if (g_quitRequested || kv::Interaction::instance()->execModal(&login) != QDialog::Accepted ||
        !login.LoginSucceeded || g_quitRequested)
        return 0;
    startup.LoginSucceeded = true;
    auto *main = new kv::ManagementMainWindow;
    // The main window is on the heap with no owner, so WA_DeleteOnClose frees it when it closes.
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    // QCoreApplication::exit does nothing when no event loop is running, so if the timer has
    // already fired, exec is skipped rather than left to run with nothing to end it.
    return g_quitRequested ? 0 : QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // Building a demo installation needs no display.
    for (int i = 1; i < argc; ++i) {
        // argv is scanned before QApplication exists because its constructor picks the platform
        // plugin; a QT_QPA_PLATFORM value the user already set is kept.
        if (qstrcmp(argv[i], "--make-demo") == 0 && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvath"));
    QApplication::setOrganizationName(QStringLiteral("VRQL"));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    // Translations and screen fitting are installed before any window is created.
    kv::InstallChineseTranslations();
    kv::InstallScreenFitting();

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption home({QStringLiteral("home")}, QStringLiteral("Installation folder."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption manage({QStringLiteral("manage")}, QStringLiteral("Start the project management path."));
    const QCommandLineOption makeDemo({QStringLiteral("make-demo")},
                                      QStringLiteral("Create a demo installation in the --home folder and end."));
    // The default is 1; values below 1, and non-numbers, are raised to 1 when read.
    const QCommandLineOption scale({QStringLiteral("scale")},
                                   QStringLiteral("With --make-demo: size factor of the generated data (1 = demo)."),
                                   QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption quitAfter({QStringLiteral("quit-after")},
                                       QStringLiteral("End after N milliseconds (screenshots, smoke tests)."),
                                       QStringLiteral("MS"));
    const QCommandLineOption screenshot({QStringLiteral("screenshot")},
                                        QStringLiteral("With --quit-after: save a screenshot just before the end."),
                                        QStringLiteral("FILE"));
    parser.addOptions({home, manage, makeDemo, scale, quitAfter, screenshot});
    // process answers --help and rejects unknown options, and may end the program there.
    parser.process(app);

    // Without --home the installation lives in a writable per-user (or office-wide) folder.
    kv::SetHomeDir(parser.isSet(home) ? parser.value(home) : kv::DefaultHomeDir());

    // Ends before the interaction and windows are set up, which is why the demo build needs no
    // display.
    if (parser.isSet(makeDemo)) {
        QString error;
        kv::DemoOptions options;
        options.scale = qMax(1, parser.value(scale).toInt());
        if (!kv::BuildDemoInstallation(kv::HomeDir(), options, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("demo installation ready in %s\n", qPrintable(kv::HomeDir()));
        return 0;
    }

    // The interaction lives on main's stack for the whole run and is installed before anything can
    // ask the user.
    kv::QtInteraction interaction;
    kv::Interaction::install(&interaction);
    // Both timers are started before installation set-up and start-up, so the count covers those
    // steps too.
    if (parser.isSet(quitAfter)) {
        const int ms = parser.value(quitAfter).toInt();
        if (parser.isSet(screenshot)) {
            const QString file = parser.value(screenshot);
            // The screenshot fires 500 ms before the end, e.g. --quit-after 3000 grabs at 2500 ms;
            // under 500 ms it fires at 0. grabWindow(0) captures the whole primary screen.
            QTimer::singleShot(qMax(0, ms - 500), &app, [file] {
                if (QScreen *screen = QGuiApplication::primaryScreen())
                    screen->grabWindow(0).save(file);
            });
        }
        QTimer::singleShot(ms, &app, [] {
            // The timer may fire inside a modal window's loop or before the main loop runs: every window closes,
            // and the start-up steps look at the flag before they go on.
            g_quitRequested = true;
            QApplication::closeAllWindows();
            QCoreApplication::exit(0);
        });
    }

    // Passes true when no --home was given, that is, when the default folder is in use; a false
    // result ends the program with 1.
    if (!kv::SetUpInstallation(!parser.isSet(home)))
        return 1;

    // The survey start-up is the program's default path.
    registerWindows();
    if (!parser.isSet(manage))
        return kv::RunSurveyApplication();
    return runManagementApplication();
}
