#pragma once
// frm_专家设置: the reviewing users. User names are unique; passwords are stored as hashes and never shown: an
// empty password field on a change keeps the stored one.
#include "widgets/EntryWindowBase.h"

#include <memory>

namespace kv {

namespace Ui {
class ExpertWindow;
}

class ExpertWindow : public EntryWindowBase
{
    Q_OBJECT

public:
    explicit ExpertWindow(QWidget *parent = nullptr);
    ~ExpertWindow() override;

protected:
    void fillTree(QTreeWidgetItem *root) override;
    void completeRecord(Record &record) const override;
    QString describeRecord() const override { return {}; }
    bool deleteRecord(const RecordKey &key, QString *error) override;
    void showRecord(const Record &record) override;
    void clearFields() override;

private:
    static FieldTable expertFields();
    std::unique_ptr<Ui::ExpertWindow> m_ui;
};

} // namespace kv
