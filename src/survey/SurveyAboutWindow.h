#pragma once
// frmGYQC: the about box of the survey path; a click on its picture closes it.
#include <QDialog>

class QLabel;

namespace kv {

class SurveyAboutWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SurveyAboutWindow(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_picture;
};

} // namespace kv
