#pragma once
// frm_Tamsel初始化: the program's start-up window. It prepares the databases and the views that link projects to
// survey items, shows the splash, then runs the login modally.
#include <QDialog>
#include <memory>

namespace kv {

namespace Ui {
class SurveyStartupWindow;
}

class SurveyStartupWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SurveyStartupWindow(QWidget *parent = nullptr);
    ~SurveyStartupWindow() override;

    // Set by a successful login.
    bool LoginSucceeded = false;

    // How long the splash stays after the preparation (2000 ms; tests shorten it).
    void setSplashMilliseconds(int ms) { m_splashMs = ms; }
    // The start-up steps: single instance, parameters, connections, survey items without a year, the latest
    // report year, schema upgrade and views. False after the failure has been shown.
    bool prepare();
    // Splash pause, then the login window modally. True when a unit logged in.
    bool runLogin();

private:
    std::unique_ptr<Ui::SurveyStartupWindow> m_ui;
    int m_splashMs = 2000;
};

// The whole survey path: start-up, login, main window, event loop. Returns the program's exit code.
int RunSurveyApplication();

} // namespace kv
