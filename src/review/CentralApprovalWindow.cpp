/*
 * Lists the units in a tree and lets the user type the central final results of one unit's
 * projects into the grid, then save them together. Clicking a unit node calls loadUnit, which
 * keeps the trimmed code in m_unitCode; fill reads that code and loads the unit's rows through
 * LoadCentralApproval, which also sets m_rows. prepareCells then sets up each project row, and
 * editing a state cell rebuilds that row's reason list so the reasons follow the chosen state.
 * save first checks the whole grid and only writes through SaveCentralApproval when no fault is
 * found.
 */
#include "review/CentralApprovalWindow.h"

#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "reports/ProgressBarProgress.h"
#include "review/CentralApproval.h"
#include "units/CodeTree.h"

#include "ui_CentralApprovalWindow.h"

namespace kv {

namespace {
// Compared against a trimmed, upper-cased unit code in loadUnit, so this constant has to stay in
// upper case.
const QString kCentralOffice = QStringLiteral("411001X");
}

CentralApprovalWindow::CentralApprovalWindow(QWidget *parent)
    : ReportWindowBase(parent), m_ui(std::make_unique<Ui::CentralApprovalWindow>())
{
    m_ui->setupUi(this);
    m_ui->SB->addWidget(m_ui->SB_panel1, 1);
    m_ui->SB->addPermanentWidget(m_ui->ProgressBar1);
    m_ui->splitMain->setStretchFactor(1, 1);
    m_ui->splitMain->setSizes({220, 940});
    // The division choice and the query serve the summary use of the window, which this command does not make.
    m_ui->lblDWBM->hide();
    m_ui->TXTDWBM->hide();
    m_ui->CMDDWBM->hide();
    m_ui->CmdOk->hide();

    Controls controls;
    controls.sheet = m_ui->cellMain;
    controls.years = m_ui->CobYear;
    controls.preview = m_ui->cmdYL;
    controls.print = m_ui->cmdPrint;
    controls.exportExcel = m_ui->cmdEXCELOUT;
    controls.exit = m_ui->CMDTC;
    controls.progress = m_ui->ProgressBar1;
    controls.status = m_ui->SB_panel1;
    setupReport(controls, Choice::None);
    setOrientationFlag(1);
    ReportWindowBase::setTitleCllName(CentralApprovalTemplate);
    m_ui->SB_panel1->setText(QStringLiteral("当前年度:") + Session().CurrentYear);
    buildTree();

    connect(m_ui->TreeMain, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // Top-level nodes have no parent and are not loaded; only nodes below them are taken as
        // units.
        if (item && item->parent())
            loadUnit(CodeTree::codeOf(item));
    });
    connect(m_ui->CMOK, &QPushButton::clicked, this, [this] { save(); });
    // Only edits in the state column matter here, because the reason list of a row depends on that
    // row's state text.
    connect(m_ui->cellMain, &SheetView::cellEdited, this, [this](int column, int row, int) {
        if (column == CaState)
            refreshReasons(row);
    });
}

CentralApprovalWindow::~CentralApprovalWindow() = default;

void CentralApprovalWindow::buildTree()
{
    CodeTree::buildUnits(m_ui->TreeMain);
}

QString CentralApprovalWindow::missingPrecondition() const
{
    return ReportWindowBase::missingPrecondition();
}

bool CentralApprovalWindow::loadUnit(const QString &unitCode)
{
    // The central office's own results are changed only while the main window is unlocked.
    if (unitCode.trimmed().toUpper() == kCentralOffice && Session().UnlockFlag == 0)
        return false;
    // The code is stored trimmed but with its case unchanged; only the central office test
    // upper-cases it.
    m_unitCode = unitCode.trimmed();
    return query();
}

bool CentralApprovalWindow::fill(const ReportProgress &, QString *error)
{
    // Reset before any early return, so a failed fill never leaves an old row count for
    // prepareCells or projectRows.
    m_rows = 0;
    if (m_unitCode.isEmpty()) {
        if (error)
            *error = QStringLiteral("请选择单位");
        return false;
    }
    if (!LoadCentralApproval(workbook(), templateName(), m_unitCode, year(), &m_rows, error))
        return false;
    prepareCells();
    m_ui->SB_panel1->setText(QStringLiteral("当前年度:") + year());
    return true;
}

void CentralApprovalWindow::prepareCells()
{
    SheetView *view = m_ui->cellMain;
    const QStringList states = CentralApprovalStateItems();
    // The project rows start at row 2, as LoadCentralApproval writes them, so 3 projects give rows
    // 2, 3 and 4.
    for (int row = 2; row < 2 + m_rows; ++row) {
        view->setCellEditable(CaAmount, row, 0);
        view->setCellDropDown(CaState, row, 0, states);
        // Builds the first reason list from the loaded state; an empty state cell offers every
        // reason.
        refreshReasons(row);
    }
}

void CentralApprovalWindow::refreshReasons(int row)
{
    m_ui->cellMain->setCellDropDown(CaReason, row, 0, CentralApprovalReasonItems(workbook().cellText(CaState, row, 0)));
}

bool CentralApprovalWindow::save()
{
    if (!isFilled() || m_unitCode.isEmpty())
        return false;
    // Commits an edit that is still open, so that the check and the save both see the value just
    // typed.
    m_ui->cellMain->commitEdit();
    const CentralApprovalFault fault = CheckCentralApproval(workbook());
    if (fault.row > 0) {
        ShowMessage(fault.message, 0);
        // Moves the cursor to the faulty cell so the user can correct it at once.
        m_ui->cellMain->setCurrentCell(fault.column, fault.row);
        return false;
    }
    QString message;
    const bool ok = SaveCentralApproval(workbook(), m_unitCode, year(), &message, ProgressOfBar(m_ui->ProgressBar1));
    // The same message text is shown for success and failure; only the second argument changes
    // with the result.
    ShowMessage(message, ok ? 1 : 0);
    return ok;
}

} // namespace kv
