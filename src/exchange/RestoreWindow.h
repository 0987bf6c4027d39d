#pragma once
// frm_数据恢复: replaces the working database with a checked .bk file. After a completed restore the window
// closes accepted with RestoreCompleted set: the caller then asks for a new login.
#include "exchange/BackupWindowBase.h"

namespace kv {

class RestoreWindow : public BackupWindowBase
{
    Q_OBJECT
    Q_PROPERTY(bool RestoreCompleted MEMBER RestoreCompleted)

public:
    explicit RestoreWindow(QWidget *parent = nullptr);

    bool RestoreCompleted = false;

protected:
    void confirm() override;
};

} // namespace kv
