/*
 * Main window of the management program. Its menu bar and picture buttons are built from
 * MainCommands, then ControlVisibility for the session's LoginFacts hides what this login may not
 * use, and the status bar shows the user or unit, the unit kind and the year. A chosen entry goes
 * through runCommand either to a registered window, opened modally, or to a routine in runAction.
 * Closing the year window refreshes the year-dependent parts, while a restored database or the
 * re-login entry replaces this window with a new login dialog. An assistant character, loaded from
 * a file named in the main ini, can walk a filling unit through its buttons.
 */
#include "session/ManagementMainWindow.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "session/Assistant.h"
#include "session/MainCommands.h"
#include "session/ManagementLoginWindow.h"
#include "session/PasswordWindow.h"
#include "session/SurveyLinkWindow.h"
#include "session/YearsWindow.h"
#include "widgets/AboutWindow.h"
#include "widgets/FormIcon.h"
#include "widgets/HelpWindow.h"
#include "widgets/PictureButton.h"
#include "widgets/Pictures.h"
#include "widgets/WindowRegistry.h"

#include "ui_ManagementMainWindow.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

namespace kv {

namespace {

// openCommandWindow compares against this name to refresh the year-dependent controls after the
// year window closes.
const QString kYearWindow = QStringLiteral("Sys_切换年度");

// The picture a button shows: btn_m_<name> under pic/.
QString pictureOf(const QString &button)
{
    // Indexed by the number after imaButton_: imaButton_0 gives sjsb and imaButton_7 gives dy; a
    // number outside 0 to 7 gives an empty name, because QList::value returns a default value
    // there.
    static const QStringList arrayPictures = {QStringLiteral("sjsb"),  QStringLiteral("sjsj"),  QStringLiteral("fm"),
                                              QStringLiteral("qjmxb"), QStringLiteral("bhmxb"), QStringLiteral("shyjb"),
                                              QStringLiteral("jbqkb"), QStringLiteral("dy")};
    if (button.startsWith(QLatin1String("imaButton_")))
        return QStringLiteral("btn_m_") + arrayPictures.value(button.mid(10).toInt());
    // Named buttons drop their three-letter prefix: imaDWXX becomes btn_m_dwxx.
    return QStringLiteral("btn_m_") + button.mid(3).toLower();
}

// The caption a button shows when its picture is missing: its command's menu text.
QString captionOf(const QString &button)
{
    // The first command whose button this is supplies the text; a button that no command names
    // shows its own objectName.
    for (const MainCommand &c : MainCommands()) {
        if (c.button == button)
            return c.caption;
    }
    return button;
}

bool isArrayButton(const QString &button)
{
    return button.startsWith(QLatin1String("imaButton_"));
}

} // namespace

ManagementMainWindow::ManagementMainWindow(QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::ManagementMainWindow>())
{
    m_ui->setupUi(this);
    SetFormIcon(this);
    // The filter rescales the background picture and clears button highlights; see eventFilter.
    m_ui->ImaMain->installEventFilter(this);
    m_ui->buttonPanel->setAttribute(Qt::WA_TranslucentBackground);
    m_ui->buttonPanel->installEventFilter(this);
    // Order matters: applyVisibility needs the actions and buttons that the two builders register,
    // and setUpAssistant reads the mnuJL action.
    buildMenus();
    buildPictureButtons();
    applyVisibility();
    fillStatusBar();
    setUpAssistant();

    // The unlock keys: Ctrl+Shift+Win+F12 (Ctrl+Alt with a function key is taken by the system on Linux).
    auto *unlockKeys = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::META | Qt::Key_F12), this);
    unlockKeys->setObjectName(QStringLiteral("unlockKeys"));
    connect(unlockKeys, &QShortcut::activated, this, &ManagementMainWindow::unlock);
}

ManagementMainWindow::~ManagementMainWindow()
{
    // Clears the active-assistant registration so that it does not refer to this window's
    // character once the character is gone.
    SetActiveAssistant(nullptr);
}

void ManagementMainWindow::buildMenus()
{
    // Each separator and entry goes into the most recent menu, so the command list must open with
    // a menu.
    QMenu *current = nullptr;
    for (const MainCommand &command : MainCommands()) {
        switch (command.kind) {
        case CommandKind::Menu:
            current = menuBar()->addMenu(command.caption);
            current->setObjectName(command.name);
            // The menu's own action carries the name too, because setControlVisible hides a whole
            // menu on the bar through that action.
            current->menuAction()->setObjectName(command.name);
            m_menus.insert(command.name, current);
            m_actions.insert(command.name, current->menuAction());
            break;
        case CommandKind::Separator:
            // Separators are stored so the visibility rules can hide them by name.
            m_actions.insert(command.name, current->addSeparator());
            m_actions.value(command.name)->setObjectName(command.name);
            break;
        case CommandKind::Window:
        case CommandKind::Action: {
            QAction *action = current->addAction(command.caption);
            action->setObjectName(command.name);
            const QString name = command.name;
            connect(action, &QAction::triggered, this, [this, name] { runCommand(name); });
            // A window that is not part of the program yet stays visible but cannot be chosen.
            if (command.kind == CommandKind::Window && !HasRegisteredWindow(command.window))
                action->setEnabled(false);
            m_actions.insert(command.name, action);
            break;
        }
        }
    }
    // The assistant's pop-up menu; it is not on the menu bar.
    auto *popup = new QMenu(QStringLiteral("精灵助手"), this);
    popup->setObjectName(QStringLiteral("mnuJLZS"));
    m_menus.insert(popup->objectName(), popup);
    // These two entries are not in MainCommands; they go straight to runAction.
    for (const auto &[name, caption] : {std::pair{"mnuGM", "告诉我该干嘛"}, std::pair{"mnuYC", "隐藏"}}) {
        QAction *action = popup->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromLatin1(name));
        const QString commandName = action->objectName();
        connect(action, &QAction::triggered, this, [this, commandName] { runAction(commandName); });
        m_actions.insert(commandName, action);
    }
    // The check mark is kept in step with the AgentEnabled setting by setUpAssistant and
    // toggleAssistant.
    m_actions.value(QStringLiteral("mnuJL"))->setCheckable(true);
}

void ManagementMainWindow::buildPictureButtons()
{
    for (const QString &name : PictureButtonNames()) {
        auto *button = new PictureButton(m_ui->buttonPanel);
        button->setObjectName(name);
        button->setToolTip(captionOf(name));
        button->setPicture(pictureOf(name));
        (isArrayButton(name) ? m_ui->rowReports : m_ui->rowTasks)->addWidget(button);
        m_buttons.insert(name, button);
        // A button is wired to every command that names it, and its enabled state follows the last
        // such command: it is disabled when that command's window is not registered.
        for (const MainCommand &command : MainCommands()) {
            if (command.button != name)
                continue;
            const QString commandName = command.name;
            connect(button, &PictureButton::clicked, this, [this, commandName] { runCommand(commandName); });
            button->setEnabled(command.kind != CommandKind::Window || HasRegisteredWindow(command.window));
        }
    }
    // The trailing stretch keeps the buttons packed at the start of each row.
    m_ui->rowTasks->addStretch();
    m_ui->rowReports->addStretch();
}

void ManagementMainWindow::setControlVisible(const QString &name, bool visible)
{
    // Actions are looked up before buttons; a name found in neither map is ignored.
    if (QAction *action = m_actions.value(name))
        action->setVisible(visible);
    else if (PictureButton *button = m_buttons.value(name))
        button->setVisible(visible);
}

void ManagementMainWindow::applyVisibility()
{
    const QHash<QString, bool> visibility = ControlVisibility(CurrentLoginFacts());
    for (auto it = visibility.cbegin(); it != visibility.cend(); ++it)
        setControlVisible(it.key(), it.value());
    // A row of buttons whose every button is hidden leaves no empty heading behind.
    const auto anyVisible = [this](bool arrayRow) {
        for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
            // Uses isHidden rather than isVisible because this runs in the constructor, before the
            // window is shown, when isVisible is false for every widget.
            if (isArrayButton(it.key()) == arrayRow && !it.value()->isHidden())
                return true;
        }
        return false;
    };
    m_ui->lblTasks->setVisible(anyVisible(false));
    m_ui->lblReports->setVisible(anyVisible(true));
}

void ManagementMainWindow::fillStatusBar()
{
    const SessionValues &s = Session();
    const bool reviewing = s.LoginKind != 0;
    m_ui->SB_panel1->setText(reviewing ? QStringLiteral("当前用户") : QStringLiteral("当前单位"));
    m_ui->SB_panel2->setText(reviewing ? s.CurrentUserName : s.CurrentUnitName);
    m_ui->SB_panel4->setText(reviewing                    ? QString()
                             : IsXUnit(s.CurrentUnitCode) ? QStringLiteral("汇总")
                                                          : QStringLiteral("填报"));
    m_ui->SB_panel6->setText(s.CurrentYear);
    m_ui->SB_panel8->setText(GetVersionText());
    m_panels = {m_ui->SB_panel1, m_ui->SB_panel2, m_ui->SB_panel3, m_ui->SB_panel4,
                m_ui->SB_panel5, m_ui->SB_panel6, m_ui->SB_panel7, m_ui->SB_panel8};
    for (QLabel *panel : m_panels) {
        panel->setContentsMargins(4, 0, 8, 0);
        // Only the unit or user name panel stretches; the others keep the width of their text.
        m_ui->SB->addWidget(panel, panel == m_ui->SB_panel2 ? 1 : 0);
    }
}

QString ManagementMainWindow::panelText(int panel) const
{
    // Panels are numbered from 1: panelText(6) returns the year, while 0 or 9 return an empty
    // string.
    return panel >= 1 && panel <= m_panels.size() ? m_panels.at(panel - 1)->text() : QString();
}

bool ManagementMainWindow::isUnlocked() const
{
    // True only after unlock has set the flag to 1.
    return Session().UnlockFlag == 1;
}

void ManagementMainWindow::runCommand(const QString &commandName)
{
    const MainCommand *command = FindMainCommand(commandName);
    // Commands not in the list, which are the assistant's pop-up entries, go to runAction; menus
    // and separators do nothing.
    if (!command)
        runAction(commandName); // the assistant's pop-up entries
    else if (command->kind == CommandKind::Window)
        openCommandWindow(*command);
    else if (command->kind == CommandKind::Action)
        runAction(commandName);
}

void ManagementMainWindow::openCommandWindow(const MainCommand &command)
{
    // The entry guard: projects are declared only after this year's application reasons.
    if (command.needsReasons && Session().ApplicationDate.isEmpty()) {
        // The user is sent to the application-reasons entry instead of the one requested.
        ShowMessage(QStringLiteral("请先填写本年度项目申请理由"), 0);
        runCommand(QStringLiteral("mnuSQLYJGZNR"));
        return;
    }
    if (command.loadingText) {
        m_ui->TXTSPLASH->setVisible(true);
        m_ui->TXTSPLASH->raise();
        // Lets the loading text be painted before the window is built, since the build does not
        // return to the event loop.
        QCoreApplication::processEvents();
    }
    // The window is owned here and destroyed right after its modal run; if no window is created,
    // the command ends without a message.
    std::unique_ptr<QDialog> window(CreateRegisteredWindow(command.window, this));
    if (window) {
        if (!command.title.isEmpty())
            QMetaObject::invokeMethod(window.get(), "setTitleCaption", Q_ARG(QString, command.title));
        if (!command.templateName.isEmpty())
            QMetaObject::invokeMethod(window.get(), "setTitleCllName", Q_ARG(QString, command.templateName));
    }
    m_ui->TXTSPLASH->setVisible(false);
    if (!window)
        return;
    Interaction::instance()->execModal(window.get());
    // A restored database asks for a new login: the session belongs to the data it replaced.
    const bool restored = window->property("RestoreCompleted").toBool();
    window.reset();
    // The year change is applied first; relogin then closes this window after a restore.
    if (command.window == kYearWindow)
        afterYearChange();
    if (restored)
        relogin();
}

void ManagementMainWindow::runAction(const QString &commandName)
{
    if (commandName == QLatin1String("mnuSJXZ"))
        correctData();
    else if (commandName == QLatin1String("mnuSJSC"))
        deleteUnitData();
    else if (commandName == QLatin1String("mnuCXDL"))
        relogin();
    else if (commandName == QLatin1String("mnuYHSC"))
        openManual(QStringLiteral("管理用户手册"));
    else if (commandName == QLatin1String("mnuBBSM"))
        openManual(QStringLiteral("编表说明"));
    else if (commandName == QLatin1String("mnuDWBM"))
        openManual(QStringLiteral("档案单位及相关编码"));
    else if (commandName == QLatin1String("mnuJL") || commandName == QLatin1String("mnuYC"))
        toggleAssistant();
    else if (commandName == QLatin1String("mnuGM"))
        tour();
}

// Twips are 1/15 of a pixel at the design resolution.
static constexpr int twips(int value)
{
    // Integer division: 3000 twips give 200 pixels, 2000 give 133, 500 give 33 and 300 give 20.
    return value / 15;
}

QPoint ManagementMainWindow::assistantHome() const
{
    const QScreen *screen = this->screen();
    // Without a screen a 1024×768 area is assumed; the result lies 200 pixels left of and 133
    // pixels above the bottom-right corner of the available area.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    return {area.right() - twips(3000), area.bottom() - twips(2000)};
}

void ManagementMainWindow::setUpAssistant()
{
    m_assistant = new Assistant(this);
    connect(m_assistant, &Assistant::doubleClicked, this, [this] {
        // Double clicks advance the tour only while one is running.
        if (!m_touring)
            return;
        ++m_tourStep;
        tour();
    });
    connect(m_assistant, &Assistant::rightClicked, this, [this](const QPoint &at) {
        // A right click restarts any tour from its first step and opens the assistant's pop-up
        // menu at the click.
        m_tourStep = 0;
        m_menus.value(QStringLiteral("mnuJLZS"))->popup(at);
    });
    // Once after the window has loaded, the character goes back to its place.
    m_assistantTimer = new QTimer(this);
    m_assistantTimer->setSingleShot(true);
    // A missing or negative AgentTimer gives 0, so the character goes home at the next pass of the
    // event loop.
    m_assistantTimer->setInterval(qMax(0, ReadMainIniInt(QStringLiteral("agent"), QStringLiteral("AgentTimer"), 0)));
    connect(m_assistantTimer, &QTimer::timeout, this, [this] {
        m_assistant->action(QStringLiteral("stop"));
        m_assistant->action(QStringLiteral("moveex"), QString(), assistantHome());
    });
    // Only the exact text "true" turns the assistant on.
    const bool enabled = ReadMainIni(QStringLiteral("agent"), QStringLiteral("AgentEnable")) == QLatin1String("true");
    Session().AgentEnabled = enabled ? QStringLiteral("true") : QStringLiteral("false");
    m_actions.value(QStringLiteral("mnuJL"))->setChecked(enabled);
    // The timer starts only when the character has actually loaded.
    if (enabled && showAssistant())
        m_assistantTimer->start();
}

bool ManagementMainWindow::showAssistant()
{
    const QString file =
        HomePath(QStringLiteral("agent/") + ReadMainIni(QStringLiteral("agent"), QStringLiteral("AgentFile")));
    // A failed load leaves the character hidden and unregistered, and the caller gets false.
    if (!m_assistant->load(file))
        return false;
    m_assistant->showAt(assistantHome());
    SetActiveAssistant(m_assistant);
    return true;
}

void ManagementMainWindow::toggleAssistant()
{
    // The menu entry may have flipped its own check mark already; the setting decides.
    const bool on = Session().AgentEnabled != QLatin1String("true");
    m_actions.value(QStringLiteral("mnuJL"))->setChecked(on);
    Session().AgentEnabled = on ? QStringLiteral("true") : QStringLiteral("false");
    // Saved to the ini, so the next start uses the same choice; turning the assistant off ends the
    // character and clears its registration.
    WriteMainIni(QStringLiteral("agent"), QStringLiteral("AgentEnable"), Session().AgentEnabled);
    if (on) {
        showAssistant();
    } else {
        m_assistant->action(QStringLiteral("end"));
        SetActiveAssistant(nullptr);
    }
}

// The tour of a filling unit's buttons: one step per button, the next one on a double click on the character.
void ManagementMainWindow::tour()
{
    static const char *const kSteps[] = {"imaDWXX", "imaSQLY", "imaQJXMTB",   "imaBHXMTB",
                                         "imaCZYJ", "imaDAYJ", "imaButton_7", "imaButton_0"};
    // A step index outside the eight steps, or a character that is not loaded, ends the tour and
    // resets it to step 0.
    if (!m_assistant->isLoaded() || m_tourStep < 0 || m_tourStep >= int(std::size(kSteps))) {
        m_touring = false;
        m_tourStep = 0;
        return;
    }
    m_touring = true;
    const PictureButton *button = m_buttons.value(QString::fromLatin1(kSteps[m_tourStep]));
    // The character stands 33 by 20 pixels into the button. Step n speaks Help_TB(n+1): step 6
    // stands at imaButton_7 and speaks Help_TB7.
    const QPoint at = button->mapToGlobal(QPoint(twips(500), twips(300)));
    if (m_tourStep == 0)
        m_assistant->action(QStringLiteral("speak"), QStringLiteral("您现在进入的是填报单位"));
    m_assistant->action(QStringLiteral("moveex"), QString(), at);
    m_assistant->action(QStringLiteral("right"));
    m_assistant->action(QStringLiteral("speak"), HelpText(QStringLiteral("Help_TB%1").arg(m_tourStep + 1)));
    // After the last step the tour stops, so further double clicks do nothing; the right click
    // that opens the pop-up resets the step to 0 before mnuGM starts the tour again.
    if (m_tourStep == int(std::size(kSteps)) - 1)
        m_touring = false;
}

void ManagementMainWindow::correctData()
{
    // Every project of the year, of every unit, becomes passed: asked first, since it cannot be undone.
    if (!AskYesNo(QStringLiteral("数据修正将把本年度所有单位的全部项目设为审核通过，是否继续？")))
        return;
    // YearTable gives the year's project table; an empty name counts as failure, and the update
    // has no where clause, so every row of that table is set.
    const QString projects = YearTable(QStringLiteral("tblxm"), Session().CurrentYear);
    const bool done =
        !projects.isEmpty() && ExecuteSql(QStringLiteral("update ") + projects + QStringLiteral(" set SFZC='1'"));
    // Message kind 1 on success and 0 on failure, as elsewhere in this window.
    ShowMessage(done ? QStringLiteral("数据修正成功") : QStringLiteral("数据修正失败"), done ? 1 : 0);
}

void ManagementMainWindow::deleteUnitData()
{
    if (!AskYesNo(QStringLiteral("是否要删除该单位全部数据？")))
        return;
    const QString year = Session().CurrentYear;
    const QString unit = Session().CurrentUnitCode;
    bool done = false;
    {
        // All deletes run inside one transaction. done short-circuits, so after the first failure
        // no further delete runs and no commit is attempted.
        Transaction tx;
        done = tx.isActive();
        // Removes the unit's rows from five tables of the current year, matched on dwbm, which is
        // bound as a parameter.
        for (const char *base : {"tblbz", "tblly", "tbltjczshyj", "tbltjdashyj", "tblxm"}) {
            const QString table = YearTable(QString::fromLatin1(base), year);
            done = done && !table.isEmpty() &&
                   ExecuteSql(QStringLiteral("delete from ") + table + QStringLiteral(" where dwbm=?"), {unit});
        }
        done = done && tx.commit();
    }
    ShowMessage(done ? QStringLiteral("删除成功") : QStringLiteral("删除失败"), done ? 1 : 0);
}

void ManagementMainWindow::relogin()
{
    auto *login = new ManagementLoginWindow;
    // Makes the new dialog's prepare close and reopen the main database; ShowMainOnSuccess makes
    // it open a new main window after a successful login.
    login->ReopenConnections = 1;
    login->ShowMainOnSuccess = true;
    login->setAttribute(Qt::WA_DeleteOnClose);
    // The new dialog has no parent, so closing this window does not take the dialog with it.
    login->prepare();
    login->show();
    close();
}

void ManagementMainWindow::openManual(const QString &manual)
{
    auto *help = new HelpWindow(manual, this);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->show();
}

void ManagementMainWindow::afterYearChange()
{
    m_ui->SB_panel6->setText(Session().CurrentYear);
    const LoginFacts facts = CurrentLoginFacts();
    // Only unit logins decide this entry by year, which matches the last step of
    // ControlVisibility.
    if (facts.loginKind == 0)
        setControlVisible(QStringLiteral("mnuCFXMTJ"), RepeatedProjectsVisible(facts));
}

void ManagementMainWindow::unlock()
{
    Session().UnlockFlag = 1;
    ShowMessage(QStringLiteral("成功解锁"), 1);
}

bool ManagementMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The background fills the area above the status bar whatever the window's size.
    if (watched == m_ui->ImaMain && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        // Empty sizes are skipped, so no zero-sized picture is loaded.
        if (!size.isEmpty())
            m_ui->ImaMain->setPixmap(LoadCoverPicture(QStringLiteral("bg_manage"), size));
    }
    // Moving over the background restores every picture button.
    if ((watched == m_ui->ImaMain || watched == m_ui->buttonPanel) &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)) {
        for (PictureButton *button : std::as_const(m_buttons))
            button->setHighlighted(false);
    }
    return QMainWindow::eventFilter(watched, event);
}

void ManagementMainWindow::changeEvent(QEvent *event)
{
    // A reviewing user's window shows the user, not a unit kind, whenever it is activated.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && Session().LoginKind != 0) {
        m_ui->SB_panel2->setText(Session().CurrentUserName);
        m_ui->SB_panel4->clear();
    }
    QMainWindow::changeEvent(event);
}

void RegisterManagementWindows()
{
    // The commands for these names become enabled because buildMenus and buildPictureButtons check
    // registration once, in the constructor, so registration must come before the main window is
    // built.
    RegisterWindow(QStringLiteral("frm_修改密码"), [](QWidget *parent) { return new PasswordWindow(parent); });
    RegisterWindow(QStringLiteral("Sys_切换年度"), [](QWidget *parent) { return new YearsWindow(parent); });
    RegisterWindow(QStringLiteral("frm_管理系统项目与清查项目历史年数据关联"),
                   [](QWidget *parent) { return new SurveyLinkWindow(parent); });
    RegisterWindow(QStringLiteral("frmGY"), [](QWidget *parent) {
        return new AboutWindow(QStringLiteral("frmGY"), QStringLiteral("Korvath抢救和保护补助费项目管理信息系统"),
                               QStringLiteral("用于申报、审核、统计和逐级上报收集重点档案抢救和保护补助费项目。"),
                               parent);
    });
}

} // namespace kv
