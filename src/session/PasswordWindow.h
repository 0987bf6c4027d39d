#pragma once
// frm_修改密码: changes the password of whoever is logged in.
#include <QDialog>
#include <memory>

namespace kv {

namespace Ui {
class PasswordWindow;
}

class PasswordWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordWindow(QWidget *parent = nullptr);
    ~PasswordWindow() override;
    // cmdOk: true when the password was changed. The window stays open either way.
    bool confirm();

private:
    std::unique_ptr<Ui::PasswordWindow> m_ui;
};

} // namespace kv
