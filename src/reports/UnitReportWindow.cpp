/*
 * Shows one unit's application table for a chosen year in a ReportWindowBase. The constructor
 * hands the sheet view, year list, unit picker, buttons and status panel to setupReport, names the
 * template, selects the session's unit and runs query, which calls fill and so FillUnitTable. On a
 * double-click, editorFor picks the registered editor window from the cell's note or project
 * number; openEditorAt runs it modally with the project selected, then queries again so the table
 * shows the edits. RegisterUnitReportWindows records a factory for each table window, the two
 * summaries and the batch print window.
 */
#include "reports/UnitReportWindow.h"

#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/entry/RecordStore.h"
#include "widgets/EntryWindowBase.h"
#include "widgets/WindowRegistry.h"

#include "ui_UnitReportWindow.h"

#include <QComboBox>

namespace kv {

namespace {

QString caption(UnitTable table)
{
    // Cover and opinion get their own window titles; every other table uses the caption from
    // TableInfo.
    switch (table) {
    case UnitTable::Cover:
        return QStringLiteral("封面");
    case UnitTable::Opinion:
        return QStringLiteral("同级档案、财政部门审核意见表");
    default:
        return TableInfo(table).caption;
    }
}

bool isDetail(UnitTable table)
{
    return table == UnitTable::RescueDetail || table == UnitTable::ProtectionDetail;
}

} // namespace

QString UnitReportWindow::windowName(UnitTable table)
{
    // Tables outside the five application tables get an empty name. The summaries are registered
    // under SummaryReportWindow's names instead.
    switch (table) {
    case UnitTable::Cover:
        return QStringLiteral("frm_封面");
    case UnitTable::BasicSituation:
        return QStringLiteral("frm_申请单位和项目基本情况表");
    case UnitTable::RescueDetail:
        return QStringLiteral("frm_抢救明细项目表");
    case UnitTable::ProtectionDetail:
        return QStringLiteral("frm_保护明细项目表");
    case UnitTable::Opinion:
        return QStringLiteral("frm_审核意见表");
    default:
        return QString();
    }
}

UnitReportWindow::UnitReportWindow(UnitTable table, QWidget *parent)
    : ReportWindowBase(parent), m_ui(std::make_unique<Ui::UnitReportWindow>()), m_table(table)
{
    m_ui->setupUi(this);
    setObjectName(windowName(table));
    setWindowTitle(caption(table));
    m_ui->SB->addWidget(m_ui->SB_panel1, 1);
    // Without a year list, the cover passes nullptr as the years control to setupReport.
    const bool hasYears = table != UnitTable::Cover; // the cover is always the current year's
    m_ui->labelYear->setVisible(hasYears);
    m_ui->comYear->setVisible(hasYears);

    Controls controls;
    controls.sheet = m_ui->cellMain;
    controls.years = hasYears ? m_ui->comYear : nullptr;
    controls.choice = m_ui->TXTDWBM;
    controls.choose = m_ui->CMDDWBM;
    controls.preview = m_ui->cmdYL;
    controls.print = m_ui->cmdPrint;
    controls.exportExcel = m_ui->CMDEXCELOUT;
    controls.exit = m_ui->CMDTC;
    controls.status = m_ui->SB_panel1;
    setTemplateStyle(TemplateStyle::UnitTable);
    setOrientationFlag(TableInfo(table).orientation);
    setExportFileName(TableInfo(table).exportName);
    setupReport(controls, Choice::Unit);
    // Both signals give the column, then the row; the third argument is ignored.
    connect(m_ui->cellMain, &SheetView::cellDoubleClicked, this, [this](int c, int r, int) { openEditorAt(c, r); });
    connect(m_ui->cellMain, &SheetView::cellClicked, this, [this](int c, int r, int) { showCellInStatus(c, r); });

    setTitleCllName(TableInfo(table).templateName);
    // Starts on the session's current unit and fills the table at once.
    setChoice(Session().CurrentUnitCode, Session().CurrentUnitName);
    query();
}

UnitReportWindow::~UnitReportWindow() = default;

void UnitReportWindow::setUnit(const QString &code)
{
    // Only the unit's code is set, not its name. The year list is moved to the session's current
    // year before the table is queried again.
    setChoice(code, QString());
    m_ui->comYear->setCurrentIndex(m_ui->comYear->findText(Session().CurrentYear));
    query();
}

bool UnitReportWindow::fill(const ReportProgress &, QString *error)
{
    // Ignores the progress object and delegates to FillUnitTable with the first chosen unit code
    // and the shown year.
    return FillUnitTable(workbook(), m_table, unitCode(), year(), error);
}

QString UnitReportWindow::editorFor(int column, int row) const
{
    // The year is compared as text with the session's year. Every branch except the unit profile
    // editor needs it to match.
    const bool currentYear = year() == Session().CurrentYear;
    // Cells are told apart by the text in their note. A note containing TBLDW opens the unit
    // profile editor in any year; TBLLY opens the reason editor only in the current year.
    const QString note = workbook().cellNote(column, row, 0);
    switch (m_table) {
    case UnitTable::BasicSituation:
        if (note.contains(QStringLiteral("TBLDW")))
            return QStringLiteral("frm_单位信息维护");
        if (note.contains(QStringLiteral("TBLLY")) && currentYear)
            return QStringLiteral("frm_项目申请理由");
        return QString();
    case UnitTable::Opinion:
        if (!currentYear)
            return QString();
        // Finance is checked before archives. The two table names don't contain each other, so a
        // note matches at most one of them.
        if (note.contains(QStringLiteral("TBLTJCZSHYJ")))
            return QStringLiteral("frm_同级财政部门审核意见");
        if (note.contains(QStringLiteral("TBLTJDASHYJ")))
            return QStringLiteral("frm_同级档案部门审核意见");
        return QString();
    case UnitTable::RescueDetail:
    case UnitTable::ProtectionDetail: {
        // A past year's project, or another unit's, is never opened in this year's entry window.
        QString unit, kind;
        int serial = 0;
        // Column 1 of a list row holds the project number. A row whose text doesn't split as
        // unit-kind-serial, such as the heading or the totals row, opens nothing.
        if (!currentYear || unitCode() != Session().CurrentUnitCode ||
            !SplitProjectNumber(workbook().cellText(1, row, 0), &unit, &kind, &serial))
            return QString();
        return m_table == UnitTable::RescueDetail ? QStringLiteral("frm_抢救项目填报")
                                                  : QStringLiteral("frm_保护项目填报");
    }
    default:
        return QString();
    }
}

bool UnitReportWindow::openEditorAt(int column, int row)
{
    const QString name = editorFor(column, row);
    if (name.isEmpty() || !HasRegisteredWindow(name))
        return false;
    // Detail editors need this year's application date first. While it is blank, the message is
    // shown and no editor opens.
    if (isDetail(m_table) && Session().ApplicationDate.trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("请先填写本年度项目申请理由"), 1);
        return false;
    }
    // The editor is owned here and destroyed before query runs, so the table is filled again only
    // after the dialog is gone.
    std::unique_ptr<QDialog> editor(CreateRegisteredWindow(name, this));
    if (!editor)
        return false;
    QString unit, kind;
    int serial = 0;
    // The number is split again to preselect its record, but only when the editor derives from
    // EntryWindowBase.
    if (isDetail(m_table) && SplitProjectNumber(workbook().cellText(1, row, 0), &unit, &kind, &serial)) {
        if (auto *entry = dynamic_cast<EntryWindowBase *>(editor.get()))
            entry->selectRecord(RecordKey({unit, kind, serial}));
    }
    Interaction::instance()->execModal(editor.get());
    editor.reset();
    query();
    return true;
}

void UnitReportWindow::showCellInStatus(int column, int row)
{
    // Only the basic situation table shows a cell's full text in the status panel, and only for
    // cells whose note contains TBL.
    if (m_table == UnitTable::BasicSituation && workbook().cellNote(column, row, 0).contains(QStringLiteral("TBL")))
        m_ui->SB_panel1->setText(workbook().cellText(column, row, 0));
}

} // namespace kv

#include "reports/BatchPrintWindow.h"
#include "reports/SummaryReportWindow.h"

namespace kv {

void RegisterUnitReportWindows()
{
    // Each lambda captures its table by value, so a window created later through the registry
    // opens that same table.
    for (UnitTable table : UnitApplicationTables())
        RegisterWindow(UnitReportWindow::windowName(table),
                       [table](QWidget *parent) -> QDialog * { return new UnitReportWindow(table, parent); });
    for (UnitTable table : {UnitTable::ProvinceSummary, UnitTable::CitySummary})
        RegisterWindow(SummaryReportWindow::windowName(table),
                       [table](QWidget *parent) -> QDialog * { return new SummaryReportWindow(table, parent); });
    RegisterWindow(QStringLiteral("frm_打印"),
                   [](QWidget *parent) -> QDialog * { return new BatchPrintWindow(parent); });
}

} // namespace kv
