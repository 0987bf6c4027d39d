/*
 * Backup dialog. The path field starts as DatabaseBackup's default path. On confirm, an empty
 * field opens the file dialog first, and an existing file is replaced only after the user agrees.
 * The backup then runs with the window disabled, and the result goes to the status line and a
 * message.
 */
#include "exchange/BackupWindow.h"

#include "core/Interaction.h"
#include "exchange/DatabaseBackup.h"
#include "session/Assistant.h"

#include <QFileInfo>

namespace kv {

BackupWindow::BackupWindow(QWidget *parent)
    : BackupWindowBase(QStringLiteral("frm_数据备份"), QStringLiteral("数据备份"), true, parent)
{
    setFilePath(DatabaseBackup::defaultPath());
}

void BackupWindow::confirm()
{
    if (filePath().isEmpty() && !browse())
        return;
    const QString target = filePath();
    if (QFileInfo::exists(target) && !AskYesNo(QStringLiteral("备份数据已经存在,是否替换?")))
        return;
    setBusy(true);
    DatabaseBackup backup;
    const bool ok = backup.run(target);
    // Done before either message, so the wait cursor and controls come back on success and on
    // failure alike.
    setBusy(false);
    if (!ok) {
        setStatus(QStringLiteral("数据备份失败"));
        ShowMessage(QStringLiteral("数据备份失败：") + backup.errorString(), 0);
        return;
    }
    setStatus(QStringLiteral("数据备份成功"));
    AssistantAction(QStringLiteral("congratulate"));
    ShowMessage(QStringLiteral("数据备份成功"), 1);
}

} // namespace kv
