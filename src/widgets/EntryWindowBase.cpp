/*
 * Implements the shared entry window: setUpEntry binds the field table, store and texts, finds the
 * named tree and buttons, and browses the root. Tree signals become moves queued by key, and goTo
 * runs each one: leaveAddMode first offers to save, then browse loads the node's record from the
 * store into the fields. The state, m_loadedKey and m_loadedRecord are shared by the commands: add
 * and modify make the fields editable, save validates, writes and rebuilds the tree, and remove
 * deletes and returns to the unselected list.
 */
#include "widgets/EntryWindowBase.h"

#include "core/Interaction.h"
#include "widgets/FieldStates.h"
#include "widgets/KeyFilters.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace kv {

namespace {

// A combo is read by its current text and a plain text edit by its plain text; any other widget is
// read by its "text" property. A null widget gives an empty string, so a missing control reads as
// empty.
QString widgetText(const QWidget *widget)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->currentText();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return plain->toPlainText();
    return widget ? widget->property("text").toString() : QString();
}

// An editable combo takes any text. A fixed combo selects the matching item, and a text it lacks
// makes findText return -1, which leaves no item current. A null widget is ignored.
void setWidgetText(QWidget *widget, const QString &text)
{
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        plain->setPlainText(text);
    } else if (widget) {
        widget->setProperty("text", text);
    }
}

// Integer and Decimal pass a mode name to the numeric filter, Pattern passes the field's character
// classes, and None installs nothing.
void installKeyFilter(QWidget *widget, const KeyFilter &filter)
{
    switch (filter.mode) {
    case KeyFilter::None:
        break;
    case KeyFilter::Integer:
        InstallNumericFilter(widget, QStringLiteral("int"));
        break;
    case KeyFilter::Decimal:
        InstallNumericFilter(widget, QStringLiteral("dbl"));
        break;
    case KeyFilter::Pattern:
        InstallPatternFilter(widget, filter.classes);
        break;
    }
}

void enableButton(QAbstractButton *button, bool enabled)
{
    if (button)
        button->setEnabled(enabled);
}

} // namespace

EntryWindowBase::EntryWindowBase(QWidget *parent) : QDialog(parent) {}

EntryWindowBase::~EntryWindowBase() = default;

// The validator owns the field table, so fields() reads it back from there, and m_validator must
// be set before the loop below. Controls missing from the form are logged and skipped. The state
// is set to browsing before the first rebuild and browse.
void EntryWindowBase::setUpEntry(FieldTable fields, RecordStore store, Texts texts)
{
    m_validator = RecordValidator(std::move(fields));
    m_store = std::move(store);
    m_texts = std::move(texts);
    m_tree = findChild<QTreeWidget *>(QStringLiteral("TreeMain"));
    m_addButton = findChild<QAbstractButton *>(QStringLiteral("CMDZJ"));
    m_modifyButton = findChild<QAbstractButton *>(QStringLiteral("CMDXG"));
    m_saveButton = findChild<QAbstractButton *>(QStringLiteral("CMDBC"));
    m_deleteButton = findChild<QAbstractButton *>(QStringLiteral("CMDSC"));
    m_exitButton = findChild<QAbstractButton *>(QStringLiteral("CMDTC"));
    Q_ASSERT_X(m_tree, "EntryWindowBase", "an entry window has a tree named TreeMain");
    for (const Field &field : this->fields().fields()) {
        QWidget *widget = control(field.column);
        if (!widget) {
            qWarning().noquote() << objectName() << "has no control" << field.control << "for" << field.column;
            continue;
        }
        InstallFieldNavigation(widget, QStringLiteral("Y"));
        installKeyFilter(widget, field.keyFilter);
    }
    connectCommands();
    m_state = State::Browsing;
    rebuildTree();
    browse(rootNode());
}

void EntryWindowBase::connectCommands()
{
    if (m_addButton)
        connect(m_addButton, &QAbstractButton::clicked, this, &EntryWindowBase::add);
    if (m_modifyButton)
        connect(m_modifyButton, &QAbstractButton::clicked, this, &EntryWindowBase::modify);
    if (m_saveButton)
        connect(m_saveButton, &QAbstractButton::clicked, this, &EntryWindowBase::save);
    if (m_deleteButton)
        connect(m_deleteButton, &QAbstractButton::clicked, this, &EntryWindowBase::remove);
    if (m_exitButton)
        connect(m_exitButton, &QAbstractButton::clicked, this, &EntryWindowBase::exit);
    // currentItemChanged covers both mouse and keyboard moves, and itemClicked adds clicks on the
    // node that is already current. The viewport filter sees each mouse press before the tree
    // handles it.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &EntryWindowBase::onCurrentNodeChanged);
    connect(m_tree, &QTreeWidget::itemClicked, this, &EntryWindowBase::onNodeClicked);
    m_tree->viewport()->installEventFilter(this);
}

void EntryWindowBase::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (readOnly && m_state != State::Browsing)
        browse(m_tree->currentItem());
    updateButtons();
}

void EntryWindowBase::setAddAllowed(bool allowed)
{
    m_addAllowed = allowed;
    if (!allowed && m_state == State::Adding)
        browse(m_tree->currentItem());
    updateButtons();
}

QWidget *EntryWindowBase::control(const QString &column) const
{
    const int index = fields().indexOf(column);
    // An unknown column and a control missing from the form both give null, which the text helpers
    // treat as nothing to read or write.
    return index < 0 ? nullptr : findChild<QWidget *>(fields().at(index).control);
}

QString EntryWindowBase::fieldText(const QString &column) const
{
    return widgetText(control(column));
}

void EntryWindowBase::setFieldText(const QString &column, const QString &text)
{
    setWidgetText(control(column), text);
}

FieldTexts EntryWindowBase::fieldTexts() const
{
    FieldTexts texts;
    for (const Field &field : fields().fields())
        texts.set(field.column, fieldText(field.column));
    return texts;
}

void EntryWindowBase::followFields(QWidget *widget)
{
    if (widget && !m_followers.contains(widget))
        m_followers.append(widget);
}

// ---- tree

QTreeWidgetItem *EntryWindowBase::rootNode() const
{
    return m_tree->topLevelItem(0);
}

QTreeWidgetItem *EntryWindowBase::addRecordNode(QTreeWidgetItem *parent, const QString &text, const RecordKey &key)
{
    // The key's value list is stored under KeyRole, and nodeKey turns it back into a RecordKey. A
    // node without that data, such as the root, has no key.
    auto *node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, KeyRole, key.values());
    parent->addChild(node);
    return node;
}

std::optional<RecordKey> EntryWindowBase::nodeKey(const QTreeWidgetItem *node)
{
    if (!node)
        return std::nullopt;
    const QVariant data = node->data(0, KeyRole);
    if (!data.isValid())
        return std::nullopt;
    return RecordKey(data.toList());
}

QTreeWidgetItem *EntryWindowBase::findNode(const RecordKey &key) const
{
    // A linear walk over every node that compares the stored keys; when keys are duplicated, the
    // first node in tree order wins.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const std::optional<RecordKey> candidate = nodeKey(*it);
        if (candidate && *candidate == key)
            return *it;
    }
    return nullptr;
}

void EntryWindowBase::rebuildTree()
{
    // Signals are blocked so that clearing and refilling queue no moves. The current node is then
    // set directly: the loaded record's node while it still exists, otherwise the root.
    const QSignalBlocker quiet(m_tree);
    m_tree->clear();
    auto *root = new QTreeWidgetItem(QStringList{m_texts.root});
    m_tree->addTopLevelItem(root);
    fillTree(root);
    root->setExpanded(true);
    if (root->childCount() > 0)
        m_tree->scrollToItem(root->child(0));
    QTreeWidgetItem *current = m_loadedKey ? findNode(*m_loadedKey) : nullptr;
    m_tree->setCurrentItem(current ? current : root);
}

void EntryWindowBase::setCurrentQuietly(QTreeWidgetItem *node)
{
    const QSignalBlocker quiet(m_tree);
    m_tree->setCurrentItem(node);
}

bool EntryWindowBase::selectRecord(const RecordKey &key)
{
    QTreeWidgetItem *node = findNode(key);
    if (!node)
        return false;
    // Making the current node current again emits no signal, so the move is queued by hand, with
    // the key as both target and previous.
    if (node == m_tree->currentItem())
        queueGoTo(key, key);
    else
        m_tree->setCurrentItem(node);
    return true;
}

// The tree's signals come from inside its own event handling, which still uses the nodes after they return; a save
// rebuilds the tree, so the move is made once that handling is over, by key.
void EntryWindowBase::queueGoTo(const std::optional<RecordKey> &target, const std::optional<RecordKey> &previous)
{
    QMetaObject::invokeMethod(
        this, [this, target, previous] { goTo(target, previous); }, Qt::QueuedConnection);
}

void EntryWindowBase::onCurrentNodeChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    m_nodeMadeCurrent = current;
    queueGoTo(nodeKey(current), nodeKey(previous));
}

// A click on the node that was already current (a press that made it current was handled as the change).
void EntryWindowBase::onNodeClicked(QTreeWidgetItem *node)
{
    // std::exchange clears the remembered node either way, so the only click skipped is the one
    // belonging to the press that changed the node.
    if (node == std::exchange(m_nodeMadeCurrent, nullptr))
        return;
    const std::optional<RecordKey> key = nodeKey(node);
    // While adding or editing, a click on the shown record still goes through goTo, which may ask
    // to save and then reloads the record, dropping any edits.
    if (m_state == State::Browsing && key == m_loadedKey)
        return;
    queueGoTo(key, key);
}

bool EntryWindowBase::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the press before the tree emits any change signal, so the remembered node is
    // cleared first. A node made current earlier by the keyboard is then not mistaken for this
    // press's node.
    if (event->type() == QEvent::MouseButtonPress && m_tree && watched == m_tree->viewport())
        m_nodeMadeCurrent = nullptr;
    return QDialog::eventFilter(watched, event);
}

// An empty key stands for the root.
void EntryWindowBase::goTo(const std::optional<RecordKey> &target, const std::optional<RecordKey> &previous)
{
    // A missing key means the root. A key whose node is gone gives null, which browse shows as
    // nothing loaded.
    auto nodeOf = [this](const std::optional<RecordKey> &key) { return key ? findNode(*key) : rootNode(); };
    // This runs after the tree's event handling has returned, so the save inside leaveAddMode may
    // rebuild the tree; for that reason nodes are looked up again by key.
    if (!leaveAddMode()) {
        setCurrentQuietly(nodeOf(previous)); // the save failed: the typed values stay, and so does the node
        return;
    }
    QTreeWidgetItem *node = nodeOf(target);
    setCurrentQuietly(node);
    browse(node);
}

bool EntryWindowBase::leaveAddMode()
{
    // Leaving is allowed outside add mode or when the window asks nothing; answering no drops the
    // typed values.
    if (m_state != State::Adding || !askOnLeavingAdd())
        return true;
    if (!AskYesNo(m_texts.addQuestion))
        return true;
    return save();
}

void EntryWindowBase::browse(QTreeWidgetItem *node)
{
    // Everything tied to the previous record is reset before loading, so a failed load leaves
    // empty read-only fields and no loaded key. The root has no key and reaches the same branch
    // without a warning.
    m_state = State::Browsing;
    m_savedWhileAdding = false;
    m_loadedKey.reset();
    m_loadedRecord = Record();
    clearFields();
    setFieldsEditable(false);
    const std::optional<RecordKey> key = nodeKey(node);
    Record record;
    QString error;
    if (key && m_store.load(*key, &record, &error)) {
        m_loadedKey = key;
        m_loadedRecord = record;
        showRecord(record);
        showStatus(node->text(0));
    } else {
        if (key)
            qWarning().noquote() << "record of node" << node->text(0) << "not loaded:" << error;
        showStatus(QString());
    }
    updateButtons();
}

void EntryWindowBase::showListWithoutSelection()
{
    m_loadedKey.reset();
    rebuildTree();
    browse(rootNode());
}

// ---- fields

void EntryWindowBase::showRecord(const Record &record)
{
    for (int i = 0; i < fields().size(); ++i)
        setFieldText(fields().at(i).column, fields().shownText(i, record.value(fields().at(i).column)));
}

void EntryWindowBase::clearFields()
{
    for (const Field &field : fields().fields())
        setFieldText(field.column, QString());
}

void EntryWindowBase::setFieldsEditable(bool editable)
{
    for (const Field &field : fields().fields())
        SetFieldEditable(control(field.column), editable);
    for (QWidget *widget : std::as_const(m_followers))
        widget->setEnabled(editable);
}

void EntryWindowBase::trimFields()
{
    for (const Field &field : fields().fields()) {
        if (qobject_cast<QLineEdit *>(control(field.column)))
            setFieldText(field.column, fieldText(field.column).trimmed());
    }
}

void EntryWindowBase::focusField(const QString &column)
{
    if (QWidget *widget = control(column))
        widget->setFocus();
}

Record EntryWindowBase::recordFromFields() const
{
    Record record;
    for (int i = 0; i < fields().size(); ++i)
        record.set(fields().at(i).column, fields().storedValue(i, fieldText(fields().at(i).column)));
    return record;
}

void EntryWindowBase::showStatus(const QString &text)
{
    // A label named SB_panel1 is used when present, otherwise a status bar named SB, and a window
    // with neither shows nothing.
    if (auto *panel = findChild<QLabel *>(QStringLiteral("SB_panel1")))
        panel->setText(text);
    else if (auto *bar = findChild<QStatusBar *>(QStringLiteral("SB")))
        bar->showMessage(text);
}

QString EntryWindowBase::describeRecord() const
{
    const QTreeWidgetItem *node = m_loadedKey ? findNode(*m_loadedKey) : nullptr;
    return node ? node->text(0) : QString();
}

QString EntryWindowBase::deleteQuestion() const
{
    const QString description = describeRecord();
    return description.isEmpty() ? m_texts.deleteQuestion : m_texts.deleteQuestion + QLatin1Char('\n') + description;
}

void EntryWindowBase::updateButtons()
{
    const bool browsingRecord = m_state == State::Browsing && m_loadedKey.has_value();
    // 增加 is enabled while browsing and again after a save in add mode. 修改 and 删除 need a loaded
    // record while browsing, and 保存 works only while adding or editing. Read-only disables all
    // four.
    enableButton(m_addButton, !m_readOnly && m_addAllowed && (m_state == State::Browsing || m_savedWhileAdding));
    enableButton(m_modifyButton, !m_readOnly && browsingRecord);
    enableButton(m_deleteButton, !m_readOnly && browsingRecord);
    enableButton(m_saveButton, !m_readOnly && m_state != State::Browsing);
}

// ---- commands

void EntryWindowBase::add()
{
    if (m_readOnly || !m_addAllowed)
        return;
    m_state = State::Adding;
    m_savedWhileAdding = false;
    m_loadedKey.reset();
    m_loadedRecord = Record();
    setCurrentQuietly(rootNode()); // no record is shown, so none is highlighted
    showStatus(QString());
    clearFields();
    setFieldsEditable(true);
    focusField(m_texts.addFocus.isEmpty() && fields().size() ? fields().at(0).column : m_texts.addFocus);
    updateButtons();
}

void EntryWindowBase::modify()
{
    if (m_readOnly || m_state != State::Browsing || !m_loadedKey)
        return;
    m_state = State::Editing;
    setFieldsEditable(true);
    focusField(m_texts.modifyFocus.isEmpty() && fields().size() ? fields().at(0).column : m_texts.modifyFocus);
    updateButtons();
}

bool EntryWindowBase::writeRecord(const Record &record, QString *error)
{
    if (m_state == State::Adding)
        return m_store.insert(record, error);
    // Editing updates by the key that was loaded, which the new values may change; without a
    // loaded key nothing is written and the result is false.
    return m_loadedKey && m_store.update(*m_loadedKey, record, error);
}

bool EntryWindowBase::deleteRecord(const RecordKey &key, QString *error)
{
    return m_store.remove(key, error);
}

bool EntryWindowBase::save()
{
    if (m_readOnly || m_state == State::Browsing)
        return false;
    trimFields();
    // The first failure is shown and its field focused; the state and the typed values stay as
    // they were.
    if (const std::optional<ValidationFailure> failure = m_validator.validate(fieldTexts())) {
        ShowMessage(failure->message, 0);
        focusField(failure->column);
        return false;
    }
    Record record = recordFromFields();
    completeRecord(record);
    QString error;
    if (!writeRecord(record, &error)) {
        qWarning().noquote() << "save failed:" << error;
        ShowMessage(m_texts.saveFailed, 0);
        return false;
    }
    ShowMessage(m_texts.saved, 1);
    if (m_state == State::Adding) {
        // Straight on to the next record.
        rebuildTree();
        // The tree now holds the new record, but the root stays current. Add mode continues with
        // empty fields, and 增加 is enabled again.
        m_savedWhileAdding = true;
        clearFields();
        focusField(m_texts.addFocus.isEmpty() && fields().size() ? fields().at(0).column : m_texts.addFocus);
        updateButtons();
        return true;
    }
    // The key comes from the saved values, so an edit that changed key columns reselects the
    // record under its new key. When no node matches, the root is made current and nothing is
    // loaded.
    const RecordKey savedKey = m_store.keyOf(record);
    m_loadedKey = savedKey;
    rebuildTree();
    QTreeWidgetItem *node = findNode(savedKey);
    setCurrentQuietly(node ? node : rootNode());
    browse(node);
    return true;
}

bool EntryWindowBase::remove()
{
    if (m_readOnly || m_state != State::Browsing || !m_loadedKey)
        return false;
    // mayDelete runs before the question, so a window that refuses shows only its own message.
    if (!mayDelete() || !AskYesNo(deleteQuestion()))
        return false;
    QString error;
    if (!deleteRecord(*m_loadedKey, &error)) {
        qWarning().noquote() << "delete failed:" << error;
        ShowMessage(m_texts.deleteFailed, 0);
        return false;
    }
    ShowMessage(m_texts.deleted, 1);
    showListWithoutSelection();
    return true;
}

bool EntryWindowBase::exit()
{
    // A failed save while leaving add mode keeps the window open.
    if (!leaveAddMode())
        return false;
    accept();
    return true;
}

void EntryWindowBase::reject()
{
    // Esc and the close box close the window only when leaving add mode succeeds; otherwise the
    // typed values stay.
    if (leaveAddMode())
        QDialog::reject();
}

} // namespace kv
