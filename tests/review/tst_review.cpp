// Review logic on small fixtures: the permission test, each level's save, the list and its filters, the results
// import, the central approval grid, experts and their permissions, and the shipped templates.
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Session.h"
#include "review/CentralApproval.h"
#include "review/ExpertStore.h"
#include "review/ReviewDetails.h"
#include "review/ReviewKind.h"
#include "review/ReviewList.h"
#include "review/ReviewPermission.h"
#include "review/ReviewResultsImport.h"
#include "review/ReviewStore.h"
#include "review/ReviewTemplates.h"
#include "support/TestInstallation.h"

#include <QtTest>

using namespace kv;
using kv::test::Exec;

namespace {

// Three units: a county unit and a city unit of Zhengzhou, one unit of Luoyang; a city office.
bool insertUnits()
{
    // Office rows carry dwlx '1' and a code ending in X; the two Zhengzhou units name 410100X as
    // their parent while Luoyang's names '0', and the xzqhbm division codes are what the
    // permission and list tests match against.
    return Exec("insert into tbldw(dwbm,dwmc,dwlx,xzqhbm,sjdwbm,dwjc) values "
                "('410100X','郑州市档案局','1','410100','410000X',2),"
                "('410122001','中牟县档案馆','0','410122','410100X',3),"
                "('410100001','郑州市档案馆','0','410100','410100X',2),"
                "('410300001','洛阳市档案馆','0','410300','0',2)");
}

bool insertProject(const QString &unit, const QString &qjbh, int xmls, const QVariant &sfzc = {})
{
    // Every project gets the same figures (sl 100 and amounts 10.0, 2.0, 1.0) and the name 项目 plus
    // its serial; a default sfzc is an invalid QVariant, so SFZC is written as NULL.
    return Exec("insert into tblxm2009(xmls,qjbh,dwbm,xmmc,sl,zysbjf,sjsbjf,qtjf,SFZC) values(?,?,?,?,?,?,?,?,?)",
                {xmls, qjbh, unit, QStringLiteral("项目") + QString::number(xmls), 100, 10.0, 2.0, 1.0, sfzc});
}

QVariant column(const QString &name, const QString &unit, int xmls, const QString &qjbh = QStringLiteral("0"))
{
    // The column name is pasted into the SQL text, so only the test's own column names are passed;
    // callers tell a NULL column apart with isNull on the result.
    return QueryValue(QStringLiteral("select ") + name +
                          QStringLiteral(" from tblxm2009 where dwbm=? and xmls=? and qjbh=?"),
                      {unit, xmls, qjbh});
}

ReviewInput input(ReviewKind kind, const QString &state, const QString &reason, const QStringList &amounts,
                  int xmls = 1)
{
    // Always the county unit 410122001 and qjbh "0", so by default a save lands on the first
    // project of init; the serial is carried as text, as ReviewInput holds it.
    ReviewInput in;
    in.kind = kind;
    in.unitCode = QStringLiteral("410122001");
    in.qjbh = QStringLiteral("0");
    in.xmls = QString::number(xmls);
    in.state = state;
    in.reason = reason;
    in.amounts = amounts;
    return in;
}

} // namespace

// Each test runs on its own installation: init builds it with the fixture and cleanup destroys it,
// so saves in one test never reach the next.
class ReviewTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_inst.reset(); }

    void permissionTable_data();
    void permissionTable();
    void permissionsAreReadWhenTested();
    void reviewKinds();
    void eachKindSavesItsColumns_data();
    void eachKindSavesItsColumns();
    void notApprovedZeroesTheWrittenAmounts();
    void stateWithoutPassFlagStaysUnreviewed();
    void finalResultFollowsExpertsUntilDecidedOtherwise();
    void reviewChecks_data();
    void reviewChecks();
    void unreviewedCoversNullAndEmpty();
    void listScopeAndColours();
    void amountPerVolume();
    void deleteProjectTakesItsText();
    void importWritesParsedRowsAndCounts();
    void importRefusesWorkbookWithoutAmountCaption();
    void importWithoutStateCaptionKeepsStates();
    void centralApprovalChecks_data();
    void centralApprovalChecks();
    void centralApprovalSavesNamesAndPassFlag();
    void expertsAndPermissions();
    void shippedTemplatesAreTheGeneratedOnes();

private:
    std::unique_ptr<kv::test::TestInstallation> m_inst;
};

void ReviewTest::init()
{
    m_inst = std::make_unique<kv::test::TestInstallation>();
    QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
    QVERIFY(insertUnits());
    // Five projects: 410122001 has serials 1 and 2 under qjbh 0 and serial 1 under qjbh 1, with
    // SFZC NULL, '' and '1'; 410100001 has '0' and Luoyang's project NULL. These flags drive the
    // list counts and colours below.
    QVERIFY(insertProject("410122001", "0", 1));
    QVERIFY(insertProject("410122001", "0", 2, QStringLiteral("")));
    QVERIFY(insertProject("410122001", "1", 1, QStringLiteral("1")));
    QVERIFY(insertProject("410100001", "0", 1, QStringLiteral("0")));
    QVERIFY(insertProject("410300001", "0", 1));
}

void ReviewTest::permissionTable_data()
{
    // permitted is a comma-separated list of division codes, division the code being tested,
    // allowed the expected answer.
    QTest::addColumn<QString>("permitted");
    QTest::addColumn<QString>("division");
    QTest::addColumn<bool>("allowed");
    // By example: 410000 reaches 410122 and 410300 but not 420000's area; 410100 reaches itself
    // and 410122 but not 410300, 410322 or 410000; a county code reaches only itself.
    QTest::newRow("province: its county") << "410000"
                                          << "410122" << true;
    QTest::newRow("province: its city") << "410000"
                                        << "410300" << true;
    QTest::newRow("province: another province") << "420000"
                                                << "410122" << false;
    QTest::newRow("city: itself") << "410100"
                                  << "410100" << true;
    QTest::newRow("city: its county") << "410100"
                                      << "410122" << true;
    QTest::newRow("city: another city with a larger number") << "410100"
                                                             << "410300" << false;
    QTest::newRow("city: a county of another city") << "410100"
                                                    << "410322" << false;
    QTest::newRow("city: its province") << "410100"
                                        << "410000" << false;
    QTest::newRow("county: itself") << "410122"
                                    << "410122" << true;
    QTest::newRow("county: its neighbour") << "410122"
                                           << "410123" << false;
    QTest::newRow("county: its city") << "410122"
                                      << "410100" << false;
    // 210200 gets the same answers as a city code: 210202 is allowed, 210300 refused.
    QTest::newRow("plan-category-1 city: its county") << "210200"
                                                      << "210202" << true;
    QTest::newRow("plan-category-1 city: another city") << "210200"
                                                        << "210300" << false;
    QTest::newRow("list: second entry") << "410100,410300"
                                        << "410302" << true;
    QTest::newRow("no division") << "410000"
                                 << "" << false;
    QTest::newRow("no permission") << ""
                                   << "410122" << false;
}

void ReviewTest::permissionTable()
{
    QFETCH(QString, permitted);
    QFETCH(QString, division);
    QFETCH(bool, allowed);
    // SkipEmptyParts turns an empty permission string into an empty list, which is how the
    // no-permission row reaches DivisionPermitted.
    QCOMPARE(DivisionPermitted(division, permitted.split(QLatin1Char(','), Qt::SkipEmptyParts)), allowed);
}

void ReviewTest::permissionsAreReadWhenTested()
{
    // A division row for 210200 and a unit inside it, then expert 7 holding a single permission
    // for 410100.
    QVERIFY(Exec("insert into tblxzqh(xzqhbm,xzqhmc,jhdl) values('210200','大连市',1)"));
    QVERIFY(
        Exec("insert into tbldw(dwbm,dwmc,dwlx,xzqhbm,sjdwbm,dwjc) values('210202001','大连某馆','0','210202','0',3)"));
    QVERIFY(Exec("insert into tblzj(zjbm,yhm,mm,xm,dwbm) values(7,'sj','x','甲','410000X')"));
    QVERIFY(Exec("insert into tblzjqx(zjbm,xzqhbm) values(7,'410100')"));
    // Through 410100 expert 7 reaches the Zhengzhou county unit but neither Luoyang's unit nor the
    // 210202 unit.
    QVERIFY(MayReviewUnit("sj", "7", "410122001"));
    QVERIFY(!MayReviewUnit("sj", "7", "410300001"));
    QVERIFY(!MayReviewUnit("sj", "7", "210202001"));
    // A change made while the expert is logged in counts at once.
    QVERIFY(Exec("update tblzjqx set xzqhbm='410300,210200' where zjbm=7"));
    // With the list changed to 410300 and 210200, each of the three answers flips.
    QVERIFY(!MayReviewUnit("sj", "7", "410122001"));
    QVERIFY(MayReviewUnit("sj", "7", "410300001"));
    QVERIFY(MayReviewUnit("sj", "7", "210202001"));
    QVERIFY(Exec("delete from tblzjqx where zjbm=7"));
    // With no permission row left the expert is refused for every unit.
    QVERIFY(!MayReviewUnit("sj", "7", "410300001"));
    // The administrator is never refused, not even for a unit without a division.
    QVERIFY(MayReviewUnit("admin", "", "410300001"));
    QVERIFY(MayReviewUnit("admin", "", "nosuchunit"));
}

void ReviewTest::reviewKinds()
{
    // The kind depends on both unit and user: the same 411001X office gives CentralExpert for
    // zyzj01 but CentralFinal for admin, a non-office unit gives None even for admin, and the
    // lower-case x of 410100x still yields Provincial.
    QCOMPARE(ReviewKindFor("410000X", "sjzj01"), ReviewKind::Provincial);
    QCOMPARE(ReviewKindFor("410100x", "sjsh01"), ReviewKind::Provincial);
    QCOMPARE(ReviewKindFor("411001X", "zyzj01"), ReviewKind::CentralExpert);
    QCOMPARE(ReviewKindFor("411001X", "admin"), ReviewKind::CentralFinal);
    QCOMPARE(ReviewKindFor("410122001", "admin"), ReviewKind::None);
}

void ReviewTest::eachKindSavesItsColumns_data()
{
    // kind is an int that the test function casts to ReviewKind.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("amounts");
    // Column = expected value after the save; the other levels' columns stay NULL.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("untouched");
    // A provincial save takes three amounts; the central kinds take two, the expert figure first
    // and the final figure second, leaving the unused one empty.
    QTest::newRow("provincial") << 1 << QStringList{"8.5", "1.5", "0.25"}
                                << QStringList{"SJZJSHZT=同意立项", "SJZJSHLY=项目必要，预算合理",
                                               "SJHDZYJF=8.5",      "SJHDSJJF=1.5",
                                               "SJHDQTJF=0.25",     "SFZC=1"}
                                << QStringList{"ZYZJSHZT", "ZJHDJF", "ZYZZSHZT", "ZYSFZC"};
    // The central expert save also fills the final columns ZYZZSHZT, ZYZZHDJF and ZYSFZC with its
    // own values, while the final save writes only the ZYZZ columns and ZYSFZC.
    QTest::newRow("central expert") << 2 << QStringList{"7", ""}
                                    << QStringList{"ZYZJSHZT=同意立项", "ZYZJSHYJ=项目必要，预算合理", "ZJHDJF=7",
                                                   "ZYZJSFZC=1",        "ZYZZSHZT=同意立项",           "ZYZZHDJF=7",
                                                   "ZYSFZC=1"}
                                    << QStringList{"SJZJSHZT", "SJHDZYJF", "SFZC"};
    QTest::newRow("central final") << 3 << QStringList{"", "6.5"}
                                   << QStringList{"ZYZZSHZT=同意立项", "ZYZZSHYJ=项目必要，预算合理", "ZYZZHDJF=6.5",
                                                  "ZYSFZC=1"}
                                   << QStringList{"SJZJSHZT", "ZYZJSHZT", "ZJHDJF", "SFZC"};
}

void ReviewTest::eachKindSavesItsColumns()
{
    QFETCH(int, kind);
    QFETCH(QStringList, amounts);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, untouched);
    // Limits and a minimum of 1.0 are given so every row's amounts pass; an empty message from
    // CheckReview means the input is accepted.
    Session().AmountLimits = {1.0, 0.0, 0.0};
    ReviewInput in = input(ReviewKind(kind), StateApproved, QStringLiteral("项目必要，预算合理"), amounts);
    QCOMPARE(CheckReview(in, 1.0).message, QString());
    QString error;
    QVERIFY2(SaveReview(in, &error), qPrintable(error));
    for (const QString &pair : expected) {
        // Each expected entry is split at '='; no value holds a '=', so field 1 is the whole
        // value, compared as text (0.25 reads back as "0.25").
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        QCOMPARE(column(name, "410122001", 1).toString(), pair.section(QLatin1Char('='), 1));
    }
    for (const QString &name : untouched)
        QVERIFY2(column(name, "410122001", 1).isNull(), qPrintable(name));
    // The neighbour project is not touched.
    QVERIFY(column(ColumnsOf(ReviewKind(kind)).state, "410122001", 2).isNull());
}

void ReviewTest::notApprovedZeroesTheWrittenAmounts()
{
    // Each kind's rejected save runs in turn on the same project; even CentralFinal's "abc" gets
    // an empty message. The ZJHDJF of 0 checked after the loop was written by the CentralExpert
    // case, which runs before CentralFinal.
    const std::pair<ReviewKind, QStringList> cases[] = {
        {ReviewKind::Provincial, {"9", "8", "7"}},
        {ReviewKind::CentralExpert, {"9", "3"}},
        {ReviewKind::CentralFinal, {"9", "abc"}},
    };
    for (const auto &[kind, amounts] : cases) {
        ReviewInput in = input(kind, StateRejected, QStringLiteral("申报材料不完整"), amounts);
        QCOMPARE(CheckReview(in, 1.0).message, QString());
        QVERIFY(SaveReview(in));
        const ReviewColumns &columns = ColumnsOf(kind);
        for (const QString &amount : columns.written)
            QCOMPARE(column(amount, "410122001", 1).toDouble(), 0.0);
        // A rejected state stores pass flag '0' for every kind.
        QCOMPARE(column(columns.passFlag, "410122001", 1).toString(), QStringLiteral("0"));
    }
    // The final approval wrote 0 as its own amount, but left the experts' figure alone.
    QCOMPARE(column("ZJHDJF", "410122001", 1).toDouble(), 0.0);
}

void ReviewTest::stateWithoutPassFlagStaysUnreviewed()
{
    // A state row with sb '2' is added before the save; saving it writes the state name but leaves
    // SFZC NULL, which toString turns into the empty string compared here.
    QVERIFY(Exec("insert into tblshzt(ztbm,zt,sb) values(9,'待议','2')"));
    ReviewInput in = input(ReviewKind::Provincial, QStringLiteral("待议"), QStringLiteral("需补充"), {"1", "1", "1"});
    QVERIFY(SaveReview(in));
    QCOMPARE(column("SFZC", "410122001", 1).toString(), QString());
    QCOMPARE(column("SJZJSHZT", "410122001", 1).toString(), QStringLiteral("待议"));
}

void ReviewTest::finalResultFollowsExpertsUntilDecidedOtherwise()
{
    // First expert save: the final columns are still NULL, and the final state takes the expert's
    // StateApproved.
    ReviewInput expert = input(ReviewKind::CentralExpert, StateApproved, QStringLiteral("甲"), {"5", ""});
    QVERIFY(SaveReview(expert));
    QCOMPARE(column("ZYZZSHZT", "410122001", 1).toString(), StateApproved);
    // Still following: the final columns equal the experts' before the save.
    expert = input(ReviewKind::CentralExpert, StateApprovedAdjusted, QStringLiteral("乙"), {"4", ""});
    // The second expert save carries the final state and amount along with it: adjusted state and
    // 4.0.
    QVERIFY(SaveReview(expert));
    QCOMPARE(column("ZYZZSHZT", "410122001", 1).toString(), StateApprovedAdjusted);
    QCOMPARE(column("ZYZZHDJF", "410122001", 1).toDouble(), 4.0);
    // The final approval decides differently; later expert saves leave it.
    QVERIFY(SaveReview(input(ReviewKind::CentralFinal, StateRejected, QStringLiteral("丙"), {"", "0"})));
    QVERIFY(SaveReview(input(ReviewKind::CentralExpert, StateApproved, QStringLiteral("丁"), {"6", ""})));
    QCOMPARE(column("ZYZJSHZT", "410122001", 1).toString(), StateApproved);
    QCOMPARE(column("ZJHDJF", "410122001", 1).toDouble(), 6.0);
    QCOMPARE(column("ZYZZSHZT", "410122001", 1).toString(), StateRejected);
    QCOMPARE(column("ZYZZSHYJ", "410122001", 1).toString(), QStringLiteral("丙"));
    QCOMPARE(column("ZYSFZC", "410122001", 1).toString(), QStringLiteral("0"));
}

void ReviewTest::reviewChecks_data()
{
    // focus is the index into amounts of the field the check points at, -1 when none.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("xmls");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    // A blank unit, a serial of a single space and an empty state each fail before any amount is
    // read, so focus is -1.
    QTest::newRow("no unit") << 1 << ""
                             << "1" << StateApproved << QStringList{"1", "1", "1"} << "审核当前单位为空" << -1;
    QTest::newRow("no serial") << 1 << "410122001"
                               << " " << StateApproved << QStringList{"1", "1", "1"} << "审核当前项目编号为空" << -1;
    QTest::newRow("no state") << 1 << "410122001"
                              << "1"
                              << "" << QStringList{"1", "1", "1"} << "未设置审核状态或理由" << -1;
    // "1,5" is refused as a number, pointing at the second of the three provincial amounts.
    QTest::newRow("not a number") << 1 << "410122001"
                                  << "1" << StateApproved << QStringList{"1", "1,5", "1"} << "省级核定省级经费输入非法"
                                  << 1;
    // For CentralFinal the empty first amount is not what fails; the blank second one is, so focus
    // is 1.
    QTest::newRow("empty amount") << 3 << "410122001"
                                  << "1" << StateApproved << QStringList{"", " "} << "中央最终核定经费输入非法" << 1;
    // The minimum of 1.0 passed to CheckReview refuses 0.5 for an approved central expert amount,
    // but not for the adjusted state and not for the final kind.
    QTest::newRow("below the minimum") << 2 << "410122001"
                                       << "1" << StateApproved << QStringList{"0.5", ""} << "专家审定经费不能小于1"
                                       << 0;
    QTest::newRow("adjusted: no minimum") << 2 << "410122001"
                                          << "1" << StateApprovedAdjusted << QStringList{"0.5", ""} << "" << -1;
    QTest::newRow("final: no minimum") << 3 << "410122001"
                                       << "1" << StateApproved << QStringList{"", "0.5"} << "" << -1;
}

void ReviewTest::reviewChecks()
{
    QFETCH(int, kind);
    QFETCH(QString, unit);
    QFETCH(QString, xmls);
    QFETCH(QString, state);
    QFETCH(QStringList, amounts);
    QFETCH(QString, message);
    QFETCH(int, focus);
    // The helper fixes unit and serial, so both are overwritten with the row's values before the
    // check.
    ReviewInput in = input(ReviewKind(kind), state, QStringLiteral("理由"), amounts);
    in.unitCode = unit;
    in.xmls = xmls;
    const ReviewCheck check = CheckReview(in, 1.0);
    QCOMPARE(check.message, message);
    QCOMPARE(check.amountField, focus);
}

void ReviewTest::unreviewedCoversNullAndEmpty()
{
    // Fixture flags of Zhengzhou's area: NULL, '', '1' (410122001) and '0' (410100001).
    const std::pair<ReviewListMode, int> expected[] = {{ReviewListMode::All, 4},
                                                       {ReviewListMode::Unreviewed, 2},
                                                       {ReviewListMode::Passed, 1},
                                                       {ReviewListMode::Rejected, 1}};
    for (const auto &[mode, count] : expected) {
        Recordset rs;
        QVERIFY(ReviewListQuery({ReviewKind::Provincial, QStringLiteral("410100X"), mode, QStringLiteral("2009")})
                    .open(rs));
        QCOMPARE(rs.recordCount(), count);
    }
}

void ReviewTest::listScopeAndColours()
{
    // Rejecting serial 2 first turns its '' flag into '0', which the colours below show.
    QVERIFY(SaveReview(input(ReviewKind::Provincial, StateRejected, QStringLiteral("x"), {"0", "0", "0"}, 2)));
    Workbook book;
    ReviewListLayout layout;
    QString error;
    QVERIFY2(FillReviewList(
                 book, {ReviewKind::Provincial, QStringLiteral("410100X"), ReviewListMode::All, QStringLiteral("2009")},
                 &layout, &error),
             qPrintable(error));
    QCOMPARE(layout.rows, 4); // Luoyang's unit is outside the city office's area
    // Header cells: column 2 of row 2 holds the office name and column 4 the year.
    QCOMPARE(book.cellText(2, 2, 0), QStringLiteral("郑州市档案局"));
    QCOMPARE(book.cellText(4, 2, 0), QStringLiteral("2009年"));
    QStringList keys, colours;
    for (int r = layout.firstRow; r < layout.firstRow + layout.rows; ++r) {
        // The key is the project number unit-serial plus the category text of column 4; the qjbh 1
        // project shows the other category and comes last.
        keys << book.cellText(1, r, 0) + QLatin1Char('/') + book.cellText(4, r, 0);
        const CellFormat format = book.sheet(0).format(2, r);
        // Masking with 0xffffff drops the alpha byte so only RGB is compared. Trace: 410100001
        // with '0' and the just-rejected serial 2 share f8d8d4, the qjbh 1 project with '1' gets
        // d8f0d0, and the NULL flag gets no background.
        colours << (format.background ? QString::number(*format.background & 0xffffff, 16) : QStringLiteral("none"));
    }
    QCOMPARE(keys, (QStringList{"410100001-1/抢救", "410122001-1/抢救", "410122001-2/抢救", "410122001-1/保护"}));
    QCOMPARE(colours, (QStringList{"f8d8d4", "none", "f8d8d4", "d8f0d0"}));
    // firstRow + 2 is serial 2, showing the state saved at the start.
    QCOMPARE(book.cellText(layout.stateColumn, layout.firstRow + 2, 0), StateRejected);
    // Summary lines: applied 4 × 10 central; one rejected rescue project at this level.
    bool foundApplied = false, foundRejected = false;
    // Summary lines are searched in the rows after the projects: 40.00 is four projects at 10.0,
    // of which 30.00 come from the three qjbh 0 projects and 10.00 from the qjbh 1 one.
    for (int r = layout.firstRow + layout.rows; r < book.rowCount(0); ++r) {
        foundApplied |= book.cellText(1, r, 0) ==
                        QStringLiteral("申报中央经费：40.00万元（其中：抢救30.00万元，其中：保护10.00万元）");
        foundRejected |= book.cellText(1, r, 0) == QStringLiteral("不予立项1个，其中抢救1个，保护0个");
    }
    QVERIFY(foundApplied);
    QVERIFY(foundRejected);
    // The key columns are hidden on screen.
    QVERIFY(book.sheet(0).isColumnHidden(layout.unitColumn));
}

void ReviewTest::amountPerVolume()
{
    // The amount is scaled by 10000 before dividing: 1.5 over 300 volumes gives 50.00 and 1 over 3
    // gives 3333.33, to two places; zero volumes give an empty string instead of a division.
    QCOMPARE(AmountPerVolumeText(1.5, 300), QStringLiteral(",卷均金额:50.00元"));
    QCOMPARE(AmountPerVolumeText(1, 3), QStringLiteral(",卷均金额:3333.33元"));
    QCOMPARE(AmountPerVolumeText(1.5, 0), QString());
}

void ReviewTest::deleteProjectTakesItsText()
{
    // qjgznr links the project to the tblbz2009 row with bm 123; a second row with the same bm
    // belongs to another unit.
    QVERIFY(Exec("update tblxm2009 set qjgznr=123 where dwbm='410122001' and xmls=1 and qjbh='0'"));
    QVERIFY(Exec("insert into tblbz2009(bm,dwbm,bz) values(123,'410122001','工作内容'),(123,'410100001','别人的')"));
    // Deleting removes the project and only its own unit's text row: two projects of 410122001 and
    // the other unit's text remain.
    QVERIFY(DeleteReviewedProject("410122001", "0", "1"));
    QCOMPARE(QueryValue("select count(*) from tblxm2009 where dwbm='410122001'").toInt(), 2);
    QCOMPARE(QueryValue("select count(*) from tblbz2009").toInt(), 1);
    // A second delete of the same key finds nothing and returns false.
    QVERIFY(!DeleteReviewedProject("410122001", "0", "1"));
}

namespace {

// A results sheet: captions in row 3, projects from row 7.
void fillResults(Workbook &book, const QList<QStringList> &rows, const QStringList &captions)
{
    Sheet &s = book.sheet(0);
    // setText takes the column first; captions and cells start at column 1, and the row count
    // leaves a spare row after the data.
    s.setColumnCount(16);
    s.setRowCount(8 + int(rows.size()));
    for (int c = 0; c < captions.size(); ++c)
        s.setText(c + 1, 3, captions.at(c));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c)
            s.setText(c + 1, 7 + r, rows.at(r).at(c));
    }
}

// The line break in the expert caption and the spaces around the state caption check that the
// column search still finds them, at 8 and 10.
const QStringList kCaptions = {
    "项目编号",         "单位",       "名称",    "类别", "数量", "中央财政", "省级财政", "专家\n核定经费",
    "中央最终核定经费", " 审核状态 ", "审核理由"};

} // namespace

void ReviewTest::importWritesParsedRowsAndCounts()
{
    Workbook book;
    // Seven rows: an adjusted approval and a rejection that update, a qjbh 1 row that is refused,
    // a number without serial and an unknown unit that are not found, then a total row that ends
    // the list so the row after it is never read.
    fillResults(book,
                {
                    {"410122001-1", "", "", "抢救", "", "", "", "12.5", "11", "同意调整后立项", "核减"},
                    {"410122001-2", "", "", "抢救", "", "", "", "", "", "不予立项", "不完整"},
                    {"410122001-1", "", "", "保护", "", "", "", "1,234", "3", "同意立项", "好"},
                    {"410122001", "", "", "抢救", "", "", "", "1", "1", "同意立项", "好"},
                    {"410999001-1", "", "", "抢救", "", "", "", "1", "1", "同意立项", "好"},
                    {"合计", "", "", "", "", "", "", "99", "99", "", ""},
                    {"410100001-1", "", "", "抢救", "", "", "", "1", "1", "同意立项", "在合计之后"},
                },
                kCaptions);
    const ReviewImportColumns columns = FindReviewImportColumns(book.sheet(0));
    // Columns are caption positions plus one: 8 and 9 for the two amounts, 7 for the provincial
    // caption, 10 for the state.
    QCOMPARE(columns.expertAmount, 8);
    QCOMPARE(columns.finalAmount, 9);
    QCOMPARE(columns.provincial, 7);
    QCOMPARE(columns.state, 10);
    const ReviewImportResult result = ImportReviewResults(book.sheet(0), "2009");
    QVERIFY2(result.ok, qPrintable(result.message));
    // 2 updated, 2 not found, 1 refused: the row after the total counts in none of them.
    QCOMPARE(result.updated, 2);
    QCOMPARE(result.notFound, 2);
    QCOMPARE(result.refused, 1);
    QVERIFY(result.message.startsWith(QStringLiteral("导入Excel文件成功！")));
    QCOMPARE(column("ZJHDJF", "410122001", 1).toDouble(), 12.5);
    QCOMPARE(column("ZYZZHDJF", "410122001", 1).toDouble(), 11.0);
    QCOMPARE(column("ZYZJSHZT", "410122001", 1).toString(), StateApprovedAdjusted);
    QCOMPARE(column("ZYZZSHYJ", "410122001", 1).toString(), QStringLiteral("核减"));
    // Both pass flags follow the adjusted approval with '1'.
    QCOMPARE(column("ZYZJSFZC", "410122001", 1).toString(), QStringLiteral("1"));
    QCOMPARE(column("ZYSFZC", "410122001", 1).toString(), QStringLiteral("1"));
    // The rejected row's empty expert amount leaves ZJHDJF NULL while ZYSFZC becomes '0'.
    QVERIFY(column("ZJHDJF", "410122001", 2).isNull());
    QCOMPARE(column("ZYSFZC", "410122001", 2).toString(), QStringLiteral("0"));
    QVERIFY(column("ZYZZSHZT", "410122001", 1, "1").isNull()); // refused row
    QVERIFY(column("ZYZZSHZT", "410100001", 1).isNull());      // after the end of the list
}

void ReviewTest::importRefusesWorkbookWithoutAmountCaption()
{
    // The amount caption stands before column 8: not an amount column of the import.
    Workbook book;
    fillResults(book, {{"410122001-1", "", "", "抢救", "", "", "5", "同意立项", "好"}},
                {"项目编号", "单位", "名称", "类别", "数量", "中央财政", "专家核定经费", "审核状态", "审核理由"});
    const ReviewImportResult result = ImportReviewResults(book.sheet(0), "2009");
    QVERIFY(!result.ok);
    QVERIFY(!result.message.isEmpty());
    // Nothing from the refused workbook is written: the project's state and amount stay NULL.
    QVERIFY(column("ZYZJSHZT", "410122001", 1).isNull());
    QVERIFY(column("ZJHDJF", "410122001", 1).isNull());
}

void ReviewTest::importWithoutStateCaptionKeepsStates()
{
    // A prior final save gives the project a state and reason that the import must keep.
    QVERIFY(SaveReview(input(ReviewKind::CentralFinal, StateApproved, QStringLiteral("原理由"), {"", "3"})));
    Workbook book;
    // Only the final amount caption is recognised (column 9, with "x" at 8); the import still
    // succeeds and updates that amount alone.
    fillResults(book, {{"410122001-1", "", "", "抢救", "", "", "", "", "8"}},
                {"项目编号", "单位", "名称", "类别", "数量", "中央财政", "省级财政", "x", "中央最终核定经费"});
    const ReviewImportResult result = ImportReviewResults(book.sheet(0), "2009");
    QVERIFY(result.ok);
    QCOMPARE(result.updated, 1);
    QCOMPARE(column("ZYZZHDJF", "410122001", 1).toDouble(), 8.0);
    QCOMPARE(column("ZYZZSHZT", "410122001", 1).toString(), StateApproved);
    QCOMPARE(column("ZYZZSHYJ", "410122001", 1).toString(), QStringLiteral("原理由"));
}

void ReviewTest::centralApprovalChecks_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("reasonLength");
    QTest::addColumn<QString>("message");
    // The amount limit lies between 14 and 15 characters, counting digits, point and decimals; the
    // reason limit lies between 999 and 1000; an empty amount is allowed.
    QTest::newRow("14 characters") << "12345678901.25" << 10 << "";
    QTest::newRow("15 characters") << "123456789012.25" << 10 << "中央最终核定数超长";
    QTest::newRow("not a number") << "1,5" << 10 << "中央最终核定数，请填写数字";
    QTest::newRow("empty") << "" << 10 << "";
    QTest::newRow("999 reason characters") << "1" << 999 << "";
    QTest::newRow("1000 reason characters") << "1" << 1000 << "审核理由超长";
}

void ReviewTest::centralApprovalChecks()
{
    QFETCH(QString, amount);
    QFETCH(int, reasonLength);
    QFETCH(QString, message);
    Workbook book;
    int rows = 0;
    // The template lists the unit's three projects in rows 2 to 4; row 3 is the one edited.
    QVERIFY(LoadCentralApproval(book, CentralApprovalTemplate, "410122001", "2009", &rows));
    QCOMPARE(rows, 3);
    book.setCellText(CaAmount, 3, 0, amount);
    book.setCellText(CaReason, 3, 0, QString(reasonLength, QChar(u'理')));
    const CentralApprovalFault fault = CheckCentralApproval(book);
    QCOMPARE(fault.message, message);
    // The fault names row 3 when there is a message and row 0 when there is none.
    QCOMPARE(fault.row, message.isEmpty() ? 0 : 3);
}

void ReviewTest::centralApprovalSavesNamesAndPassFlag()
{
    Workbook book;
    int rows = 0;
    QVERIFY(LoadCentralApproval(book, CentralApprovalTemplate, "410122001", "2009", &rows));
    // Rows follow serial 1, serial 2, then the qjbh 1 project, so row 4 shows qjbh 1.
    QCOMPARE(book.cellText(CaSerial, 2, 0), QStringLiteral("1"));
    QCOMPARE(book.cellText(CaQjbh, 4, 0), QStringLiteral("1"));
    // Items carry a [n] prefix, and the reason items offered depend on the chosen state.
    QCOMPARE(CentralApprovalStateItems().first(), QStringLiteral("[1]同意立项"));
    QCOMPARE(CentralApprovalReasonItems("[2]同意调整后立项"),
             (QStringList{"[2]项目必要，预算偏高，调整后立项", "[3]抢救数量核减后立项"}));
    book.setCellText(CaAmount, 2, 0, "7.5");
    book.setCellText(CaState, 2, 0, "[1]同意立项");
    book.setCellText(CaReason, 2, 0, "[1]项目必要，预算合理");
    book.setCellText(CaState, 3, 0, "[3]不予立项");
    QString message;
    // A fault in the last row: nothing is written.
    book.setCellText(CaAmount, 4, 0, "x");
    // The bad amount in row 4 stops the whole save: row 2's valid entries are not written either.
    QVERIFY(!SaveCentralApproval(book, "410122001", "2009", &message));
    QCOMPARE(message, QStringLiteral("中央最终核定数，请填写数字"));
    QVERIFY(column("ZYZZSHZT", "410122001", 1).isNull());
    book.setCellText(CaAmount, 4, 0, "");
    // With row 4's amount emptied the save goes through.
    QVERIFY(SaveCentralApproval(book, "410122001", "2009", &message));
    QCOMPARE(message, QStringLiteral("执行完成！"));
    QCOMPARE(column("ZYZZSHZT", "410122001", 1).toString(), StateApproved);
    // The reason is stored without its [n] prefix.
    QCOMPARE(column("ZYZZSHYJ", "410122001", 1).toString(), QStringLiteral("项目必要，预算合理"));
    QCOMPARE(column("ZYZZHDJF", "410122001", 1).toDouble(), 7.5);
    QCOMPARE(column("ZYSFZC", "410122001", 1).toString(), QStringLiteral("1"));
    // Row 3's rejection writes pass flag '0'.
    QCOMPARE(column("ZYSFZC", "410122001", 2).toString(), QStringLiteral("0"));
    // Row 4 had no state: its amount stays NULL and its pass flag empty.
    QVERIFY(column("ZYZZHDJF", "410122001", 1, "1").isNull());
    QCOMPARE(column("ZYSFZC", "410122001", 1, "1").toString(), QString());
}

void ReviewTest::expertsAndPermissions()
{
    QVERIFY(Exec(
        "insert into tblzj(zjbm,yhm,mm,xm,dwbm) values(1,'zhang','h','张','410000X'),(2,'li','h','李','410000X')"));
    QVERIFY(ExpertUserNameTaken("zhang"));
    // The optional second argument is the expert's own id: zhang is not taken when checked for
    // expert 1 but is for expert 2.
    QVERIFY(ExpertUserNameTaken("zhang", "2"));
    QVERIFY(!ExpertUserNameTaken("zhang", "1"));
    QVERIFY(!ExpertUserNameTaken("wang"));
    QVERIFY(SaveExpertPermission("1", "410100"));
    // A second save replaces the first instead of adding a row, leaving one permission row that
    // holds both codes.
    QVERIFY(SaveExpertPermission("1", "410100,410300"));
    QCOMPARE(QueryValue("select count(*) from tblzjqx where zjbm=1").toInt(), 1);
    QCOMPARE(LoadExpertPermission("1"), QStringLiteral("410100,410300"));
    QVERIFY(SaveExpertPermission("2", "410000"));
    // DeleteExpert removes expert 1 with its permission row; expert 2 and its permission stay.
    QVERIFY(DeleteExpert("1"));
    QCOMPARE(QueryValue("select count(*) from tblzjqx where zjbm=1").toInt(), 0);
    QCOMPARE(QueryValue("select count(*) from tblzj").toInt(), 1);
    QCOMPARE(LoadExpertPermission("2"), QStringLiteral("410000"));
    // Deleting a missing expert returns false.
    QVERIFY(!DeleteExpert("1"));
}

void ReviewTest::shippedTemplatesAreTheGeneratedOnes()
{
    // Builders are listed in the order ReviewTemplateNames returns the file names; the size check
    // catches a name without a builder.
    const QList<std::function<void(Workbook &)>> builders = {
        [](Workbook &b) { BuildReviewListTemplate(b, ReviewKind::Provincial); },
        [](Workbook &b) { BuildReviewListTemplate(b, ReviewKind::CentralExpert); },
        [](Workbook &b) { BuildReviewListTemplate(b, ReviewKind::CentralFinal); },
        BuildReviewDetailTemplate,
        BuildCentralApprovalTemplate,
    };
    const QStringList names = ReviewTemplateNames();
    QCOMPARE(names.size(), builders.size());
    for (int i = 0; i < names.size(); ++i) {
        Workbook built, shipped;
        builders.at(i)(built);
        QVERIFY2(shipped.open(m_inst->path(QStringLiteral("cll/") + names.at(i))), qPrintable(names.at(i)));
        // Built and shipped workbooks are compared through toCll, so any change to a builder fails
        // here until the files under cll are rewritten from it.
        QVERIFY2(shipped.toCll() == built.toCll(), qPrintable(names.at(i)));
    }
}

QTEST_MAIN(ReviewTest)
#include "tst_review.moc"
