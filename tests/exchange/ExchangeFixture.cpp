#include "ExchangeFixture.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "exchange/PackageLayout.h"
#include "exchange/PackageWriter.h"
#include "support/TestInstallation.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kv::test {

bool InsertUnit(const QString &code, const QString &name, const QString &parent, const QString &division, int level)
{
    const QString sql = QStringLiteral(
        "insert into tbldw (dwbm, dwmc, dwlx, xzqhbm, sjdwbm, dwjc, sheng, shi, xian, mm, fzr, lxdh, txdz, dzyx, "
        "kfjzmj, symj, gcdazl, gjzddas) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const QVariantList values = {code,
                                 name,
                                 code.endsWith(QLatin1Char('X')) ? QStringLiteral("1") : QStringLiteral("0"),
                                 division,
                                 parent,
                                 level,
                                 QStringLiteral("河南省"),
                                 QStringLiteral("郑州市"),
                                 QVariant(),
                                 QStringLiteral("$argon2id$hash"),
                                 QStringLiteral("张三"),
                                 QStringLiteral("0371-1234567"),
                                 QStringLiteral("郑州市金水路1号"),
                                 QVariant(),
                                 1200.5,
                                 980.25,
                                 35000,
                                 120};
    return Exec(sql, values) && Exec(sql, values, true);
}

bool InsertHierarchy()
{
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
    const QString sql = QStringLiteral("insert into ") + YearTable(QStringLiteral("tblxm"), year) +
                        QStringLiteral(" values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const double base = serial * 1.25;
    return Exec(sql, {serial,
                      kind,
                      unit,
                      QStringLiteral("项目%1-%2").arg(unit).arg(serial),
                      QStringLiteral("2009-03-01"),
                      12,
                      method,
                      100 * serial,
                      QVariant(),
                      3,
                      base,
                      base / 2,
                      0.1,
                      base,
                      0.3,
                      QVariant(),
                      QStringLiteral("简述,含逗号"),
                      serial + 1000,
                      sfzc,
                      QStringLiteral("同意立项"),
                      QVariant(),
                      QVariant(),
                      QStringLiteral("意见"),
                      1.5,
                      2.25,
                      QStringLiteral("1"),
                      QVariant(),
                      QStringLiteral("同意立项"),
                      QVariant(),
                      QStringLiteral(""),
                      toqcid});
}

bool InsertUnitData(const QString &year, const QString &unit, int projects, const QString &tag)
{
    for (int i = 1; i <= projects; ++i)
        if (!InsertProject(year, unit, i))
            return false;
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
    return Exec(QStringLiteral("insert into tblxm values (?,?,?,?,?,?,?,?,?,?,?,?)"),
                {serial, QStringLiteral("0"), unit, QStringLiteral("清查项目") + tag + QString::number(serial),
                 5000 + serial, 300, 100, 200, 12.5, 3.75, QVariant(), nd},
                true);
}

namespace {

// The current row of `q` as one text: NULL as "∅", doubles with every digit.
QString RowText(const QSqlQuery &q)
{
    QStringList cells;
    for (int i = 0; i < q.record().count(); ++i) {
        const QVariant v = q.value(i);
        cells << (v.isNull()                        ? QStringLiteral("∅")
                  : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                    : v.toString());
    }
    return cells.join(QLatin1Char('|'));
}

bool SavePackage(PackageWriter &writer, bool built, const QString &path, const QString &member)
{
    if (built && writer.save(path, member))
        return true;
    qWarning() << "package not written:" << writer.errorString();
    return false;
}

} // namespace

QStringList Rows(const QString &table, const QStringList &units, bool survey)
{
    QStringList out;
    QSqlQuery q(Connection(survey ? Db::Survey : Db::Main));
    QString marks;
    for (int i = 0; i < units.size(); ++i)
        marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    if (!q.prepare(QStringLiteral("select * from ") + table + QStringLiteral(" where dwbm in (") + marks +
                   QStringLiteral(")"))) {
        qWarning() << "cannot read" << table;
        return {QStringLiteral("<error>")};
    }
    for (const QString &u : units)
        q.addBindValue(u);
    q.exec();
    while (q.next())
        out << RowText(q);
    out.sort();
    return out;
}

QString Digest(const QStringList &tables, bool survey)
{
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
    QStringList out{QStringLiteral("tbldw")};
    for (const char *base : {"tblxm", "tblly", "tbltjdashyj", "tbltjczshyj", "tblbz"})
        out << YearTable(QString::fromLatin1(base), year);
    return out;
}

QMap<QString, QStringList> Snapshot(const QStringList &units, const QString &year)
{
    QMap<QString, QStringList> out;
    for (const QString &t : YearTables(year))
        out[t] = Rows(t, units);
    return out;
}

bool WriteUpwardPackage(const QString &unit, const QString &year, const QString &path, bool sbFlag)
{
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
