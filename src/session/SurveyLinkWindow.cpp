/*
 * Lets the user assign a survey item to each rescue project of a unit and year in a three-column
 * grid. The unit tree and the year combo both lead to showUnit, which reloads m_rows and rebuilds
 * the grid. confirm reads the item column back through rows, checks it, saves it and reloads the
 * unit.
 */
#include "session/SurveyLinkWindow.h"

#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Recordset.h"
#include "core/Session.h"
#include "units/CodeTree.h"
#include "widgets/FormIcon.h"

#include "ui_SurveyLinkWindow.h"

namespace kv {

namespace {
// Row 1 holds the headings, so the first project is at row 2.
constexpr int kFirstRow = 2;
// Column 3 holds the survey item; columns 1 and 2 show the serial and the project name.
constexpr int kItemColumn = 3;
} // namespace

SurveyLinkWindow::SurveyLinkWindow(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::SurveyLinkWindow>()), m_grid(std::make_unique<Workbook>())
{
    m_ui->setupUi(this);
    SetFormIcon(this);
    m_ui->CellMain->setWorkbook(m_grid.get());
    m_ui->splitter->setStretchFactor(1, 1);
    m_ui->COMND->addItems(SurveyLinkYears());
    // Changing the year reloads the unit already shown.
    connect(m_ui->COMND, &QComboBox::currentTextChanged, this, [this] { showUnit(m_unit); });
    connect(m_ui->TreeMain, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // Items without a parent are ignored, so choosing a top-level entry does not change the
        // unit.
        if (item && item->parent())
            showUnit(CodeTree::codeOf(item));
    });
    connect(m_ui->cmdOK, &QPushButton::clicked, this, &SurveyLinkWindow::confirm);
    connect(m_ui->CMDTC, &QPushButton::clicked, this, &QDialog::reject);
    fillUnitTree();
    showUnit(Session().CurrentUnitCode);
}

SurveyLinkWindow::~SurveyLinkWindow() = default;

void SurveyLinkWindow::setTitleCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void SurveyLinkWindow::fillUnitTree()
{
    QList<CodeTreeRow> rows;
    // A code whose tbldw row cannot be read is left out of the tree.
    for (const QString &code : SurveyLinkUnits()) {
        Recordset unit;
        if (OpenRecordset(unit, QStringLiteral("select dwmc, sjdwbm from tbldw where dwbm=?"), {code}) &&
            !unit.isEmpty())
            rows.append({code, unit.text(QStringLiteral("dwmc")), unit.text(QStringLiteral("sjdwbm"))});
    }
    CodeTree::build(m_ui->TreeMain, QStringLiteral("单位"), rows);
    m_ui->TreeMain->expandAll();
}

void SurveyLinkWindow::showUnit(const QString &unitCode)
{
    m_unit = unitCode;
    const QString year = m_ui->COMND->currentText();
    // With no year listed, or a failed read, the grid is shown empty rather than with the previous
    // unit's rows.
    if (year.isEmpty() || !LoadSurveyLinks(year, unitCode, &m_rows))
        m_rows.clear();
    showRows();
}

void SurveyLinkWindow::showRows()
{
    m_grid->reset();
    m_grid->setShowSheetTabs(false);
    m_grid->setColumnCount(kItemColumn + 1, 0);
    m_grid->setRowCount(kFirstRow + int(m_rows.size()), 0);
    m_grid->hideRows(0, 0, 0);
    m_grid->hideColumns(0, 0, 0);
    const QStringList headings = {QStringLiteral("项目编码"), QStringLiteral("项目名称"), QStringLiteral("清查项目")};
    const int widths[] = {90, 320, 320};
    const int heading = m_grid->paletteIndex(0xFF000000 | Session().StandardColours[0]);
    for (int c = 0; c < 3; ++c) {
        m_grid->setCellText(c + 1, 1, 0, headings.at(c));
        m_grid->setCellAlign(c + 1, 1, 0, 3);
        m_grid->setCellBackColour(c + 1, 1, 0, heading);
        m_grid->sheet(0).setColumnWidth(c + 1, widths[c]);
    }
    // The leading empty choice lets a link be cleared from the drop-down.
    const QStringList choices = QStringList{QString()} + SurveyItemChoices(m_unit);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int row = kFirstRow + i;
        m_grid->setCellText(1, row, 0, QString::number(m_rows.at(i).serial));
        m_grid->setCellAlign(1, row, 0, 3);
        m_grid->setCellText(2, row, 0, m_rows.at(i).projectName);
        // The stored code is shown in the bracket form of its item when the unit still has it.
        QString shown = m_rows.at(i).surveyItem;
        // E.g. a stored 12 becomes the choice beginning "[12]", and a code missing from the
        // choices stays bare. The loop does not stop at a match, so the last matching choice wins.
        for (const QString &choice : choices) {
            if (!shown.isEmpty() && choice.startsWith(QLatin1Char('[') + shown + QLatin1Char(']')))
                shown = choice;
        }
        m_grid->setCellText(kItemColumn, row, 0, shown);
        m_ui->CellMain->setCellEditable(kItemColumn, row, 0);
        m_ui->CellMain->setCellDropDown(kItemColumn, row, 0, choices);
    }
    m_grid->drawGridLines(1, 1, kItemColumn, kFirstRow + int(m_rows.size()) - 1, 5, 1, -1, 0);
    m_ui->CellMain->refresh();
    m_ui->lblStatus->setText(m_rows.isEmpty() ? QStringLiteral("该单位本年度没有抢救项目")
                                              : QStringLiteral("共%1个抢救项目").arg(m_rows.size()));
}

QList<SurveyLinkRow> SurveyLinkWindow::rows() const
{
    // Serials and names come from the loaded rows; only the item column is taken from the grid,
    // trimmed.
    QList<SurveyLinkRow> rows = m_rows;
    for (int i = 0; i < rows.size(); ++i)
        rows[i].surveyItem = m_grid->cellText(kItemColumn, kFirstRow + i, 0).trimmed();
    return rows;
}

bool SurveyLinkWindow::confirm()
{
    // Commits an edit still open in a cell, so rows() sees the last typed value.
    m_ui->CellMain->commitEdit();
    const QList<SurveyLinkRow> current = rows();
    const QString refusal = CheckSurveyLinks(current);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal, 0);
        return false;
    }
    if (!SaveSurveyLinks(m_ui->COMND->currentText(), m_unit, current)) {
        ShowMessage(QStringLiteral("执行失败"), 0);
        return false;
    }
    ShowMessage(QStringLiteral("执行完成！"), 1);
    // Reloads the saved links, so the grid shows the stored codes again in bracket form.
    showUnit(m_unit);
    return true;
}

} // namespace kv
