#pragma once
// frm_初始化: the splash of the project management path. On its first activation it runs the start-up sequence;
// a failure is shown and ends the program.
#include <QDialog>

class QLabel;

namespace kv {

class ManagementStartupWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ManagementStartupWindow(QWidget *parent = nullptr);
    bool LoginSucceeded = false;
    // Shows the splash, runs the start-up and hides the splash; true when the program may go on to the login.
    // A failure has been shown to the user.
    bool runStartup();

private:
    QLabel *m_picture;
    QLabel *m_label;
};

} // namespace kv
