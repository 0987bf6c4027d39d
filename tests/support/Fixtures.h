#pragma once
// Builders for the rows tests put into an installation: units, projects of a year and survey items. A test names
// the columns it cares about; every other column keeps its table default. Every value is bound.
//
//     QVERIFY(UnitRecord("410101", "郑州市档案馆").division("410100").password("123").insert());
//     QVERIFY(ProjectRecord("2009", "410101", 1).name("修复项目").amounts(12.5, 3, 0.75).insert());
//     QVERIFY(SurveyItemRecord("410101", 1).name("民国档案").year(2009).insert());
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv::test {

// Which database a row goes into.
enum class Into
{
    Main,
    Survey,
    Both
};

// The columns and values of one row, in the order they were set (a column set again keeps its place).
class RowValues
{
public:
    void set(const QString &column, const QVariant &value);
    QVariant value(const QString &column) const;
    // Inserts the row into `table`; false with the statement's error printed.
    bool insertInto(const QString &table, Into into) const;

private:
    QStringList m_columns;
    QVariantList m_values;
};

// A unit of tbldw: kind "1" for a code ending in X (an office), "0" otherwise, unless kind() says otherwise.
class UnitRecord
{
public:
    UnitRecord(const QString &code, const QString &name);
    UnitRecord &division(const QString &divisionCode); // xzqhbm
    UnitRecord &upper(const QString &upperUnitCode);   // sjdwbm ("0" at the top)
    UnitRecord &kind(const QString &kind);             // dwlx
    UnitRecord &level(int level);                      // dwjc
    UnitRecord &password(const QString &plain);        // mm, hashed as the program stores it
    UnitRecord &passwordHash(const QString &hash);     // mm as given
    // sheng, shi, xian: a null text leaves the column NULL.
    UnitRecord &place(const QString &province, const QString &city = {}, const QString &county = {});
    UnitRecord &head(const QString &name); // fzr
    UnitRecord &set(const QString &column, const QVariant &value);
    bool insert(Into into = Into::Main) const;

private:
    RowValues m_row;
};

// A project of tblxm<year> in the main database, addressed by its three key columns.
class ProjectRecord
{
public:
    ProjectRecord(const QString &year, const QString &unit, int serial, const QString &kind = QStringLiteral("0"));
    ProjectRecord &name(const QVariant &name);         // xmmc
    ProjectRecord &method(const QVariant &method);     // qjfs
    ProjectRecord &quantity(const QVariant &quantity); // sl
    // Requested amounts: zysbjf, sjsbjf, qtjf.
    ProjectRecord &amounts(const QVariant &central, const QVariant &provincial, const QVariant &other);
    // Amounts approved by the province: sjhdsjjf, sjhdqtjf.
    ProjectRecord &approved(const QVariant &provincial, const QVariant &other);
    ProjectRecord &finalAmount(const QVariant &amount); // ZYZZHDJF
    ProjectRecord &finalState(const QVariant &state);   // ZYZZSHZT
    ProjectRecord &brief(const QVariant &brief);        // qjgznrjj
    ProjectRecord &textId(const QVariant &id);          // qjgznr, the bm of its tblbz row
    ProjectRecord &surveyItem(const QVariant &serial);  // TOQCID, the survey item it came from
    ProjectRecord &set(const QString &column, const QVariant &value);
    bool insert() const;

private:
    QString m_table;
    RowValues m_row;
};

// A survey item of tblxm in the survey database.
class SurveyItemRecord
{
public:
    SurveyItemRecord(const QString &unit, int serial, const QString &flag = QStringLiteral("0")); // qjbh
    SurveyItemRecord &name(const QVariant &name);                                                 // xmmc
    SurveyItemRecord &year(const QVariant &year);                                                 // nd
    // DAZL, YNQJSL, YIQJSL, DQJSL: all files, to rescue, rescued, still to rescue.
    SurveyItemRecord &counts(const QVariant &total, const QVariant &toRescue, const QVariant &rescued,
                             const QVariant &remaining);
    // ZYSBJF, SJSBJF, QTJF.
    SurveyItemRecord &amounts(const QVariant &central, const QVariant &provincial, const QVariant &other);
    SurveyItemRecord &set(const QString &column, const QVariant &value);
    bool insert() const;

private:
    RowValues m_row;
};

} // namespace kv::test
