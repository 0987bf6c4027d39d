// korvath: the survey path starts by default; --manage starts the project management path.
#include "core/DemoData.h"
#include "core/Installation.h"
#include "core/InstallationSetup.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "exchange/SurveyCollectionWindow.h"
#include "exchange/SurveyUploadWindow.h"
#include "session/ManagementStartupWindow.h"
#include "session/QtInteraction.h"
#include "survey/SurveyStartupWindow.h"
#include "survey/SurveyWindows.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>

namespace {

// Until the management main window exists, a successful start-up shows this window: the programme's picture and
// the state of the installation.
int showPlaceholderMain()
{
    QMainWindow window;
    window.setObjectName(QStringLiteral("MainForm"));
    window.setWindowTitle(QStringLiteral("Korvath抢救与保护管理信息系统"));
    kv::SetFormIcon(&window);
    auto *picture = new QLabel(&window);
    picture->setAlignment(Qt::AlignCenter);
    picture->setStyleSheet(QStringLiteral("background: #e8eef7;"));
    const QPixmap splash(kv::HomePath(QStringLiteral("pic/splash.svg")));
    if (!splash.isNull())
        picture->setPixmap(splash);
    window.setCentralWidget(picture);
    window.statusBar()->addWidget(new QLabel(QStringLiteral("当前年度：") + kv::Session().CurrentYear));
    window.statusBar()->addPermanentWidget(new QLabel(kv::GetVersionText()));
    window.resize(900, 600);
    window.show();
    return QApplication::exec();
}

// The survey main window opens the upload and collection windows of the exchange layer by name.
void registerSurveyExchangeWindows()
{
    kv::RegisterSurveyWindow(QStringLiteral("frm_Tamsel上报"),
                             [](QWidget *parent) -> QDialog * { return new kv::SurveyUploadWindow(parent); });
    kv::RegisterSurveyWindow(QStringLiteral("frm_Tamsel收集"),
                             [](QWidget *parent) -> QDialog * { return new kv::SurveyCollectionWindow(parent); });
}

} // namespace

int main(int argc, char *argv[])
{
    // Building a demo installation needs no display.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--make-demo") == 0 && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvath"));
    QApplication::setOrganizationName(QStringLiteral("VRQL"));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption home({QStringLiteral("home")}, QStringLiteral("Installation folder."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption manage({QStringLiteral("manage")}, QStringLiteral("Start the project management path."));
    const QCommandLineOption makeDemo({QStringLiteral("make-demo")},
                                      QStringLiteral("Create a demo installation in the --home folder and end."));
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
    parser.process(app);

    // Without --home the installation lives in a writable per-user (or office-wide) folder.
    kv::SetHomeDir(parser.isSet(home) ? parser.value(home) : kv::DefaultHomeDir());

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

    kv::QtInteraction interaction;
    kv::Interaction::install(&interaction);
    if (parser.isSet(quitAfter)) {
        const int ms = parser.value(quitAfter).toInt();
        if (parser.isSet(screenshot)) {
            const QString file = parser.value(screenshot);
            QTimer::singleShot(qMax(0, ms - 500), &app, [file] {
                if (QScreen *screen = QGuiApplication::primaryScreen())
                    screen->grabWindow(0).save(file);
            });
        }
        QTimer::singleShot(ms, &app, [] { QCoreApplication::exit(0); });
    }

    if (!kv::SetUpInstallation(!parser.isSet(home)))
        return 1;

    // The survey start-up is the program's default path.
    registerSurveyExchangeWindows();
    if (!parser.isSet(manage))
        return kv::RunSurveyApplication();
    kv::ManagementStartupWindow startup;
    if (!startup.runStartup())
        return 1;
    return showPlaceholderMain();
}
