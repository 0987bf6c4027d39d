/*
 * Edits one project's review result at one level: setReview records the level and project, sets up
 * the amount fields from ColumnsOf(kind) and loads the stored state, reason and amounts from the
 * current year's project table. Picking a state reloads the reason list for that state's code.
 * confirm gathers the fields into a ReviewInput, checks it with CheckReview, saves it and accepts
 * the dialog. deleteProject removes the project and rejects with wasDeleted() set, and editOther
 * opens the correction window found by its registered name. setReview must run before confirm or
 * deleteProject, since both use the stored kind and project.
 */
#include "review/ReviewDetailWindow.h"

#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "widgets/FormIcon.h"
#include "widgets/WindowRegistry.h"

#include "ui_ReviewDetailWindow.h"

#include <QDebug>

namespace kv {

namespace {
// Registry name of the correction window; the same name decides whether Command1 is enabled and is
// used to create the window.
const QString kEditOtherWindow = QStringLiteral("frm_修改其他");
}

ReviewDetailWindow::ReviewDetailWindow(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ReviewDetailWindow>())
{
    m_ui->setupUi(this);
    SetFormIcon(this);
    connect(m_ui->cmdOk, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->cmdSC, &QPushButton::clicked, this, [this] { deleteProject(); });
    connect(m_ui->Command1, &QPushButton::clicked, this, [this] { editOther(); });
    // Each state change reloads the reasons, because reasons are listed per state code.
    connect(m_ui->CobZT, &QComboBox::currentIndexChanged, this, [this] { fillReasons(); });
    // The correction window belongs to the code tables; without it the button has nothing to open.
    m_ui->Command1->setEnabled(HasRegisteredWindow(kEditOtherWindow));
}

ReviewDetailWindow::~ReviewDetailWindow() = default;

// Maps 0..2 to the three amount edits and any other index to nullptr; confirm only focuses a field
// when the result is non-null.
QLineEdit *ReviewDetailWindow::amountField(int index) const
{
    QLineEdit *fields[] = {m_ui->TxtValue1, m_ui->TxtValue2, m_ui->TxtValue3};
    return index >= 0 && index < 3 ? fields[index] : nullptr;
}

void ReviewDetailWindow::setReview(ReviewKind kind, const ProjectKey &project)
{
    m_kind = kind;
    m_project = project;
    const ReviewColumns &columns = ColumnsOf(kind);
    QLabel *labels[] = {m_ui->LblValue1, m_ui->LblValue2, m_ui->LblValue3};
    // Fields past the level's amount count are hidden. For example, CentralExpert has two amounts,
    // so the third label and field are hidden. Of its two shown fields, ZJHDJF is editable and
    // ZYZZHDJF is read-only because only ZJHDJF is in `written`.
    for (int i = 0; i < 3; ++i) {
        const bool shown = i < columns.amounts.size();
        labels[i]->setVisible(shown);
        amountField(i)->setVisible(shown);
        if (!shown)
            continue;
        labels[i]->setText(columns.labels.at(i));
        // The amount of another level is shown for comparison, not changed here.
        amountField(i)->setReadOnly(!columns.written.contains(columns.amounts.at(i)));
    }

    // An empty table name, a failed query or no matching row all leave the form without stored
    // values.
    Recordset rs;
    const QString table = YearTable(QStringLiteral("tblxm"), Session().CurrentYear);
    const bool found =
        !table.isEmpty() &&
        OpenRecordset(rs,
                      QStringLiteral("select * from ") + table + QStringLiteral(" where DWBM=? and XMLS=? and QJBH=?"),
                      {project.unitCode, project.xmls, project.qjbh}) &&
        !rs.isEmpty();
    // Runs before the found check so the state and reason lists are reset whatever the lookup
    // gave.
    fillStates();
    if (!found)
        return;
    const auto valueText = [&rs](const QString &field) {
        return rs.isNull(field) ? QString() : rs.text(field).trimmed();
    };
    // findText gives -1 for a blank or unknown state, which leaves no state selected. The explicit
    // fillReasons call covers the case where the index does not change and so no signal fires.
    m_ui->CobZT->setCurrentIndex(m_ui->CobZT->findText(valueText(columns.state)));
    fillReasons();
    const QString reason = valueText(columns.reason);
    // A stored reason missing from the state's list is added, so the saved text is still shown and
    // selected.
    if (!reason.isEmpty()) {
        if (m_ui->CobLY->findText(reason) < 0)
            m_ui->CobLY->addItem(reason);
        m_ui->CobLY->setCurrentIndex(m_ui->CobLY->findText(reason));
    }
    for (int i = 0; i < columns.amounts.size() && i < 3; ++i)
        amountField(i)->setText(valueText(columns.amounts.at(i)));
}

// Signals are blocked while the state list is rebuilt, so clearing and adding items does not run
// fillReasons for passing indexes; the reasons are cleared directly instead.
void ReviewDetailWindow::fillStates()
{
    m_states = LoadReviewStates();
    m_ui->CobZT->blockSignals(true);
    m_ui->CobZT->clear();
    for (const ReviewState &state : m_states)
        m_ui->CobZT->addItem(state.name, state.code);
    m_ui->CobZT->setCurrentIndex(-1);
    m_ui->CobZT->blockSignals(false);
    m_ui->CobLY->clear();
}

// Reasons are loaded for the state code stored as item data by fillStates; with no state selected
// the list stays empty.
void ReviewDetailWindow::fillReasons()
{
    m_ui->CobLY->clear();
    if (m_ui->CobZT->currentIndex() < 0)
        return;
    for (const auto &[code, reason] : LoadReviewReasons(m_ui->CobZT->currentData().toString()))
        m_ui->CobLY->addItem(reason, code);
    m_ui->CobLY->setCurrentIndex(-1);
}

bool ReviewDetailWindow::confirm()
{
    ReviewInput input;
    input.kind = m_kind;
    input.unitCode = m_project.unitCode;
    input.qjbh = m_project.qjbh;
    input.xmls = m_project.xmls;
    // With nothing selected, the state or reason is sent as empty text.
    input.state = m_ui->CobZT->currentIndex() >= 0 ? m_ui->CobZT->currentText() : QString();
    input.reason = m_ui->CobLY->currentIndex() >= 0 ? m_ui->CobLY->currentText() : QString();
    for (int i = 0; i < ColumnsOf(m_kind).amounts.size() && i < 3; ++i)
        input.amounts << amountField(i)->text();
    // The check is given the first of the session's amount limits. A message means failure, and
    // the field it names, if any, gets focus with its text selected.
    const ReviewCheck check = CheckReview(input, Session().AmountLimits[0]);
    if (!check.message.isEmpty()) {
        ShowMessage(check.message, 0);
        if (QLineEdit *field = amountField(check.amountField)) {
            field->setFocus();
            field->selectAll();
        }
        return false;
    }
    // Writes input.amounts back into the fields, so they show the same texts that are saved.
    for (int i = 0; i < input.amounts.size() && i < 3; ++i)
        amountField(i)->setText(input.amounts.at(i));
    QString error;
    if (!SaveReview(input, &error)) {
        qWarning().noquote() << "review save failed:" << error;
        ShowMessage(QStringLiteral("专家审核失败,请核实审核数"), 0);
        return false;
    }
    // m_saved changes only after a successful save, so saved() always reflects the last written
    // result.
    m_saved = input;
    accept();
    return true;
}

// Asks first. On success it sets m_deleted and rejects, so callers must test wasDeleted() rather
// than the dialog result.
bool ReviewDetailWindow::deleteProject()
{
    if (!AskYesNo(QStringLiteral("是否要删除该记录？")))
        return false;
    QString error;
    if (!DeleteReviewedProject(m_project.unitCode, m_project.qjbh, m_project.xmls, &error)) {
        qWarning().noquote() << "project delete failed:" << error;
        ShowMessage(QStringLiteral("删除失败，项目未被删除"), 0);
        return false;
    }
    m_deleted = true;
    ShowMessage(QStringLiteral("删除已成功，请刷新列表！"), 1);
    reject();
    return true;
}

// The window is created with this dialog as parent. setProject is invoked by name, so a window
// without that method still opens but gets no project. It is deleted after its modal run.
void ReviewDetailWindow::editOther()
{
    QDialog *window = CreateRegisteredWindow(kEditOtherWindow, this);
    if (!window)
        return;
    // The correction window takes the project as unit code, rescue flag and serial number.
    QMetaObject::invokeMethod(window, "setProject", Q_ARG(QString, m_project.unitCode), Q_ARG(QString, m_project.qjbh),
                              Q_ARG(QString, m_project.xmls));
    Interaction::instance()->execModal(window);
    delete window;
}

} // namespace kv
