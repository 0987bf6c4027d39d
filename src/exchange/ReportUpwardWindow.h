#pragma once
// frm_数据上报: writes the logged-in unit's data of the current report year into an upward package (.ws).
#include "exchange/UploadWindowBase.h"

namespace kv {

class ReportUpwardWindow : public UploadWindowBase
{
    Q_OBJECT

public:
    explicit ReportUpwardWindow(QWidget *parent = nullptr);

    // The default package: WSFILE/ + year + unit name + unit code + ".ws".
    static QString defaultPath();

protected:
    bool checkBeforePath() override;
    bool buildPackage(PackageWriter &writer) override;
    QString memberName() const override;
    void finished() override;
};

} // namespace kv
