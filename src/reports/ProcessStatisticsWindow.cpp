/*
 * Window for the process tables, adding the summary's chart to the shared report window.
 * setupReport wires the common controls, fill loads the table through FillProcessTable and keeps
 * its rows in m_rows, and showChart rebuilds the on-screen chart from them. Preview, print and
 * save each build a TableWithChart over sheet 0 with the settings from outputSetup; preview and
 * print add the chart only for a filled summary, while saving always adds it.
 */
#include "reports/ProcessStatisticsWindow.h"

#include "component/PrintSettings.h"
#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Interaction.h"
#include "core/Settings.h"
#include "reports/ProcessChart.h"

#include "ui_ProcessStatisticsWindow.h"

#include <QChart>
#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace kv {

ProcessStatisticsWindow::ProcessStatisticsWindow(QWidget *parent)
    : ReportWindowBase(parent), m_ui(std::make_unique<Ui::ProcessStatisticsWindow>())
{
    m_ui->setupUi(this);
    m_ui->SB->addWidget(m_ui->SB_panel1);
    m_ui->SB->addWidget(m_ui->SB_panel2, 1);
    m_ui->SB->addPermanentWidget(m_ui->ProgressBar1);
    // The table keeps the room its columns need; the chart takes the rest.
    m_ui->splitterMain->setStretchFactor(0, 3);
    m_ui->splitterMain->setStretchFactor(1, 2);
    m_ui->splitterMain->setSizes({760, 480});

    Controls controls;
    controls.sheet = m_ui->cellMain;
    controls.years = m_ui->CobYear;
    controls.choice = m_ui->TXTDWBM;
    controls.choose = m_ui->CMDDWBM;
    controls.query = m_ui->CmdOk;
    controls.exportExcel = m_ui->cmdEXCELOUT;
    controls.exit = m_ui->CMDTC;
    controls.progress = m_ui->ProgressBar1;
    setupReport(controls, Choice::Divisions);
    // Preview and print carry the chart after the table, so they are this window's own.
    connect(m_ui->cmdYL, &QAbstractButton::clicked, this, [this] { previewTable(); });
    connect(m_ui->cmdPrint, &QAbstractButton::clicked, this, [this] { printTable(); });
    connect(m_ui->cmdSaveChart, &QAbstractButton::clicked, this, [this] { saveChart(); });
    connect(m_ui->CobYear, &QComboBox::currentTextChanged, this, [this] { updateStatus(); });
    connect(m_ui->TXTDWBM, &QLineEdit::textChanged, this, [this] { updateStatus(); });
    setTitleCllName(ProcessStatisticsTemplate);
    updateStatus();
}

ProcessStatisticsWindow::~ProcessStatisticsWindow() = default;

void ProcessStatisticsWindow::setTitleCllName(const QString &templateName)
{
    // Rows of the previous template do not belong to the new one, so they are dropped before the
    // chart is redrawn.
    m_rows.clear();
    ReportWindowBase::setTitleCllName(templateName);
    const bool summary = IsProcessSummary(templateName);
    m_ui->chartMain->setVisible(summary);
    m_ui->cmdSaveChart->setVisible(summary);
    showChart();
}

bool ProcessStatisticsWindow::hasChart() const
{
    return IsProcessSummary(templateName());
}

bool ProcessStatisticsWindow::fill(const ReportProgress &progress, QString *error)
{
    ProcessRequest request;
    request.templateName = templateName();
    request.year = year();
    request.divisionCodes = choiceCodes();
    request.divisionNames = choiceNames();
    request.progress = progress;
    const bool filled = FillProcessTable(workbook(), request, &m_rows, error);
    // A failed fill may have left part of the rows; clearing them keeps the chart from showing a
    // half-loaded set.
    if (!filled)
        m_rows.clear();
    showChart();
    updateStatus();
    return filled;
}

void ProcessStatisticsWindow::showChart()
{
    if (!hasChart())
        return;
    // The view gets the new chart before the old one is deleted, so it never holds a deleted
    // chart.
    QChart *old = m_ui->chartMain->chart();
    m_ui->chartMain->setChart(CreateProcessChart(chartSeries()));
    delete old;
}

void ProcessStatisticsWindow::updateStatus()
{
    m_ui->SB_panel1->setText(QStringLiteral("当前年度:") + year());
    m_ui->SB_panel2->setText(QStringLiteral("当前行政区划:") + choiceNames().join(QLatin1Char(',')));
}

PrintSetup ProcessStatisticsWindow::outputSetup() const
{
    // The sheet's own setup, adjusted by ApplySettings, is fitted last, so FittedProcessSetup has
    // the final say on orientation and scale.
    PrintSetup stored = m_ui->cellMain->printSetup();
    ApplySettings(stored);
    return FittedProcessSetup(workbook().sheet(0), stored);
}

bool ProcessStatisticsWindow::previewTable()
{
    const ProcessChartSeries series = chartSeries();
    // `pages` points at this local series and the lambda below captures `pages` by reference; the
    // dialog is declared later, so it is destroyed first and no paint request can outlive them.
    const TableWithChart pages(workbook().sheet(0), outputSetup(), hasChart() && isFilled() ? &series : nullptr);
    QPrinter printer(QPrinter::HighResolution);
    // Coordinates start at the paper's corner, which the chart page's margin arithmetic relies on.
    printer.setFullPage(true);
    pages.prepareDevice(printer);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&pages](QPrinter *device) {
        QPainter painter(device);
        pages.paint(painter, *device);
    });
    Interaction::instance()->execModal(&dialog);
    return true;
}

bool ProcessStatisticsWindow::printTable()
{
    const ProcessChartSeries series = chartSeries();
    const PrintSetup setup = outputSetup();
    const TableWithChart pages(workbook().sheet(0), setup, hasChart() && isFilled() ? &series : nullptr);
    QPrinter printer(QPrinter::HighResolution);
    // An empty name keeps the printer QPrinter chose by default.
    if (!setup.printerName.isEmpty())
        printer.setPrinterName(setup.printerName);
    printer.setFullPage(true);
    pages.prepareDevice(printer);
    QPainter painter;
    // Any of the three failures gets the same message.
    if (!printer.isValid() || !painter.begin(&printer) || !pages.paint(painter, printer)) {
        ShowMessage(QStringLiteral("打印失败：打印机不可用"), 0);
        return false;
    }
    painter.end();
    ShowMessage(QStringLiteral("数据已发往打印机处理"), 1);
    return true;
}

bool ProcessStatisticsWindow::saveChart()
{
    if (!isFilled()) {
        ShowMessage(QStringLiteral("请先查询，再保存图表"), 1);
        return false;
    }
    QDir().mkpath(HomePath(QStringLiteral("OUTFILE")));
    const QString pngFilter = QStringLiteral("PNG图片 (*.png)");
    QString chosen = Interaction::instance()->saveFileName(
        QStringLiteral("保存图表"), HomePath(QStringLiteral("OUTFILE/") + windowTitle() + QStringLiteral(".png")),
        pngFilter + QStringLiteral(";;PDF文件 (*.pdf)"));
    if (chosen.isEmpty())
        return false; // cancelled
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    // The suffix is taken before .png is appended, so a name with any other suffix gets .png added
    // and goes down the PNG branch.
    if (suffix != QLatin1String("pdf") && suffix != QLatin1String("png"))
        chosen += QStringLiteral(".png");
    const ProcessChartSeries series = chartSeries();
    // Unlike preview and print, the saved output always carries the chart after the table.
    const TableWithChart pages(workbook().sheet(0), outputSetup(), &series);
    const bool ok = suffix == QLatin1String("pdf") ? pages.writePdf(chosen) : pages.image().save(chosen, "PNG");
    ShowMessage(ok ? QStringLiteral("图表已保存") : QStringLiteral("图表保存失败"), ok ? 1 : 0);
    return ok;
}

} // namespace kv
