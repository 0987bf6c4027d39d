#pragma once
// frm_重复项目统计: for a unit chosen in the tree, its projects of the current report year that it already
// declared in an earlier year (upper table) and, for the project chosen there, its records of those years
// (lower table).
#include "reports/RepeatedProjects.h"
#include "reports/ReportWindowBase.h"

#include <memory>

class QLabel;
class QTreeWidgetItem;

namespace kv {

namespace Ui {
class RepeatedProjectWindow;
}

class RepeatedProjectWindow : public ReportWindowBase
{
    Q_OBJECT
public:
    explicit RepeatedProjectWindow(QWidget *parent = nullptr);
    ~RepeatedProjectWindow() override;

    // The unit whose projects are listed; empty while the root is chosen.
    QString unitCode() const { return m_unit; }
    // The projects listed in the upper table, in its row order.
    const QList<RepeatedProjectRow> &listed() const { return m_listed; }

public slots:
    // Fills the lower table with the earlier records of the project in that row of the upper table.
    void showEarlierRecords(int row);

protected:
    bool fill(const ReportProgress &progress, QString *error) override;

private:
    void loadTree();
    void chooseUnit(QTreeWidgetItem *item);
    void showStatus();

    std::unique_ptr<Ui::RepeatedProjectWindow> m_ui;
    QLabel *m_status = nullptr;
    QString m_unit;
    QList<RepeatedProjectRow> m_listed;
    int m_shownRow = -1;
};

} // namespace kv
