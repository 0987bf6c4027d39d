#pragma once
// frm_数据收集: merges the upward packages (.ws) of the units and offices below into the main database.
#include "exchange/CollectionWindowBase.h"

#include <memory>

namespace kv {

namespace Ui {
class CollectionWindow;
}

class CollectionWindow : public CollectionWindowBase
{
    Q_OBJECT

public:
    explicit CollectionWindow(QWidget *parent = nullptr);
    ~CollectionWindow() override;

protected:
    QString chosenYear() const override;
    void yearMerged(const QString &year) override;
    bool checkSelectionFirst() const override { return false; }

private:
    std::unique_ptr<Ui::CollectionWindow> m_yearUi;
};

} // namespace kv
