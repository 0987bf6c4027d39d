#pragma once
// What every entry window shares: a tree of records (`TreeMain`), a frame of fields described by a field table,
// the buttons 增加/修改/保存/删除/退出 (`CMDZJ`, `CMDXG`, `CMDBC`, `CMDSC`, `CMDTC`) and the status bar.
//
// The window is browsing, adding or editing. Whenever the current node changes (mouse or keyboard) the node's record
// is loaded; the record acted on by 修改, 保存 and 删除 is always the record the fields show. Every way out of add
// mode (another node, Esc, the close box, 退出) asks first whether to save what was typed.
//
// A derived window calls setupUi(this), then setUpEntry() with its field table, record store and texts, and
// overrides fillTree() (and completeRecord() for columns that are not fields).
#include "core/entry/FieldTable.h"
#include "core/entry/RecordStore.h"
#include "core/entry/RecordValidator.h"

#include <QDialog>
#include <optional>

class QAbstractButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv {

class EntryWindowBase : public QDialog
{
    Q_OBJECT
public:
    enum class State
    {
        Browsing,
        Adding,
        Editing
    };

    // Where a record node keeps its key values (a QVariantList in the store's key order).
    static constexpr int KeyRole = Qt::UserRole + 64;

    ~EntryWindowBase() override;

    State state() const { return m_state; }
    bool AddMode() const { return m_state == State::Adding; }
    bool EditMode() const { return m_state != State::Browsing; }
    bool isReadOnly() const { return m_readOnly; }
    // The record the fields show; empty on the root and while adding.
    const std::optional<RecordKey> &loadedKey() const { return m_loadedKey; }
    const Record &loadedRecord() const { return m_loadedRecord; }

    // The commands, as the buttons run them.
    void add();
    void modify();
    bool save();
    bool remove();
    bool exit();            // 退出: false when the window stays open
    void reject() override; // Esc and the close box

    // Makes the node of `key` current, as a click or an arrow key would (the record is loaded once the event loop
    // runs); false when the tree has no such node.
    bool selectRecord(const RecordKey &key);
    QTreeWidgetItem *findNode(const RecordKey &key) const;
    static std::optional<RecordKey> nodeKey(const QTreeWidgetItem *node);

protected:
    struct Texts
    {
        QString root; // the root node's text
        QString addQuestion = QStringLiteral("现在处于增加状态是否要保存已填写内容？");
        QString deleteQuestion = QStringLiteral("确认要删除该项目？"); // the record's description follows
        QString deleted = QStringLiteral("删除项目成功");
        QString deleteFailed = QStringLiteral("删除项目失败");
        QString saved = QStringLiteral("信息保存成功");
        QString saveFailed = QStringLiteral("信息保存失败");
        QString addFocus;    // the column focused by 增加; empty: the first field
        QString modifyFocus; // the column focused by 修改; empty: the first field
    };

    explicit EntryWindowBase(QWidget *parent = nullptr);

    // Finds the controls, installs the fields' key filters, connects the commands, builds the tree and browses.
    void setUpEntry(FieldTable fields, RecordStore store, Texts texts);
    // For a unit other than the one logged in: the records can be looked at, not changed.
    void setReadOnly(bool readOnly);
    // Records can be changed but no new one added (an office looking after another unit's records).
    void setAddAllowed(bool allowed);

    const FieldTable &fields() const { return m_validator.table(); }
    const RecordStore &store() const { return m_store; }
    RecordValidator &validator() { return m_validator; }
    QTreeWidget *tree() const { return m_tree; }
    QWidget *control(const QString &column) const;
    QString fieldText(const QString &column) const;
    void setFieldText(const QString &column, const QString &text);
    FieldTexts fieldTexts() const;
    // A control that is enabled exactly while the fields are editable (a picker button beside a field).
    void followFields(QWidget *control);

    // Rebuilds the tree; the loaded record's node stays current.
    void rebuildTree();
    QTreeWidgetItem *addRecordNode(QTreeWidgetItem *parent, const QString &text, const RecordKey &key);
    QTreeWidgetItem *rootNode() const;
    // After the records changed as a whole (an import): tree rebuilt, nothing loaded, browsing.
    void showListWithoutSelection();

    // Adds the record nodes under `root`.
    virtual void fillTree(QTreeWidgetItem *root) = 0;
    // Adds what the fields do not hold (unit code, flag, year) to the record about to be written.
    virtual void completeRecord(Record &record) const { Q_UNUSED(record) }
    // The second line of the delete question; by default the loaded record's node text.
    virtual QString describeRecord() const;
    // The whole delete question; by default the window's question with describeRecord() on a second line.
    virtual QString deleteQuestion() const;
    // Checked before the question; a window that refuses shows its own message and returns false.
    virtual bool mayDelete() { return true; }
    // Whether leaving add mode asks; a window may ask only when something was typed.
    virtual bool askOnLeavingAdd() const { return true; }
    virtual bool writeRecord(const Record &record, QString *error);
    virtual bool deleteRecord(const RecordKey &key, QString *error);
    virtual void showRecord(const Record &record);
    virtual void clearFields();
    virtual void setFieldsEditable(bool editable);
    virtual void showStatus(const QString &text);

private:
    void connectCommands();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void onCurrentNodeChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void onNodeClicked(QTreeWidgetItem *node);
    void queueGoTo(const std::optional<RecordKey> &target, const std::optional<RecordKey> &previous);
    void goTo(const std::optional<RecordKey> &target, const std::optional<RecordKey> &previous);
    // Asks while adding; false when the user chose to save and the save failed.
    bool leaveAddMode();
    void browse(QTreeWidgetItem *node);
    void setCurrentQuietly(QTreeWidgetItem *node);
    void trimFields();
    void focusField(const QString &column);
    Record recordFromFields() const;
    void updateButtons();

    RecordValidator m_validator;
    RecordStore m_store;
    Texts m_texts;
    QTreeWidget *m_tree = nullptr;
    QAbstractButton *m_addButton = nullptr;
    QAbstractButton *m_modifyButton = nullptr;
    QAbstractButton *m_saveButton = nullptr;
    QAbstractButton *m_deleteButton = nullptr;
    QAbstractButton *m_exitButton = nullptr;
    QList<QWidget *> m_followers;
    State m_state = State::Browsing;
    bool m_readOnly = false;
    bool m_addAllowed = true;
    bool m_savedWhileAdding = false;              // a record was added since 增加: 增加 is enabled again
    QTreeWidgetItem *m_nodeMadeCurrent = nullptr; // by the last mouse press, so its click is not a second move
    std::optional<RecordKey> m_loadedKey;
    Record m_loadedRecord;
};

} // namespace kv
