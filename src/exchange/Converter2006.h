#pragma once
// Rebuilds the 2006 rescue and protection projects, their work-content notes and the units' application
// reasons from the 2006 reporting tool's cell-by-cell report sheets, into tblxm2006, tblbz2006 and tblly2006 of
// a database of this program. The whole run is one transaction: it completes or changes nothing.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>

namespace kv {

class Legacy2006Source;

struct Conversion2006Outcome
{
    enum Status
    {
        Completed,
        MissingYearTables, // the target has no 2006 tables
        Failed
    };
    Status status = Failed;
    QString error;
    int units = 0;
    int rescueProjects = 0;
    int protectionProjects = 0;
    int notes = 0;
    int reasons = 0;
};

class Converter2006
{
public:
    explicit Converter2006(QSqlDatabase target) : m_target(target) {}

    // `progress(done, total)` after each unit.
    Conversion2006Outcome run(Legacy2006Source &source, const std::function<void(int, int)> &progress = {});

    // The application date as the number yyyymmdd; 0 when missing, empty or not a date.
    static qint64 applicationDateNumber(const QVariant &param4);

private:
    QSqlDatabase m_target;
};

} // namespace kv
