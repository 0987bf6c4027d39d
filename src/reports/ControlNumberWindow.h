#pragma once
// frm_控制数维护: the control number and ratio of each division for the current report year, with the table of
// all control numbers, Excel export and import.
#include "reports/ReportWindowBase.h"

#include <memory>

class QTreeWidgetItem;

namespace kv {

namespace Ui {
class ControlNumberWindow;
}

class ControlNumberWindow : public ReportWindowBase
{
    Q_OBJECT
public:
    explicit ControlNumberWindow(QWidget *parent = nullptr);
    ~ControlNumberWindow() override;

    // The chosen division's code; empty while none (or the root) is chosen.
    QString divisionCode() const { return m_division; }

public slots:
    void modify();      // CMDXG
    bool save();        // CMDBC
    bool remove();      // CMDSC
    bool importExcel(); // cmdEXCELIN

protected:
    bool fill(const ReportProgress &progress, QString *error) override;

private:
    void loadTree();
    void showDivision(QTreeWidgetItem *item);
    void setEditing(bool editing);

    std::unique_ptr<Ui::ControlNumberWindow> m_ui;
    QString m_division;
    QString m_divisionName;
};

} // namespace kv
