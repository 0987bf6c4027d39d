/*
 * Runs one collection over the chosen package files in order. For upward packages the first cell
 * gives the report year; each file is then read and merged by a PackageMerger. A CollectionLog
 * records each merged file through the merger's before-commit hook, and each unmerged file
 * afterwards. The run stops at the first failure that is not a sender refusal, and at once when
 * the year cannot be checked or is not a report year.
 */
#include "exchange/Collector.h"

#include "core/SurveyRegistry.h"
#include "exchange/CollectionLog.h"
#include "exchange/PackageArchive.h"
#include "exchange/PackageLayout.h"
#include "exchange/PackageSheets.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace kv {

namespace {

// Result of checking an upward package's year: NotRead and Missing end the whole run, while
// Malformed refuses only this file.
enum class YearCheck
{
    Ok,
    NotRead,
    Missing,
    Malformed
};

// The report year a package carries in the text of (0, 0) of sheet 0; empty or 0 means the chosen year.
YearCheck packageYear(const QString &cellText, const QString &chosenYear, QString *year)
{
    const QString text = cellText.trimmed();
    // At most nine digits, so toInt cannot overflow, since 999999999 still fits an int; leading
    // zeros pass, and "0000" counts as 0.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (text.isEmpty() || (digits.match(text).hasMatch() && text.toInt() == 0)) {
        *year = chosenYear;
        return IsValidYear(chosenYear) ? YearCheck::Ok : YearCheck::Malformed;
    }
    if (!digits.match(text).hasMatch())
        return YearCheck::Malformed;
    *year = QString::number(text.toInt());
    Recordset rs;
    // A query that cannot run (NotRead) is told apart from one that finds no row (Missing).
    if (!OpenRecordset(rs, QStringLiteral("select * from tblnd where dqnd = ?"), {text.toInt()}))
        return YearCheck::NotRead;
    if (rs.isEmpty())
        return YearCheck::Missing;
    return IsValidYear(*year) ? YearCheck::Ok : YearCheck::Malformed;
}

} // namespace

CollectionOutcome Collector::run(const QStringList &paths, const QString &chosenYear, const PackageMerger::Ask &ask,
                                 const Progress &progress)
{
    CollectionOutcome outcome;
    if (paths.isEmpty())
        return outcome;
    if (m_kind == PackageKind::Survey && !SynchroniseSurveyRegistry(&outcome.error)) {
        outcome.status = CollectionOutcome::RegistryNotSynchronised;
        return outcome;
    }
    CollectionLog log(m_kind, m_receiver);
    if (!log.isReady()) {
        outcome.status = CollectionOutcome::LogNotReady;
        outcome.error = log.error();
        return outcome;
    }
    outcome.status = CollectionOutcome::Completed;
    QString fileName;
    PackageMerger merger(
        m_kind,
        [&ask, &fileName](const QString &detail) {
            // Without an ask callback every question is answered no. fileName is captured by
            // reference, so the prefix names the file the loop is on.
            return ask && ask(QStringLiteral("文件“") + fileName + QStringLiteral("”") + detail);
        },
        m_receiver);
    // The merger calls this before committing a file and gets the log's result back.
    merger.setBeforeCommit([&log](const FileMergeResult &file) { return log.recordMerged(file); });
    const QString member =
        m_kind == PackageKind::Upward ? PackageLayout::upwardMember() : PackageLayout::surveyMember();
    for (const QString &path : paths) {
        fileName = QFileInfo(path).fileName();
        if (progress) {
            progress(0, QStringLiteral("正在收集文件 ") + fileName + QStringLiteral("..."));
            progress(1, QString());
        }
        FileMergeResult file;
        file.fileName = fileName;
        // The package is read as it is decompressed, once to check it and once to merge it: it is never held
        // whole, whatever its size.
        PackageFileSheets sheets(path, member);
        QString yearText;
        sheets.firstCellText(&yearText, &file.error);
        QString year = chosenYear;
        // Survey packages skip the check and merge under chosenYear, as does nothing when the
        // first cell could not be read.
        if (file.error.isEmpty() && m_kind == PackageKind::Upward) {
            switch (packageYear(yearText, chosenYear, &year)) {
            case YearCheck::Ok:
                break;
            case YearCheck::NotRead:
                outcome.status = CollectionOutcome::YearNotRead;
                // These returns leave the current file out of outcome.files and the log, and skip
                // the statistics refresh even if earlier files merged.
                return outcome;
            case YearCheck::Missing:
                outcome.status = CollectionOutcome::YearMissing;
                outcome.missingYear = year;
                return outcome;
            case YearCheck::Malformed:
                file.error = QStringLiteral("上报文件格式不正确：年度无效");
                break;
            }
        }
        if (file.error.isEmpty()) {
            merger.merge(sheets, year, &file, [&progress](int value) {
                if (progress)
                    progress(value, QString());
            });
        }
        // Any unmerged file is logged as refused: a read error, a bad year or a refusal by the
        // merger.
        if (!file.merged)
            log.recordRefused(file);
        outcome.files.append(file);
        if (!file.merged && !file.senderRefused) {
            outcome.status = CollectionOutcome::Failed;
            break;
        }
    }
    // Statistics are refreshed once, in the database this kind writes to, only if some file
    // merged.
    if (std::any_of(outcome.files.cbegin(), outcome.files.cend(), [](const FileMergeResult &f) { return f.merged; }))
        RefreshPlannerStatistics(m_kind == PackageKind::Upward ? Db::Main : Db::Survey);
    // A run in which every file was refused collected nothing.
    if (std::none_of(outcome.files.cbegin(), outcome.files.cend(), [](const FileMergeResult &f) { return f.merged; }))
        outcome.status = CollectionOutcome::Failed;
    return outcome;
}

} // namespace kv
