#include "session/ManagementStartupWindow.h"

#include "core/Interaction.h"
#include "core/Settings.h"
#include "core/Startup.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace kv {

ManagementStartupWindow::ManagementStartupWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_初始化"));
    setWindowTitle(QStringLiteral("Korvath抢救与保护管理信息系统"));
    setWindowFlags(Qt::SplashScreen);
    SetFormIcon(this);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setAlignment(Qt::AlignCenter);
    QPixmap splash(HomePath(QStringLiteral("pic/splash.png")));
    if (splash.isNull())
        splash.load(HomePath(QStringLiteral("pic/splash.svg")));
    if (!splash.isNull())
        m_picture->setPixmap(splash);
    else
        m_picture->setText(QStringLiteral("Korvath抢救与保护管理信息系统"));
    m_label = new QLabel(QStringLiteral("正在初始化，请稍候..."), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_picture);
    layout->addWidget(m_label);
    PrepareInstallation();
}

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
