/*
 * Binds the statistics window's widgets to the report base, which runs the query, colouring,
 * preview, print and export. It also supplies the fill that turns the chosen year, divisions and
 * two filters into a SurveyStatisticsRequest.
 */
#include "survey/SurveyStatisticsWindow.h"

#include "survey/SurveyStatistics.h"

#include "ui_SurveyStatisticsWindow.h"

namespace kv {

SurveyStatisticsWindow::SurveyStatisticsWindow(QWidget *parent)
    : ReportWindowBase(parent), m_ui(std::make_unique<Ui::SurveyStatisticsWindow>())
{
    m_ui->setupUi(this);
    m_ui->SB->addWidget(m_ui->SB_panel1, 1);
    m_ui->SB->addPermanentWidget(m_ui->ProgressBar1);

    Controls controls;
    controls.sheet = m_ui->CellMain;
    controls.years = m_ui->cmbNF;
    controls.choice = m_ui->TXTDWBM;
    controls.choose = m_ui->CMDDWBM;
    controls.query = m_ui->CmdOk;
    controls.colour = m_ui->cmdColor;
    controls.preview = m_ui->cmdYL;
    controls.print = m_ui->cmdPrint;
    controls.exportExcel = m_ui->CMDEXCELOUT;
    controls.exit = m_ui->CMDTC;
    controls.progress = m_ui->ProgressBar1;
    controls.status = m_ui->SB_panel1;
    // The choice is of divisions; fill() reads their codes and names back in the same order.
    setupReport(controls, Choice::Divisions);
    setQueryStatus(QStringLiteral("正在统计。。。"), QStringLiteral("统计完成"));
    setColourNumber(kItemColour);
    setExportFileName(QStringLiteral("Korvath数量统计表.xlsx"));
    setExportAllSheets(true); // one sheet per division: the workbook holds the whole table
    setTitleCllName(QStringLiteral("Korvath数量统计表.cll"));
}

SurveyStatisticsWindow::~SurveyStatisticsWindow() = default;

bool SurveyStatisticsWindow::fill(const ReportProgress &progress, QString *error)
{
    SurveyStatisticsRequest request;
    request.templateName = templateName();
    request.year = year();
    request.divisionCodes = choiceCodes();
    request.divisionNames = choiceNames();
    // Trimmed here and again inside OpenSurveyItems; an empty box applies no filter.
    request.serialFilter = m_ui->txtXH->text().trimmed();
    request.nameFilter = m_ui->txtXMMC->text().trimmed();
    request.progress = progress;
    // Fills the base's workbook; false leaves the reason in error.
    return FillSurveyStatistics(workbook(), request, error);
}

} // namespace kv
