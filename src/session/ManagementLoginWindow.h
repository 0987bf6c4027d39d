#pragma once
// frm_登录: a unit logs in with its code and password, a reviewing user (expert or administrator) with a user
// name and password.
#include <QDialog>
#include <memory>

namespace kv {

namespace Ui {
class ManagementLoginWindow;
}

class ManagementLoginWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ManagementLoginWindow(QWidget *parent = nullptr);
    ~ManagementLoginWindow() override;

    // Set before the window loads: 1 reopens the main connection first (re-login); the main window is shown on
    // success.
    qint16 ReopenConnections = 0;
    bool ShowMainOnSuccess = false;
    // True only after a login that went through every step.
    bool LoginSucceeded = false;

    // The load steps; run once, also by the first show.
    void prepare();
    // CMDDL.
    bool login();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void chooseKind(int kind);
    void chooseUnit();
    void focusFirstEmptyField();

    std::unique_ptr<Ui::ManagementLoginWindow> m_ui;
    int m_kind = 0; // 0 unit login, 1 reviewing-user login
    bool m_prepared = false;
};

} // namespace kv
