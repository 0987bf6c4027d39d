/*
 * One entry window serves the three code tables, chosen by the kind passed to the constructor.
 * setupOf supplies the table, columns, control names and texts. The constructor then shows or
 * hides the kind's extra controls and hands a field table and a RecordStore to EntryWindowBase,
 * whose work calls back into the overrides here to fill the tree, complete a record before saving,
 * show and clear fields, and delete rows. Review reasons belong to review states, so their window
 * lists the states in a combo box and as the first tree level. Deleting a state goes through
 * DeleteReviewState instead of the base delete.
 */
#include "declaration/CodeTableWindow.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Recordset.h"
#include "widgets/FormIcon.h"

#include "ui_CodeTableWindow.h"

#include <QTreeWidget>

namespace kv {

namespace {

// Column of the state number: the key of tblshzt, and in tblshly the state that a reason belongs
// to.
const QString kStateColumn = QStringLiteral("ztbm");

} // namespace

// setupOf fills this by position, so the member order here must match the order of the texts
// there.
struct CodeTableWindow::Setup
{
    QString windowName;
    QString title; // caption and root text
    QString table;
    QString keyColumn;
    QString textColumn;
    QString textControl;
    QString textLabel;
    QString emptyMessage;
    QString deleted;
    QString deleteFailed;
};

CodeTableWindow::Setup CodeTableWindow::setupOf(CodeTableKind kind)
{
    switch (kind) {
    case CodeTableKind::RescueMethods:
        return {QStringLiteral("frm_抢救方式维护"),
                QStringLiteral("抢救方式"),
                QStringLiteral("tblqjfs"),
                QStringLiteral("bm"),
                QStringLiteral("qjfs"),
                QStringLiteral("TXTQJFS"),
                QStringLiteral("抢救方式："),
                QStringLiteral("抢救方式不许空"),
                QStringLiteral("删除抢救方式成功"),
                QStringLiteral("删除抢救方式失败")};
    case CodeTableKind::ReviewStates:
        return {QStringLiteral("frm_审核状态"),
                QStringLiteral("审核状态"),
                QStringLiteral("tblshzt"),
                QStringLiteral("ztbm"),
                QStringLiteral("zt"),
                QStringLiteral("TXTSHZT"),
                QStringLiteral("状态："),
                QStringLiteral("审核状态不许空"),
                QStringLiteral("删除审核状态成功"),
                QStringLiteral("删除审核状态失败")};
    case CodeTableKind::ReviewReasons:
        // ReviewReasons leaves the switch so that its setup also serves as the return after it,
        // and every path returns a value.
        break;
    }
    return {QStringLiteral("frm_审核理由"),
            QStringLiteral("审核理由"),
            QStringLiteral("tblshly"),
            QStringLiteral("bm"),
            QStringLiteral("ly"),
            QStringLiteral("TXTLY"),
            QStringLiteral("理由："),
            QStringLiteral("审核理由不许空"),
            QStringLiteral("删除审核理由成功"),
            QStringLiteral("删除审核理由失败")};
}

CodeTableWindow::CodeTableWindow(CodeTableKind kind, QWidget *parent)
    : EntryWindowBase(parent), m_ui(std::make_unique<Ui::CodeTableWindow>()), m_kind(kind)
{
    m_ui->setupUi(this);
    m_ui->SB->addWidget(m_ui->SB_panel1, 1);
    const Setup setup = setupOf(kind);
    setObjectName(setup.windowName);
    setWindowTitle(setup.title);
    SetFormIcon(this);
    m_textColumn = setup.textColumn;
    // The text control is renamed per kind so that its name matches the control name given in the
    // field table below.
    m_ui->TXTText->setObjectName(setup.textControl);
    m_ui->labelText->setText(setup.textLabel);
    const bool reasons = kind == CodeTableKind::ReviewReasons;
    const bool states = kind == CodeTableKind::ReviewStates;
    m_ui->labelState->setVisible(reasons);
    m_ui->COMZT->setVisible(reasons);
    m_ui->labelSB->setVisible(states);
    m_ui->boxSB->setVisible(states);
    if (reasons)
        fillStates();

    // The state field is listed before the text, so when fields are checked in table order an
    // empty state is reported before an empty reason.
    FieldTable fields;
    if (reasons) {
        fields = {{.column = kStateColumn,
                   .control = QStringLiteral("COMZT"),
                   .caption = QStringLiteral("审核状态"),
                   .kind = FieldKind::Code,
                   .required = true,
                   .messages = {.empty = QStringLiteral("审核状态不许空")}},
                  {.column = setup.textColumn,
                   .control = setup.textControl,
                   .caption = QStringLiteral("审核理由"),
                   .required = true,
                   .messages = {.empty = setup.emptyMessage}}};
    } else {
        fields = {{.column = setup.textColumn,
                   .control = setup.textControl,
                   .caption = setup.title,
                   .required = true,
                   .messages = {.empty = setup.emptyMessage}}};
    }
    // The key column, and for states the sb flag, are stored but are not entry fields. forFields
    // appends them after the field columns. completeRecord supplies sb, and the key only when
    // modifying.
    QStringList otherColumns{setup.keyColumn};
    if (states)
        otherColumns << QStringLiteral("sb");
    Texts texts;
    texts.root = setup.title;
    texts.deleted = setup.deleted;
    texts.deleteFailed = setup.deleteFailed;
    texts.addFocus = texts.modifyFocus = setup.textColumn;
    setUpEntry(fields, RecordStore::forFields(Db::Main, setup.table, {setup.keyColumn}, fields, otherColumns), texts);
    if (states)
        followFields(m_ui->boxSB);
    if (kind == CodeTableKind::RescueMethods) {
        // The duplicate test runs right after the text field's own checks, placed there by the
        // last argument.
        validator().addCheck(
            m_textColumn,
            [this](const FieldTexts &fieldTexts) {
                // With no row shown the number is -1 and nullopt is passed, so any row with that
                // text is a duplicate. With a row shown, that row itself is left out of the
                // comparison.
                const qint64 own = selectedNumber();
                return RescueMethodExists(fieldTexts.text(m_textColumn).trimmed(),
                                          own < 0 ? std::nullopt : std::optional<qint64>(own))
                           ? QStringLiteral("抢救方式已存在")
                           : QString();
            },
            m_textColumn);
    }
}

CodeTableWindow::~CodeTableWindow() = default;

qint64 CodeTableWindow::selectedNumber() const
{
    // The store has a single key column, so value(0) is the row's number.
    return loadedKey() ? loadedKey()->value(0).toLongLong() : -1;
}

void CodeTableWindow::fillStates()
{
    m_ui->COMZT->clear();
    Recordset rs;
    // If the states cannot be read, the combo box stays empty.
    if (!OpenRecordset(rs, QStringLiteral("select ztbm, zt from tblshzt order by ztbm")))
        return;
    // Each item is built by MakeBracketText from code and text. showRecord finds a state again by
    // reading BracketCode back from these items.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        m_ui->COMZT->addItem(MakeBracketText(rs.text(kStateColumn), rs.text(QStringLiteral("zt"))));
    // No state is preselected until a record is shown.
    m_ui->COMZT->setCurrentIndex(-1);
}

void CodeTableWindow::fillTree(QTreeWidgetItem *root)
{
    QList<Record> rows;
    // The flat tables list their rows directly under the root, ordered by the key column.
    if (m_kind != CodeTableKind::ReviewReasons) {
        if (store().select({}, &rows, store().keyColumns())) {
            for (const Record &row : std::as_const(rows))
                addRecordNode(root, row.value(m_textColumn).toString(), store().keyOf(row));
        }
        return;
    }
    // States form the first level (no record of this table), their reasons hang below them.
    Recordset states;
    // If the states cannot be read, the tree keeps only its root.
    if (!OpenRecordset(states, QStringLiteral("select ztbm, zt from tblshzt order by ztbm")))
        return;
    for (states.moveFirst(); !states.eof(); states.moveNext()) {
        auto *state = new QTreeWidgetItem(QStringList{states.text(QStringLiteral("zt"))});
        root->addChild(state);
        // A state's reasons are selected by its number, ordered by their key, and hung under the
        // state node.
        if (store().select({{kStateColumn, states.value(kStateColumn)}}, &rows, store().keyColumns())) {
            for (const Record &row : std::as_const(rows))
                addRecordNode(state, row.value(m_textColumn).toString(), store().keyOf(row));
        }
        state->setExpanded(true);
    }
}

void CodeTableWindow::completeRecord(Record &record) const
{
    // A modified row keeps its number, so that it is found again after the save.
    if (!AddMode() && loadedKey())
        record.set(store().keyColumns().first(), loadedKey()->value(0));
    // sb is stored as the text "1" or "0" taken from the radio button. showRecord reads it back
    // trimmed.
    if (m_kind == CodeTableKind::ReviewStates)
        record.set(QStringLiteral("sb"), m_ui->optSB->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

QString CodeTableWindow::deleteQuestion() const
{
    const QString text = loadedRecord().value(m_textColumn).toString();
    switch (m_kind) {
    case CodeTableKind::RescueMethods:
        return QStringLiteral("确认要删除该抢救方式？");
    case CodeTableKind::ReviewStates:
        return QStringLiteral("确认要删除") + text +
               QStringLiteral("？删除该状态将连带删除该状态下的理由，删除后有可能影响针对该状态的查询统计");
    case CodeTableKind::ReviewReasons:
        break;
    }
    return QStringLiteral("确认要删除") + text + QStringLiteral("？删除后有可能影响针对该理由的查询统计");
}

// A state is deleted together with its reasons in one transaction. The other kinds use the base
// class's delete.
bool CodeTableWindow::deleteRecord(const RecordKey &key, QString *error)
{
    if (m_kind != CodeTableKind::ReviewStates)
        return EntryWindowBase::deleteRecord(key, error);
    if (DeleteReviewState(key.value(0).toLongLong()))
        return true;
    // DeleteReviewState reports only success or failure, so the error text comes from
    // LastDatabaseError.
    if (error)
        *error = LastDatabaseError();
    return false;
}

void CodeTableWindow::showRecord(const Record &record)
{
    EntryWindowBase::showRecord(record);
    if (m_kind == CodeTableKind::ReviewStates) {
        // Any value other than "1" after trimming, an empty one included, checks the not-reported
        // button.
        const bool reported = record.value(QStringLiteral("sb")).toString().trimmed() == QLatin1String("1");
        (reported ? m_ui->optSB : m_ui->optBSB)->setChecked(true);
    } else if (m_kind == CodeTableKind::ReviewReasons) {
        const QString state = record.value(kStateColumn).toString();
        int index = -1;
        // Compares the stored state number with the code part of each item. With no match, index
        // stays -1 and the combo box shows nothing.
        for (int i = 0; i < m_ui->COMZT->count() && index < 0; ++i) {
            if (BracketCode(m_ui->COMZT->itemText(i)) == state)
                index = i;
        }
        m_ui->COMZT->setCurrentIndex(index);
    }
}

// Only a typed text is worth the question; after a saved row the empty fields are not.
bool CodeTableWindow::askOnLeavingAdd() const
{
    return !fieldText(m_textColumn).trimmed().isEmpty();
}

void CodeTableWindow::clearFields()
{
    EntryWindowBase::clearFields();
    // A cleared states form defaults to reported. A cleared reasons form has no state chosen.
    if (m_kind == CodeTableKind::ReviewStates)
        m_ui->optSB->setChecked(true);
    else if (m_kind == CodeTableKind::ReviewReasons)
        m_ui->COMZT->setCurrentIndex(-1);
}

} // namespace kv
