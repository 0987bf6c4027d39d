#pragma once
// frmGYQC: the about box of the survey path; a click on its picture closes it.
#include <QDialog>
#include <memory>

namespace kv {

namespace Ui {
class AboutWindow;
}

class AboutWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent = nullptr);
    ~AboutWindow() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::AboutWindow> m_ui;
};

} // namespace kv
