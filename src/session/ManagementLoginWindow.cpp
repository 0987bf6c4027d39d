/*
 * Login dialog for the management program. prepare runs once, from the first show or from login:
 * it may reopen the main database, clears the session's login values and restores the last login
 * kind. login cleans the typed text and hands it to LoginService. A refusal is reported and focus
 * moves to a field; on success the dialog is accepted, and a main window is opened when
 * ShowMainOnSuccess is set.
 */
#include "session/ManagementLoginWindow.h"

#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Settings.h"
#include "session/LoginService.h"
#include "session/ManagementMainWindow.h"
#include "units/UnitPicker.h"
#include "widgets/FormIcon.h"
#include "widgets/KeyFilters.h"
#include "widgets/Pictures.h"

#include "ui_ManagementLoginWindow.h"

#include <QCoreApplication>
#include <QTimer>

namespace kv {

ManagementLoginWindow::ManagementLoginWindow(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ManagementLoginWindow>())
{
    m_ui->setupUi(this);
    ShowPictureOrTitle(m_ui->ImaMain, QStringLiteral("login_manage"), QSize(440, 120));
    connect(m_ui->CMDDL, &QPushButton::clicked, this, &ManagementLoginWindow::login);
    connect(m_ui->CMDQX, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->CMDXZQH, &QPushButton::clicked, this, &ManagementLoginWindow::chooseUnit);
    connect(m_ui->optDWDL, &QRadioButton::clicked, this, [this] { chooseKind(0); });
    connect(m_ui->optSHYHDL, &QRadioButton::clicked, this, [this] { chooseKind(1); });
    InstallFieldNavigation(m_ui->TXTDW, QStringLiteral("Y"));
    InstallFieldNavigation(m_ui->TXTMM, QStringLiteral("Y"));
}

ManagementLoginWindow::~ManagementLoginWindow() = default;

void ManagementLoginWindow::prepare()
{
    if (m_prepared)
        return;
    m_prepared = true;
    // Set to 1 by a re-login, so the connection is reopened before any login reads from it.
    if (ReopenConnections == 1) {
        // Reopening also re-creates the project views on the new connection.
        CloseDatabases(false);
        OpenMainDatabase();
    }
    SetFormIcon(this);
    // Cleared before any attempt, so a failed login leaves no value of the earlier session behind.
    LoginService::clearLoginValues();
    // Any non-zero stored LoginType selects the reviewing-user login; a missing value or 0 selects
    // the unit login.
    const int kind = ReadMainIniInt(QStringLiteral("login"), QStringLiteral("LoginType"), 0) != 0 ? 1 : 0;
    (kind == 0 ? m_ui->optDWDL : m_ui->optSHYHDL)->setChecked(true);
    // m_prepared is already true here, so a restored kind of 1 counts as a change from the initial
    // 0 and fills in the remembered user name.
    chooseKind(kind);
}

void ManagementLoginWindow::showEvent(QShowEvent *event)
{
    prepare();
    QDialog::showEvent(event);
    // Deferred to the event loop so the focus is set once the dialog is actually shown.
    QTimer::singleShot(0, this, [this] { focusFirstEmptyField(); });
}

void ManagementLoginWindow::done(int result)
{
    // Reset whichever way the dialog closes.
    ReopenConnections = 0;
    QDialog::done(result);
}

void ManagementLoginWindow::chooseKind(int kind)
{
    // Before prepare no change is counted, so such a call fills the field only when it is empty.
    const bool changed = m_prepared && kind != m_kind;
    m_kind = kind;
    if (changed || m_ui->TXTDW->text().isEmpty()) {
        // Only the code or user name is remembered; a password never is.
        m_ui->TXTDW->setText(UserSetting(kind == 0 ? QStringLiteral("UNITID") : QStringLiteral("USERID")).toString());
        m_ui->TXTMM->clear();
    }
    // Stored on every switch, so the next window opens with the same kind.
    WriteMainIni(QStringLiteral("login"), QStringLiteral("LoginType"), QString::number(kind));
    m_ui->Label1->setText(kind == 0 ? QStringLiteral("单位：") : QStringLiteral("用户："));
    m_ui->Label2->setText(QStringLiteral("密码："));
    m_ui->CMDXZQH->setVisible(kind == 0);
    focusFirstEmptyField();
}

void ManagementLoginWindow::focusFirstEmptyField()
{
    if (m_ui->TXTDW->text().isEmpty())
        m_ui->TXTDW->setFocus();
    else if (m_ui->TXTMM->text().isEmpty())
        m_ui->TXTMM->setFocus();
    else
        m_ui->CMDDL->setFocus();
}

void ManagementLoginWindow::chooseUnit()
{
    const QString code = UnitPicker::pickLoginUnit(this, m_ui->TXTDW->text(), m_ui->TXTSPLASH);
    // An empty result leaves the typed code as it was.
    if (!code.isEmpty()) {
        m_ui->TXTDW->setText(code);
        m_ui->TXTMM->setFocus();
    }
}

bool ManagementLoginWindow::login()
{
    prepare();
    // The cleaned text is written back, so the fields show exactly what was checked.
    m_ui->TXTDW->setText(LoginService::cleanInput(m_ui->TXTDW->text()));
    m_ui->TXTMM->setText(LoginService::cleanInput(m_ui->TXTMM->text()));
    const LoginOutcome outcome = m_kind == 0
                                     ? LoginService::loginUnit(m_ui->TXTDW->text(), m_ui->TXTMM->text())
                                     : LoginService::loginReviewingUser(m_ui->TXTDW->text(), m_ui->TXTMM->text());
    if (!outcome.succeeded) {
        if (!outcome.message.isEmpty())
            ShowMessage(outcome.message, 0);
        // Any other focus, None included, goes to the password field.
        if (outcome.focus == LoginOutcome::Field::Code)
            m_ui->TXTDW->setFocus();
        else
            m_ui->TXTMM->setFocus();
        return false;
    }
    LoginSucceeded = true;
    if (ShowMainOnSuccess) {
        // Created without a parent and deleted on close, so it outlives this dialog.
        auto *main = new ManagementMainWindow;
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->show();
    }
    accept();
    return true;
}

} // namespace kv
