/*
 * Registers five review dialogs with the window registry, each under its window name with a
 * factory that creates the dialog as a child of the widget it is given.
 */
#include "review/ReviewWindows.h"

#include "review/CentralApprovalWindow.h"
#include "review/ExpertPermissionWindow.h"
#include "review/ExpertReviewWindow.h"
#include "review/ExpertWindow.h"
#include "review/ReviewImportWindow.h"
#include "widgets/WindowRegistry.h"

namespace kv {

// Each factory creates a new dialog on every call, parented to the widget passed in.
void RegisterReviewWindows()
{
    RegisterWindow(QStringLiteral("frm_专家审核"),
                   [](QWidget *parent) -> QDialog * { return new ExpertReviewWindow(parent); });
    RegisterWindow(QStringLiteral("frm_导入审核结果"),
                   [](QWidget *parent) -> QDialog * { return new ReviewImportWindow(parent); });
    RegisterWindow(QStringLiteral("frm_下级单位填写中央审批结果"),
                   [](QWidget *parent) -> QDialog * { return new CentralApprovalWindow(parent); });
    RegisterWindow(QStringLiteral("frm_专家设置"),
                   [](QWidget *parent) -> QDialog * { return new ExpertWindow(parent); });
    RegisterWindow(QStringLiteral("frm_专家权限设置"),
                   [](QWidget *parent) -> QDialog * { return new ExpertPermissionWindow(parent); });
}

} // namespace kv
