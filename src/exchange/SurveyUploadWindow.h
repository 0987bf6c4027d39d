#pragma once
// frm_Tamsel上报: writes the logged-in unit's survey items into a survey package (.wz).
#include "exchange/UploadWindowBase.h"

namespace kv {

class SurveyUploadWindow : public UploadWindowBase
{
    Q_OBJECT

public:
    explicit SurveyUploadWindow(QWidget *parent = nullptr);

    // The default package: WZFILE/ + unit name + unit code + ".wz".
    static QString defaultPath();

protected:
    bool buildPackage(PackageWriter &writer) override;
    QString memberName() const override;
    void finished() override;
};

} // namespace kv
