/*
 * A report window for one of two summary tables, picked by the UnitTable it is built with: the
 * table sets the object name, title, orientation, export name and template. fill hands the work to
 * FillUnitTable for the session's current unit and the window's year.
 */
#include "reports/SummaryReportWindow.h"

#include "core/Session.h"

#include "ui_SummaryReportWindow.h"

namespace kv {

QString SummaryReportWindow::windowName(UnitTable table)
{
    return table == UnitTable::ProvinceSummary ? QStringLiteral("frm_省级初审汇总表")
                                               : QStringLiteral("frm_市级转报汇总表");
}

SummaryReportWindow::SummaryReportWindow(UnitTable table, QWidget *parent)
    : ReportWindowBase(parent), m_ui(std::make_unique<Ui::SummaryReportWindow>()), m_table(table)
{
    m_ui->setupUi(this);
    setObjectName(windowName(table));
    setWindowTitle(table == UnitTable::ProvinceSummary ? QStringLiteral("Korvath抢救和保护补助费项目初审汇总表")
                                                       : QStringLiteral("市级转报汇总表"));
    // The controls are gathered only after setupUi has created them, and query() is called last,
    // after every setting above.
    Controls controls;
    controls.sheet = m_ui->cellMain;
    controls.preview = m_ui->cmdYL;
    controls.print = m_ui->cmdPrint;
    controls.exportExcel = m_ui->CMDEXCELOUT;
    controls.exit = m_ui->CMDTC;
    setTemplateStyle(TemplateStyle::UnitTable);
    setOrientationFlag(TableInfo(table).orientation);
    setExportFileName(TableInfo(table).exportName);
    setupReport(controls, Choice::None);
    setTitleCllName(TableInfo(table).templateName);
    query();
}

SummaryReportWindow::~SummaryReportWindow() = default;

bool SummaryReportWindow::fill(const ReportProgress &, QString *error)
{
    return FillUnitTable(workbook(), m_table, Session().CurrentUnitCode, year(), error);
}

} // namespace kv
