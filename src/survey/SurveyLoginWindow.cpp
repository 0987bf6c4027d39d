/*
 * The survey login dialog. It clears earlier login values, can close and reopen both database
 * connections, pre-fills the remembered unit code and checks the code and password through
 * LoginService. After a successful check, it copies the unit into the survey database and
 * synchronises the survey registry, but a failure there is only reported. It then emits
 * loginSucceeded(), optionally opens a new SurveyMainWindow and accepts itself.
 */
#include "survey/SurveyLoginWindow.h"

#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/SurveyRegistry.h"
#include "session/LoginService.h"
#include "survey/SurveyMainWindow.h"
#include "units/UnitPicker.h"
#include "widgets/FormIcon.h"
#include "widgets/KeyFilters.h"
#include "widgets/Pictures.h"

#include "ui_SurveyLoginWindow.h"

#include <QApplication>
#include <QTimer>

namespace kv {

SurveyLoginWindow::SurveyLoginWindow(bool reopenConnections, bool showMainOnSuccess, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::SurveyLoginWindow>()), m_reopen(reopenConnections),
      m_showMain(showMainOnSuccess)
{
    m_ui->setupUi(this);
    ShowPictureOrTitle(m_ui->ImaMain, QStringLiteral("login"), QSize(440, 120));

    connect(m_ui->CMDDL, &QPushButton::clicked, this, &SurveyLoginWindow::login);
    connect(m_ui->CMDQX, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->CMDXZQH, &QPushButton::clicked, this, &SurveyLoginWindow::chooseUnit);
    InstallFieldNavigation(m_ui->TXTDW, QStringLiteral("Y"));
    InstallFieldNavigation(m_ui->TXTMM, QStringLiteral("Y"));

    // Load.
    LoginService::clearLoginValues();
    // Reopening happens only when the caller asked for it, before the form reads any settings.
    if (m_reopen) {
        // Both files are opened again; reopening the main one re-creates the project views.
        CloseDatabases(true);
        OpenMainDatabase();
        OpenSurveyDatabase();
    }
    SetFormIcon(this);
    // Only the unit code is remembered; a password is never stored.
    m_ui->TXTDW->setText(UserSetting(QStringLiteral("UNITID")).toString());
    // Focus goes to the password when a unit code is already filled in and the password is empty.
    focusPasswordWhenUnitKnown();
}

SurveyLoginWindow::~SurveyLoginWindow() = default;

void SurveyLoginWindow::chooseUnit()
{
    // The picker returns an empty code when nothing was chosen, which leaves the field untouched.
    const QString code = UnitPicker::pickLoginUnit(this, m_ui->TXTDW->text(), m_ui->TXTSPLASH);
    if (!code.isEmpty()) {
        m_ui->TXTDW->setText(code);
        m_ui->TXTMM->setFocus();
    }
}

void SurveyLoginWindow::focusPasswordWhenUnitKnown()
{
    if (!m_ui->TXTDW->text().isEmpty() && m_ui->TXTMM->text().isEmpty())
        m_ui->TXTMM->setFocus();
    else
        m_ui->TXTDW->setFocus();
}

void SurveyLoginWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The focus choice is deferred to the next event-loop pass so it runs after the dialog has
    // been shown and its default focus set, instead of being overridden by it.
    QTimer::singleShot(0, this, [this] { focusPasswordWhenUnitKnown(); });
}

bool SurveyLoginWindow::login()
{
    // The cleaned texts are written back into the fields, so the user sees exactly what was
    // checked.
    m_ui->TXTDW->setText(LoginService::cleanInput(m_ui->TXTDW->text()));
    m_ui->TXTMM->setText(LoginService::cleanInput(m_ui->TXTMM->text()));
    const LoginOutcome outcome =
        LoginService::loginUnit(m_ui->TXTDW->text(), m_ui->TXTMM->text(), UnitLoginOptions{false});
    if (!outcome.succeeded) {
        if (!outcome.message.isEmpty())
            ShowMessage(outcome.message, 0);
        // Only a wrong password is cleared. A bad unit code keeps both fields so they can be
        // corrected.
        if (outcome.focus == LoginOutcome::Field::Password)
            m_ui->TXTMM->clear();
        (outcome.focus == LoginOutcome::Field::Code ? m_ui->TXTDW : m_ui->TXTMM)->setFocus();
        return false;
    }

    // processEvents() paints the notice before the copy and synchronisation run on this thread.
    m_ui->Label3->setVisible(true);
    QCoreApplication::processEvents();
    // The registry is synchronised only when the unit copy succeeded.
    const bool synchronised = LoginService::copyUnitToSurvey(Session().CurrentUnitCode) && SynchroniseSurveyRegistry();
    m_ui->Label3->setVisible(false);
    // A failed synchronisation is reported but does not stop the login.
    if (!synchronised)
        ShowMessage(QStringLiteral("同步单位信息出现问题,错误号: WSZ") + QStringLiteral("000") +
                        QStringLiteral(" 点击确认继续...请及时联系技术支持人员"),
                    0);

    emit loginSucceeded();
    if (m_showMain) {
        // The new main window deletes itself when closed, so it has no owner.
        auto *main = new SurveyMainWindow;
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->show();
    }
    accept();
    return true;
}

} // namespace kv
