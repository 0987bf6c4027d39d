#pragma once
// frm_Tamsel收集: merges the survey packages (.wz) of the units below into the survey database.
#include "exchange/CollectionWindowBase.h"

namespace kv {

class SurveyCollectionWindow : public CollectionWindowBase
{
    Q_OBJECT

public:
    explicit SurveyCollectionWindow(QWidget *parent = nullptr);

protected:
    bool checkSelectionFirst() const override { return true; }
};

} // namespace kv
