/*
 * For the unit chosen in the tree, lists in the upper sheet its current-year projects that it
 * already declared in an earlier year. For the row chosen there, the lower sheet (Cell2) shows the
 * earlier records. Choosing a unit sets m_unit and reruns the query; fill clears both sheets and
 * refills the upper one. m_listed keeps the rows in upper-sheet order so a row number maps back to
 * its project, and m_shownRow prevents reloading the row already shown.
 */
#include "reports/RepeatedProjectWindow.h"

#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "units/CodeTree.h"

#include "ui_RepeatedProjectWindow.h"

#include <QLabel>
#include <QStatusBar>

namespace kv {

RepeatedProjectWindow::RepeatedProjectWindow(QWidget *parent)
    : ReportWindowBase(parent), m_ui(std::make_unique<Ui::RepeatedProjectWindow>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frm_重复项目统计"));
    m_status = new QLabel(this);
    m_ui->StatusBar1->addWidget(m_status, 1);
    Controls controls;
    controls.sheet = m_ui->Cell1;
    controls.print = m_ui->CmdPrint;
    setTemplateStyle(TemplateStyle::UnitTable);
    setOrientationFlag(1);
    setupReport(controls, Choice::None);
    setTitleCaption(QStringLiteral("重复项目统计"));
    setTitleCllName(QStringLiteral("重复项目列表.cll"));
    // Filling with no rows shows the lower sheet empty from the start.
    RepeatedProjects::fillList(*m_ui->Cell2->workbook(), {});
    m_ui->Cell2->refresh();
    // A click on a row, or moving to it with the keyboard.
    connect(m_ui->Cell1, &SheetView::cellClicked, this, [this](int, int row) { showEarlierRecords(row); });
    connect(m_ui->Cell1, &SheetView::currentRowChanged, this, [this](int row) { showEarlierRecords(row); });
    connect(m_ui->TreeDW, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { chooseUnit(item); });
    loadTree();
    showStatus();
}

RepeatedProjectWindow::~RepeatedProjectWindow() = default;

void RepeatedProjectWindow::loadTree()
{
    // Every unit: filling units declare the projects, offices list their own.
    QSignalBlocker quiet(m_ui->TreeDW);
    CodeTree::buildUnits(m_ui->TreeDW);
}

void RepeatedProjectWindow::chooseUnit(QTreeWidgetItem *item)
{
    // No item, or the root (an item without a parent), clears the unit, so fill lists nothing.
    m_unit = item && item->parent() ? CodeTree::codeOf(item) : QString();
    query();
    showStatus();
}

bool RepeatedProjectWindow::fill(const ReportProgress &, QString *error)
{
    // Both tables start empty for every unit.
    m_listed.clear();
    // Reset, so the same row number loads its records again after a new query.
    m_shownRow = -1;
    RepeatedProjects::fillList(*m_ui->Cell2->workbook(), {});
    m_ui->Cell2->refresh();
    // With no unit, the database read is skipped and the upper sheet is filled with the empty
    // list.
    if (!m_unit.isEmpty() && !RepeatedProjects::repeatedProjects(m_unit, Session().CurrentYear, &m_listed)) {
        if (error)
            *error = QStringLiteral("无法读取重复项目");
        return false;
    }
    return RepeatedProjects::fillList(workbook(), m_listed, error);
}

void RepeatedProjectWindow::showEarlierRecords(int row)
{
    // The row is turned into an index into m_listed; rows above or below the listed projects are
    // ignored.
    const int index = row - RepeatedProjects::firstListRow();
    if (index < 0 || index >= m_listed.size() || row == m_shownRow)
        return;
    const RepeatedProjectRow &project = m_listed.at(index);
    QList<RepeatedProjectRow> earlier;
    QString error;
    if (!RepeatedProjects::earlierRecords(project.unit, project.kind, project.serial, Session().CurrentYear,
                                          &earlier) ||
        !RepeatedProjects::fillList(*m_ui->Cell2->workbook(), earlier, &error)) {
        // The fallback text covers an earlierRecords failure that sets no error. m_shownRow is
        // left unchanged, so the same row can be tried again.
        ShowMessage(error.isEmpty() ? QStringLiteral("无法读取往年重复项目") : error, 0);
        return;
    }
    m_shownRow = row;
    m_ui->Cell2->refresh();
}

void RepeatedProjectWindow::showStatus()
{
    QString text = QStringLiteral("当前年度:") + Session().CurrentYear;
    if (!m_unit.isEmpty())
        text += QStringLiteral("    当前单位:") + m_unit + QStringLiteral("    重复申报项目:%1项").arg(m_listed.size());
    m_status->setText(text);
}

} // namespace kv
