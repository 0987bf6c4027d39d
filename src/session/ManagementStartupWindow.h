#pragma once
// frm_初始化: the splash of the project management path. On its first activation it runs the start-up sequence;
// a failure is shown and ends the program.
#include <QDialog>

#include <memory>

namespace kv {

namespace Ui {
class ManagementStartupWindow;
}

class ManagementStartupWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ManagementStartupWindow(QWidget *parent = nullptr);
    ~ManagementStartupWindow() override;
    bool LoginSucceeded = false;
    // Shows the splash, runs the start-up and hides the splash; true when the program may go on to the login.
    // A failure has been shown to the user.
    bool runStartup();

private:
    std::unique_ptr<Ui::ManagementStartupWindow> m_ui;
};

} // namespace kv
