/*
 * Presents the yearly budget summary through ReportWindowBase: the constructor hands the base its
 * sheet, year list, buttons and progress bar, and the base calls fill() with the chosen year's
 * template and workbook. The status bar always shows the current year.
 */
#include "reports/BudgetSummaryWindow.h"

#include "reports/BudgetSummary.h"

#include <QComboBox>

#include "ui_BudgetSummaryWindow.h"

namespace kv {

BudgetSummaryWindow::BudgetSummaryWindow(QWidget *parent)
    : ReportWindowBase(parent), m_ui(std::make_unique<Ui::BudgetSummaryWindow>())
{
    m_ui->setupUi(this);
    m_ui->SB->addWidget(m_ui->SB_panel1, 1);
    m_ui->SB->addPermanentWidget(m_ui->ProgressBar1);

    // Only the controls set here are wired by setupReport; Choice::None adds no further selection.
    Controls controls;
    controls.sheet = m_ui->cellMain;
    controls.years = m_ui->CobYear;
    controls.query = m_ui->CmdOk;
    controls.preview = m_ui->cmdYL;
    controls.print = m_ui->cmdPrint;
    controls.exportExcel = m_ui->cmdEXCELOUT;
    controls.exit = m_ui->CMDTC;
    controls.progress = m_ui->ProgressBar1;
    setTemplateStyle(TemplateStyle::UnitTable);
    setupReport(controls, Choice::None);

    auto showYear = [this] { m_ui->SB_panel1->setText(QStringLiteral("当前年度:") + year()); };
    connect(m_ui->CobYear, &QComboBox::currentTextChanged, this, showYear);
    // Called once here as well, so the year shows before the list first changes.
    showYear();
    setTitleCaption(QStringLiteral("预算汇总发文表"));
    setTitleCllName(QStringLiteral("预算汇总发文.cll"));
}

BudgetSummaryWindow::~BudgetSummaryWindow() = default;

bool BudgetSummaryWindow::fill(const ReportProgress &progress, QString *error)
{
    // The whole fill counts as a single step, so the bar shows 0 and then 1 around
    // FillBudgetSummary.
    progress.range(0, 1);
    const bool filled = FillBudgetSummary(workbook(), templateName(), year(), error);
    progress.value(1);
    return filled;
}

} // namespace kv
