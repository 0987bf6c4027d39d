/*
 * Lists the report years in a one-column grid and lets the user switch to, add or delete a year
 * through the ReportYears functions. showYears rebuilds the grid from ListReportYears and selects
 * the current year. switchYear and deleteYear act on the selected row after a confirmation.
 * addYear opens AddYearWindow modally and refreshes the grid only when that window reports a year
 * was added.
 */
#include "session/YearsWindow.h"

#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Interaction.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "session/ReportYears.h"
#include "widgets/FormIcon.h"
#include "widgets/KeyFilters.h"

#include "ui_AddYearWindow.h"
#include "ui_YearsWindow.h"

namespace kv {

namespace {
// Row 1 is the heading, so years start at row 2; selectedYear treats earlier rows as no selection.
constexpr int kFirstYearRow = 2;
}

YearsWindow::YearsWindow(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::YearsWindow>()), m_grid(std::make_unique<Workbook>())
{
    m_ui->setupUi(this);
    SetFormIcon(this);
    m_ui->Cellyear->setWorkbook(m_grid.get());
    connect(m_ui->CmdYes, &QPushButton::clicked, this, &YearsWindow::switchYear);
    connect(m_ui->CmdAdd, &QPushButton::clicked, this, &YearsWindow::addYear);
    connect(m_ui->CmdDel, &QPushButton::clicked, this, &YearsWindow::deleteYear);
    connect(m_ui->CmdNo, &QPushButton::clicked, this, &QDialog::reject);
    // Double-clicking a year row switches to it, with the same confirmation as the button.
    connect(m_ui->Cellyear, &SheetView::cellDoubleClicked, this, [this](int, int row, int) {
        if (row >= kFirstYearRow)
            switchYear();
    });
    showYears();
}

YearsWindow::~YearsWindow() = default;

void YearsWindow::showYears()
{
    const QStringList years = ListReportYears();
    m_grid->reset();
    m_grid->setColumnCount(2, 0);
    m_grid->setRowCount(kFirstYearRow + int(years.size()), 0);
    m_grid->setCellText(1, 1, 0, QStringLiteral("年度"));
    m_grid->setCellAlign(1, 1, 0, 3);
    // The heading in the first standard colour, as every grid of the program.
    m_grid->setCellBackColour(1, 1, 0, m_grid->paletteIndex(0xFF000000 | Session().StandardColours[0]));
    m_grid->hideRows(0, 0, 0);
    m_grid->hideColumns(0, 0, 0);
    for (int i = 0; i < years.size(); ++i) {
        m_grid->setCellText(1, kFirstYearRow + i, 0, years.at(i));
        m_grid->setCellAlign(1, kFirstYearRow + i, 0, 3);
    }
    // With no years the borders cover only the heading row, 1 to 1.
    m_grid->drawGridLines(1, 1, 1, kFirstYearRow + int(years.size()) - 1, 5, 1, -1, 0);
    m_grid->sheet(0).setColumnWidth(1, 140);
    m_grid->setShowSheetTabs(false);
    m_ui->Cellyear->refresh();
    // The current year starts selected.
    const int current = int(years.indexOf(Session().CurrentYear));
    // When the current year is not listed, the heading cell is selected, which selectedYear reads
    // as empty.
    m_ui->Cellyear->setCurrentCell(1, current >= 0 ? kFirstYearRow + current : 1);
}

QString YearsWindow::selectedYear() const
{
    const int row = m_ui->Cellyear->currentRow();
    return row >= kFirstYearRow ? m_grid->cellText(1, row, 0) : QString();
}

bool YearsWindow::switchYear()
{
    const QString year = selectedYear();
    // Choosing the year that is already current does nothing and returns false.
    if (year.isEmpty() || year == Session().CurrentYear)
        return false;
    if (!AskYesNo(QStringLiteral("确认切换到") + year + QStringLiteral("年度")))
        return false;
    if (!SwitchReportYear(year)) {
        ShowMessage(QStringLiteral("切换年度失败"), 0);
        return false;
    }
    accept();
    return true;
}

bool YearsWindow::deleteYear()
{
    const QString year = selectedYear();
    if (year.isEmpty())
        return false;
    // The current year cannot be deleted; the user must switch away first.
    if (year == Session().CurrentYear) {
        ShowMessage(QStringLiteral("要删除年度为当前年度不能删除,请切换年度后删除"), 0);
        return false;
    }
    if (!AskYesNo(year + QStringLiteral("年度被删除后将不可再恢复,建议做好备份,是否确认现在删除")))
        return false;
    const bool deleted = DeleteReportYear(year);
    ShowMessage(deleted ? QStringLiteral("删除成功") : QStringLiteral("删除失败"), deleted ? 1 : 0);
    // The list is reloaded whether or not the delete succeeded.
    showYears();
    return deleted;
}

void YearsWindow::addYear()
{
    AddYearWindow add(this);
    Interaction::instance()->execModal(&add);
    // YearAdded is set only by a successful confirm, so cancelling leaves the grid as it was.
    if (add.YearAdded)
        showYears();
}

AddYearWindow::AddYearWindow(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::AddYearWindow>())
{
    m_ui->setupUi(this);
    SetFormIcon(this);
    InstallFieldNavigation(m_ui->TxtYear, QStringLiteral("Y"));
    InstallPatternFilter(m_ui->TxtYear, QStringLiteral("i"));
    connect(m_ui->Command1, &QPushButton::clicked, this, &AddYearWindow::confirm);
    connect(m_ui->Command2, &QPushButton::clicked, this, &QDialog::reject);
}

AddYearWindow::~AddYearWindow() = default;

bool AddYearWindow::confirm()
{
    const QString year = m_ui->TxtYear->text();
    // CheckNewYear runs without the failed flag, so a statement that cannot be run shows as an
    // ordinary refusal.
    const QString refusal = CheckNewYear(year);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal, 0);
        m_ui->TxtYear->setFocus();
        return false;
    }
    if (!AddReportYear(year)) {
        ShowMessage(QStringLiteral("增加年度失败"), 0);
        return false;
    }
    // The year folder is prepared only after the year's tables have been committed.
    EnsureYearFolder();
    ShowMessage(QStringLiteral("增加年度成功"), 1);
    YearAdded = true;
    accept();
    return true;
}

} // namespace kv
