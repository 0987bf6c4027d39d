#include "survey/SurveyStatisticsWindow.h"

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

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace kv {

SurveyStatisticsWindow::SurveyStatisticsWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Tamsel汇总表"));
    setWindowTitle(QStringLiteral("Korvath数量统计表"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1180, 720);

    m_division = new QLineEdit(this);
    m_division->setObjectName(QStringLiteral("TXTDWBM"));
    m_division->setReadOnly(true);
    m_division->setPlaceholderText(QStringLiteral("请点击“选择”挑选行政区划"));
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("cmbNF"));
    m_serial = new QLineEdit(this);
    m_serial->setObjectName(QStringLiteral("txtXH"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtXMMC"));

    auto makeButton = [this](const char *name, const QString &caption) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        return button;
    };
    QPushButton *choose = makeButton("CMDDWBM", QStringLiteral("选择"));
    m_query = makeButton("CmdOk", QStringLiteral("查询(&O)"));
    QPushButton *colour = makeButton("cmdColor", QStringLiteral("设置颜色"));
    QPushButton *previewButton = makeButton("cmdYL", QStringLiteral("预览"));
    QPushButton *printButton = makeButton("cmdPrint", QStringLiteral("打印"));
    QPushButton *excel = makeButton("CMDEXCELOUT", QStringLiteral("Excel转出"));
    QPushButton *exitButton = makeButton("CMDTC", QStringLiteral("退出"));

    auto *criteria = new QGridLayout;
    criteria->addWidget(new QLabel(QStringLiteral("行政区划"), this), 0, 0);
    criteria->addWidget(m_division, 0, 1, 1, 3);
    criteria->addWidget(choose, 0, 4);
    criteria->addWidget(new QLabel(QStringLiteral("年份"), this), 0, 5);
    criteria->addWidget(m_year, 0, 6);
    criteria->addWidget(new QLabel(QStringLiteral("序号"), this), 1, 0);
    criteria->addWidget(m_serial, 1, 1);
    criteria->addWidget(new QLabel(QStringLiteral("项目名称"), this), 1, 2);
    criteria->addWidget(m_name, 1, 3, 1, 2);
    criteria->setColumnStretch(1, 1);
    criteria->setColumnStretch(3, 2);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_query, colour, previewButton, printButton, excel})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(exitButton);

    m_view = new SheetView(this);
    m_view->setObjectName(QStringLiteral("CellMain"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(12);
    m_progress->setValue(0);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("SB"));
    status->setSizeGripEnabled(false);
    m_status = new QLabel(status);
    m_status->setObjectName(QStringLiteral("SB_panel1"));
    status->addWidget(m_status, 1);
    status->addPermanentWidget(m_progress);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(criteria);
    layout->addLayout(buttons);
    layout->addWidget(m_view, 1);
    layout->addWidget(status);

    connect(choose, &QPushButton::clicked, this, &SurveyStatisticsWindow::chooseDivisions);
    connect(m_query, &QPushButton::clicked, this, &SurveyStatisticsWindow::query);
    connect(colour, &QPushButton::clicked, this, &SurveyStatisticsWindow::chooseColour);
    connect(previewButton, &QPushButton::clicked, this, &SurveyStatisticsWindow::preview);
    connect(printButton, &QPushButton::clicked, this, &SurveyStatisticsWindow::print);
    connect(excel, &QPushButton::clicked, this, &SurveyStatisticsWindow::exportExcel);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::accept);

    // Load.
    SetFormIcon(this);
    openTemplate();
    Recordset years;
    if (OpenRecordset(years, QStringLiteral("select dqnd from tblnd order by dqnd"))) {
        for (years.moveFirst(); !years.eof(); years.moveNext())
            m_year->addItem(years.text(QStringLiteral("dqnd")));
    }
    m_year->setCurrentIndex(m_year->findText(Session().CurrentYear));
}

Workbook &SurveyStatisticsWindow::workbook() const
{
    return *m_view->workbook();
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
    m_division->setText(m_names.join(QLatin1Char(',')));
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
    if (m_division->text().trimmed().isEmpty() || m_codes.isEmpty()) {
        ShowMessage(QStringLiteral("请选择待查询行政区划"), 1);
        return false;
    }
    SurveyStatisticsRequest request;
    request.templateName = m_templateName;
    request.year = m_year->currentText();
    request.divisionCodes = m_codes;
    request.divisionNames = m_names;
    request.serialFilter = m_serial->text().trimmed();
    request.nameFilter = m_name->text().trimmed();
    request.progress = ReportProgress::of(m_progress);
    m_query->setEnabled(false);
    m_status->setText(QStringLiteral("正在统计。。。"));
    QCoreApplication::processEvents();
    QString error;
    const bool ok = FillSurveyStatistics(workbook(), request, &error);
    m_view->refresh();
    m_status->setText(ok ? QStringLiteral("统计完成") : error);
    m_query->setEnabled(true);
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
    Output(*m_view, 1, OutputPreview, workbook().currentSheet());
}

void SurveyStatisticsWindow::print()
{
    if (Output(*m_view, 1, OutputPrint, workbook().currentSheet()))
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
