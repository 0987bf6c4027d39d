#pragma once
// How a report fills its placeholders, described as data: each rule names the placeholder, the query column
// (or a computed value) and how the value is written. A report window states its tables as lists of rules:
//
//     const QList<FieldRule> cover = {
//         FieldRule::text(u"【TBLDW!SHENG】"_s, u"sheng"_s),
//         FieldRule::date(u"【TBLLY!SQSJ】"_s, u"sqsj"_s, FieldRule::CoverDayWord),
//     };
//
// and hands them to the fills (UnitTableFill.h, StatisticalFill.h).
#include "core/Recordset.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace kv {

class Workbook;

enum class ValueKind
{
    Text,   // set-text
    Number, // set-number, shown with the cell's number format
    Date,   // YYYYMMDD written as text "YYYY 年 MM 月 DD" + day word
};

// What a missing (NULL) value becomes.
enum class NullPolicy
{
    Empty,          // the cell text becomes "" (unit tables)
    ZeroForNumbers, // numbers become 0, texts "" (statistical fill)
};

struct FieldRule
{
    static inline const QString CoverDayWord = QStringLiteral(" 日 ");
    static inline const QString OpinionDayWord = QStringLiteral(" 日");

    QString placeholder; // the whole cell text that is replaced, e.g. "【TBLXM!XMMC】"
    QString column;      // the query column the value comes from
    ValueKind kind = ValueKind::Text;
    int decimals = -1;              // >= 0: decimal places set on the cell before a number is written
    bool keep = false;              // the placeholder text is kept as the cell's annotation
    bool longText = false;          // alignment 2 before the text is written, font fitting after it
    bool fitFont = false;           // font fitting after the text is written
    bool trim = false;              // the text is trimmed before it is written
    bool nullAsZero = false;        // a NULL number is written as 0 even in unit tables
    QString dayWord = CoverDayWord; // Date: what follows the day
    // A value computed from the current record instead of `column` (project numbers, look-ups).
    std::function<QVariant(const Recordset &)> compute;

    static FieldRule text(const QString &placeholder, const QString &column);
    static FieldRule number(const QString &placeholder, const QString &column, int decimals = -1);
    static FieldRule date(const QString &placeholder, const QString &column, const QString &dayWord);
    static FieldRule computed(const QString &placeholder, ValueKind kind,
                              std::function<QVariant(const Recordset &)> compute);

    // Modifiers, chained after a builder: FieldRule::text(...).kept().fitted().
    FieldRule kept() const;
    FieldRule fitted() const;
    FieldRule asLongText() const;
    FieldRule trimmed() const;
    FieldRule zeroWhenNull() const;
    FieldRule withDecimals(int places) const;

    // The rule's value for the current record (invalid when the column is unknown).
    QVariant valueOf(const Recordset &record) const;
};

// The rules of one report, looked up by cell text.
class FieldSet
{
public:
    FieldSet() = default;
    FieldSet(const QList<FieldRule> &rules);
    FieldSet(std::initializer_list<FieldRule> rules) : FieldSet(QList<FieldRule>(rules)) {}

    // The rule whose placeholder equals `cellText`, or nullptr.
    const FieldRule *find(const QString &cellText) const;
    bool isEmpty() const { return m_rules.isEmpty(); }
    const QList<FieldRule> &rules() const { return m_rules; }

private:
    QList<FieldRule> m_rules;
    QHash<QString, int> m_index;
};

// "20090315" → "2009 年 03 月 15" + dayWord. An empty text stays empty.
QString FormatYmdDate(const QString &yyyymmdd, const QString &dayWord);

// Writes the rule's value for the current record into a cell, by the rules of the fills: NULL as the policy
// says (no annotation then); otherwise the annotation when kept, alignment 2 for long texts, the text, number
// or date, then font fitting where asked.
void WriteField(Workbook &workbook, int column, int row, int sheet, const FieldRule &rule, const Recordset &record,
                NullPolicy nulls = NullPolicy::Empty);

} // namespace kv
