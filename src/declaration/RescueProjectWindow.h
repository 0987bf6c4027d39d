#pragma once
// frm_抢救项目填报: a unit declares its rescue projects of the current year. Every rescue project other than an
// acquisition ("征集") names the survey item it rescues, picked from the unit's survey items.
#include "declaration/ProjectEntryWindowBase.h"

#include <memory>

namespace kv {

namespace Ui {
class RescueProjectWindow;
}

class RescueProjectWindow : public ProjectEntryWindowBase
{
    Q_OBJECT
public:
    explicit RescueProjectWindow(QWidget *parent = nullptr);
    ~RescueProjectWindow() override;

    static FieldTable projectFields();
    // The unit's survey items as "[code]name", in code order.
    QStringList surveyItems() const;

public slots:
    void chooseMethod(); // CMDQJFS

protected:
    bool otherUnitReadOnly() const override { return true; }
    void unitChanged() override;
    void showRecord(const Record &record) override;
    void clearFields() override;

private:
    void readSurveyItems();
    // The survey item list, narrowed to the items matching `typed`.
    void listSurveyItems(const QString &typed);
    QString surveyItemFault(const FieldTexts &texts) const;

    std::unique_ptr<Ui::RescueProjectWindow> m_ui;
    QList<std::pair<QString, QString>> m_items; // (code, name)
};

} // namespace kv
