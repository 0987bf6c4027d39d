#include "exchange/SurveyCollectionWindow.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Session.h"

namespace kv {

SurveyCollectionWindow::SurveyCollectionWindow(QWidget *parent)
    : CollectionWindowBase(PackageKind::Survey, QStringLiteral("frm_Tamsel收集"), QStringLiteral("Tamsel收集"),
                           QStringLiteral("cmdOK"), parent)
{
}

void SurveyCollectionWindow::reloadApplicationDate()
{
    const SessionValues &s = Session();
    if (IsXUnit(s.CurrentUnitCode))
        return;
    const QString table = YearTable(QStringLiteral("tblly"), s.CurrentYear);
    Recordset rs;
    if (!table.isEmpty() &&
        OpenRecordset(rs, QStringLiteral("select sqsj from ") + table + QStringLiteral(" where dwbm = ?"),
                      {s.CurrentUnitCode}, Db::Survey) &&
        !rs.isEmpty())
        Session().ApplicationDate = rs.text(QStringLiteral("sqsj"));
}

} // namespace kv
