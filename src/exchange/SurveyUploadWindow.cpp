#include "exchange/SurveyUploadWindow.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/SurveyRegistry.h"
#include "exchange/PackageLayout.h"
#include "exchange/PackageWriter.h"
#include "exchange/UnitScope.h"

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

int SurveyUploadWindow::unitsBelow(const QString &office)
{
    int count = 0;
    for (const UnitCondition &c : UnitScope::conditions(office))
        count +=
            QueryValue(QStringLiteral("select count(*) from tbldw where ") + c.sql, c.values, Db::Survey, 0).toInt();
    return count;
}

// The package of an office carries the items of the units below it as the registry knows them: the survey
// database's unit table is brought in step first. An office package without any unit below would make the
// office above delete the items it holds for them: it is written only when the user wants it.
bool SurveyUploadWindow::confirmBeforeWriting()
{
    m_withoutUnits = false;
    QString error;
    if (!SynchroniseSurveyRegistry(&error)) {
        ShowMessage(QStringLiteral("数据库执行错误：") + error, 0);
        return false;
    }
    const QString unit = Session().CurrentUnitCode;
    if (!IsXUnit(unit) || unitsBelow(unit) > 0)
        return true;
    m_withoutUnits = true;
    return AskYesNo(QStringLiteral("单位信息中本单位没有下级单位，上报文件将不含任何单位的清查项目。是否仍要上报？"));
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
    if (m_withoutUnits)
        ShowMessage(QStringLiteral("上报完成，但上报文件不含任何下级单位的清查项目"), 1);
    else
        ShowMessage(QStringLiteral("上报完成"), 1);
}

} // namespace kv
