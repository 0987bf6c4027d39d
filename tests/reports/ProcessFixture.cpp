/*
 * Fills the current test installation with five archive units and nine projects for the
 * process-table tests, sets a plan category for one division and adds two control-number rows. The
 * project helper chains the fixture record builder so each project gets a name, quantity, the
 * amount each review stage approved and three review flags. All inserts are joined with &&, so the
 * first failed write stops the rest and makes the whole build return false.
 */
#include "ProcessFixture.h"

#include "support/Fixtures.h"
#include "support/TestInstallation.h"

namespace kv::test {

namespace {

// The three review flags of one project, held as QVariant so a project can carry the string '1',
// '0' or '' or a true null.
struct Flags
{
    QVariant province, expert, central; // SFZC, ZYZJSFZC, ZYSFZC
};

// One project with its review flags, quantity and the amounts each stage approved.
bool project(const QString &unit, int serial, const QString &kind, const Flags &flags, const QVariant &quantity,
             const QVariant &provinceAmount, const QVariant &provincial, const QVariant &other,
             const QVariant &expertAmount, const QVariant &finalAmount)
{
    // The name is "项目" followed by the serial, so serial 3 gives "项目3".
    return ProjectRecord(ProcessFixtureYear, unit, serial, kind)
        .name(QStringLiteral("项目%1").arg(serial))
        .quantity(quantity)
        .set(QStringLiteral("sjhdzyjf"), provinceAmount)
        .approved(provincial, other)
        .set(QStringLiteral("ZJHDJF"), expertAmount)
        .finalAmount(finalAmount)
        .set(QStringLiteral("SFZC"), flags.province)
        .set(QStringLiteral("ZYZJSFZC"), flags.expert)
        .set(QStringLiteral("ZYSFZC"), flags.central)
        .insert();
}

} // namespace

// Flags are '1', '0', '' and NULL; amounts and quantities are partly missing.
bool BuildProcessFixture()
{
    // `null` is an untyped null QVariant and `nullNumber` a null of type double; flags and one
    // quantity get the first and missing amounts the second, so both kinds of null reach the
    // tables.
    const QVariant null;
    const QVariant nullNumber(QMetaType::fromType<double>());
    const QString one = QStringLiteral("1"), zero = QStringLiteral("0"), empty = QStringLiteral("");
    // Kind codes passed as the project kind; "0" is the code the statistics report shows as 抢救.
    const QString rescue = QStringLiteral("0"), protection = QStringLiteral("1");
    // Only division 410202 gets jhdl 1, and only 410122 and 410100 get a row in tblkzs2009.
    return UnitRecord(QStringLiteral("410122001"), QStringLiteral("中牟县档案馆")).division("410122").insert() &&
           UnitRecord(QStringLiteral("410102001"), QStringLiteral("中原区档案馆")).division("410102").insert() &&
           UnitRecord(QStringLiteral("410202001"), QStringLiteral("龙亭区档案馆")).division("410202").insert() &&
           UnitRecord(QStringLiteral("410203001"), QStringLiteral("顺河区档案馆")).division("410203").insert() &&
           UnitRecord(QStringLiteral("410302001"), QStringLiteral("老城区档案馆")).division("410302").insert() &&
           Exec(QStringLiteral("update tblxzqh set jhdl = 1 where xzqhbm = '410202'")) &&
           project("410122001", 1, rescue, {one, one, one}, 100, 10, 2, nullNumber, 8, 7.5) &&
           project("410122001", 2, protection, {one, zero, empty}, 50, 20.25, nullNumber, nullNumber, 3, nullNumber) &&
           project("410122001", 3, rescue, {zero, one, null}, null, 4, 1, 1, nullNumber, 2) &&
           project("410122001", 4, rescue, {empty, empty, one}, 30, 1, 1, 1, 1, 6) &&
           project("410122001", 5, protection, {null, null, null}, 10, 99, 9, 9, 9, 9) &&
           project("410102001", 1, protection, {one, one, one}, 20, 5, 1, 0.5, 4, 3) &&
           project("410202001", 1, rescue, {one, one, one}, 500, 50, 5, 5, 50, 50) &&
           project("410203001", 1, rescue, {one, null, null}, 40, 12, 3, 1, 12, nullNumber) &&
           project("410302001", 1, rescue, {one, one, one}, 700, 77, 7, 7, 77, 77) &&
           Exec(QStringLiteral("insert into tblkzs2009(xzqhbm,kzs,kzbl) values('410122',30,0.5),('410100',80.5,0.6)"));
}

} // namespace kv::test
