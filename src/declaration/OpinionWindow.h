#pragma once
// frm_同级档案部门审核意见 and frm_同级财政部门审核意见: the opinion of the same-level archive or finance department on
// a unit's declaration, with its person in charge. Another unit's opinion is shown read-only.
#include "declaration/NoteTexts.h"

#include <QDialog>
#include <memory>

namespace kv {

namespace Ui {
class OpinionWindow;
}

class OpinionWindow : public QDialog
{
    Q_OBJECT
public:
    explicit OpinionWindow(OpinionKind kind, QWidget *parent = nullptr);
    ~OpinionWindow() override;

    // The unit whose opinion is shown (default: the logged-in unit); reloads.
    Q_INVOKABLE void setDWBM(const QString &unitCode);
    OpinionKind kind() const { return m_kind; }
    bool isChanged() const { return m_changed; }
    bool isReadOnly() const { return m_readOnly; }

    bool save();            // CMDBC
    void reject() override; // 退出, Esc and the close box: asks to save a changed opinion

private:
    void load();

    std::unique_ptr<Ui::OpinionWindow> m_ui;
    OpinionKind m_kind;
    QString m_unit;
    bool m_changed = false;
    bool m_readOnly = false;
};

} // namespace kv
