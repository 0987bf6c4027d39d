#pragma once
// The project lists of frm_按行政区划统计窗口 (分省发文表, 审核过程情况统计表): which projects of a division's area a
// review stage and state select, as a statement with bound values, and the row keys of the list. No widgets: the
// window reads its controls and hands the choices over.
#include "core/DivisionUnits.h"
#include "reports/ReportProgress.h"
#include "reports/ReportQuery.h"
#include "reports/StatisticalFill.h"

#include <QString>
#include <QStringList>

namespace kv {

// Which review the state refers to: the central expert review, the central approval, or both of them.
enum class StageMode
{
    None = 0,    // neither chosen: the window refuses to query
    Expert = 1,  // ZYZJSFZC / ZYZJSHZT
    Central = 2, // ZYSFZC / ZYZZSHZT
    Both = 3,    // expert and central
    Either = 4,  // expert or central
};

// The two fixed states of the state list; every other state is a ZT of tblshzt.
inline const QString UnreviewedState = QStringLiteral("未审核");
inline const QString SupportedState = QStringLiteral("本年度支持项");

// Mode 1 for the expert review alone, 2 for the central alone; both ticked: 3 with "与", 4 with "或".
StageMode StageModeOf(bool expert, bool central, bool orRelation);

// The condition that follows the area's conditions, " and …", with the state as a bound value. A project not
// yet reviewed holds NULL or '' in the flag column (new rows get ''); both count as unreviewed.
SqlSelection ReviewStateCondition(StageMode mode, const QString &state);

// The projects of the division's area and plan category in `year` that the stage and state select, with the
// unit's name and division, ordered by division, unit and serial number.
ReportQuery ProjectListQuery(const QString &divisionCode, const QString &year, StageMode mode, const QString &state);

// The placeholders of a list row: 【XMLS】 (unit-kind-serial), 【DWMC】, 【XMMC】, 【QJBH】 ("抢救"/"保护"),
// 【SL】, 【SJHDZYJF】, 【ZJHDJF】, 【ZYZZHDJF】 (numbers, NULL as 0).
FieldSet ProjectListRowKeys();

// The choices of the state list: the two fixed states, then the states of tblshzt in their order.
QStringList ReviewStateChoices();

struct ProjectListRequest
{
    QString templateName;
    QString year;
    QStringList divisionCodes;
    QStringList divisionNames;
    StageMode mode = StageMode::None;
    QString state;
    ReportProgress progress;
};

// One sheet per division, labelled with its name. Returns a StatisticalFillCode.
int FillProjectList(Workbook &workbook, const ProjectListRequest &request, QString *error = nullptr);

} // namespace kv
