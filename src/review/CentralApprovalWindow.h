#pragma once
// frm_下级单位填写中央审批结果: the units in a tree; the central final results of the picked unit's projects
// typed into the grid (amount, and state and reason from lists) and saved together.
#include "reports/ReportWindowBase.h"

#include <memory>

namespace kv {

namespace Ui {
class CentralApprovalWindow;
}

class CentralApprovalWindow : public ReportWindowBase
{
    Q_OBJECT

public:
    explicit CentralApprovalWindow(QWidget *parent = nullptr);
    ~CentralApprovalWindow() override;

    // Loads the unit's projects into the grid; false when the unit may not be loaded or the fill failed.
    bool loadUnit(const QString &unitCode);
    QString unitCode() const { return m_unitCode; }
    int projectRows() const { return m_rows; }
    bool save(); // CMOK

protected:
    bool fill(const ReportProgress &progress, QString *error) override;
    QString missingPrecondition() const override;

private:
    void buildTree();
    void prepareCells();
    void refreshReasons(int row);

    std::unique_ptr<Ui::CentralApprovalWindow> m_ui;
    QString m_unitCode;
    int m_rows = 0;
};

} // namespace kv
