#pragma once
// One collection run: the chosen package files in order, each read safely, checked and merged in its own
// transaction. The run stops at the first file that is refused or rolled back; files merged before stay.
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
        Failed,      // a file was refused or rolled back
        YearNotRead, // the year check could not be run ("数据库执行错误")
        YearMissing, // the package's year is not a report year here
    };
    Status status = NothingSelected;
    QString missingYear;
    QList<FileMergeResult> files;
};

class Collector
{
public:
    using Progress = std::function<void(int value, const QString &status)>;

    explicit Collector(PackageKind kind) : m_kind(kind) {}

    // `chosenYear` is used for upward packages whose year cell is empty or 0. `ask` is the error question.
    CollectionOutcome run(const QStringList &paths, const QString &chosenYear, const PackageMerger::Ask &ask,
                          const Progress &progress = {});

private:
    PackageKind m_kind;
};

} // namespace kv
