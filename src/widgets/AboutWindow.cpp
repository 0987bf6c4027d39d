#include "widgets/AboutWindow.h"

#include "core/Settings.h"
#include "widgets/FormIcon.h"
#include "widgets/Pictures.h"

#include "ui_AboutWindow.h"

#include <QEvent>

namespace kv {

AboutWindow::AboutWindow(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::AboutWindow>())
{
    m_ui->setupUi(this);
    SetFormIcon(this);
    ShowPictureOrTitle(m_ui->Image1, QStringLiteral("about"), QSize(480, 240));
    m_ui->Image1->installEventFilter(this);
    m_ui->Label1->setText(SurveySystemTitle() + QStringLiteral("  ") + GetVersionText() +
                          QStringLiteral("\n用于登记重点档案抢救清查项目、逐级上报收集清查数据并统计汇总。"));
}

AboutWindow::~AboutWindow() = default;

bool AboutWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->Image1 && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
