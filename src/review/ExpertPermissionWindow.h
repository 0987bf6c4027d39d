#pragma once
// frm_专家权限设置: the divisions each expert may review.
#include <QDialog>
#include <memory>

namespace kv {

namespace Ui {
class ExpertPermissionWindow;
}

class ExpertPermissionWindow : public QDialog
{
    Q_OBJECT

public:
    explicit ExpertPermissionWindow(QWidget *parent = nullptr);
    ~ExpertPermissionWindow() override;

    // Selects an expert's node (as a click would) and shows his divisions; false when there is no such node.
    bool selectExpert(const QString &expertCode);
    QString selectedExpert() const;
    void chooseDivisions(); // CMDXZQH
    bool save();            // CMDBC
    bool hasExperts() const { return m_experts > 0; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildTree();
    void showExpert();

    std::unique_ptr<Ui::ExpertPermissionWindow> m_ui;
    int m_experts = 0;
    bool m_told = false;
};

} // namespace kv
