#include "exchange/SurveyUploadWindow.h"

#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "exchange/PackageLayout.h"
#include "exchange/PackageWriter.h"

namespace kv {

SurveyUploadWindow::SurveyUploadWindow(QWidget *parent)
    : UploadWindowBase(QStringLiteral("frm_Tamsel上报"), QStringLiteral("Tamsel上报"), QStringLiteral("wz"), parent)
{
    setStatus(QStringLiteral("数据上报"));
    setProgress(0);
    setFilePath(defaultPath());
}

QString SurveyUploadWindow::defaultPath()
{
    const SessionValues &s = Session();
    return HomePath(QStringLiteral("WZFILE/") + s.CurrentUnitName + s.CurrentUnitCode + QStringLiteral(".wz"));
}

bool SurveyUploadWindow::buildPackage(PackageWriter &writer)
{
    setStatus(QStringLiteral("正在上报项目信息..."));
    if (!writer.buildSurvey(Session().CurrentUnitCode))
        return false;
    setStatus(QStringLiteral("正在保存上报信息..."));
    return true;
}

QString SurveyUploadWindow::memberName() const
{
    return PackageLayout::surveyMember();
}

void SurveyUploadWindow::finished()
{
    ShowMessage(QStringLiteral("上报完成"), 1);
}

} // namespace kv
