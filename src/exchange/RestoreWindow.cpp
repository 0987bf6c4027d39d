/*
 * Runs a DatabaseRestore on the chosen .bk path and turns its verdict into a status text and a
 * message. Without a path, a click only opens the file browser. A usable file that failed to
 * install shows the restore's own error. Only a completed install sets RestoreCompleted and closes
 * the window accepted.
 */
#include "exchange/RestoreWindow.h"

#include "core/Interaction.h"
#include "exchange/DatabaseRestore.h"
#include "session/Assistant.h"

namespace kv {

RestoreWindow::RestoreWindow(QWidget *parent)
    : BackupWindowBase(QStringLiteral("frm_数据恢复"), QStringLiteral("数据恢复"), false, parent)
{
}

void RestoreWindow::confirm()
{
    if (filePath().isEmpty()) {
        browse();
        return;
    }
    // Busy is cleared before any message, so the controls and the cursor are back when the dialog
    // shows.
    setBusy(true);
    DatabaseRestore restore;
    bool installed = false;
    const DatabaseRestore::Verdict verdict = restore.run(filePath(), &installed);
    setBusy(false);
    QString refusal;
    switch (verdict) {
    case DatabaseRestore::Verdict::Usable:
        break;
    case DatabaseRestore::Verdict::Missing:
        refusal = QStringLiteral("备份文件不存在,请重新选择");
        break;
    case DatabaseRestore::Verdict::LiveFile:
        refusal = QStringLiteral("不能用正在使用的数据库文件恢复");
        break;
    case DatabaseRestore::Verdict::OldVersion:
        refusal = QStringLiteral("老版本数据备份文件不支持恢复");
        break;
    case DatabaseRestore::Verdict::Damaged:
        refusal = QStringLiteral("备份文件已损坏,不能恢复");
        break;
    }
    if (!refusal.isEmpty()) {
        setStatus(refusal);
        ShowMessage(refusal, 0);
        return;
    }
    if (!installed) {
        setStatus(QStringLiteral("数据恢复失败"));
        ShowMessage(QStringLiteral("数据恢复失败：") + restore.errorString(), 0);
        return;
    }
    RestoreCompleted = true;
    setStatus(QStringLiteral("数据恢复成功"));
    AssistantAction(QStringLiteral("congratulate"));
    ShowMessage(QStringLiteral("数据恢复成功,请重新登录"), 1);
    accept();
}

} // namespace kv
