/*
 * Shows the projects to review at the reviewer's level, with the units in a tree and the current
 * project's details at the side. m_kind comes from the session's unit and user and selects the
 * template; when it is None, nothing is listed and the dialog rejects itself once shown. The tree
 * sets m_unitCode and the menu sets m_mode, and each of these fills the list again; fill records
 * the row and column layout in m_layout, which projectAt and updateRow then use. A single click
 * shows the row's details. A double click checks the permission, opens ReviewDetailWindow and
 * writes a saved result back into that row, or refills the whole list after a delete.
 */
#include "review/ExpertReviewWindow.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "review/ReviewDetailWindow.h"
#include "review/ReviewImportWindow.h"
#include "review/ReviewPermission.h"
#include "review/ReviewStore.h"
#include "review/ReviewTemplates.h"
#include "units/CodeTree.h"

#include "ui_ExpertReviewWindow.h"

#include <QMenuBar>
#include <QTimer>

namespace kv {

namespace {
const QString kCentralOffice = QStringLiteral("411001X");
}

ExpertReviewWindow::ExpertReviewWindow(QWidget *parent)
    : ReportWindowBase(parent), m_ui(std::make_unique<Ui::ExpertReviewWindow>())
{
    m_ui->setupUi(this);
    m_ui->StatusBar1->addWidget(m_ui->SB_panel1, 1);
    m_ui->StatusBar1->addPermanentWidget(m_ui->ProgressBar1);
    m_ui->picSplit->setStretchFactor(1, 1);
    m_ui->picSplit->setSizes({200, 1000});
    m_ui->picSplit2->setSizes({520, 200});
    m_ui->cellXX->setMinimumWidth(420);

    const SessionValues &s = Session();
    m_kind = ReviewKindFor(s.CurrentUnitCode, s.CurrentUserName);

    Controls controls;
    controls.sheet = m_ui->CellMain;
    controls.progress = m_ui->ProgressBar1;
    setupReport(controls, Choice::None);
    setExportAllSheets(false);
    buildMenu();
    buildTree();

    connect(m_ui->TreeMain, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { showUnit(item && item->parent() ? CodeTree::codeOf(item) : QString()); });
    connect(m_ui->CellMain, &SheetView::cellClicked, this, [this](int, int row, int) { showDetails(row); });
    connect(m_ui->CellMain, &SheetView::cellDoubleClicked, this, [this](int, int row, int) { openReview(row); });
    // Switches the text panel between the unit's application reason and the project's work
    // content; -1 keeps the current project.
    connect(m_ui->PicSelect, &QPushButton::toggled, this, [this](bool on) {
        m_showReason = on;
        showDetails(-1);
    });

    // Stops before the template and the first query, so a window with no review kind never fills a
    // list.
    if (m_kind == ReviewKind::None)
        return;
    setTitleCllName(ColumnsOf(m_kind).templateName);
    // The central office looks at every unit; any other office starts with its own area.
    m_unitCode = s.CurrentUnitCode.toUpper() == kCentralOffice ? QString() : s.CurrentUnitCode;
    m_ui->SB_panel1->setText(ListModeLabel(m_mode));
    query();
}

ExpertReviewWindow::~ExpertReviewWindow() = default;

void ExpertReviewWindow::showEvent(QShowEvent *event)
{
    ReportWindowBase::showEvent(event);
    // A unit that is not an office has no review to do.
    if (m_kind == ReviewKind::None)
        QTimer::singleShot(0, this, &QDialog::reject);
}

void ExpertReviewWindow::buildMenu()
{
    auto *bar = new QMenuBar(this);
    QMenu *options = bar->addMenu(QStringLiteral("选项(&C)"));
    options->setObjectName(QStringLiteral("mnu_optiona"));
    const QStringList modes = {QStringLiteral("显示所有"), QStringLiteral("显示未审核项目"),
                               QStringLiteral("显示审核通过项目"), QStringLiteral("显示审核未通过项目")};
    for (int i = 0; i < modes.size(); ++i) {
        QAction *action = options->addAction(modes.at(i));
        action->setObjectName(QStringLiteral("mnuListPj_%1").arg(i));
        // The index is cast to ReviewListMode, so the labels above must stay in the order of that
        // enum's values.
        connect(action, &QAction::triggered, this, [this, i] { setMode(ReviewListMode(i)); });
    }
    options->addSeparator()->setObjectName(QStringLiteral("mnu_1"));
    QAction *print = options->addAction(QStringLiteral("审核结果打印"));
    print->setObjectName(QStringLiteral("mnu_print"));
    connect(print, &QAction::triggered, this, [this] { printReview(); });
    QAction *excel = options->addAction(QStringLiteral("审核结果导出Excel"));
    excel->setObjectName(QStringLiteral("mnu_Excel"));
    connect(excel, &QAction::triggered, this, [this] { exportReview(); });
    m_importAction = options->addAction(QStringLiteral("审核结果导入"));
    m_importAction->setObjectName(QStringLiteral("mnu_ImportExcel"));
    // Only the central office can see and use the import action.
    m_importAction->setVisible(Session().CurrentUnitCode.toUpper() == kCentralOffice);
    connect(m_importAction, &QAction::triggered, this, [this] { importResults(); });
    layout()->setMenuBar(bar);
}

void ExpertReviewWindow::buildTree()
{
    CodeTree::buildUnits(m_ui->TreeMain);
    if (QTreeWidgetItem *own = CodeTree::find(m_ui->TreeMain, Session().CurrentUnitCode)) {
        // Expands every ancestor so the user's own unit is visible and selected when the window
        // opens.
        for (QTreeWidgetItem *p = own; p; p = p->parent())
            p->setExpanded(true);
        m_ui->TreeMain->setCurrentItem(own);
    }
}

void ExpertReviewWindow::showUnit(const QString &unitCode)
{
    m_unitCode = unitCode;
    query();
}

void ExpertReviewWindow::setMode(ReviewListMode mode)
{
    m_mode = mode;
    m_ui->SB_panel1->setText(ListModeLabel(mode));
    query();
}

bool ExpertReviewWindow::fill(const ReportProgress &progress, QString *error)
{
    // The layout and the current project are cleared first, so a failed fill leaves no stale rows
    // behind.
    m_layout = {};
    m_current = {};
    ReviewListRequest request;
    request.kind = m_kind;
    request.unitCode = m_unitCode;
    request.mode = m_mode;
    request.year = Session().CurrentYear;
    return FillReviewList(workbook(), request, &m_layout, error, progress);
}

ProjectKey ExpertReviewWindow::projectAt(int row) const
{
    // Valid rows run from firstRow over rows rows; firstRow 3 with 5 rows accepts rows 3 to 7
    // only.
    if (!isFilled() || row < m_layout.firstRow || row >= m_layout.firstRow + m_layout.rows)
        return {};
    const Workbook &book = workbook();
    return {book.cellText(m_layout.unitColumn, row, 0).trimmed(), book.cellText(m_layout.qjbhColumn, row, 0).trimmed(),
            book.cellText(m_layout.serialColumn, row, 0).trimmed()};
}

void ExpertReviewWindow::showDetails(int row)
{
    if (row >= 0)
        m_current = projectAt(row);
    // An empty key, for example after a click outside the list rows, clears both the detail sheet
    // and the text.
    if (m_current.unitCode.isEmpty()) {
        m_ui->cellXX->workbook()->reset();
        m_ui->TXTGZNR->clear();
        return;
    }
    const QString year = Session().CurrentYear;
    FillReviewDetail(*m_ui->cellXX->workbook(), m_kind, m_current, year);
    m_ui->cellXX->refresh();
    m_ui->TXTGZNR->setPlainText(m_showReason ? UnitApplicationReason(m_current.unitCode, year)
                                             : ProjectWorkContent(m_current, year));
}

bool ExpertReviewWindow::openReview(int row)
{
    const ProjectKey project = projectAt(row);
    if (project.unitCode.isEmpty())
        return false;
    const SessionValues &s = Session();
    // Checked before the dialog opens, using both the user name and the expert code of the
    // session.
    if (!MayReviewUnit(s.CurrentUserName, s.CurrentExpertCode, project.unitCode)) {
        ShowMessage(QStringLiteral("当前专家没有权限审核此单位"), 0);
        return false;
    }
    ReviewDetailWindow detail(this);
    detail.setReview(m_kind, project);
    const int result = Interaction::instance()->execModal(&detail);
    // A delete is checked before the dialog result, since the row is gone however the dialog
    // closed, and the whole list must be read again.
    if (detail.wasDeleted()) {
        query();
        return true;
    }
    // A saved kind of None means nothing was saved, so the row is left unchanged.
    if (result != QDialog::Accepted || detail.saved().kind == ReviewKind::None)
        return false;
    updateRow(row, detail.saved());
    return true;
}

void ExpertReviewWindow::updateRow(int row, const ReviewInput &saved)
{
    Workbook &book = workbook();
    const ReviewColumns &columns = ColumnsOf(m_kind);
    if (m_layout.stateColumn > 0)
        book.setCellText(m_layout.stateColumn, row, 0, saved.state.trimmed());
    if (m_layout.reasonColumn > 0)
        book.setCellText(m_layout.reasonColumn, row, 0, saved.reason.trimmed());
    for (int i = 0; i < m_layout.amountColumns.size(); ++i) {
        const int c = m_layout.amountColumns.at(i);
        // An amount is written only when its list column exists and the review kind writes that
        // amount.
        if (c > 0 && columns.written.contains(columns.amounts.at(i)))
            book.setCellDouble(c, row, 0, saved.amounts.value(i).toDouble());
    }
    // The central experts' result is also the final one while that follows them: the list re-reads the row.
    ColourReviewRow(book, m_layout, row, PassFlagOfState(saved.state.trimmed()));
    // Recalculates so that formulas in the list pick up the new values before the view is
    // refreshed.
    book.recalculate();
    m_ui->CellMain->refresh();
    showDetails(row);
}

bool ExpertReviewWindow::exportReview()
{
    // Hidden list columns are shown for the export and hidden again afterwards, whatever the
    // export result.
    const QList<int> hidden = HiddenListColumns(workbook());
    setExportFileName(QStringLiteral("审核结果(") + ListModeLabel(m_mode) + QStringLiteral(").xlsx"));
    for (int c : hidden)
        workbook().hideColumns(c, c, 0, false);
    const bool ok = exportExcel();
    for (int c : hidden)
        workbook().hideColumns(c, c, 0, true);
    return ok;
}

bool ExpertReviewWindow::printReview()
{
    return print();
}

void ExpertReviewWindow::importResults()
{
    ReviewImportWindow window(this);
    Interaction::instance()->execModal(&window);
    // The list is filled again after the import window closes, however it was closed.
    query();
}

} // namespace kv
