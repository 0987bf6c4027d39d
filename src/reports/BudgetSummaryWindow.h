#pragma once
// frm_预算汇总发文统计: the budget summary for the notice of funds of a year; the template lists the divisions.
#include "reports/ReportWindowBase.h"

#include <memory>

namespace kv {

namespace Ui {
class BudgetSummaryWindow;
}

class BudgetSummaryWindow : public ReportWindowBase
{
    Q_OBJECT
public:
    static inline const QString WindowName = QStringLiteral("frm_预算汇总发文统计");

    explicit BudgetSummaryWindow(QWidget *parent = nullptr);
    ~BudgetSummaryWindow() override;

protected:
    bool fill(const ReportProgress &progress, QString *error) override;

private:
    std::unique_ptr<Ui::BudgetSummaryWindow> m_ui;
};

} // namespace kv
