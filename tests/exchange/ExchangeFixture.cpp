/*
 * Fills the main and survey databases with a fixed set of units, projects, reasons, opinions,
 * notes and survey items through the record builders, and reads tables back as sorted row texts or
 * one SHA-256 digest so a test can compare data before and after an operation. Each insert helper
 * returns false at the first failed insert. Rows are rendered cell by cell so that a NULL and a
 * double that changed in its last digits both alter the comparison. The package writers build an
 * upward or survey package on a fresh Workbook and save it under the member name PackageLayout
 * gives, warning with the writer's error text on failure.
 */
#include "ExchangeFixture.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "exchange/PackageLayout.h"
#include "exchange/PackageWriter.h"
#include "support/Fixtures.h"
#include "support/TestInstallation.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kv::test {

// Every unit gets the same place, password hash, head and figures, so units differ only by code,
// name, parent, division and level; Into::Both writes the row into both databases.
bool InsertUnit(const QString &code, const QString &name, const QString &parent, const QString &division, int level)
{
    return UnitRecord(code, name)
        .division(division)
        .upper(parent)
        .level(level)
        .place(QStringLiteral("河南省"), QStringLiteral("郑州市"))
        .passwordHash(QStringLiteral("$argon2id$hash"))
        .head(QStringLiteral("张三"))
        .set(QStringLiteral("lxdh"), QStringLiteral("0371-1234567"))
        .set(QStringLiteral("txdz"), QStringLiteral("郑州市金水路1号"))
        .set(QStringLiteral("kfjzmj"), 1200.5)
        .set(QStringLiteral("symj"), 980.25)
        .set(QStringLiteral("gcdazl"), 35000)
        .set(QStringLiteral("gjzddas"), 120)
        .insert(Into::Both);
}

bool InsertHierarchy()
{
    // The && chain stops at the first failed insert, leaving earlier units in place. The
    // province's parent is "0"; the city's filling unit shares the city's division and level 2,
    // and both county units share the county's division and level 3.
    return InsertUnit(Province, QStringLiteral("河南省档案局"), QStringLiteral("0"), QStringLiteral("410000"), 1) &&
           InsertUnit(City, QStringLiteral("郑州市档案局"), Province, QStringLiteral("410100"), 2) &&
           InsertUnit(CityUnit, QStringLiteral("郑州市档案馆"), City, QStringLiteral("410100"), 2) &&
           InsertUnit(County, QStringLiteral("中原区档案局"), City, QStringLiteral("410102"), 3) &&
           InsertUnit(CountyUnitA, QStringLiteral("中原区档案馆"), County, QStringLiteral("410102"), 3) &&
           InsertUnit(CountyUnitB, QStringLiteral("中原区城建档案馆"), County, QStringLiteral("410102"), 3) &&
           InsertUnit(OtherCity, QStringLiteral("开封市档案局"), Province, QStringLiteral("410200"), 2) &&
           InsertUnit(OtherUnit, QStringLiteral("开封市档案馆"), OtherCity, QStringLiteral("410200"), 2);
}

bool InsertProject(const QString &year, const QString &unit, int serial, const QString &kind, const QVariant &toqcid,
                   const QVariant &sfzc, const QString &method)
{
    // Amounts follow the serial: serial 2 gives base 2.5, a second amount of 1.25, quantity 200,
    // text id 1002 and the name "项目<unit>-2".
    const double base = serial * 1.25;
    // The brief holds a comma, one column is set to an empty string and approved() gets a null
    // second value, so empty text and NULL both travel through the package.
    return ProjectRecord(year, unit, serial, kind)
        .name(QStringLiteral("项目%1-%2").arg(unit).arg(serial))
        .set(QStringLiteral("sqsj"), QStringLiteral("2009-03-01"))
        .set(QStringLiteral("sszq"), 12)
        .method(method)
        .quantity(100 * serial)
        .set(QStringLiteral("zjsb"), 3)
        .amounts(base, base / 2, 0.1)
        .set(QStringLiteral("sjhdzyjf"), base)
        .approved(0.3, QVariant())
        .brief(QStringLiteral("简述,含逗号"))
        .textId(serial + 1000)
        .set(QStringLiteral("SFZC"), sfzc)
        .set(QStringLiteral("SJZJSHZT"), QStringLiteral("同意立项"))
        .set(QStringLiteral("ZYZJSHYJ"), QStringLiteral("意见"))
        .set(QStringLiteral("ZJHDJF"), 1.5)
        .finalAmount(2.25)
        .set(QStringLiteral("ZYSFZC"), QStringLiteral("1"))
        .finalState(QStringLiteral("同意立项"))
        .set(QStringLiteral("ZYZJSFZC"), QStringLiteral(""))
        .surveyItem(toqcid)
        .insert();
}

bool InsertUnitData(const QString &year, const QString &unit, int projects, const QString &tag)
{
    // Projects are numbered 1 to `projects` and use the header's defaults for kind, survey item
    // link, SFZC and method.
    for (int i = 1; i <= projects; ++i)
        if (!InsertProject(year, unit, i))
            return false;
    // Values are bound by position, so they must follow the tables' column order. The reason's day
    // is projects % 9 + 1, e.g. 3 projects give "2009-03-04"; the second opinion's date is NULL,
    // and the first of the two notes holds a newline.
    return Exec(QStringLiteral("insert into ") + YearTable(QStringLiteral("tblly"), year) +
                    QStringLiteral(" values (?,?,?)"),
                {unit, 1, QStringLiteral("2009-03-0") + QString::number(projects % 9 + 1)}) &&
           Exec(QStringLiteral("insert into ") + YearTable(QStringLiteral("tbltjdashyj"), year) +
                    QStringLiteral(" values (?,?,?,?)"),
                {unit, 2, QStringLiteral("李四") + tag, QStringLiteral("2009-04-01")}) &&
           Exec(QStringLiteral("insert into ") + YearTable(QStringLiteral("tbltjczshyj"), year) +
                    QStringLiteral(" values (?,?,?,?)"),
                {unit, 3, QStringLiteral("王五") + tag, QVariant()}) &&
           Exec(QStringLiteral("insert into ") + YearTable(QStringLiteral("tblbz"), year) +
                    QStringLiteral(" values (?,?,?)"),
                {1, unit, QStringLiteral("申请理由：多行\n文本") + tag}) &&
           Exec(QStringLiteral("insert into ") + YearTable(QStringLiteral("tblbz"), year) +
                    QStringLiteral(" values (?,?,?)"),
                {2, unit, QStringLiteral("档案意见") + tag});
}

bool InsertSurveyItem(const QString &unit, int serial, const QString &tag, const QVariant &nd)
{
    // The name joins the prefix, `tag` and the serial; the first count is 5000 + serial and the
    // third amount is NULL.
    return SurveyItemRecord(unit, serial)
        .name(QStringLiteral("清查项目") + tag + QString::number(serial))
        .counts(5000 + serial, 300, 100, 200)
        .amounts(12.5, 3.75, QVariant())
        .year(nd)
        .insert();
}

namespace {

// The current row of `q` as one text: NULL as "∅", doubles with every digit.
QString RowText(const QSqlQuery &q)
{
    QStringList cells;
    for (int i = 0; i < q.record().count(); ++i) {
        const QVariant v = q.value(i);
        // Cells appear in column order of the select, so row texts compare only between tables of
        // the same layout; marking NULL keeps it apart from an empty string.
        cells << (v.isNull()                        ? QStringLiteral("∅")
                  : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                    : v.toString());
    }
    return cells.join(QLatin1Char('|'));
}

bool SavePackage(PackageWriter &writer, bool built, const QString &path, const QString &member)
{
    // save() is tried only when the build succeeded; either failure logs the writer's
    // errorString().
    if (built && writer.save(path, member))
        return true;
    qWarning() << "package not written:" << writer.errorString();
    return false;
}

} // namespace

QStringList Rows(const QString &table, const QStringList &units, bool survey)
{
    QStringList out;
    // One placeholder per unit, e.g. three units give "?,?,?", each bound in turn below.
    QSqlQuery q(Connection(survey ? Db::Survey : Db::Main));
    QString marks;
    for (int i = 0; i < units.size(); ++i)
        marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    if (!q.prepare(QStringLiteral("select * from ") + table + QStringLiteral(" where dwbm in (") + marks +
                   QStringLiteral(")"))) {
        qWarning() << "cannot read" << table;
        // A one-item "<error>" list makes a comparison fail visibly instead of matching an empty
        // result.
        return {QStringLiteral("<error>")};
    }
    for (const QString &u : units)
        q.addBindValue(u);
    q.exec();
    while (q.next())
        out << RowText(q);
    // Sorting removes any dependence on the order the rows were inserted or read.
    out.sort();
    return out;
}

QString Digest(const QStringList &tables, bool survey)
{
    // Each table adds its name and then its sorted rows joined by newlines, in the order `tables`
    // lists them; a table whose select fails also adds "missing <name>", so it differs from an
    // empty table.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &t : tables) {
        QSqlQuery q(Connection(survey ? Db::Survey : Db::Main));
        if (!q.exec(QStringLiteral("select * from ") + t))
            hash.addData(QByteArray("missing ") + t.toUtf8());
        QStringList rows;
        while (q.next())
            rows << RowText(q);
        rows.sort();
        hash.addData(t.toUtf8());
        hash.addData(rows.join(QLatin1Char('\n')).toUtf8());
    }
    return QString::fromLatin1(hash.result().toHex());
}

QStringList YearTables(const QString &year)
{
    // The unit table carries no year; the five other tables are named for `year` by YearTable.
    QStringList out{QStringLiteral("tbldw")};
    for (const char *base : {"tblxm", "tblly", "tbltjdashyj", "tbltjczshyj", "tblbz"})
        out << YearTable(QString::fromLatin1(base), year);
    return out;
}

QMap<QString, QStringList> Snapshot(const QStringList &units, const QString &year)
{
    // Rows are read from the main database only.
    QMap<QString, QStringList> out;
    for (const QString &t : YearTables(year))
        out[t] = Rows(t, units);
    return out;
}

bool WriteUpwardPackage(const QString &unit, const QString &year, const QString &path, bool sbFlag)
{
    // buildUpward's result goes to SavePackage, which only then calls save().
    Workbook book;
    PackageWriter writer(book);
    return SavePackage(writer, writer.buildUpward(unit, year, sbFlag), path, PackageLayout::upwardMember());
}

bool WriteSurveyPackage(const QString &unit, const QString &path)
{
    Workbook book;
    PackageWriter writer(book);
    return SavePackage(writer, writer.buildSurvey(unit), path, PackageLayout::surveyMember());
}

} // namespace kv::test
