#pragma once
// The bar chart beside the process summary: per division its control number and the amounts the province, the
// experts and the central approval passed. The same chart goes on a page of its own after the table when the
// table is previewed, printed or saved as PDF, and below the table's pages in a PNG picture.
#include "component/PrintSetup.h"
#include "reports/ProcessStatistics.h"

#include <QImage>

class QChart;
class QPagedPaintDevice;
class QPainter;
class QRectF;

namespace kv {

class Sheet;

// A new chart of the series (owned by the caller), with Chinese title, legend and axis titles.
QChart *CreateProcessChart(const ProcessChartSeries &series);
// Renders a fresh chart of the series into `target` (device coordinates of the painter).
void PaintProcessChart(QPainter &painter, const QRectF &target, const ProcessChartSeries &series);

// Output of a filled table with (when `chart` is given) the chart after it.
class TableWithChart
{
public:
    TableWithChart(const Sheet &sheet, const PrintSetup &setup, const ProcessChartSeries *chart);

    int pageCount() const;
    // Paints every page on the prepared device; false when the painter is not active.
    bool paint(QPainter &painter, QPagedPaintDevice &device) const;
    void prepareDevice(QPagedPaintDevice &device) const;
    bool writePdf(const QString &path, QString *error = nullptr) const;
    // Every page as a picture at `dpi`, one below the other.
    QImage image(int dpi = 150) const;

private:
    void paintPage(QPainter &painter, int page) const;

    const Sheet &m_sheet;
    PrintSetup m_setup;
    const ProcessChartSeries *m_chart;
};

// The page settings a process table prints with: the stored ones in landscape; a table wider than the page is
// scaled down to its width unless a print scale was chosen.
PrintSetup FittedProcessSetup(const Sheet &sheet, PrintSetup stored);

} // namespace kv
