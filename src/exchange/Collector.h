#pragma once
// One collection run: the chosen package files in order, each read safely, checked and merged in its own
// transaction. A package whose sender is not below the collecting office is refused and the run goes on with
// the next file; at any other file that is refused or rolled back the run stops; files merged before stay.
// Before survey packages are merged, the survey database's unit table is brought in step with the registry.
// Windows show what the outcome says; the kill tests run it without a window.
#include "exchange/PackageMerger.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kv {

struct CollectionOutcome
{
    enum Status
    {
        NothingSelected,
        Completed,
        Failed,                  // a file was refused or rolled back
        YearNotRead,             // the year check could not be run ("数据库执行错误")
        YearMissing,             // the package's year is not a report year here
        RegistryNotSynchronised, // the survey unit table could not be brought in step ("数据库执行错误")
        LogNotReady,             // the collection log cannot be written ("数据库执行错误")
    };
    Status status = NothingSelected;
    QString missingYear;
    QString error;
    QList<FileMergeResult> files;
};

class Collector
{
public:
    using Progress = std::function<void(int value, const QString &status)>;

    // `receivingUnit`: the collecting office, the logged-in unit.
    Collector(PackageKind kind, const QString &receivingUnit) : m_kind(kind), m_receiver(receivingUnit) {}

    // `chosenYear` is used for upward packages whose year cell is empty or 0. `ask` is the error question; its
    // detail names the file, the sheet, the row and the cause.
    CollectionOutcome run(const QStringList &paths, const QString &chosenYear, const PackageMerger::Ask &ask,
                          const Progress &progress = {});

private:
    PackageKind m_kind;
    QString m_receiver;
};

} // namespace kv
