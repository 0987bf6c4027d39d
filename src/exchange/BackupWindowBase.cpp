/*
 * The backup and restore dialogs share this part. The constructor wires Browse to browse(), OK to
 * the subclass's confirm() and Cancel to reject. confirm() reads the path through filePath() and
 * wraps its work in setBusy(true) and setBusy(false). browse() opens a save or an open dialog
 * depending on m_writesFile and writes the choice back through setFilePath().
 */
#include "exchange/BackupWindowBase.h"

#include "core/Interaction.h"
#include "exchange/DatabaseBackup.h"
#include "ui_BackupWindowBase.h"
#include "widgets/FormIcon.h"

#include <QApplication>
#include <QPushButton>

namespace kv {

BackupWindowBase::BackupWindowBase(const QString &objectName, const QString &caption, bool writesFile, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::BackupWindowBase>()), m_writesFile(writesFile)
{
    setObjectName(objectName);
    m_ui->setupUi(this);
    setWindowTitle(caption);
    SetFormIcon(this);
    connect(m_ui->cmdBrows, &QPushButton::clicked, this, [this] { browse(); });
    connect(m_ui->cmdOk, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

BackupWindowBase::~BackupWindowBase() = default;

QString BackupWindowBase::filePath() const
{
    // Trimmed, so a field of only spaces counts as empty and makes confirm() open the file dialog.
    return m_ui->txtFilePath->text().trimmed();
}

void BackupWindowBase::setFilePath(const QString &path)
{
    QString p = path;
    p.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    // Backslashes become slashes before the loop, so doubled backslashes are collapsed too:
    // "C:\\data\\\\x.bk" ends as "C:/data/x.bk"; the loop repeats until no "//" is left, so "///"
    // also becomes "/".
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.contains(QLatin1String("//")))
        p.replace(QLatin1String("//"), QLatin1String("/"));
    m_ui->txtFilePath->setText(p);
}

QString BackupWindowBase::statusText() const
{
    return m_ui->StatusBar1->currentMessage();
}

bool BackupWindowBase::browse()
{
    const QString title = QStringLiteral("选择文件夹");
    const QString filter = QStringLiteral("数据备份文件 (*.bk)");
    const QString folder = DatabaseBackup::defaultFolder();
    // Both dialogs start in DatabaseBackup's default folder; an empty result means the user
    // cancelled, and the field keeps its old text.
    const QString chosen = m_writesFile ? Interaction::instance()->saveFileName(title, folder, filter)
                                        : Interaction::instance()->openFileName(title, folder, filter);
    if (chosen.isEmpty())
        return false;
    setFilePath(chosen);
    return true;
}

void BackupWindowBase::setStatus(const QString &text)
{
    m_ui->StatusBar1->showMessage(text);
}

void BackupWindowBase::setBusy(bool busy)
{
    m_ui->Frame1->setEnabled(!busy);
    m_ui->cmdOk->setEnabled(!busy);
    m_ui->cmdCancel->setEnabled(!busy);
    if (busy) {
        // Override cursors stack, so every setBusy(true) needs one setBusy(false); processEvents
        // repaints the disabled controls and the cursor before the blocking work starts, while
        // user input is held back.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

} // namespace kv
