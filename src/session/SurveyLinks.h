#pragma once
// Links of the rescue projects of earlier years (2006–2008) to the survey items of their unit: the links that
// were not made when those projects were declared.
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

struct SurveyLinkRow
{
    int serial = 0;
    QString projectName;
    QString surveyItem; // the item's code, or the bracket form "[code]name" as typed or picked
};

// The years a link can be made in: listed years from 2006 up to the current year whose project table exists.
QStringList SurveyLinkYears();
// The units whose links the logged-in unit maintains: itself, and for an office every unit below it.
QStringList SurveyLinkUnits();
// The unit's rescue projects of the year in serial order; false when the year's table cannot be read.
bool LoadSurveyLinks(const QString &year, const QString &unitCode, QList<SurveyLinkRow> *rows);
// The unit's survey items in the bracket form "[code]name", for picking.
QStringList SurveyItemChoices(const QString &unitCode);
// The first refusal among the rows (characters that are not allowed, an item chosen for two rows), or "".
QString CheckSurveyLinks(const QList<SurveyLinkRow> &rows);
// Stores every row's item code in one transaction.
bool SaveSurveyLinks(const QString &year, const QString &unitCode, const QList<SurveyLinkRow> &rows);

} // namespace kv
