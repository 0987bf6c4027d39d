/*
 * Builds test rows as ordered column and value lists and inserts each one with a single
 * parameterised statement. RowValues keeps the columns and values in two parallel lists.
 * UnitRecord, ProjectRecord and SurveyItemRecord each wrap one RowValues, fill their key columns
 * in the constructor, and offer setters that return the record so calls can be chained before
 * insert. insert picks the table and the target database; insertInto then calls Exec once per
 * database.
 */
#include "support/Fixtures.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "support/TestInstallation.h"

namespace kv::test {

namespace {

// Column names are case-insensitive in SQL.
int columnIndex(const QStringList &columns, const QString &column)
{
    // Linear scan that returns the first case-insensitive match, or -1 when the column has not
    // been set.
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

void RowValues::set(const QString &column, const QVariant &value)
{
    const int at = columnIndex(m_columns, column);
    // Setting a column again, even in another case, overwrites the value in place and keeps the
    // first spelling and position. For example, set("DWMC", x) after set("dwmc", y) replaces index
    // 1.
    if (at >= 0) {
        m_values[at] = value;
        return;
    }
    // Appending to both lists together keeps them the same length, which insertInto relies on to
    // pair each column with its value.
    m_columns << column;
    m_values << value;
}

QVariant RowValues::value(const QString &column) const
{
    const int at = columnIndex(m_columns, column);
    // An unset column yields an invalid QVariant, not an empty string.
    return at >= 0 ? m_values.at(at) : QVariant();
}

bool RowValues::insertInto(const QString &table, Into into) const
{
    // One placeholder per column, so every value is bound rather than spliced into the SQL.
    // Columns dwbm,dwmc,dwlx give "insert into tbldw (dwbm,dwmc,dwlx) values (?,?,?)".
    QStringList marks;
    for (int i = 0; i < m_columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(table, m_columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    // Survey short-circuits past the main insert; Main and Both run it.
    const bool main = into == Into::Survey || Exec(sql, m_values);
    // With Both, the survey insert runs only if the main one succeeded. A failing survey insert
    // leaves the main row in place.
    return main && (into == Into::Main || Exec(sql, m_values, true));
}

namespace {

QVariant orNull(const QString &text)
{
    // A null string becomes an invalid QVariant, which binds as NULL; an empty but non-null string
    // stays an empty string.
    return text.isNull() ? QVariant() : QVariant(text);
}

} // namespace

UnitRecord::UnitRecord(const QString &code, const QString &name)
{
    m_row.set(QStringLiteral("dwbm"), code);
    m_row.set(QStringLiteral("dwmc"), name);
    // The default kind comes from the code: "410101X" gives "1" and "410101" gives "0". A later
    // kind() call overwrites it in place.
    m_row.set(QStringLiteral("dwlx"), code.endsWith(QLatin1Char('X')) ? QStringLiteral("1") : QStringLiteral("0"));
}

UnitRecord &UnitRecord::division(const QString &divisionCode)
{
    return set(QStringLiteral("xzqhbm"), divisionCode);
}

UnitRecord &UnitRecord::upper(const QString &upperUnitCode)
{
    return set(QStringLiteral("sjdwbm"), upperUnitCode);
}

UnitRecord &UnitRecord::kind(const QString &kind)
{
    return set(QStringLiteral("dwlx"), kind);
}

UnitRecord &UnitRecord::level(int level)
{
    return set(QStringLiteral("dwjc"), level);
}

UnitRecord &UnitRecord::password(const QString &plain)
{
    // Stores the result of HashPassword, never the plain text.
    return set(QStringLiteral("mm"), HashPassword(plain));
}

UnitRecord &UnitRecord::passwordHash(const QString &hash)
{
    return set(QStringLiteral("mm"), hash);
}

UnitRecord &UnitRecord::place(const QString &province, const QString &city, const QString &county)
{
    set(QStringLiteral("sheng"), orNull(province));
    set(QStringLiteral("shi"), orNull(city));
    // All three columns are always set, even when null, so all three appear in the statement.
    return set(QStringLiteral("xian"), orNull(county));
}

UnitRecord &UnitRecord::head(const QString &name)
{
    return set(QStringLiteral("fzr"), name);
}

UnitRecord &UnitRecord::set(const QString &column, const QVariant &value)
{
    m_row.set(column, value);
    // Returning the record lets setters be chained in one expression.
    return *this;
}

bool UnitRecord::insert(Into into) const
{
    return m_row.insertInto(QStringLiteral("tbldw"), into);
}

ProjectRecord::ProjectRecord(const QString &year, const QString &unit, int serial, const QString &kind)
    : m_table(YearTable(QStringLiteral("tblxm"), year))
{
    m_row.set(QStringLiteral("xmls"), serial);
    m_row.set(QStringLiteral("qjbh"), kind);
    m_row.set(QStringLiteral("dwbm"), unit);
}

ProjectRecord &ProjectRecord::name(const QVariant &name)
{
    return set(QStringLiteral("xmmc"), name);
}

ProjectRecord &ProjectRecord::method(const QVariant &method)
{
    return set(QStringLiteral("qjfs"), method);
}

ProjectRecord &ProjectRecord::quantity(const QVariant &quantity)
{
    return set(QStringLiteral("sl"), quantity);
}

ProjectRecord &ProjectRecord::amounts(const QVariant &central, const QVariant &provincial, const QVariant &other)
{
    set(QStringLiteral("zysbjf"), central);
    set(QStringLiteral("sjsbjf"), provincial);
    return set(QStringLiteral("qtjf"), other);
}

ProjectRecord &ProjectRecord::approved(const QVariant &provincial, const QVariant &other)
{
    set(QStringLiteral("sjhdsjjf"), provincial);
    return set(QStringLiteral("sjhdqtjf"), other);
}

ProjectRecord &ProjectRecord::finalAmount(const QVariant &amount)
{
    return set(QStringLiteral("ZYZZHDJF"), amount);
}

ProjectRecord &ProjectRecord::finalState(const QVariant &state)
{
    return set(QStringLiteral("ZYZZSHZT"), state);
}

ProjectRecord &ProjectRecord::brief(const QVariant &brief)
{
    return set(QStringLiteral("qjgznrjj"), brief);
}

ProjectRecord &ProjectRecord::textId(const QVariant &id)
{
    return set(QStringLiteral("qjgznr"), id);
}

ProjectRecord &ProjectRecord::surveyItem(const QVariant &serial)
{
    return set(QStringLiteral("TOQCID"), serial);
}

ProjectRecord &ProjectRecord::set(const QString &column, const QVariant &value)
{
    m_row.set(column, value);
    return *this;
}

bool ProjectRecord::insert() const
{
    // Projects always go to the main database only.
    return m_row.insertInto(m_table, Into::Main);
}

SurveyItemRecord::SurveyItemRecord(const QString &unit, int serial, const QString &flag)
{
    m_row.set(QStringLiteral("xmls"), serial);
    m_row.set(QStringLiteral("qjbh"), flag);
    m_row.set(QStringLiteral("dwbm"), unit);
}

SurveyItemRecord &SurveyItemRecord::name(const QVariant &name)
{
    return set(QStringLiteral("xmmc"), name);
}

SurveyItemRecord &SurveyItemRecord::year(const QVariant &year)
{
    return set(QStringLiteral("nd"), year);
}

SurveyItemRecord &SurveyItemRecord::counts(const QVariant &total, const QVariant &toRescue, const QVariant &rescued,
                                           const QVariant &remaining)
{
    set(QStringLiteral("DAZL"), total);
    set(QStringLiteral("YNQJSL"), toRescue);
    set(QStringLiteral("YIQJSL"), rescued);
    return set(QStringLiteral("DQJSL"), remaining);
}

SurveyItemRecord &SurveyItemRecord::amounts(const QVariant &central, const QVariant &provincial, const QVariant &other)
{
    set(QStringLiteral("ZYSBJF"), central);
    set(QStringLiteral("SJSBJF"), provincial);
    return set(QStringLiteral("QTJF"), other);
}

SurveyItemRecord &SurveyItemRecord::set(const QString &column, const QVariant &value)
{
    m_row.set(column, value);
    return *this;
}

bool SurveyItemRecord::insert() const
{
    // The survey table has one fixed name with no year, and rows go only to the survey database.
    return m_row.insertInto(QStringLiteral("tblxm"), Into::Survey);
}

} // namespace kv::test
