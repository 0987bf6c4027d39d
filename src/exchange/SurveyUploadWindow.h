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
    bool confirmBeforeWriting() override;
    bool buildPackage(PackageWriter &writer) override;
    QString memberName() const override;
    void finished() override;

private:
    // The units one and two levels below `office` in the survey database's unit table.
    static int unitsBelow(const QString &office);

    bool m_withoutUnits = false; // the package of an office carries no unit below it
};

} // namespace kv
