#pragma once
// frm_抢救方式维护, frm_审核状态 and frm_审核理由: one maintenance window over the three code tables. Each shows its
// table as a tree under a root named after the table and adds, modifies, saves and deletes one row at a time.
#include "declaration/CodeTables.h"
#include "widgets/EntryWindowBase.h"

#include <memory>

namespace kv {

namespace Ui {
class CodeTableWindow;
}

class CodeTableWindow : public EntryWindowBase
{
    Q_OBJECT
public:
    explicit CodeTableWindow(CodeTableKind kind, QWidget *parent = nullptr);
    ~CodeTableWindow() override;

    CodeTableKind kind() const { return m_kind; }
    // The number of the row the fields show; -1 when none.
    qint64 selectedNumber() const;

protected:
    void fillTree(QTreeWidgetItem *root) override;
    void completeRecord(Record &record) const override;
    QString deleteQuestion() const override;
    bool deleteRecord(const RecordKey &key, QString *error) override;
    void showRecord(const Record &record) override;
    void clearFields() override;
    bool askOnLeavingAdd() const override;

private:
    struct Setup;
    static Setup setupOf(CodeTableKind kind);
    void fillStates();

    std::unique_ptr<Ui::CodeTableWindow> m_ui;
    CodeTableKind m_kind;
    QString m_textColumn;
};

} // namespace kv
