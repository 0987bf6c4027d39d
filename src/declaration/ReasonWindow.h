#pragma once
// frm_项目申请理由: the one application reason of a unit for the report year. Another unit's reason is shown
// read-only.
#include <QDialog>
#include <memory>

namespace kv {

namespace Ui {
class ReasonWindow;
}

class ReasonWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ReasonWindow(QWidget *parent = nullptr);
    ~ReasonWindow() override;

    // The unit whose reason is shown (default: the logged-in unit); reloads.
    Q_INVOKABLE void setDWBM(const QString &unitCode);
    QString unitCode() const { return m_unit; }
    bool isChanged() const { return m_changed; }
    bool isReadOnly() const { return m_readOnly; }

    bool save();            // CMDBC
    void reject() override; // 退出, Esc and the close box: asks to save a changed text

private:
    void load();

    std::unique_ptr<Ui::ReasonWindow> m_ui;
    QString m_unit;
    bool m_changed = false;
    bool m_readOnly = false;
};

} // namespace kv
