#pragma once
// frm_行政区划选择: picks one division, or several with check boxes, from tblxzqh. The caller sets the mode,
// shows the window modally and reads getBM()/getMC() afterwards.
#include <QDialog>
#include <memory>

class QTreeWidgetItem;

namespace kv {

namespace Ui {
class DivisionPicker;
}

class DivisionPicker : public QDialog
{
    Q_OBJECT
public:
    explicit DivisionPicker(QWidget *parent = nullptr);
    ~DivisionPicker() override;

    // 0 (default): single choice; any other value: multiple choice with check boxes.
    void setFlag(int flag);
    // The chosen code, or the chosen codes joined by ","; empty when nothing was chosen.
    QString getBM() const { return m_codes; }
    QString getMC() const { return m_names; }

    void selectAll(); // ticks the provinces
    void clearAll();  // clears every tick
    void confirm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadTree();
    void applyCheckBoxes();
    void showNode(QTreeWidgetItem *item);

    std::unique_ptr<Ui::DivisionPicker> m_ui;
    int m_flag = 0;
    QString m_codes;
    QString m_names;
};

} // namespace kv
