#pragma once
// frm_省级初审汇总表 and frm_市级转报汇总表: the summary of the logged-in office's area for the current year, with
// preview, print and Excel export.
#include "reports/ReportWindowBase.h"
#include "reports/UnitReports.h"

#include <memory>

namespace kv {

namespace Ui {
class SummaryReportWindow;
}

class SummaryReportWindow : public ReportWindowBase
{
    Q_OBJECT
public:
    // `table` is UnitTable::ProvinceSummary or UnitTable::CitySummary.
    explicit SummaryReportWindow(UnitTable table, QWidget *parent = nullptr);
    ~SummaryReportWindow() override;

    static QString windowName(UnitTable table);

protected:
    bool fill(const ReportProgress &progress, QString *error) override;

private:
    std::unique_ptr<Ui::SummaryReportWindow> m_ui;
    UnitTable m_table;
};

} // namespace kv
