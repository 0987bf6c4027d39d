#pragma once
// frm_保护项目填报: a unit declares its protection projects of the current year (store area, fittings, net added
// capacity). An office may correct the protection projects of its units, but declares none for them.
#include "declaration/ProjectEntryWindowBase.h"

#include <memory>

namespace kv {

namespace Ui {
class ProtectionProjectWindow;
}

class ProtectionProjectWindow : public ProjectEntryWindowBase
{
    Q_OBJECT
public:
    explicit ProtectionProjectWindow(QWidget *parent = nullptr);
    ~ProtectionProjectWindow() override;

    static FieldTable projectFields();

protected:
    bool otherUnitReadOnly() const override { return false; }

private:
    std::unique_ptr<Ui::ProtectionProjectWindow> m_ui;
};

} // namespace kv
