/*
 * Maintains each division's control number and ratio for the current session year. A division tree
 * drives two edit fields that stay read-only until Modify is pressed. Save, delete and Excel
 * import go through ControlNumberStore, and each one ends with query(), which makes
 * ReportWindowBase call fill() again to rebuild the table of all control numbers. m_division and
 * m_divisionName hold the selected tree item and are empty while the root is selected.
 */
#include "reports/ControlNumberWindow.h"

#include "component/Sheet.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "reports/ControlNumbers.h"
#include "units/CodeTree.h"
#include "widgets/FieldStates.h"
#include "widgets/KeyFilters.h"

#include "ui_ControlNumberWindow.h"

#include <QSet>

namespace kv {

namespace {

const QString kImportFailed = QStringLiteral("Excel转入失败");

} // namespace

ControlNumberWindow::ControlNumberWindow(QWidget *parent)
    : ReportWindowBase(parent), m_ui(std::make_unique<Ui::ControlNumberWindow>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frm_控制数维护"));
    // Both fields accept only decimal input as they are typed; save() still checks what they hold.
    InstallNumericFilter(m_ui->TXTKZS, QStringLiteral("dbl"));
    InstallNumericFilter(m_ui->TXTKZBL, QStringLiteral("dbl"));
    // Only the sheet, Excel export and exit are handed to the base; this window has no year list
    // or print buttons.
    Controls controls;
    controls.sheet = m_ui->cellMain;
    controls.exportExcel = m_ui->cmdEXCELOUT;
    controls.exit = m_ui->CMDTC;
    setTemplateStyle(TemplateStyle::UnitTable);
    setOrientationFlag(0);
    setExportFileName(QStringLiteral("控制数.xls"));
    setupReport(controls, Choice::None);
    setTitleCaption(QStringLiteral("控制数"));
    connect(m_ui->CMDXG, &QPushButton::clicked, this, &ControlNumberWindow::modify);
    connect(m_ui->CMDBC, &QPushButton::clicked, this, &ControlNumberWindow::save);
    connect(m_ui->CMDSC, &QPushButton::clicked, this, &ControlNumberWindow::remove);
    connect(m_ui->cmdEXCELIN, &QPushButton::clicked, this, &ControlNumberWindow::importExcel);
    connect(m_ui->treeMain, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { showDivision(item); });
    setTitleCllName(QStringLiteral("控制数.cll"));
    // The tree signal is connected before the root is selected, so this selection already calls
    // showDivision() with the root and clears the fields.
    loadTree();
    // query() fills the table once at open, through fill().
    query();
    setEditing(false);
}

ControlNumberWindow::~ControlNumberWindow() = default;

// Always uses the session year, not a year chosen in the window.
bool ControlNumberWindow::fill(const ReportProgress &, QString *error)
{
    return FillControlNumberTable(workbook(), Session().CurrentYear, error);
}

void ControlNumberWindow::loadTree()
{
    QTreeWidgetItem *root = CodeTree::buildDivisions(m_ui->treeMain, QStringLiteral("行政区划"));
    m_ui->treeMain->setCurrentItem(root);
}

void ControlNumberWindow::showDivision(QTreeWidgetItem *item)
{
    // The root stands for no division.
    const bool division = item && item->parent();
    m_division = division ? CodeTree::codeOf(item) : QString();
    // Tree items read "code - name", so the part after the first " - " is kept as the name.
    m_divisionName = division ? item->text(0).section(QStringLiteral(" - "), 1) : QString();
    const std::optional<ControlNumber> stored =
        division ? ControlNumberStore(Session().CurrentYear).find(m_division) : std::nullopt;
    // The number is shown with two decimals; a division with no stored row shows empty fields.
    m_ui->TXTKZS->setText(stored ? QString::number(stored->number, 'f', 2) : QString());
    m_ui->TXTKZBL->setText(stored ? FormatStoredNumber(stored->ratio) : QString());
    // Each change of selection drops an edit that had not been saved.
    setEditing(false);
}

void ControlNumberWindow::setEditing(bool editing)
{
    SetFieldEditable(m_ui->TXTKZS, editing);
    SetFieldEditable(m_ui->TXTKZBL, editing);
}

void ControlNumberWindow::modify()
{
    setEditing(true);
    m_ui->TXTKZS->setFocus();
    m_ui->TXTKZS->selectAll();
}

// A refusal is shown and focus moves to the field it names; the tree gets focus for a missing
// division.
bool ControlNumberWindow::save()
{
    ControlNumber number;
    const QString refusal = CheckControlNumberInput(m_division, m_ui->TXTKZS->text(), m_ui->TXTKZBL->text(), &number);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal, 0);
        // The refusal messages begin with the field they concern, and that prefix is what picks
        // the focus.
        if (refusal.startsWith(QStringLiteral("控制比例")))
            m_ui->TXTKZBL->setFocus();
        else if (refusal.startsWith(QStringLiteral("控制数")))
            m_ui->TXTKZS->setFocus();
        else
            m_ui->treeMain->setFocus();
        return false;
    }
    const bool ok = ControlNumberStore(Session().CurrentYear).save(number);
    ShowMessage(ok ? QStringLiteral("信息保存成功") : QStringLiteral("信息保存失败"), ok ? 1 : 0);
    // The table is rebuilt after each save attempt; on failure the fields stay editable so the
    // values can be corrected.
    query();
    if (ok)
        setEditing(false);
    return ok;
}

bool ControlNumberWindow::remove()
{
    if (m_division.isEmpty()) {
        ShowMessage(QStringLiteral("请选择行政区划"), 0);
        return false;
    }
    // The question names the division, taken from its tree caption.
    if (!AskYesNo(QStringLiteral("确认要删除") + m_divisionName + QStringLiteral("控制数？")))
        return false;
    const bool ok = ControlNumberStore(Session().CurrentYear).remove(m_division);
    ShowMessage(ok ? QStringLiteral("删除控制数成功") : QStringLiteral("删除控制数失败"), ok ? 1 : 0);
    query();
    // The fields are reloaded for the still selected division, so they empty once its number is
    // gone.
    showDivision(m_ui->treeMain->currentItem());
    return ok;
}

bool ControlNumberWindow::importExcel()
{
    const QString path = Interaction::instance()->openFileName(
        QStringLiteral("选择文件"), HomePath(QStringLiteral("OUTFILE")), QStringLiteral("EXCEL文件 (*.xls *.xlsx)"));
    if (path.isEmpty())
        return false;
    // Every row is checked before anything is written; then all rows are written in one transaction.
    Workbook book;
    QList<ControlNumber> numbers;
    QString error;
    // The branches run in order and stop at the first error: a read failure, a refusal from
    // ReadControlNumberSheet (which sets `error` and skips the next checks), a sheet without rows,
    // and last the write.
    if (book.importExcel(path) != 1)
        error = book.errorString().isEmpty() ? QStringLiteral("无法读取文件") : book.errorString();
    else if (ReadControlNumberSheet(book.sheet(0), &numbers, &error) && numbers.isEmpty())
        error = QStringLiteral("文件中没有控制数");
    else if (error.isEmpty() && !ControlNumberStore(Session().CurrentYear).saveAll(numbers))
        error = QStringLiteral("写入控制数时出错");
    if (!error.isEmpty()) {
        ShowMessage(kImportFailed + QStringLiteral("：") + error, 0);
        return false;
    }
    ShowMessage(QStringLiteral("成功转入Excel数据"), 1);
    query();
    showDivision(m_ui->treeMain->currentItem());
    return true;
}

} // namespace kv
