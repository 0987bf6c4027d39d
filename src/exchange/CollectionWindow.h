#pragma once
// frm_数据收集: merges the upward packages (.ws) of the units and offices below into the main database.
#include "exchange/CollectionWindowBase.h"

class QComboBox;

namespace kv {

class CollectionWindow : public CollectionWindowBase
{
    Q_OBJECT

public:
    explicit CollectionWindow(QWidget *parent = nullptr);

protected:
    QString chosenYear() const override;
    void yearMerged(const QString &year) override;
    bool checkSelectionFirst() const override { return false; }

private:
    QComboBox *m_year;
};

} // namespace kv
