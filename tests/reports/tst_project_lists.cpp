// The project lists by division and the budget summary: review stage and state conditions over a small area,
// the window's checks and status bar, the golden dump of 分省发文表 over two divisions, the budget amounts, the
// shipped templates and the main window's commands.
#include "ReportChecks.h"
#include "UnitReportFixture.h"

#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "reports/BudgetSummary.h"
#include "reports/BudgetSummaryWindow.h"
#include "reports/ControlNumberWindow.h"
#include "reports/ControlNumbers.h"
#include "reports/ListTemplates.h"
#include "reports/ProcessStatistics.h"
#include "reports/ProcessStatisticsWindow.h"
#include "reports/ProjectListWindow.h"
#include "reports/ProjectLists.h"
#include "reports/RepeatedProjectWindow.h"
#include "review/ReviewStore.h"
#include "session/LoginService.h"
#include "session/ManagementMainWindow.h"
#include "support/Fixtures.h"
#include "support/TestInstallation.h"
#include "support/WindowDriver.h"
#include "widgets/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTest>

using namespace kv;

namespace {

const QString Year = QStringLiteral("2009");
const QString CountyUnit = test::ProjectUnit;              // 中牟县档案馆, division 410122
const QString DistrictUnit = test::EmptyUnit;              // 中原区档案馆, division 410102
const QString OtherPlanUnit = QStringLiteral("410181001"); // 巩义市 counts in a plan category of its own

// The four review columns as they are bound into one insert; QVariant lets a field be NULL (Null)
// or an empty string, the two forms the listings must both treat as unreviewed.
struct Review
{
    QVariant expertFlag;   // ZYZJSFZC
    QVariant expertState;  // ZYZJSHZT
    QVariant centralFlag;  // ZYSFZC
    QVariant centralState; // ZYZZSHZT
};

// Binds serial, kind, unit and name, then the four amounts, then the four review fields, in the
// column order of the insert; the amounts list must hold exactly four values to fill the twelve
// placeholders, and the default passes four null QVariants.
bool addProject(const QString &unit, const QString &kind, int serial, const QString &name, const Review &review,
                const QVariantList &amounts = {QVariant(), QVariant(), QVariant(), QVariant()})
{
    // amounts: quantity, provincial approval (sjhdzyjf), expert approval, final central amount
    return test::Exec(QStringLiteral("insert into tblxm2009(xmls,qjbh,dwbm,xmmc,sl,sjhdzyjf,ZJHDJF,ZYZZHDJF,"
                                     "ZYZJSFZC,ZYZJSHZT,ZYSFZC,ZYZZSHZT) values(?,?,?,?,?,?,?,?,?,?,?,?)"),
                      QVariantList{serial, kind, unit, name} + amounts +
                          QVariantList{review.expertFlag, review.expertState, review.centralFlag, review.centralState});
}

// A default QVariant used for review fields of projects never reviewed, set against the
// empty-string form used for freshly entered ones.
const QVariant Null;
// These three strings are stored as review states and also passed as the state filter, so the
// expected lists depend on exact equality with the stored text.
const QString Approved = QStringLiteral("同意立项");
const QString Adjusted = QStringLiteral("同意调整后立项");
const QString Rejected = QStringLiteral("不予立项");

// Projects of 郑州市 with every kind of review record: "C" + serial are the county unit's, "D" the district unit's,
// "X" those of 巩义市, whose plan category is another.
bool buildReviewFixture()
{
    const QString henan = QStringLiteral("河南省");
    const QString zhengzhou = QStringLiteral("郑州市");
    const QString empty = QStringLiteral("");
    // The && chain stops at the first failing step and reports false. The tblxzqh update runs
    // after the three units are added and moves division 410181 into plan category 1, which keeps
    // its projects out of the other divisions' lists.
    return test::AddReportUnit(CountyUnit, QStringLiteral("中牟县档案馆"), QStringLiteral("410122"), henan,
                               zhengzhou) &&
           test::AddReportUnit(DistrictUnit, QStringLiteral("中原区档案馆"), QStringLiteral("410102"), henan,
                               zhengzhou) &&
           test::AddReportUnit(OtherPlanUnit, QStringLiteral("巩义市档案馆"), QStringLiteral("410181"), henan,
                               zhengzhou) &&
           test::Exec(QStringLiteral("update tblxzqh set jhdl = 1 where xzqhbm = '410181'")) &&
           addProject(CountyUnit, "0", 1, "未审核的项目", {Null, Null, Null, Null}) &&
           addProject(CountyUnit, "0", 2, "新录入的项目", {empty, empty, empty, empty}) &&
           addProject(CountyUnit, "0", 3, "两级都同意", {"1", Approved, "1", Approved}) &&
           addProject(CountyUnit, "0", 4, "专家同意调整", {"1", Adjusted, Null, Null}) &&
           addProject(CountyUnit, "0", 5, "专家不同意中央同意", {"0", Rejected, "1", Approved}) &&
           addProject(CountyUnit, "0", 6, "中央不予立项", {"0", Approved, "0", Rejected}) &&
           addProject(DistrictUnit, "1", 1, "区里未审核", {Null, Null, empty, empty}) &&
           addProject(OtherPlanUnit, "0", 1, "另一计划类别", {"1", Approved, "1", Approved}) &&
           addProject(OtherPlanUnit, "0", 2, "另一计划类别未审", {Null, Null, Null, Null});
}

// The project numbers the statement lists, in its order.
QStringList listed(const ReportQuery &query)
{
    // A failed statement yields one marker entry instead of an empty list, so a comparison against
    // an expected empty list, such as the quoted-state row, still fails when the query cannot run.
    Recordset rs;
    if (!query.open(rs))
        return {QStringLiteral("statement failed")};
    QStringList numbers;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString unit = rs.text(QStringLiteral("dwbm"));
        // Every unit other than the county and district units maps to "X"; with the review fixture
        // that means 巩义市's unit, so X1 and X2 name its two projects.
        const QString letter = unit == CountyUnit     ? QStringLiteral("C")
                               : unit == DistrictUnit ? QStringLiteral("D")
                                                      : QStringLiteral("X");
        numbers << letter + rs.text(QStringLiteral("xmls"));
    }
    return numbers;
}

// Every sheet: its label, then every cell that holds something, with its annotation and formula.
QString dump(const Workbook &book)
{
    // Each sheet contributes a header line and its cell lines; the joined text ends in a newline
    // so it can be compared with a golden file byte for byte.
    QStringList lines;
    for (int s = 0; s < book.sheetCount(); ++s) {
        const Sheet &sheet = book.sheet(s);
        // The reported row count is one less than rowCount(), matching the other helpers, which
        // read rows from 1 upward and never row 0.
        lines << QStringLiteral("sheet %1 \"%2\" rows=%3").arg(s).arg(book.sheetLabel(s)).arg(sheet.rowCount() - 1);
        lines << test::CellLines(sheet);
    }
    return lines.join(u'\n') + u'\n';
}

// The row of the budget summary whose code column holds `code`.
// Cells that still show a placeholder.
QStringList cellsWithPlaceholders(const Workbook &book)
{
    // Only sheet 0 is scanned, from row 1 and column 1; any cell whose text contains the opening
    // bracket 【 counts as an unfilled placeholder, and its whole text is collected so a failure
    // shows what remained.
    QStringList cells;
    for (int r = 1; r < book.rowCount(0); ++r)
        for (int c = 1; c < book.columnCount(0); ++c)
            if (book.cellText(c, r, 0).contains(u'【'))
                cells << book.cellText(c, r, 0);
    return cells;
}

// Scans sheet 0 from row 1, compares the text of column 2 exactly and returns the first matching
// row, or -1 when no row carries the code; callers that index rows from the result check it first.
int budgetRow(const Workbook &book, const QString &code)
{
    for (int r = 1; r < book.rowCount(0); ++r)
        if (book.cellText(2, r, 0) == code)
            return r;
    return -1;
}

} // namespace

class TestProjectLists : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The previous installation is released before the new one is built, so two never exist at
        // once; init runs before every test function, so each starts from a fresh database holding
        // the review fixture.
        m_inst.reset();
        m_inst.reset(new test::TestInstallation);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        // The year is set before the fixture is built; the window test's status bar later shows
        // this same year.
        Session().CurrentYear = Year;
        QVERIFY(buildReviewFixture());
    }

    void shippedTemplatesAreTheGeneratedOnes()
    {
        // The templates ListTemplates() generates are compared with the files under the
        // installation's cll directory.
        test::CompareShippedTemplates(ListTemplates(), m_inst->path(QStringLiteral("cll")));
    }

    void stageModeOfTheTicks_data()
    {
        QTest::addColumn<bool>("expert");
        QTest::addColumn<bool>("central");
        QTest::addColumn<bool>("orRelation");
        QTest::addColumn<int>("mode");
        // The two rows with both boxes ticked differ only in orRelation, giving 3 for "and" and 4
        // for "or"; single-tick rows give 1 or 2 whatever orRelation holds.
        QTest::newRow("none") << false << false << true << 0;
        QTest::newRow("expert") << true << false << true << 1;
        QTest::newRow("central") << false << true << false << 2;
        QTest::newRow("both, and") << true << true << false << 3;
        QTest::newRow("both, or") << true << true << true << 4;
    }
    void stageModeOfTheTicks()
    {
        QFETCH(bool, expert);
        QFETCH(bool, central);
        QFETCH(bool, orRelation);
        QFETCH(int, mode);
        QCOMPARE(int(StageModeOf(expert, central, orRelation)), mode);
    }

    // Which projects of 郑州市 each stage mode and state lists. Unreviewed is NULL or '' alike; another plan
    // category's projects never appear; a state is a value, never a piece of the statement.
    void stagesAndStates_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("projects");
        const QString unreviewed = UnreviewedState;
        const QString supported = SupportedState;
        // Expected lists in the statement's order: division 410102 (D) before 410122 (C), then by serial.
        QTest::newRow("1 expert, unreviewed") << 1 << unreviewed << QStringList{"D1", "C1", "C2"};
        QTest::newRow("1 expert, supported") << 1 << supported << QStringList{"C3", "C4"};
        // C6 appears under 同意立项 though its expert flag is "0", while C4, flagged "1", does not: a
        // named state is matched against the state column, not the flag.
        QTest::newRow("1 expert, 同意立项") << 1 << Approved << QStringList{"C3", "C6"};
        QTest::newRow("2 central, unreviewed") << 2 << unreviewed << QStringList{"D1", "C1", "C2", "C4"};
        QTest::newRow("2 central, supported") << 2 << supported << QStringList{"C3", "C5"};
        QTest::newRow("2 central, 同意立项") << 2 << Approved << QStringList{"C3", "C5"};
        QTest::newRow("3 and, unreviewed") << 3 << unreviewed << QStringList{"D1", "C1", "C2"};
        QTest::newRow("3 and, supported") << 3 << supported << QStringList{"C3"};
        QTest::newRow("3 and, 同意立项") << 3 << Approved << QStringList{"C3"};
        // Mode 4 lists a project when either stage matches. C4 has an unreviewed central stage, so
        // it is listed. C5 counts as supported through its central flag, and C6 counts as 不予立项
        // through its central state.
        QTest::newRow("4 or, unreviewed") << 4 << unreviewed << QStringList{"D1", "C1", "C2", "C4"};
        QTest::newRow("4 or, supported") << 4 << supported << QStringList{"C3", "C4", "C5"};
        QTest::newRow("4 or, 同意立项") << 4 << Approved << QStringList{"C3", "C5", "C6"};
        QTest::newRow("4 or, 不予立项") << 4 << Rejected << QStringList{"C5", "C6"};
        // A state text that would turn the condition true if it were pasted into the statement
        // must list nothing, showing the state is bound as a value.
        QTest::newRow("a state with a quote") << 4 << QStringLiteral("x' or '1'='1") << QStringList{};
    }
    void stagesAndStates()
    {
        QFETCH(int, mode);
        QFETCH(QString, state);
        QFETCH(QStringList, projects);
        // Area 410100 is 郑州市; D1 lists before C projects because 410102 sorts before 410122.
        QCOMPARE(listed(ProjectListQuery(QStringLiteral("410100"), Year, StageMode(mode), state)), projects);
    }

    void theAreaIsTheDivisionsPrefixAndPlanCategory()
    {
        const auto listedIn = [](const QString &code) {
            // StageMode::Either with the unreviewed state lists what mode 4 lists in that row, so
            // C4 joins C1 and C2 for the county.
            return listed(ProjectListQuery(code, Year, StageMode::Either, UnreviewedState));
        };
        QCOMPARE(listedIn(QStringLiteral("410122")), (QStringList{"C1", "C2", "C4"}));
        QCOMPARE(listedIn(QStringLiteral("410102")), QStringList{"D1"});
        // The province lists its plan category's projects in division order; 巩义市 lists only its own.
        QCOMPARE(listedIn(QStringLiteral("410000")), (QStringList{"D1", "C1", "C2", "C4"}));
        // X1 is reviewed at both stages, so only X2 appears for 巩义市; at province level neither X
        // project shows because of its separate plan category.
        QCOMPARE(listedIn(QStringLiteral("410181")), QStringList{"X2"});
    }

    void stateListHoldsTheFixedStatesAndTheCodeTable()
    {
        // The first two entries are the fixed pseudo-states, and the rest follow in the order the
        // choice list returns them; 暂缓立项 is not stored by any fixture project.
        QCOMPARE(ReviewStateChoices(), (QStringList{UnreviewedState, SupportedState, Approved, Adjusted, Rejected,
                                                    QStringLiteral("暂缓立项")}));
    }

    // Amounts of the golden dump: two divisions, one of them with projects of both kinds and a missing amount.
    void provinceNoticeOverTwoDivisions()
    {
        // C3 gets all four amounts. C5 gets none for the final central column, leaving that cell
        // empty for the golden dump.
        QVERIFY(test::Exec(QStringLiteral("update tblxm2009 set sl=300, sjhdzyjf=12.5, ZJHDJF=10, ZYZZHDJF=9.75 "
                                          "where dwbm=? and xmls=3"),
                           {CountyUnit}));
        QVERIFY(
            test::Exec(QStringLiteral("update tblxm2009 set sl=120, sjhdzyjf=8, ZJHDJF=6.5 where dwbm=? and xmls=5"),
                       {CountyUnit}));
        // Adds a kind "1" county project and a district project, both passed by the central
        // review, so the central-supported listing holds C3, C5 and this one for 中牟县 and only the
        // new project for 中原区.
        QVERIFY(addProject(CountyUnit, "1", 1, "特藏库改造", {"1", Approved, "1", Approved}, {5000, 30, 28, 25.5}));
        QVERIFY(addProject(DistrictUnit, "0", 7, "婚姻档案数字化", {"1", Approved, "1", Approved}, {1200, 20, 18, 15}));
        Workbook book;
        ProjectListRequest request;
        request.templateName = QStringLiteral("分省发文表.cll");
        request.year = Year;
        request.divisionCodes = {QStringLiteral("410122"), QStringLiteral("410102")};
        request.divisionNames = {QStringLiteral("中牟县"), QStringLiteral("中原区")};
        request.mode = StageMode::Central;
        request.state = SupportedState;
        QString error;
        // Sheets follow the order of divisionCodes, so sheet 0 is 中牟县 and sheet 1 is 中原区.
        QCOMPARE(FillProjectList(book, request, &error), int(StatisticalFilled));
        QCOMPARE(book.sheetCount(), 2);
        // The totals, computed by hand: 中牟县 300 + 120 + 5000 and 12.5 + 8 + 30 …; 中原区 its one project.
        QCOMPARE(book.cellText(5, ListLayout::TotalsRow + 2, 0), QStringLiteral("5420"));
        QCOMPARE(book.cellText(6, ListLayout::TotalsRow + 2, 0), QStringLiteral("50.50"));
        // 9.75 + 25.5 = 35.25: C5's missing final amount adds nothing to the total.
        QCOMPARE(book.cellText(8, ListLayout::TotalsRow + 2, 0), QStringLiteral("35.25"));
        QCOMPARE(book.cellText(8, ListLayout::TotalsRow, 1), QStringLiteral("15.00"));
        test::CompareWithGolden(dump(book), QStringLiteral("province_notice"));
    }

    void windowChecksInOrderAndShowsTheSheetsDivision()
    {
        // The scripted interaction records each message the window would show, so ui->texts()
        // lists the validation prompts in order.
        ScopedScriptedInteraction ui;
        ProjectListWindow window;
        test::WindowDriver d(&window);
        QComboBox *years = nullptr;
        QComboBox *states = nullptr;
        QCheckBox *expert = nullptr;
        QLabel *yearPanel = nullptr;
        QLabel *divisionPanel = nullptr;
        DRIVE(d, find(QStringLiteral("CobYear"), &years));
        DRIVE(d, find(QStringLiteral("CobZT"), &states));
        DRIVE(d, find(QStringLiteral("ChkZJ"), &expert));
        DRIVE(d, find(QStringLiteral("SB_panel1"), &yearPanel));
        DRIVE(d, find(QStringLiteral("SB_panel2"), &divisionPanel));
        QCOMPARE(yearPanel->text(), QStringLiteral("当前年度:2009"));

        // Each click below removes one missing choice, so each prompt names the first condition
        // still unmet: year, then divisions, then a ticked stage, then a state.
        years->setCurrentIndex(-1);
        DRIVE(d, click(QStringLiteral("CmdOk")));
        years->setCurrentIndex(years->findText(Year));
        DRIVE(d, click(QStringLiteral("CmdOk")));
        window.setChoice(QStringLiteral("410122,410102"), QStringLiteral("中牟县,中原区"));
        DRIVE(d, click(QStringLiteral("CmdOk")));
        QComboBox *relation = nullptr;
        QCheckBox *central = nullptr;
        DRIVE(d, find(QStringLiteral("CobUserGX"), &relation));
        DRIVE(d, find(QStringLiteral("ChkZY"), &central));
        expert->setChecked(true);
        // With only the expert box ticked, the and/or combo stays disabled; it enables once both
        // are ticked. The central box is cleared again so the next click reaches the state check.
        QVERIFY(!relation->isEnabled()); // "与"/"或" relate two ticked reviews only
        central->setChecked(true);
        QVERIFY(relation->isEnabled());
        central->setChecked(false);
        DRIVE(d, click(QStringLiteral("CmdOk")));
        QCOMPARE(ui->texts(),
                 (QStringList{"请选择待查询年度", "请选择待查询行政区划", "请选择专家或中央", "请选择审核状态"}));
        // After four refused clicks nothing has been filled.
        QVERIFY(!window.isFilled());

        ui->clear();
        states->setCurrentText(UnreviewedState);
        DRIVE(d, click(QStringLiteral("CmdOk")));
        // On failure the collected prompts are joined with "|" so the message shows what the
        // window objected to.
        QVERIFY2(ui->texts().isEmpty(), qPrintable(ui->texts().join(u'|')));
        QVERIFY(window.isFilled());
        QCOMPARE(window.workbook().sheetCount(), 2);
        // The division panel follows the current sheet: switching to sheet 1 shows 中原区 without
        // another query.
        QCOMPARE(divisionPanel->text(), QStringLiteral("当前行政区划:中牟县"));
        window.workbook().setCurrentSheet(1);
        QCOMPARE(divisionPanel->text(), QStringLiteral("当前行政区划:中原区"));
        // The expert-unreviewed listing for 中原区 is D1, so the first float row shows its unit code,
        // kind "1" and serial 1 joined by dashes.
        QCOMPARE(window.workbook().cellText(1, ListLayout::FloatRow, 1), QStringLiteral("410102001-1-1"));
    }

    void budgetSummaryRoundsToTheCellsPlaces()
    {
        // The review fixture is cleared so only the projects added here count.
        QVERIFY(test::Exec(QStringLiteral("delete from tblxm2009")));
        QVERIFY(test::AddReportUnit(QStringLiteral("410202001"), QStringLiteral("龙亭区档案馆"),
                                    QStringLiteral("410202"), QStringLiteral("河南省"), QStringLiteral("开封市")));
        QVERIFY(test::AddReportUnit(QStringLiteral("410000001"), QStringLiteral("河南省档案馆"),
                                    QStringLiteral("410000"), QStringLiteral("河南省")));
        const Review passed{"1", Approved, "1", Approved};
        // notPassed differs from passed only in the central fields, so its amount of 100 must stay
        // out of every sum.
        const Review notPassed{"1", Approved, "0", Rejected};
        const QVariant q(1);
        // Each project has quantity 1 and zero provincial and expert amounts; only the final
        // central amount feeds the summary, with values chosen to land on rounding boundaries.
        QVERIFY(addProject(CountyUnit, "0", 1, "甲", passed, {q, 0, 0, 12.344}));
        QVERIFY(addProject(DistrictUnit, "0", 1, "乙", passed, {q, 0, 0, 3.001}));
        QVERIFY(addProject(CountyUnit, "0", 2, "未通过", notPassed, {q, 0, 0, 100}));
        QVERIFY(addProject(QStringLiteral("410202001"), "0", 1, "丙", passed, {q, 0, 0, 7.005}));
        QVERIFY(addProject(QStringLiteral("410000001"), "0", 1, "省馆", passed, {q, 0, 0, 2}));
        QVERIFY(addProject(OtherPlanUnit, "0", 1, "丁", passed, {q, 0, 0, 4.5}));

        Workbook book;
        QString error;
        QVERIFY2(FillBudgetSummary(book, QStringLiteral("预算汇总发文.cll"), Year, &error), qPrintable(error));
        // The title cell begins with the year taken from Year.
        QCOMPARE(book.cellText(1, 1, 0), QStringLiteral("2009年Korvath抢救和保护补助费预算汇总发文表"));
        // 郑州市 12.344 + 3.001 = 15.345 → 15.35 (the cell has two places), written as a number.
        const int zhengzhou = budgetRow(book, QStringLiteral("410100"));
        QVERIFY(zhengzhou > 0);
        QCOMPARE(book.cellDouble(4, zhengzhou, 0), 15.35);
        QCOMPARE(book.cellText(4, zhengzhou, 0), QStringLiteral("15.35"));
        // 开封市 holds only 龙亭区's 7.005, which the two-place cell rounds to 7.01, read here as a
        // number.
        QCOMPARE(book.cellDouble(4, budgetRow(book, QStringLiteral("410200")), 0), 7.01);
        // A city with no projects still gets a row, showing 0.00 rather than an empty cell.
        QCOMPARE(book.cellText(4, budgetRow(book, QStringLiteral("410300")), 0), QStringLiteral("0.00"));
        // The province (without 巩义市's own category): 15.35 + 7.01 + 2 … as rounded sums: 24.35 (12.344 + 3.001
        // + 7.005 + 2 = 24.35); its own units are the rest: 24.35 - 15.35 - 7.01 = 1.99; 济源市 none; total 24.35.
        const int ownUnits = budgetRow(book, QStringLiteral("410000"));
        QCOMPARE(book.cellText(4, ownUnits, 0), QStringLiteral("1.99"));
        QCOMPARE(book.cellText(4, ownUnits + 1, 0), QStringLiteral("24.35"));
        QCOMPARE(book.cellText(4, ownUnits + 3, 0), QStringLiteral("24.35"));
        // After filling, no cell on the summary sheet should still hold a 【 placeholder.
        QCOMPARE(cellsWithPlaceholders(book), QStringList{});
    }

    // The main window opens every statistics window by name, with its caption and template.
    void mainWindowCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("templateName");
        // Rows with the same window name share one window class; the caption and template tell the
        // two commands apart.
        QTest::newRow("mnuFSFW") << "mnuFSFW" << ProjectListWindow::WindowName << "分省发文表"
                                 << "分省发文表.cll";
        QTest::newRow("mnuSHGCBTJ") << "mnuSHGCBTJ" << ProjectListWindow::WindowName << "审核过程情况统计表"
                                    << "审核过程表.cll";
        QTest::newRow("mnuYSHZFWB") << "mnuYSHZFWB" << BudgetSummaryWindow::WindowName << "预算汇总发文表"
                                    << "预算汇总发文.cll";
        QTest::newRow("mnuGCHZB") << "mnuGCHZB"
                                  << "frm_按行政区划统计窗口2"
                                  << "过程汇总表"
                                  << "过程汇总.cll";
        QTest::newRow("mnuGCTJB") << "mnuGCTJB"
                                  << "frm_按行政区划统计窗口2"
                                  << "过程统计表"
                                  << "过程统计表.cll";
        QTest::newRow("mnuKZS") << "mnuKZS"
                                << "frm_控制数维护"
                                << "控制数"
                                << "控制数.cll";
        QTest::newRow("mnuCFXMTJ") << "mnuCFXMTJ"
                                   << "frm_重复项目统计"
                                   << "重复项目统计"
                                   << "重复项目列表.cll";
    }
    void mainWindowCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QString, templateName);
        // The factories are registered inside the test function, so they exist for every data row
        // before the main window runs a command.
        RegisterWindow(ProjectListWindow::WindowName,
                       [](QWidget *parent) -> QDialog * { return new ProjectListWindow(parent); });
        RegisterWindow(BudgetSummaryWindow::WindowName,
                       [](QWidget *parent) -> QDialog * { return new BudgetSummaryWindow(parent); });
        RegisterWindow(QStringLiteral("frm_按行政区划统计窗口2"),
                       [](QWidget *parent) -> QDialog * { return new ProcessStatisticsWindow(parent); });
        RegisterWindow(QStringLiteral("frm_控制数维护"),
                       [](QWidget *parent) -> QDialog * { return new ControlNumberWindow(parent); });
        RegisterWindow(QStringLiteral("frm_重复项目统计"),
                       [](QWidget *parent) -> QDialog * { return new RepeatedProjectWindow(parent); });
        // A unit and division code are set in the session before the main window is built.
        Session().CurrentUnitCode = QStringLiteral("411001X");
        Session().CurrentDivisionCode = QStringLiteral("000000");
        ScopedScriptedInteraction ui;
        QStringList seen;
        // Called for each modal dialog; only report windows are recorded, as name, title, template
        // name and sheet count, and returning 0 ends the dialog at once.
        ui->modalHandler = [&seen](QObject *dialog) {
            auto *report = qobject_cast<ReportWindowBase *>(dialog);
            if (report) {
                seen << dialog->objectName() << report->windowTitle() << report->templateName();
                seen << QString::number(report->workbook().sheetCount());
            }
            return 0;
        };
        ManagementMainWindow main;
        main.runCommand(command);
        // Four entries mean exactly one report window opened, and that window's workbook held one
        // sheet.
        QCOMPARE(seen, (QStringList{window, caption, templateName, QStringLiteral("1")}));
    }

    // Not the fixture: an office and two units entered as the registry enters them, each unit logging in and
    // declaring a project as the entry window writes it (the review columns keep their defaults), then the
    // central experts passing one of them.
    void installationSetUpByTheProgram()
    {
        // The installation from init, with its review fixture, is discarded; this test builds its
        // data through the program's own record and login paths.
        m_inst.reset();
        m_inst.reset(new test::TestInstallation);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        const auto unit = [](const QString &code, const QString &name, const QString &division, const QString &upper,
                             int level) {
            return test::UnitRecord(code, name)
                .division(division)
                .upper(upper)
                .level(level)
                .passwordHash(DefaultUnitPasswordHash())
                .insert();
        };
        // The city unit has upper "0" and level 2; both archives name it as their upper unit and
        // have level 3.
        QVERIFY(unit(QStringLiteral("410100X"), QStringLiteral("郑州市档案局"), QStringLiteral("410100"), "0", 2));
        QVERIFY(unit(DistrictUnit, QStringLiteral("中原区档案馆"), QStringLiteral("410102"), "410100X", 3));
        QVERIFY(unit(CountyUnit, QStringLiteral("中牟县档案馆"), QStringLiteral("410122"), "410100X", 3));
        for (const QString &code : {DistrictUnit, CountyUnit}) {
            // Logging in with "888" must succeed against the default password hash stored for each
            // unit.
            QVERIFY(LoginService::loginUnit(code, QStringLiteral("888")).succeeded);
            QVERIFY(test::ProjectRecord(Year, code, 1)
                        .name(QStringLiteral("档案抢救项目"))
                        .quantity(100)
                        .amounts(10, 2, 1)
                        .insert());
        }
        // Both entered projects carry an empty string, not NULL, in the expert flag column.
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from tblxm2009 where ZYZJSFZC = ''")).toInt(), 2);

        // The city unit logs in before the listings and the review are run.
        QVERIFY(LoginService::loginUnit(QStringLiteral("410100X"), QStringLiteral("888")).succeeded);
        const auto list = [](StageMode mode, const QString &state) {
            return listed(ProjectListQuery(QStringLiteral("410100"), Year, mode, state));
        };
        QCOMPARE(list(StageMode::Expert, UnreviewedState), (QStringList{"D1", "C1"}));
        // With no review saved yet, both projects are unreviewed at both stages, so the "and" mode
        // gives the same two as the expert mode.
        QCOMPARE(list(StageMode::Both, UnreviewedState), (QStringList{"D1", "C1"}));
        QCOMPARE(list(StageMode::Expert, SupportedState), QStringList{});

        // A CentralExpert review writes the fields that StageMode::Expert lists by: after saving,
        // D1 moves from unreviewed to supported and 同意立项, leaving C1 unreviewed.
        ReviewInput review;
        review.kind = ReviewKind::CentralExpert;
        review.unitCode = DistrictUnit;
        // qjbh "0" and xmls "1" identify D1, the district unit's serial-1 project.
        review.qjbh = QStringLiteral("0");
        review.xmls = QStringLiteral("1");
        review.state = Approved;
        review.amounts = {QStringLiteral("8"), QStringLiteral("8")};
        QString error;
        QVERIFY2(SaveReview(review, &error), qPrintable(error));
        QCOMPARE(list(StageMode::Expert, SupportedState), QStringList{"D1"});
        QCOMPARE(list(StageMode::Expert, Approved), QStringList{"D1"});
        QCOMPARE(list(StageMode::Expert, UnreviewedState), QStringList{"C1"});

        // The process tables of the same area: the city's control number as the window saves it, and the one
        // project the experts passed, which the central result follows until the final approval decides;
        // nothing passed by the province.
        QVERIFY(ControlNumberStore(Year).save({QStringLiteral("410100"), {}, 120.5, 0.8}));
        ProcessRow row;
        QVERIFY2(LoadProcessRow(1, QStringLiteral("410100"), QStringLiteral("郑州市"), Year, &row, &error),
                 qPrintable(error));
        QCOMPARE(row.value(QStringLiteral("KZS")).toDouble(), 120.5);
        // The reviewed project's count, its review amount of 8 and its entered quantity of 100
        // appear in the row, while the province count stays zero.
        QCOMPARE(row.value(QStringLiteral("CZJHJXMS")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("ZJHJJFS")).toDouble(), 8.0);
        QCOMPARE(row.value(QStringLiteral("ZJSL")).toDouble(), 100.0);
        QCOMPARE(row.value(QStringLiteral("CSJHJXMS")).toInt(), 0);
        QCOMPARE(row.value(QStringLiteral("CZYHJXMS")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("ZYHJJFS")).toDouble(), 8.0);
    }

private:
    // Owns the installation the current test uses; it is replaced in init and again in
    // installationSetUpByTheProgram.
    std::unique_ptr<test::TestInstallation> m_inst;
};

// QTEST_MAIN supplies main() and runs the private slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestProjectLists)
#include "tst_project_lists.moc"
