/*
 * Lists projects per division for a year, review stage and state, one sheet per chosen division,
 * through FillProjectList. The constructor hands its controls to ReportWindowBase, which runs the
 * query and calls fill. fill builds a ProjectListRequest from the controls and records in m_listed
 * whether the sheets now hold the lists; the status bar's division label is shown only while it is
 * set. A template change clears m_listed, so the bare template's sheet is not labelled as a
 * division.
 */
#include "reports/ProjectListWindow.h"

#include "component/Workbook.h"

#include <QCheckBox>
#include <QComboBox>

#include "ui_ProjectListWindow.h"

namespace kv {

namespace {

const QString kAnd = QStringLiteral("与");
const QString kOr = QStringLiteral("或");

} // namespace

ProjectListWindow::ProjectListWindow(QWidget *parent)
    : ReportWindowBase(parent), m_ui(std::make_unique<Ui::ProjectListWindow>())
{
    m_ui->setupUi(this);
    m_ui->SB->addWidget(m_ui->SB_panel1);
    m_ui->SB->addWidget(m_ui->SB_panel2, 1);
    m_ui->SB->addPermanentWidget(m_ui->ProgressBar1);
    // stageMode compares the text with kOr only, so any other text, including an empty one, counts
    // as the "and" relation.
    m_ui->CobUserGX->addItems({kAnd, kOr});
    // The relation only means something between two ticked reviews.
    const auto relateBoth = [this] {
        m_ui->CobUserGX->setEnabled(m_ui->ChkZJ->isChecked() && m_ui->ChkZY->isChecked());
    };
    connect(m_ui->ChkZJ, &QCheckBox::toggled, this, relateBoth);
    connect(m_ui->ChkZY, &QCheckBox::toggled, this, relateBoth);
    // Called once directly, so the combo's enabled state matches the initial check boxes before
    // any toggle.
    relateBoth();
    // No state is chosen until the user picks one.
    m_ui->CobZT->addItems(ReviewStateChoices());
    m_ui->CobZT->setCurrentIndex(-1);

    Controls controls;
    controls.sheet = m_ui->cellMain;
    controls.years = m_ui->CobYear;
    controls.choice = m_ui->TXTDWBM;
    controls.choose = m_ui->CMDDWBM;
    controls.query = m_ui->CmdOk;
    controls.preview = m_ui->cmdYL;
    controls.print = m_ui->cmdPrint;
    controls.exportExcel = m_ui->cmdEXCELOUT;
    controls.exit = m_ui->CMDTC;
    controls.progress = m_ui->ProgressBar1;
    setupReport(controls, Choice::Divisions);
    setExportAllSheets(true); // one sheet per division: the workbook holds the whole table

    connect(m_ui->CobYear, &QComboBox::currentTextChanged, this, [this] { showYear(); });
    connect(&workbook(), &Workbook::currentSheetChanged, this, [this] { showDivision(); });
    connect(&workbook(), &Workbook::structureChanged, this, [this] { showDivision(); });

    setTitleCaption(QStringLiteral("分省发文表"));
    setTitleCllName(QStringLiteral("分省发文表.cll"));
    showYear();
}

ProjectListWindow::~ProjectListWindow() = default;

void ProjectListWindow::setTitleCllName(const QString &name)
{
    m_listed = false;
    ReportWindowBase::setTitleCllName(name);
    showDivision();
}

StageMode ProjectListWindow::stageMode() const
{
    // For example, both ticked with 或 gives Either, both ticked with 与 gives Both, and neither
    // ticked gives None.
    return StageModeOf(m_ui->ChkZJ->isChecked(), m_ui->ChkZY->isChecked(), m_ui->CobUserGX->currentText() == kOr);
}

QString ProjectListWindow::missingPrecondition() const
{
    const QString missing = ReportWindowBase::missingPrecondition();
    if (!missing.isEmpty())
        return missing;
    // The base class's precondition is checked first, so its message wins; None means neither
    // review is ticked.
    if (stageMode() == StageMode::None)
        return QStringLiteral("请选择专家或中央");
    // The state combo starts at index -1, so an untouched combo has empty text and stops the query
    // here.
    if (m_ui->CobZT->currentText().trimmed().isEmpty())
        return QStringLiteral("请选择审核状态");
    return QString();
}

bool ProjectListWindow::fill(const ReportProgress &progress, QString *error)
{
    // Cleared first, so a failed fill leaves the division label empty.
    m_listed = false;
    ProjectListRequest request;
    request.templateName = templateName();
    request.year = year();
    request.divisionCodes = choiceCodes();
    request.divisionNames = choiceNames();
    request.mode = stageMode();
    request.state = m_ui->CobZT->currentText().trimmed();
    request.progress = progress;
    // Only the StatisticalFilled code counts as success; the view then returns to the first
    // division's sheet.
    m_listed = FillProjectList(workbook(), request, error) == StatisticalFilled;
    if (m_listed)
        workbook().setCurrentSheet(0);
    showDivision();
    return m_listed;
}

void ProjectListWindow::showYear()
{
    m_ui->SB_panel1->setText(QStringLiteral("当前年度:") + year());
}

void ProjectListWindow::showDivision()
{
    const QString label = m_listed ? workbook().sheetLabel(workbook().currentSheet()) : QString();
    m_ui->SB_panel2->setText(QStringLiteral("当前行政区划:") + label);
}

} // namespace kv
