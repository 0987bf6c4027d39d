/*
 * The survey path's main window. It shows a scaled background picture with four picture buttons
 * and menus that open the entry, statistics, upload, collection, help and about windows. The
 * current unit decides what is offered. An X unit gets no item entry, and only an X unit sees the
 * upload-status menu when that window is registered. An event filter on the background clears
 * picture-button highlights, and the status bar shows the unit, its role and the version.
 */
#include "survey/SurveyMainWindow.h"

#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "survey/SurveyEntryWindow.h"
#include "survey/SurveyLoginWindow.h"
#include "survey/SurveyStatisticsWindow.h"
#include "widgets/AboutWindow.h"
#include "widgets/FormIcon.h"
#include "widgets/HelpWindow.h"
#include "widgets/PictureButton.h"
#include "widgets/Pictures.h"
#include "widgets/WindowRegistry.h"

#include "ui_SurveyMainWindow.h"

#include <QDialog>
#include <QEvent>
#include <QResizeEvent>

namespace kv {

SurveyMainWindow::SurveyMainWindow(QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::SurveyMainWindow>())
{
    m_ui->setupUi(this);
    setWindowTitle(SurveySystemTitle());
    SetFormIcon(this);
    m_ui->ImaMain->installEventFilter(this);
    // This list is what the event filter walks to clear highlights.
    m_buttons = {m_ui->imaXMTB, m_ui->imaSLTJB, m_ui->imaSJSB, m_ui->imaSJSJ};

    // An X unit summarises the units below it and enters no survey items itself.
    const bool xUnit = IsXUnit(Session().CurrentUnitCode);
    // For an X unit, both the entry menu and its picture button are hidden. openEntry() also
    // refuses, for calls from anywhere else.
    m_ui->mnutB->menuAction()->setVisible(!xUnit);
    m_ui->imaXMTB->setVisible(!xUnit);
    // Which units below have uploaded: a question only offices have.
    m_ui->mnuSBQK->setVisible(xUnit && HasRegisteredWindow(QStringLiteral("frm_Tamsel上报情况")));

    connectCommands();
    fillStatusBar();
}

SurveyMainWindow::~SurveyMainWindow() = default;

void SurveyMainWindow::connectCommands()
{
    connect(m_ui->mnuCXDL, &QAction::triggered, this, [this] { relogin(); });
    connect(m_ui->mnuTC, &QAction::triggered, this, [this] { close(); });
    connect(m_ui->mnuDATB, &QAction::triggered, this, [this] { openEntry(); });
    connect(m_ui->mnuTJB, &QAction::triggered, this, [this] { openStatistics(); });
    connect(m_ui->mnuSB, &QAction::triggered, this, [this] { openUpload(); });
    connect(m_ui->mnuSJ, &QAction::triggered, this, [this] { openCollection(); });
    connect(m_ui->mnuSBQK, &QAction::triggered, this, [this] { openRegistered(QStringLiteral("frm_Tamsel上报情况")); });
    connect(m_ui->mnuYHSC, &QAction::triggered, this, [this] { openManual(QStringLiteral("清查用户手册")); });
    connect(m_ui->mnuXGBM, &QAction::triggered, this, [this] { openManual(QStringLiteral("档案单位及相关编码")); });
    connect(m_ui->mnuGY, &QAction::triggered, this, [this] { openAbout(); });

    connect(m_ui->imaXMTB, &PictureButton::clicked, this, [this] { openEntry(); });
    connect(m_ui->imaSLTJB, &PictureButton::clicked, this, [this] { openStatistics(); });
    connect(m_ui->imaSJSB, &PictureButton::clicked, this, [this] { openUpload(); });
    connect(m_ui->imaSJSJ, &PictureButton::clicked, this, [this] { openCollection(); });
}

void SurveyMainWindow::fillStatusBar()
{
    m_ui->SB_panel2->setText(Session().CurrentUnitName);
    // The role panel reads "汇总" for an X unit and "填报" otherwise.
    m_ui->SB_panel4->setText(IsXUnit(Session().CurrentUnitCode) ? QStringLiteral("汇总") : QStringLiteral("填报"));
    m_ui->SB_panel6->setText(GetVersionText());
    m_panels = {m_ui->SB_panel1, m_ui->SB_panel2, m_ui->SB_panel3, m_ui->SB_panel4, m_ui->SB_panel5, m_ui->SB_panel6};
    for (QLabel *panel : m_panels) {
        panel->setContentsMargins(4, 0, 8, 0);
        // Panel 2, the unit name, takes all spare status-bar width. The others keep their natural
        // size.
        m_ui->SB->addWidget(panel, panel == m_ui->SB_panel2 ? 1 : 0);
    }
}

QString SurveyMainWindow::panelText(int panel) const
{
    // Panels are numbered from 1. For example, panelText(2) is the unit name, and 0 or 7 gives an
    // empty string.
    return panel >= 1 && panel <= m_panels.size() ? m_panels.at(panel - 1)->text() : QString();
}

void SurveyMainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    const QSize size = m_ui->ImaMain->size();
    // The background is reloaded at the label's new size after each resize, and skipped while the
    // label has no area yet.
    if (size.isValid() && !size.isEmpty())
        m_ui->ImaMain->setPixmap(LoadCoverPicture(QStringLiteral("bg"), size));
}

bool SurveyMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Moving over the background restores every picture button.
    if (watched == m_ui->ImaMain && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)) {
        for (PictureButton *button : m_buttons)
            button->setHighlighted(false);
    }
    return QMainWindow::eventFilter(watched, event);
}

void SurveyMainWindow::relogin()
{
    // The new login reopens both connections and opens a fresh main window itself, so this one
    // only has to close.
    auto *login = new SurveyLoginWindow(true, true);
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
    close();
}

void SurveyMainWindow::openEntry()
{
    if (IsXUnit(Session().CurrentUnitCode))
        return;
    // The entry window lives on the stack for the length of the modal run.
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
    // Upload, collection and the upload-status window are found by name in the window registry,
    // and a name that is not registered returns null.
    QDialog *window = CreateRegisteredWindow(windowName, this);
    if (!window) {
        ShowMessage(QStringLiteral("本安装未包含该功能模块"), 1);
        return;
    }
    Interaction::instance()->execModal(window);
    // The registry's window is deleted as soon as its modal run ends.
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
    // Help windows are modeless and delete themselves on close, so several manuals can be open
    // together.
    auto *help = new HelpWindow(manual, this);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->show();
    return help;
}

void SurveyMainWindow::openAbout()
{
    // The unique_ptr deletes the about window once its modal run returns.
    std::unique_ptr<AboutWindow> about(NewSurveyAboutWindow(this));
    Interaction::instance()->execModal(about.get());
}

AboutWindow *NewSurveyAboutWindow(QWidget *parent)
{
    return new AboutWindow(QStringLiteral("frmGYQC"), SurveySystemTitle(),
                           QStringLiteral("用于登记重点档案抢救清查项目、逐级上报收集清查数据并统计汇总。"), parent);
}

} // namespace kv
