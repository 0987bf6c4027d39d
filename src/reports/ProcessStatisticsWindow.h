#pragma once
// frm_按行政区划统计窗口2: the process tables ("过程汇总表", "过程统计表") for chosen divisions and a year, one row per
// division; beside the summary a bar chart of the control numbers and the amounts each stage passed, which is
// previewed, printed and saved (PNG, PDF) together with the table.
#include "component/PrintSetup.h"
#include "reports/ProcessStatistics.h"
#include "reports/ReportWindowBase.h"

#include <memory>

namespace kv {

namespace Ui {
class ProcessStatisticsWindow;
}

class ProcessStatisticsWindow : public ReportWindowBase
{
    Q_OBJECT
public:
    explicit ProcessStatisticsWindow(QWidget *parent = nullptr);
    ~ProcessStatisticsWindow() override;

    // The template decides whether the chart is shown.
    void setTitleCllName(const QString &templateName) override;

    bool hasChart() const; // the summary's chart is shown
    // The chart's figures after the last query (empty before one).
    ProcessChartSeries chartSeries() const { return ChartSeriesOf(m_rows); }

    bool previewTable(); // cmdYL: the table, then the chart on a page of its own
    bool printTable();   // cmdPrint
    bool saveChart();    // cmdSaveChart "保存图表": PNG or PDF, the table with the chart

protected:
    bool fill(const ReportProgress &progress, QString *error) override;

private:
    void showChart();
    void updateStatus();
    PrintSetup outputSetup() const;

    std::unique_ptr<Ui::ProcessStatisticsWindow> m_ui;
    QList<ProcessRow> m_rows;
};

} // namespace kv
