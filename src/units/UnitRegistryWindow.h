#pragma once
// frm_单位信息维护: the units of tbldw as their hierarchy, the profile of the unit picked in the tree, and while the
// unlock flag is set the creation, deletion and renumbering of units.
#include "widgets/EntryWindowBase.h"

#include <memory>

namespace kv {

namespace Ui {
class UnitRegistryWindow;
}

class UnitRegistryWindow : public EntryWindowBase
{
    Q_OBJECT
public:
    explicit UnitRegistryWindow(QWidget *parent = nullptr);
    ~UnitRegistryWindow() override;

    // The unit whose profile is shown (the logged-in unit when the window opens).
    QString selectedUnitCode() const;

    void chooseDivision();  // CMDXZQH
    void chooseUpperUnit(); // CMDSJDWBM

protected:
    void fillTree(QTreeWidgetItem *root) override;
    void completeRecord(Record &record) const override;
    QString deleteQuestion() const override;
    bool mayDelete() override;
    bool askOnLeavingAdd() const override;
    bool writeRecord(const Record &record, QString *error) override;
    void showRecord(const Record &record) override;
    void clearFields() override;
    void setFieldsEditable(bool editable) override;

private:
    bool unlocked() const;
    void showAddedUnit();
    // Opens a picker modally with the loading text shown; returns the picked code or "".
    QString pick(QDialog &picker, const std::function<QString()> &code);

    std::unique_ptr<Ui::UnitRegistryWindow> m_ui;
    QString m_addedCode; // the unit just inserted, shown once the save is over
};

} // namespace kv
