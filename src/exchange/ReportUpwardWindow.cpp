/*
 * Fills in the upward-report hooks of UploadWindowBase. The default .ws path is built from the
 * session's year, unit name and unit code. Survey links are checked over the years UploadChecks
 * names for the current year, and the build forwards the writer's progress and status to the
 * window. The package member name comes from PackageLayout, and once a package is written the
 * window shows a message and closes accepted.
 */
#include "exchange/ReportUpwardWindow.h"

#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "exchange/PackageLayout.h"
#include "exchange/PackageWriter.h"
#include "exchange/UploadChecks.h"

namespace kv {

ReportUpwardWindow::ReportUpwardWindow(QWidget *parent)
    : UploadWindowBase(QStringLiteral("frm_数据上报"), QStringLiteral("数据上报"), QStringLiteral("ws"), parent)
{
    setStatus(QStringLiteral("数据上报"));
    setProgress(0);
    setFilePath(defaultPath());
}

QString ReportUpwardWindow::defaultPath()
{
    const SessionValues &s = Session();
    return HomePath(QStringLiteral("WSFILE/") + s.CurrentYear + s.CurrentUnitName + s.CurrentUnitCode +
                    QStringLiteral(".ws"));
}

bool ReportUpwardWindow::checkBeforePath()
{
    const SessionValues &s = Session();
    // Stops at the first year whose links are incomplete, so the message names that year; for 2009
    // the years 2006 to 2009 are checked in that order.
    for (const QString &year : UploadChecks::surveyLinkYears(s.CurrentYear)) {
        if (!UploadChecks::surveyLinksComplete(s.CurrentUnitCode, year)) {
            ShowMessage(UploadChecks::surveyLinkMessage(s.CurrentYear, year), 0);
            return false;
        }
    }
    return true;
}

bool ReportUpwardWindow::buildPackage(PackageWriter &writer)
{
    const SessionValues &s = Session();
    return writer.buildUpward(s.CurrentUnitCode, s.CurrentYear, s.SBFlag, [this](int value, const QString &status) {
        setProgress(value);
        setStatus(status);
    });
}

QString ReportUpwardWindow::memberName() const
{
    return PackageLayout::upwardMember();
}

void ReportUpwardWindow::finished()
{
    ShowMessage(QStringLiteral("上报完成!"), 1);
    accept();
}

} // namespace kv
