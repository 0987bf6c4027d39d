#pragma once
// The about box of either path (frmGYQC for the survey, frmGY for project management); a click on its picture
// closes it.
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
    AboutWindow(const QString &windowName, const QString &systemTitle, const QString &description,
                QWidget *parent = nullptr);
    ~AboutWindow() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::AboutWindow> m_ui;
};

} // namespace kv
