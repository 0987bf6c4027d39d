#pragma once
// frm_Tamsel登录: a unit logs in with its code and password; its record is then copied into the survey database.
#include <QDialog>
#include <memory>

namespace kv {

namespace Ui {
class SurveyLoginWindow;
}

class SurveyLoginWindow : public QDialog
{
    Q_OBJECT
public:
    // `reopenConnections`: both connections are closed and opened again first (re-login from the main window).
    // `showMainOnSuccess`: a successful login opens the main window itself.
    SurveyLoginWindow(bool reopenConnections, bool showMainOnSuccess, QWidget *parent = nullptr);
    ~SurveyLoginWindow() override;

    bool ReopenConnections() const { return m_reopen; }
    bool ShowMainOnSuccess() const { return m_showMain; }

    // CMDDL: true when the unit logged in (the window is then closed).
    bool login();

signals:
    void loginSucceeded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void focusPasswordWhenUnitKnown();
    void chooseUnit();

    std::unique_ptr<Ui::SurveyLoginWindow> m_ui;
    bool m_reopen;
    bool m_showMain;
};

} // namespace kv
