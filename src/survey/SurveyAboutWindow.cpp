/*
 * Sets up the survey about dialog: an "about" picture, or a title when the picture is missing,
 * above the system title, version and a one-line description. An event filter on the picture label
 * accepts the dialog when the picture is clicked.
 */
#include "survey/SurveyAboutWindow.h"

#include "core/Settings.h"
#include "survey/SurveyPictures.h"

#include "ui_SurveyAboutWindow.h"

#include <QEvent>

namespace kv {

SurveyAboutWindow::SurveyAboutWindow(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::SurveyAboutWindow>())
{
    m_ui->setupUi(this);
    SetFormIcon(this);
    ShowPictureOrTitle(m_ui->Image1, QStringLiteral("about"), QSize(480, 240));
    m_ui->Image1->installEventFilter(this);
    m_ui->Label1->setText(SurveySystemTitle() + QStringLiteral("  ") + GetVersionText() +
                          QStringLiteral("\n用于登记重点档案抢救清查项目、逐级上报收集清查数据并统计汇总。"));
}

SurveyAboutWindow::~SurveyAboutWindow() = default;

bool SurveyAboutWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A mouse release on the picture accepts the dialog. Returning true consumes the event so the
    // label does not handle it as well.
    if (watched == m_ui->Image1 && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
