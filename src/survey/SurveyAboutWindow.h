#pragma once
// frmGYQC: the about box of the survey path; a click on its picture closes it.
#include <QDialog>
#include <memory>

namespace kv {

namespace Ui {
class SurveyAboutWindow;
}

class SurveyAboutWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SurveyAboutWindow(QWidget *parent = nullptr);
    ~SurveyAboutWindow() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::SurveyAboutWindow> m_ui;
};

} // namespace kv
