#pragma once
// The quantity statistics of the survey: one sheet per chosen division, one block per unit with a row per survey
// item that passes the filters and a "小计" row, the achievements of the approved projects linked to each item
// beside its surveyed figures, and the grand total of the template.
#include "core/Recordset.h"
#include "reports/ReportProgress.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace kv {

class Workbook;

struct SurveyStatisticsRequest
{
    QString templateName = QStringLiteral("Korvath数量统计表.cll");
    QString year;
    QStringList divisionCodes;
    QStringList divisionNames; // as many as codes, same order
    QString serialFilter;      // part of the item serial; empty: all
    QString nameFilter;        // part of the item name; empty: all
    ReportProgress progress;
};

// The statements of the fill, exposed so that their cost can be measured on their own.
// Survey items up to the year that pass the filters, ordered by unit and serial.
bool OpenSurveyItems(Recordset &items, const SurveyStatisticsRequest &request);
// Sums of the approved rescue projects ("同意立项", "同意调整后立项") per unit and linked item.
bool OpenSurveyAchievements(Recordset &achievements);
// Units of a division's area with the division's plan category (every unit for the central code "000000").
bool OpenDivisionUnits(Recordset &units, const QString &divisionCode);
// Codes of the units with survey items up to the year, whatever the filters.
bool OpenUnitsWithItems(QSet<QString> &units, const QString &year);

// Fills `workbook` from the template. False when the template cannot be opened or a statement fails; `error`
// then says which.
bool FillSurveyStatistics(Workbook &workbook, const SurveyStatisticsRequest &request, QString *error = nullptr);

// Colour numbers of [cellColor] used by the filled table.
inline constexpr int kItemColour = 1;        // surveyed figures of an item
inline constexpr int kSubtotalColour = 2;    // the unit's "小计" row
inline constexpr int kAchievementColour = 3; // what the linked approved projects achieved

} // namespace kv
