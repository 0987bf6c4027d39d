#pragma once
// Excel exchange of a unit's declaration: the rescue and protection project lists (laid out as their detail
// tables) and the unit profile with its application reason (laid out as the basic situation table).
//
// Every import is all or nothing: it runs in one transaction on the main connection, and the first invalid cell,
// a repeated project serial or any failing statement leaves the unit's previous projects, texts and profile as
// they were. The workbook passed in is the caller's hidden report component: an import replaces its content.
#include <QString>

namespace kv {

class Workbook;

enum class ProjectKind
{
    Rescue,    // qjbh '0'
    Protection // qjbh '1'
};

// How a button's exchange ended: done, not run (cancelled, declined or not allowed), or failed.
enum class ExcelOutcome
{
    Done,
    NotRun,
    Failed
};

class ProjectExcel
{
public:
    // Workbook rows and columns the import reads (rows and columns from 1).
    static constexpr int FirstProjectRow = 7;
    static constexpr int NumberColumn = 1;
    static constexpr int NameColumn = 2;

    static QString flag(ProjectKind kind)
    {
        return kind == ProjectKind::Rescue ? QStringLiteral("0") : QStringLiteral("1");
    }
    static QString templateName(ProjectKind kind);
    // The serial of a project number: what follows the last "-" of "unit-flag-serial"; without separators, the
    // number without a leading unit code and flag.
    static QString serialOfNumber(const QString &number, const QString &unit, const QString &flag);
    // The file name proposed by the file dialogs, in the installation's OUTFILE folder.
    static QString defaultPath(ProjectKind kind);
    static QString profileDefaultPath();

    // The detail table of the unit's projects of that kind and year, filled into `book`.
    static bool fillDetailTable(Workbook &book, ProjectKind kind, const QString &unit, const QString &year,
                                QString *error = nullptr);
    static bool exportList(Workbook &book, ProjectKind kind, const QString &unit, const QString &year,
                           const QString &path);

    // Replaces the unit's projects of that kind (and, for rescue, their texts) by the workbook's rows. On failure
    // `message` holds the first invalid cell's row message, or stays empty when the workbook could not be read or
    // a statement failed.
    static bool importList(Workbook &book, ProjectKind kind, const QString &path, const QString &unit,
                           const QString &year, QString *message);
    // Updates the unit's profile from a basic situation workbook and saves its application reason; `message`
    // names the first invalid field.
    static bool importProfile(Workbook &book, const QString &path, const QString &unit, const QString &year,
                              QString *message);

    // The buttons "Excel转出" and "Excel转入" of the entry and report windows: file dialog, question and messages.
    // The project import is for the logged-in unit and the current year and needs this year's application reason.
    static ExcelOutcome runExport(Workbook &book, ProjectKind kind, const QString &unit, const QString &year);
    static ExcelOutcome runImport(Workbook &book, ProjectKind kind);
    static bool runProfileImport(Workbook &book);
};

} // namespace kv
