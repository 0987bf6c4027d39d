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
    // The survey start-up does not compact the main file; its views carry the unit's division and cover every
    // report year up to the latest one listed, whatever year is current.
    StartupOptions options;
    options.viewShape = AllDataShape::WithDivision;
    options.compact = false;
    options.viewsUpToLatestYear = true;
    const StartupResult result = RunStartupSequence(options);
    if (!result.ok) {
        ShowMessage(result.failureMessage, 0);
        return false;
    }
    datePendingItems();
    return true;
}

// Survey items that arrived without a year (imports, old packages) belong to the first survey, 2007.
bool SurveyStartupWindow::datePendingItems()
{
    Recordset pending;
    if (!OpenRecordset(pending, QStringLiteral("select nd from tblxm where nd = 0 or nd is null"), {}, Db::Survey))
        return false;
    if (pending.isEmpty())
        return true;
    return ExecuteSql(QStringLiteral("update tblxm set nd = ? where nd = 0 or nd is null"), {2007}, Db::Survey);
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
