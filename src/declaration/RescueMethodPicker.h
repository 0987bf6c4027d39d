#pragma once
// frm_选择抢救方式: the rescue methods with check boxes. 确认 joins the ticked methods with "、" and accepts; the
// project windows open it by name and talk to it through setSelection()/selection().
#include <QDialog>
#include <memory>

namespace kv {

namespace Ui {
class RescueMethodPicker;
}

class RescueMethodPicker : public QDialog
{
    Q_OBJECT
public:
    explicit RescueMethodPicker(QWidget *parent = nullptr);
    ~RescueMethodPicker() override;

    // Ticks the methods named in a joined text ("修裱、去酸"); names that are no method are ignored.
    Q_INVOKABLE void setSelection(const QString &joined);
    // The ticked methods joined by "、" once confirmed; empty when nothing was ticked or the user cancelled.
    Q_INVOKABLE QString selection() const { return m_selection; }
    QString getQJFS() const { return m_selection; }
    // The methods ticked now, in the tree's order.
    QStringList tickedMethods() const;

    void confirm(); // CMDQR

private:
    void loadTree();

    std::unique_ptr<Ui::RescueMethodPicker> m_ui;
    QString m_selection;
};

} // namespace kv
