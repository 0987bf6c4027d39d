#include "survey/SurveyAboutWindow.h"

#include "core/Settings.h"
#include "survey/SurveyPictures.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace kv {

SurveyAboutWindow::SurveyAboutWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGYQC"));
    setWindowTitle(QStringLiteral("关于"));
    SetFormIcon(this);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setCursor(Qt::PointingHandCursor);
    m_picture->setToolTip(QStringLiteral("单击图片关闭"));
    const QPixmap picture = LoadPicture(QStringLiteral("about"), QSize(480, 240));
    if (!picture.isNull())
        m_picture->setPixmap(picture);
    else
        m_picture->setText(SurveySystemTitle());
    m_picture->installEventFilter(this);
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setAlignment(Qt::AlignCenter);
    label->setText(SurveySystemTitle() + QStringLiteral("  ") + GetVersionText() +
                   QStringLiteral("\n用于登记重点档案抢救清查项目、逐级上报收集清查数据并统计汇总。"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_picture);
    layout->addWidget(label);
}

bool SurveyAboutWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picture && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
