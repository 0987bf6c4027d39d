#pragma once
// Projects a unit declares again: the current year's projects that also exist in an earlier report year, and
// the earlier-year records of one project. A project is the same project when its unit code, kind (qjbh) and
// serial number (xmls) are equal. No widgets.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv {

class Workbook;

struct RepeatedProjectRow
{
    QString unit;   // dwbm
    QString kind;   // qjbh
    QString serial; // xmls
    QString year;   // the report year the record belongs to
    QString unitName;
    QString projectName;
    QString applied; // sqsj
    QString kindName;
    // zysbjf, sjsbjf, qtjf, sjhdzyjf, sjhdsjjf, sjhdqtjf, zjhdjf, zyzzhdjf; an invalid QVariant for NULL.
    QList<QVariant> amounts;

    // "dwbm-qjbh-xmls", as the lists show the key.
    QString key() const { return unit + QLatin1Char('-') + kind + QLatin1Char('-') + serial; }
};

class RepeatedProjects
{
public:
    // The report years from 2006 up to the year before `currentYear` whose project tables exist.
    static QStringList earlierYears(const QString &currentYear);
    // The unit's projects of `currentYear` that also exist in one of the earlier years, by kind and serial.
    // Empty without earlier years. False when a statement failed.
    static bool repeatedProjects(const QString &unit, const QString &currentYear, QList<RepeatedProjectRow> *rows);
    // Every earlier-year record of the project, one per year in which it exists, by year.
    static bool earlierRecords(const QString &unit, const QString &kind, const QString &serial,
                               const QString &currentYear, QList<RepeatedProjectRow> *rows);
    // Opens 重复项目列表.cll into `book` (header row and column hidden, model row 3 hidden) and appends one row
    // per record after it.
    static bool fillList(Workbook &book, const QList<RepeatedProjectRow> &rows, QString *error = nullptr);
    // The first sheet row fillList() writes records to.
    static int firstListRow();
};

} // namespace kv
