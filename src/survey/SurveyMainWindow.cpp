#include "survey/SurveyMainWindow.h"

#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "survey/PictureButton.h"
#include "survey/SurveyAboutWindow.h"
#include "survey/SurveyEntryWindow.h"
#include "survey/SurveyHelpWindow.h"
#include "survey/SurveyLoginWindow.h"
#include "survey/SurveyPictures.h"
#include "survey/SurveyStatisticsWindow.h"
#include "survey/SurveyWindows.h"

#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>

namespace kv {

SurveyMainWindow::SurveyMainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frm_Tamsel主窗体"));
    setWindowTitle(SurveySystemTitle());
    SetFormIcon(this);
    resize(1000, 680);

    m_background = new QLabel(this);
    m_background->setObjectName(QStringLiteral("ImaMain"));
    m_background->setScaledContents(true);
    m_background->setMinimumSize(640, 420);
    m_background->setMouseTracking(true);
    m_background->installEventFilter(this);
    setCentralWidget(m_background);

    buildMenus();
    buildPictureButtons();
    buildStatusBar();
}

void SurveyMainWindow::buildMenus()
{
    auto entry = [this](QMenu *menu, const char *name, const QString &caption, auto slot) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QMenu *system = menuBar()->addMenu(QStringLiteral("系统"));
    system->setObjectName(QStringLiteral("mnuXT"));
    entry(system, "mnuCXDL", QStringLiteral("重新登录"), [this] { relogin(); });
    system->addSeparator();
    entry(system, "mnuTC", QStringLiteral("退出"), [this] { close(); });

    QMenu *fill = menuBar()->addMenu(QStringLiteral("填报"));
    fill->setObjectName(QStringLiteral("mnutB"));
    entry(fill, "mnuDATB", QStringLiteral("项目填报"), [this] { openEntry(); });

    QMenu *reports = menuBar()->addMenu(QStringLiteral("报表"));
    reports->setObjectName(QStringLiteral("mnuBB"));
    entry(reports, "mnuTJB", QStringLiteral("Korvath数量统计表"), [this] { openStatistics(); });

    QMenu *exchange = menuBar()->addMenu(QStringLiteral("上报收集"));
    exchange->setObjectName(QStringLiteral("mnuSBSJ"));
    entry(exchange, "mnuSB", QStringLiteral("上报"), [this] { openUpload(); });
    entry(exchange, "mnuSJ", QStringLiteral("收集"), [this] { openCollection(); });

    QMenu *help = menuBar()->addMenu(QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("mnuBZ"));
    entry(help, "mnuYHSC", QStringLiteral("用户手册"), [this] { openManual(QStringLiteral("清查用户手册")); });
    entry(help, "mnuXGBM", QStringLiteral("档案单位及相关编码"),
          [this] { openManual(QStringLiteral("档案单位及相关编码")); });
    help->addSeparator();
    entry(help, "mnuGY", QStringLiteral("关于"), [this] { openAbout(); });

    // An X unit summarises the units below it and enters no survey items itself.
    fill->menuAction()->setVisible(!IsXUnit(Session().CurrentUnitCode));
}

void SurveyMainWindow::buildPictureButtons()
{
    struct Spec
    {
        const char *name;
        const char *picture;
        QString caption;
        void (SurveyMainWindow::*command)();
    };
    const QList<Spec> specs = {
        {"imaXMTB", "btn_xmtb", QStringLiteral("项目填报"), &SurveyMainWindow::openEntry},
        {"imaSLTJB", "btn_sltjb", QStringLiteral("Korvath数量统计表"), &SurveyMainWindow::openStatistics},
        {"imaSJSB", "btn_sjsb", QStringLiteral("上报"), &SurveyMainWindow::openUpload},
        {"imaSJSJ", "btn_sjsj", QStringLiteral("收集"), &SurveyMainWindow::openCollection},
    };
    auto *grid = new QGridLayout(m_background);
    grid->setContentsMargins(60, 150, 60, 60);
    grid->setHorizontalSpacing(36);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    int column = 1;
    const bool xUnit = IsXUnit(Session().CurrentUnitCode);
    for (const Spec &spec : specs) {
        auto *button =
            new PictureButton(QLatin1String(spec.name), QLatin1String(spec.picture), spec.caption, m_background);
        const auto command = spec.command;
        connect(button, &PictureButton::clicked, this, [this, command] { (this->*command)(); });
        m_buttons.append(button);
        if (xUnit && qstrcmp(spec.name, "imaXMTB") == 0) {
            button->setVisible(false);
            continue;
        }
        grid->addWidget(button, 1, column++);
    }
    grid->setColumnStretch(column, 1);
    grid->setRowStretch(2, 2);
}

void SurveyMainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("SB"));
    const QStringList texts = {QStringLiteral("当前单位："),
                               Session().CurrentUnitName,
                               QStringLiteral("登录类型："),
                               IsXUnit(Session().CurrentUnitCode) ? QStringLiteral("汇总") : QStringLiteral("填报"),
                               QStringLiteral("版本："),
                               GetVersionText()};
    for (int i = 0; i < texts.size(); ++i) {
        auto *panel = new QLabel(texts.at(i), bar);
        panel->setObjectName(QStringLiteral("SB_panel%1").arg(i + 1));
        panel->setContentsMargins(4, 0, 8, 0);
        bar->addWidget(panel, i == 1 ? 1 : 0);
        m_panels.append(panel);
    }
}

QString SurveyMainWindow::panelText(int panel) const
{
    return panel >= 1 && panel <= m_panels.size() ? m_panels.at(panel - 1)->text() : QString();
}

void SurveyMainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    const QSize size = m_background->size();
    if (size.isValid() && !size.isEmpty())
        m_background->setPixmap(LoadCoverPicture(QStringLiteral("bg"), size));
}

bool SurveyMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Moving over the background restores every picture button.
    if (watched == m_background && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)) {
        for (PictureButton *button : m_buttons)
            button->setHighlighted(false);
    }
    return QMainWindow::eventFilter(watched, event);
}

void SurveyMainWindow::relogin()
{
    auto *login = new SurveyLoginWindow(true, true);
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
    close();
}

void SurveyMainWindow::openEntry()
{
    if (IsXUnit(Session().CurrentUnitCode))
        return;
    SurveyEntryWindow window(this);
    Interaction::instance()->execModal(&window);
}

void SurveyMainWindow::openStatistics()
{
    SurveyStatisticsWindow window(this);
    window.setTitleCaption(QStringLiteral("Korvath数量统计表"));
    window.setTitleCllName(QStringLiteral("Korvath数量统计表.cll"));
    Interaction::instance()->execModal(&window);
}

void SurveyMainWindow::openRegistered(const QString &windowName)
{
    QDialog *window = CreateSurveyWindow(windowName, this);
    if (!window) {
        ShowMessage(QStringLiteral("本安装未包含该功能模块"), 1);
        return;
    }
    Interaction::instance()->execModal(window);
    delete window;
}

void SurveyMainWindow::openUpload()
{
    openRegistered(QStringLiteral("frm_Tamsel上报"));
}

void SurveyMainWindow::openCollection()
{
    openRegistered(QStringLiteral("frm_Tamsel收集"));
}

QWidget *SurveyMainWindow::openManual(const QString &manual)
{
    auto *help = new SurveyHelpWindow(manual, this);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->show();
    return help;
}

void SurveyMainWindow::openAbout()
{
    SurveyAboutWindow about(this);
    Interaction::instance()->execModal(&about);
}

} // namespace kv
