#include "survey/SurveyStatisticsWindow.h"
#include "reports/ProgressBarProgress.h"

#include "component/PrintSettings.h"
#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "reports/ReportTemplate.h"
#include "survey/SurveyStatistics.h"
#include "units/DivisionPicker.h"
#include "widgets/FormIcon.h"

#include "ui_SurveyStatisticsWindow.h"

#include <QCoreApplication>
#include <QDir>

namespace kv {

SurveyStatisticsWindow::SurveyStatisticsWindow(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::SurveyStatisticsWindow>())
{
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    m_ui->SB->addWidget(m_ui->SB_panel1, 1);
    m_ui->SB->addPermanentWidget(m_ui->ProgressBar1);

    connect(m_ui->CMDDWBM, &QPushButton::clicked, this, &SurveyStatisticsWindow::chooseDivisions);
    connect(m_ui->CmdOk, &QPushButton::clicked, this, &SurveyStatisticsWindow::query);
    connect(m_ui->cmdColor, &QPushButton::clicked, this, &SurveyStatisticsWindow::chooseColour);
    connect(m_ui->cmdYL, &QPushButton::clicked, this, &SurveyStatisticsWindow::preview);
    connect(m_ui->cmdPrint, &QPushButton::clicked, this, &SurveyStatisticsWindow::print);
    connect(m_ui->CMDEXCELOUT, &QPushButton::clicked, this, &SurveyStatisticsWindow::exportExcel);
    connect(m_ui->CMDTC, &QPushButton::clicked, this, &QDialog::accept);

    // Load.
    SetFormIcon(this);
    openTemplate();
    loadYears();
}

SurveyStatisticsWindow::~SurveyStatisticsWindow() = default;

void SurveyStatisticsWindow::loadYears()
{
    Recordset years;
    if (OpenRecordset(years, QStringLiteral("select dqnd from tblnd order by dqnd"))) {
        for (years.moveFirst(); !years.eof(); years.moveNext())
            m_ui->cmbNF->addItem(years.text(QStringLiteral("dqnd")));
    }
    m_ui->cmbNF->setCurrentIndex(m_ui->cmbNF->findText(Session().CurrentYear));
}

SheetView *SurveyStatisticsWindow::sheetView() const
{
    return m_ui->CellMain;
}

Workbook &SurveyStatisticsWindow::workbook() const
{
    return *m_ui->CellMain->workbook();
}

void SurveyStatisticsWindow::openTemplate()
{
    workbook().reset();
    ReportTemplate::open(workbook(), m_templateName, TemplateStyle::Statistical);
}

void SurveyStatisticsWindow::setTitleCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void SurveyStatisticsWindow::setTitleCllName(const QString &templateName)
{
    m_templateName = templateName;
    openTemplate();
}

void SurveyStatisticsWindow::setDivisions(const QString &codes, const QString &names)
{
    m_codes = codes.isEmpty() ? QStringList() : codes.split(QLatin1Char(','));
    m_names = names.isEmpty() ? QStringList() : names.split(QLatin1Char(','));
    m_ui->TXTDWBM->setText(m_names.join(QLatin1Char(',')));
}

void SurveyStatisticsWindow::chooseDivisions()
{
    DivisionPicker picker(this);
    picker.setFlag(1);
    if (Interaction::instance()->execModal(&picker) == QDialog::Accepted && !picker.getBM().isEmpty())
        setDivisions(picker.getBM(), picker.getMC());
}

bool SurveyStatisticsWindow::query()
{
    if (m_ui->TXTDWBM->text().trimmed().isEmpty() || m_codes.isEmpty()) {
        ShowMessage(QStringLiteral("请选择待查询行政区划"), 1);
        return false;
    }
    SurveyStatisticsRequest request;
    request.templateName = m_templateName;
    request.year = m_ui->cmbNF->currentText();
    request.divisionCodes = m_codes;
    request.divisionNames = m_names;
    request.serialFilter = m_ui->txtXH->text().trimmed();
    request.nameFilter = m_ui->txtXMMC->text().trimmed();
    request.progress = ProgressOfBar(m_ui->ProgressBar1);
    m_ui->CmdOk->setEnabled(false);
    m_ui->SB_panel1->setText(QStringLiteral("正在统计。。。"));
    QCoreApplication::processEvents();
    QString error;
    const bool ok = FillSurveyStatistics(workbook(), request, &error);
    m_ui->CellMain->refresh();
    m_ui->SB_panel1->setText(ok ? QStringLiteral("统计完成") : error);
    m_ui->CmdOk->setEnabled(true);
    if (!ok)
        ShowMessage(error, 0);
    return ok;
}

void SurveyStatisticsWindow::chooseColour()
{
    const QString stored = ReadMainIni(QStringLiteral("cellColor"), QString::number(kItemColour));
    bool ok = false;
    const int current = stored.toInt(&ok);
    const int chosen = Interaction::instance()->chooseColour(ok ? current : 0xFFFFFF);
    if (chosen < 0)
        return;
    WriteMainIni(QStringLiteral("cellColor"), QString::number(kItemColour), QString::number(chosen));
}

void SurveyStatisticsWindow::preview()
{
    Output(*m_ui->CellMain, 1, OutputPreview, workbook().currentSheet());
}

void SurveyStatisticsWindow::print()
{
    if (Output(*m_ui->CellMain, 1, OutputPrint, workbook().currentSheet()))
        ShowMessage(QStringLiteral("数据已发往打印机处理"), 1);
}

bool SurveyStatisticsWindow::exportExcel()
{
    QDir().mkpath(HomePath(QStringLiteral("OUTFILE")));
    const QString path = Interaction::instance()->saveFileName(
        QStringLiteral("选择文件夹"), HomePath(QStringLiteral("OUTFILE/Korvath数量统计表.xlsx")),
        QStringLiteral("EXCEL文件 (*.xlsx *.xls)"));
    if (path.isEmpty())
        return false;
    ExcelExportOptions options;
    options.allSheets = true;
    const bool ok = workbook().exportExcel(path, options) == 1;
    ShowMessage(ok ? QStringLiteral("成功转出Excel文件") : QStringLiteral("转出Excel文件失败"), ok ? 1 : 0);
    return ok;
}

} // namespace kv
