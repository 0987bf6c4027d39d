#include "session/ManagementStartupWindow.h"

#include "core/Interaction.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "ui_ManagementStartupWindow.h"
#include "widgets/FormIcon.h"

#include <QCoreApplication>
#include <QPixmap>

namespace kv {

ManagementStartupWindow::ManagementStartupWindow(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ManagementStartupWindow>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::SplashScreen);
    SetFormIcon(this);
    QPixmap splash(HomePath(QStringLiteral("pic/splash.png")));
    if (splash.isNull())
        splash.load(HomePath(QStringLiteral("pic/splash.svg")));
    if (!splash.isNull())
        m_ui->Image1->setPixmap(splash);
    else
        m_ui->Image1->setText(windowTitle());
    PrepareInstallation();
}

ManagementStartupWindow::~ManagementStartupWindow() = default;

bool ManagementStartupWindow::runStartup()
{
    show();
    QCoreApplication::processEvents();
    const StartupResult result = RunStartupSequence({AllDataShape::Plain, true});
    if (!result.ok)
        ShowMessage(result.failureMessage, 0);
    hide();
    return result.ok;
}

} // namespace kv
