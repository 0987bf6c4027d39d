#pragma once
// Builds the workbook of a package from the database: the upward package (unit, projects, reasons, opinions,
// notes and, in 2009, the history years) and the survey package (the items). Reading only; the database is
// never changed. A query that fails makes the whole build fail: a package with a silently empty sheet would
// wipe the unit's rows at the receiver.
#include "core/Database.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

namespace kv {

class Workbook;

struct SheetQuery
{
    QString sql;
    QVariantList values;
};

class PackageWriter
{
public:
    // Called before each sheet is filled: the progress value and the status text.
    using Progress = std::function<void(int value, const QString &status)>;

    explicit PackageWriter(Workbook &workbook);
    ~PackageWriter();

    // Streaming: the builds below fill only each sheet's first row (headings, type codes, unit code) and save()
    // then writes the rows from the queries into the file as they are read, never holding them all. The
    // package is the same; the database is read in one snapshot from the build to the end of save().
    void setStreaming(bool streaming) { m_streaming = streaming; }

    // The upward package of `unitCode` for `year`; `sbFlag` leaves out projects whose SFZC is "0".
    bool buildUpward(const QString &unitCode, const QString &year, bool sbFlag, const Progress &progress = {});
    // The survey package of `unitCode` (the survey items carry their own year).
    bool buildSurvey(const QString &unitCode);
    // Saves the workbook as `member` inside the archive `archivePath` (atomically).
    bool save(const QString &archivePath, const QString &member);

    QString errorString() const { return m_error; }

private:
    class StreamedRows;
    struct StreamedSheet
    {
        QList<SheetQuery> queries;
        Db db = Db::Main;
        int rowCount = 0; // the rows written, the first included
        int counted = 0;  // the data rows among them
    };
    bool countRows(const SheetQuery &query, Db db, int *count);
    // Fills one table sheet from `queries` run in turn on `db`, rows numbered on across the queries.
    bool fillTableSheet(int sheet, const QString &label, const QString &table, const QList<SheetQuery> &queries,
                        const QString &unitCode, Db db);

    Workbook &m_workbook;
    QString m_error;
    bool m_streaming = false;
    QHash<int, StreamedSheet> m_streamed;
    std::unique_ptr<Transaction> m_snapshot;
};

} // namespace kv
