/*
 * Shows the management path's splash while the shared start-up sequence runs. A splash picture
 * that cannot be loaded is replaced by a text title. The caller learns only whether to go on; a
 * failure has already been reported.
 */
#include "session/ManagementStartupWindow.h"

#include "core/Interaction.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "ui_ManagementStartupWindow.h"
#include "widgets/FormIcon.h"
#include "widgets/Pictures.h"

#include <QCoreApplication>

namespace kv {

ManagementStartupWindow::ManagementStartupWindow(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ManagementStartupWindow>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::SplashScreen);
    SetFormIcon(this);
    // The management path's own splash; the survey's is shown by the survey start-up.
    const QPixmap splash = LoadPicture(QStringLiteral("splash_manage"));
    if (!splash.isNull())
        m_ui->Image1->setPixmap(splash);
    else
        m_ui->Image1->setText(QStringLiteral("Korvath抢救和保护补助费项目管理信息系统"));
    PrepareInstallation();
}

ManagementStartupWindow::~ManagementStartupWindow() = default;

bool ManagementStartupWindow::runStartup()
{
    show();
    // Lets the splash paint before the start-up sequence blocks the event loop.
    QCoreApplication::processEvents();
    const StartupResult result = RunStartupSequence({AllDataShape::Plain, true});
    if (!result.ok)
        ShowMessage(result.failureMessage, 0);
    hide();
    return result.ok;
}

} // namespace kv
