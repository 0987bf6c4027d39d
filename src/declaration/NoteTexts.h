#pragma once
// The long texts of a declaration in the year's note table tblbz{year}, and the two kinds of row that refer to
// them one per unit: the application reason (tblly{year}) and the same-level opinions (tbltjdashyj{year},
// tbltjczshyj{year}). Every text is read and written under the unit it belongs to.
#include <QString>

namespace kv {

// A note row addressed by identifier and unit.
QString ReadNote(const QString &year, const QString &unitCode, qint64 id, bool *found = nullptr);
// Inserts or replaces the text of the note; run inside the caller's transaction.
bool WriteNote(const QString &year, const QString &unitCode, qint64 id, const QString &text);

struct ReasonText
{
    bool exists = false;
    QString text;
    QString date; // sqsj, yyyymmdd
};

ReasonText ReadReason(const QString &year, const QString &unitCode);
// The first save creates the note and the reason row dated `today` (yyyymmdd); a later one replaces the text only.
// `created` tells which happened. One transaction.
bool SaveReason(const QString &year, const QString &unitCode, const QString &text, const QString &today,
                bool *created = nullptr);

enum class OpinionKind
{
    Archive, // 同级档案部门: tbltjdashyj
    Finance  // 同级财政部门: tbltjczshyj
};

struct OpinionTable
{
    QString table;        // base name
    QString idColumn;     // identifier of the opinion text
    QString personColumn; // person in charge
    QString dateColumn;   // date of the first save
    QString windowName;
    QString caption;
};

OpinionTable OpinionTableOf(OpinionKind kind);

struct OpinionText
{
    bool exists = false;
    QString text;
    QString person;
    QString date;
};

OpinionText ReadOpinion(OpinionKind kind, const QString &year, const QString &unitCode);
// As SaveReason: the first save dates the row, a later one replaces the text and the person only.
bool SaveOpinion(OpinionKind kind, const QString &year, const QString &unitCode, const QString &person,
                 const QString &text, const QString &today);

} // namespace kv
