#include "survey/SurveyStartupWindow.h"

#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "survey/SurveyLoginWindow.h"
#include "survey/SurveyMainWindow.h"
#include "widgets/FormIcon.h"
#include "widgets/Pictures.h"

#include "ui_SurveyStartupWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

namespace kv {

SurveyStartupWindow::SurveyStartupWindow(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::SurveyStartupWindow>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    SetFormIcon(this);
    ShowPictureOrTitle(m_ui->Image1, QStringLiteral("splash"), QSize(600, 340));

    // Load: remember the installation folder and make the database files writable.
    PrepareInstallation();
    const QString survey = SurveyDatabasePath();
    if (QFile::exists(survey))
        QFile::setPermissions(survey, QFile::permissions(survey) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
}

SurveyStartupWindow::~SurveyStartupWindow() = default;

bool SurveyStartupWindow::prepare()
{
    // The survey start-up does not compact the main file nor mark its current year; it dates undated items
    // before it builds the views, which carry the unit's division and cover every report year up to the latest
    // one listed, whatever year is current. The current year is still read from tblnd: the statistics and the
    // upload need it.
    StartupOptions options;
    options.viewShape = AllDataShape::WithDivision;
    options.compact = false;
    options.viewsUpToLatestYear = true;
    options.managementSteps = false;
    options.dateUndatedSurveyItems = true;
    const StartupResult result = RunStartupSequence(options);
    if (!result.ok) {
        ShowMessage(result.failureMessage, 0);
        return false;
    }
    return true;
}

bool SurveyStartupWindow::runLogin()
{
    QCoreApplication::processEvents();
    if (m_splashMs > 0) {
        QEventLoop wait;
        QTimer::singleShot(m_splashMs, &wait, &QEventLoop::quit);
        wait.exec();
    }
    SurveyLoginWindow login(false, false, this);
    connect(&login, &SurveyLoginWindow::loginSucceeded, this, [this] { LoginSucceeded = true; });
    Interaction::instance()->execModal(&login);
    hide();
    return LoginSucceeded;
}

int RunSurveyApplication()
{
    auto *startup = new SurveyStartupWindow;
    startup->show();
    QCoreApplication::processEvents();
    if (!startup->prepare()) {
        delete startup;
        return 1;
    }
    const bool loggedIn = startup->runLogin();
    delete startup;
    if (!loggedIn)
        return 0;
    auto *main = new SurveyMainWindow;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    return QApplication::exec();
}

} // namespace kv
