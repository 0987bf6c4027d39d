#pragma once
// frm_单位选择: picks one unit from tbldw, either among the summary units or among all units.
#include <QDialog>
#include <memory>

class QTreeWidgetItem;

namespace kv {

namespace Ui {
class UnitPicker;
}

class UnitPicker : public QDialog
{
    Q_OBJECT
public:
    explicit UnitPicker(QWidget *parent = nullptr);
    ~UnitPicker() override;

    // 0: summary units only (choosing an upper unit); any other value: all units.
    void setFlag(int flag);
    // Shows this unit's node expanded and scrolled into view.
    void setDWBM(const QString &unitCode);
    QString getBM() const { return m_code; }
    // The chosen unit's name (empty when nothing was chosen).
    QString getMC() const { return m_name; }

    void confirm();

    // The login windows' "选择": all units, starting at `current`; shows `loadingText` while the tree loads. The
    // chosen code, or "" when the user cancelled.
    static QString pickLoginUnit(QWidget *parent, const QString &current, QWidget *loadingText);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadTree();
    void showPreset();
    void showNode(QTreeWidgetItem *item);

    std::unique_ptr<Ui::UnitPicker> m_ui;
    int m_flag = 1;
    QString m_preset;
    QString m_code;
    QString m_name;
};

} // namespace kv
