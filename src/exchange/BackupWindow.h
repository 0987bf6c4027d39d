#pragma once
// frm_数据备份: saves the working database into a .bk file, by default BAKFILE/<year>-<month>-<day>.bk.
#include "exchange/BackupWindowBase.h"

namespace kv {

class BackupWindow : public BackupWindowBase
{
    Q_OBJECT

public:
    explicit BackupWindow(QWidget *parent = nullptr);

protected:
    void confirm() override;
};

} // namespace kv
