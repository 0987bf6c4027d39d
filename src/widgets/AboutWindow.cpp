/*
 * Sets up the about dialog from its designer form, writes the title, version text and description
 * into Label1, and filters Image1's events so that releasing the mouse over it closes the dialog.
 */
#include "widgets/AboutWindow.h"

#include "core/Settings.h"
#include "widgets/FormIcon.h"
#include "widgets/Pictures.h"

#include "ui_AboutWindow.h"

#include <QEvent>

namespace kv {

AboutWindow::AboutWindow(const QString &windowName, const QString &systemTitle, const QString &description,
                         QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::AboutWindow>())
{
    m_ui->setupUi(this);
    setObjectName(windowName);
    SetFormIcon(this);
    ShowPictureOrTitle(m_ui->Image1, QStringLiteral("about"), QSize(480, 240));
    m_ui->Image1->installEventFilter(this);
    m_ui->Label1->setText(systemTitle + QStringLiteral("  ") + GetVersionText() + QLatin1Char('\n') + description);
}

AboutWindow::~AboutWindow() = default;

bool AboutWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only a release on the picture accepts the dialog, and returning true ends that event; every
    // other event goes on to QDialog.
    if (watched == m_ui->Image1 && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
