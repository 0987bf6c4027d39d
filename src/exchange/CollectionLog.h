#pragma once
// The collection log of an office: one row per package file a collection merged or refused, with the rows per
// table, kept in the main database only (packages never carry it). A merged file's row is written inside the
// merge's own transaction, so that the log never claims data that was rolled back, and never misses data that
// was kept. Survey packages merge on the survey connection: for the length of a collection the main file is
// attached there, so that the log row joins the same transaction.
#include "exchange/PackageMerger.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

struct CollectionLogEntry
{
    QString fileName;
    QString unitCode; // sending unit
    QString year;     // report year of an upward package; empty for a survey package
    QDateTime time;
    QList<TableMergeResult> tables;
};

// How a unit below the office stands in a chosen year: the last package collected that carried its rows (its own,
// or for a unit two levels below, its office's).
struct UnitReportingStatus
{
    QString unitCode;
    QString unitName;
    QString upperUnitCode;
    int level = 1; // 1 or 2 levels below the office
    bool reported = false;
    CollectionLogEntry last; // valid when reported
};

class CollectionLog
{
public:
    // Ready for one collection on the connection `kind` merges on: the tables exist and, for survey packages, the
    // main file is attached to the survey connection. Undone by the destructor.
    CollectionLog(PackageKind kind, const QString &receivingUnit);
    ~CollectionLog();
    CollectionLog(const CollectionLog &) = delete;
    CollectionLog &operator=(const CollectionLog &) = delete;
    bool isReady() const { return m_ready; }
    QString error() const { return m_error; }

    // Inside the merge's open transaction: the merged file with its rows per table.
    bool recordMerged(const FileMergeResult &file);
    // After a file was refused or rolled back, on its own: the outcome in words.
    bool recordRefused(const FileMergeResult &file);

    // The log's tables in the main database (created when missing).
    static bool ensureTables();
    // The units one and two levels below `office` in the unit registry, in code order, with the last package of
    // `kind` collected for `year` (survey packages carry no year: the last one collected).
    static QList<UnitReportingStatus> reportingStatus(const QString &office, PackageKind kind, const QString &year,
                                                      bool *ok = nullptr);
    // The sheet labels of a kind's packages, in package order (the columns of the status table).
    static QStringList tableLabels(PackageKind kind);

private:
    bool record(const FileMergeResult &file, bool merged, const QString &outcome);

    PackageKind m_kind;
    QString m_receiver;
    bool m_ready = false;
    bool m_attached = false;
    QString m_error;
};

} // namespace kv
