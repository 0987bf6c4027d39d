/*
 * Collects the old and new password and passes them to LoginService::changePassword. The window
 * itself only cleans the input, reports the outcome and moves focus to the field the outcome
 * names.
 */
#include "session/PasswordWindow.h"

#include "core/Interaction.h"
#include "session/LoginService.h"
#include "widgets/FormIcon.h"
#include "widgets/KeyFilters.h"

#include "ui_PasswordWindow.h"

namespace kv {

PasswordWindow::PasswordWindow(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::PasswordWindow>())
{
    m_ui->setupUi(this);
    SetFormIcon(this);
    InstallFieldNavigation(m_ui->TXTOMM, QStringLiteral("Y"));
    InstallFieldNavigation(m_ui->TXTNMM, QStringLiteral("Y"));
    connect(m_ui->cmdOk, &QPushButton::clicked, this, &PasswordWindow::confirm);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

PasswordWindow::~PasswordWindow() = default;

bool PasswordWindow::confirm()
{
    // The fields are overwritten with the cleaned text, and the change then uses what they hold.
    m_ui->TXTOMM->setText(LoginService::cleanInput(m_ui->TXTOMM->text()));
    m_ui->TXTNMM->setText(LoginService::cleanInput(m_ui->TXTNMM->text()));
    const LoginOutcome outcome = LoginService::changePassword(m_ui->TXTOMM->text(), m_ui->TXTNMM->text());
    if (!outcome.message.isEmpty())
        ShowMessage(outcome.message, outcome.succeeded ? 1 : 0);
    // A Code focus points at the old-password field and Password at the new one. Any other value
    // leaves focus where it was.
    if (outcome.focus == LoginOutcome::Field::Code)
        m_ui->TXTOMM->setFocus();
    else if (outcome.focus == LoginOutcome::Field::Password)
        m_ui->TXTNMM->setFocus();
    return outcome.succeeded;
}

} // namespace kv
