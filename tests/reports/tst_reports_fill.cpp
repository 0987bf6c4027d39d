// The template engine's fills on small templates: the template store, single values of unit tables, the detail
// list and the statistical fill with its tokens, repeating rows and totals.
#include "ReportFixtures.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Settings.h"
#include "reports/ProgressBarProgress.h"
#include "reports/ReportTemplate.h"
#include "reports/StatisticalFill.h"
#include "reports/UnitTableFill.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <QProgressBar>
#include <QTest>

using namespace kv;

namespace {

// The report year whose tables the fixtures fill;
// refillingForAnotherUnitOrYearNeverAccumulatesRows asks for 2008 to get a unit with no project.
const QString kYear = QStringLiteral("2009");
// Nine-character unit codes whose first six characters equal the division code passed to
// InsertUnit below, so 中原区 is 410102 and 二七区 is 410103.
const QString kZhongyuan = QStringLiteral("410102001");
const QString kErqi = QStringLiteral("410103001");

// Both units lie in 河南省 and 郑州市, but 中原区 gets a null county, which the cover test expects as an
// empty cell; the && stops at the first failed insert.
bool insertUnits()
{
    return test::InsertUnit(kZhongyuan, QStringLiteral("中原区档案馆"), QStringLiteral("410102"),
                            QStringLiteral("河南省"), QStringLiteral("郑州市"), QString()) &&
           test::InsertUnit(kErqi, QStringLiteral("二七区档案馆"), QStringLiteral("410103"), QStringLiteral("河南省"),
                            QStringLiteral("郑州市"), QStringLiteral("二七区"));
}

// Amounts depend on the serial so that totals can be worked out: central is 1.5 per serial step,
// provincial 1.0 and other 0.25 are fixed, so each project adds 1.25 beyond its central amount to
// the combined total.
test::ProjectRow project(const QString &unit, int serial, const QVariant &name, const QVariant &quantity,
                         const QVariant &finalAmount)
{
    test::ProjectRow p;
    p.unit = unit;
    p.serial = serial;
    p.name = name;
    p.quantity = quantity;
    p.central = 1.5 * serial;
    p.provincial = 1.0;
    p.other = 0.25;
    p.method = QStringLiteral("修裱");
    // The padding is deliberate: the detail list expects the brief trimmed to 修裱破损档案.
    p.brief = QStringLiteral("  修裱破损档案  ");
    p.finalAmount = finalAmount;
    return p;
}

// 郑州市 has three projects (two of 中原区, one of 二七区), 开封市 none.
bool insertStatisticsProjects()
{
    // 中原区's serial 2 is inserted before serial 1 so the statistical list shows sorting by serial;
    // serial 1 has a null name and a null final amount. Quantities 5, 3 and 4 give the totals 12
    // for 郑州市 and 8 for 中原区; final amounts 1.5, null and 2.25 give 3.75.
    return insertUnits() && test::InsertProject(kYear, project(kZhongyuan, 2, QStringLiteral("婚姻档案"), 5, 1.5)) &&
           test::InsertProject(kYear, project(kZhongyuan, 1, QVariant(), 3, QVariant())) &&
           test::InsertProject(kYear, project(kErqi, 1, QStringLiteral("土地档案"), 4, 2.25));
}

// Opens with the unit-table style and prints the loader's error, so a missing or broken template
// shows its reason in the test log instead of only a failed QVERIFY.
bool openTemplate(Workbook &wb, const QString &name)
{
    QString error;
    const bool ok = ReportTemplate::open(wb, name, TemplateStyle::UnitTable, &error);
    if (!ok)
        qWarning().noquote() << error;
    return ok;
}

} // namespace

// No slot is named init, so each test that touches the database builds its own TestInstallation
// and no table rows carry over between tests.
class TestReportFill : public QObject
{
    Q_OBJECT
private slots:
    // The store is the cll folder under the installation home; an empty workbook is saved there
    // only to give exists a real file.
    void templateStoreResolvesNames()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        const QString store = QDir(inst.home()).filePath(QStringLiteral("cll/"));
        Workbook basic;
        QVERIFY(QDir().mkpath(store));
        QVERIFY(basic.save(store + QStringLiteral("申请单位和项目基本情况表.cll")));
        // A bare name without an extension gets .cll appended.
        QCOMPARE(ReportTemplate::path(QStringLiteral("申请单位和项目基本情况表")),
                 store + QStringLiteral("申请单位和项目基本情况表.cll"));
        // exists accepts the same forms as path, here a leading backslash and no extension.
        QVERIFY(ReportTemplate::exists(QStringLiteral("\\cll\\申请单位和项目基本情况表")));
        QCOMPARE(ReportTemplate::path(QStringLiteral("\\cll\\封面.cll")), store + QStringLiteral("封面.cll"));
        QCOMPARE(ReportTemplate::path(QStringLiteral("cll\\过程汇总.cll")), store + QStringLiteral("过程汇总.cll"));
        QCOMPARE(ReportTemplate::path(QStringLiteral("过程汇总.cll")), store + QStringLiteral("过程汇总.cll"));
    }

    // The cover template is opened first so that the failed open below has a filled workbook to
    // clear.
    void openingHidesTheHeaderAndFailsCleanly()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(test::SaveCoverTemplate());
        Workbook wb;
        QVERIFY(openTemplate(wb, QStringLiteral("\\cll\\封面.cll")));
        // Row 0 and column 0 are the template's header line and column; opening hides them and
        // turns grid lines off, while placeholders stay untouched until a fill.
        QVERIFY(wb.sheet(0).isRowHidden(0));
        QVERIFY(wb.sheet(0).isColumnHidden(0));
        QVERIFY(!wb.sheet(0).showGridLines());
        QCOMPARE(wb.cellText(2, 2, 0), QStringLiteral("【TBLDW!SHENG】"));

        QString error;
        // The file name is absent from the store, so open fails and the error must name it.
        QVERIFY(!ReportTemplate::open(wb, QStringLiteral("没有的表.cll"), TemplateStyle::UnitTable, &error));
        QVERIFY2(error.contains(QStringLiteral("没有的表.cll")), qPrintable(error));
        // The placeholders loaded by the earlier open are gone after the failed one, so a failing
        // open never leaves the previous template on screen.
        QVERIFY(test::CellsContaining(wb, QStringLiteral("TBLDW")).isEmpty()); // no stale table left
    }

    void coverFillsValuesAndTheDate()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(test::SaveCoverTemplate() && insertUnits());
        // The tblly2009 row is the application record the cover query needs; its sqsj value
        // becomes the date cell.
        QVERIFY(
            test::Exec(QStringLiteral("insert into tblly2009(dwbm,gznr,sqsj) values(?,1,'20090315')"), {kZhongyuan}));
        Workbook wb;
        QVERIFY(openTemplate(wb, test::CoverTemplate));
        QCOMPARE(FillSingleValues(wb, test::CoverQuery(kZhongyuan, kYear), test::CoverFields()), FillStatus::Filled);
        QCOMPARE(wb.cellText(2, 2, 0), QStringLiteral("河南省"));
        QCOMPARE(wb.cellText(4, 2, 0), QStringLiteral("郑州市"));
        QCOMPARE(wb.cellText(6, 2, 0), QString()); // NULL county
        // The cover's date rule ends with a trailing space, unlike the opinion date below.
        QCOMPARE(wb.cellText(3, 7, 0), QStringLiteral("2009 年 03 月 15 日 "));
        QCOMPARE(wb.cellText(1, 4, 0), QStringLiteral("Korvath抢救和保护补助费项目申请书"));
        QVERIFY(test::CellsContaining(wb, QStringLiteral("【")).isEmpty());
    }

    void coverWithoutRecordClearsEveryPlaceholder()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        // With no tblly2009 row the cover query finds nothing.
        QVERIFY(test::SaveCoverTemplate() && insertUnits()); // no application reason row: no record
        Workbook wb;
        QVERIFY(openTemplate(wb, test::CoverTemplate));
        // NoRecord still clears every placeholder, while fixed template text such as 省 stays.
        QCOMPARE(FillSingleValues(wb, test::CoverQuery(kZhongyuan, kYear), test::CoverFields()), FillStatus::NoRecord);
        QVERIFY(test::CellsContaining(wb, QStringLiteral("【")).isEmpty());
        QCOMPARE(wb.cellText(2, 2, 0), QString());
        QCOMPARE(wb.cellText(3, 2, 0), QStringLiteral("省"));
    }

    // A query on a missing table gives QueryFailed and leaves the placeholders as loaded, unlike
    // NoRecord, which blanks them.
    void failingQueryLeavesTheTemplateAsLoaded()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(test::SaveCoverTemplate());
        Workbook wb;
        QVERIFY(openTemplate(wb, test::CoverTemplate));
        const ReportQuery broken{QStringLiteral("select sheng from no_such_table where dwbm=?"), {kZhongyuan}};
        QCOMPARE(FillSingleValues(wb, broken, test::CoverFields()), FillStatus::QueryFailed);
        QCOMPARE(wb.cellText(2, 2, 0), QStringLiteral("【TBLDW!SHENG】"));
    }

    void opinionTableFillsOneBlockAndClearsTheOther()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(test::SaveOpinionTemplate() && insertUnits());
        // Repeated four times so the opinion is long enough for asLongText to wrap the cell and
        // shrink its font.
        const QString opinion =
            QStringLiteral("经审核，该单位申报的重点档案抢救项目内容真实，经费测算合理，同意申报。").repeated(4);
        // bm 7 is the text key that tbltjdashyj2009.tjdayj points to in the join below.
        QVERIFY(test::Exec(QStringLiteral("insert into tblbz2009(bm,dwbm,bz) values(7,?,?)"), {kZhongyuan, opinion}));
        QVERIFY(test::Exec(QStringLiteral("insert into tbltjdashyj2009(dwbm,tjdayj,tjdafzr,tjdasj) "
                                          "values(?,7,'王明','20090401')"),
                           {kZhongyuan}));
        // kept() leaves the placeholder behind as the cell's note, which the cellNote check below
        // reads back.
        const FieldSet archive{
            FieldRule::text(QStringLiteral("【TBLTJDASHYJ!TJDAYJ】"), QStringLiteral("bz")).kept().asLongText(),
            FieldRule::text(QStringLiteral("【TBLTJDASHYJ!FZR】"), QStringLiteral("tjdafzr")),
            FieldRule::date(QStringLiteral("【TBLTJDASHYJ!TJDASJ】"), QStringLiteral("tjdasj"),
                            FieldRule::OpinionDayWord),
        };
        const FieldSet finance{
            FieldRule::text(QStringLiteral("【TBLTJCZSHYJ!TJCZYJ】"), QStringLiteral("bz")).kept().asLongText(),
            FieldRule::text(QStringLiteral("【TBLTJCZSHYJ!FZR】"), QStringLiteral("tjczfzr")),
            FieldRule::date(QStringLiteral("【TBLTJCZSHYJ!TJCZSJ】"), QStringLiteral("tjczsj"),
                            FieldRule::OpinionDayWord),
        };
        // Builds the same join for either opinion table: the prefix supplies the
        // responsible-person, date and opinion-key columns, so tjda selects tjdafzr, tjdasj and
        // the bz text whose bm matches tjdayj.
        auto query = [](const QString &table, const QString &prefix) {
            return ReportQuery{QStringLiteral("select a.%2fzr as %2fzr,a.%2sj as %2sj,b.bz as bz from %1 a,tblbz2009 b "
                                              "where a.dwbm=? and a.dwbm=b.dwbm and a.%2yj=b.bm")
                                   .arg(table, prefix),
                               {kZhongyuan}};
        };
        Workbook wb;
        QVERIFY(openTemplate(wb, test::OpinionTemplate));
        QCOMPARE(FillSingleValues(wb, query(QStringLiteral("tbltjdashyj2009"), QStringLiteral("tjda")), archive,
                                  QStringLiteral("TBLTJDASHYJ")),
                 FillStatus::Filled);
        // No tbltjczshyj2009 row was inserted, so the finance block reports NoRecord and is
        // cleared.
        QCOMPARE(FillSingleValues(wb, query(QStringLiteral("tbltjczshyj2009"), QStringLiteral("tjcz")), finance,
                                  QStringLiteral("TBLTJCZSHYJ")),
                 FillStatus::NoRecord);

        QCOMPARE(wb.cellText(1, 2, 0), opinion);
        QCOMPARE(wb.cellNote(1, 2, 0), QStringLiteral("【TBLTJDASHYJ!TJDAYJ】"));
        QVERIFY(wb.sheet(0).format(1, 2).wrapText); // alignment 2
        // asLongText shrinks the font for the long opinion; the message prints the size found.
        QVERIFY2(wb.fontSize(1, 2, 0) < 10, qPrintable(QString::number(wb.fontSize(1, 2, 0))));
        QCOMPARE(wb.cellText(2, 3, 0), QStringLiteral("王明"));
        // OpinionDayWord renders 20090401 as this form with no trailing space.
        QCOMPARE(wb.cellText(4, 3, 0), QStringLiteral("2009 年 04 月 01 日"));
        // Clearing the finance block removes only its placeholders; its fixed heading stays.
        QCOMPARE(wb.cellText(1, 5, 0), QStringLiteral("同级财政部门意见"));
        QCOMPARE(wb.cellText(1, 6, 0), QString());
        QCOMPARE(wb.cellText(2, 7, 0), QString());
        QVERIFY(test::CellsContaining(wb, QStringLiteral("【")).isEmpty());
    }

    // Serials are inserted in the listed order; the 3, 1, 2 row checks that the list is sorted by
    // serial, not by insert order.
    void detailListGrowsOneRowPerProject_data()
    {
        QTest::addColumn<QList<int>>("serials"); // inserted in this order
        QTest::newRow("no project") << QList<int>{};
        QTest::newRow("one project") << QList<int>{1};
        QTest::newRow("three projects out of order") << QList<int>{3, 1, 2};
    }
    void detailListGrowsOneRowPerProject()
    {
        QFETCH(QList<int>, serials);
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        // tblbz2009 bm 900 is the detailed text each project links to through textId.
        QVERIFY(test::SaveDetailTemplate() && insertUnits());
        QVERIFY(test::Exec(QStringLiteral("insert into tblbz2009(bm,dwbm,bz) values(900,?,'详细的工作内容')"),
                           {kZhongyuan}));
        for (int serial : serials) {
            test::ProjectRow p = project(kZhongyuan, serial, QStringLiteral("项目%1").arg(serial), 10 * serial, 0);
            p.textId = 900;
            // Serial 2's method is null to show a null field writes an empty cell.
            if (serial == 2)
                p.method = QVariant(); // NULL gives an empty cell
            QVERIFY(test::InsertProject(kYear, p));
        }
        // Another unit's project and a same-unit project of kind 1 must both stay out of the
        // rescue list, so written must equal the number of serials.
        QVERIFY(test::InsertProject(kYear, project(kErqi, 9, QStringLiteral("别的单位"), 1, 0)));
        test::ProjectRow protection = project(kZhongyuan, 8, QStringLiteral("保护项目"), 1, 0);
        protection.kind = QStringLiteral("1");
        QVERIFY(test::InsertProject(kYear, protection));

        Workbook wb;
        QVERIFY(openTemplate(wb, test::DetailTemplate));
        int written = -1;
        const FillStatus status = FillDetailList(wb, test::RescueDetailReport(kZhongyuan, kYear), &written);
        const int k = int(serials.size());
        // An empty list counts as NoRecord, but written is still set to 0.
        QCOMPARE(status, k ? FillStatus::Filled : FillStatus::NoRecord);
        QCOMPARE(written, k);
        // The template row is replaced by the list, so the sheet grows by k-1: three projects add
        // two rows, none removes one.
        QCOMPARE(wb.rowCount(0), test::DetailTemplateRows - 1 + k);
        QVERIFY2(test::CellsContaining(wb, QStringLiteral("【")).isEmpty(),
                 qPrintable(test::CellsContaining(wb, QStringLiteral("【")).join(u';')));
        const int first = test::DetailTemplateRow;
        for (int i = 0; i < k; ++i) {
            const int row = first + i;
            // Row i holds serial i+1 because the list is sorted by serial, whatever the insert
            // order.
            QCOMPARE(wb.cellText(1, row, 0), QStringLiteral("410102001-0-%1").arg(i + 1));
            QCOMPARE(wb.cellNote(1, row, 0), QStringLiteral("【TBLXM!BH】"));
            QCOMPARE(wb.cellText(2, row, 0), QStringLiteral("项目%1").arg(i + 1));
            QCOMPARE(wb.cellText(3, row, 0), i + 1 == 2 ? QString() : QStringLiteral("修裱"));
            QCOMPARE(wb.cellText(4, row, 0), QString::number(10 * (i + 1)));
            // The template row's two-decimal format applies, so serial 2's central amount 3.0
            // reads 3.00.
            QCOMPARE(wb.cellText(6, row, 0), QString::number(1.5 * (i + 1), 'f', 2)); // template row's format
            QCOMPARE(wb.cellText(10, row, 0), QStringLiteral("修裱破损档案"));
            QCOMPARE(wb.cellText(11, row, 0), QStringLiteral("详细的工作内容"));
            QCOMPARE(wb.rowHeight(row, 0), 30);
        }
        // The note below the list moves down to first+k; with no project it takes the removed
        // template row's place.
        QCOMPARE(wb.cellText(1, first + k, 0), QStringLiteral("注：金额单位为万元。"));
        if (k > 0)
            QCOMPARE(wb.sheet(0).format(11, first + k - 1).borders[BottomBorder], BorderStyle::Thin);
        // The detailed-text column 11 is hidden while the brief in column 10 stays visible.
        QVERIFY(wb.sheet(0).isColumnHidden(11));
        QVERIFY(!wb.sheet(0).isColumnHidden(10));
        // Totals of the unit's rescue projects only.
        int quantity = 0;
        double central = 0;
        for (int serial : serials) {
            quantity += 10 * serial;
            central += 1.5 * serial;
        }
        // With no project the totals cells stay empty instead of showing zero.
        QCOMPARE(wb.cellText(4, test::DetailTotalsRow, 0), k ? QString::number(quantity) : QString());
        QCOMPARE(wb.cellText(6, test::DetailTotalsRow, 0), k ? QString::number(central, 'f', 2) : QString());
        QCOMPARE(wb.cellText(5, test::DetailTotalsRow, 0), k ? QString::number(central + 1.25 * k, 'f', 2) : QString());
    }

    // A workbook built in memory, with no installation: row 3 holds the placeholders and row 4 a
    // note below the list.
    void listRowsTakeTheTemplateRowsLook()
    {
        Workbook wb;
        wb.setColumnCount(6, 0);
        wb.setRowCount(5, 0); // template row 3, a note in row 4
        wb.mergeCells(2, 3, 4, 3, 0);
        wb.sheet(0).setRowHeight(3, 33);
        wb.setCellDecimal(5, 3, 0, 3);
        wb.setCellText(2, 3, 0, QStringLiteral("【NAME】"));
        wb.setCellText(5, 3, 0, QStringLiteral("【AMOUNT】"));
        wb.setCellText(1, 3, 0, QStringLiteral("固定文字")); // not a placeholder: not copied
        wb.setCellText(1, 4, 0, QStringLiteral("注"));
        Recordset records({QStringLiteral("name"), QStringLiteral("amount")},
                          {{QStringLiteral("甲"), 1.5}, {QVariant(), QVariant()}});
        const FieldSet fields{FieldRule::text(QStringLiteral("【NAME】"), QStringLiteral("name")),
                              FieldRule::number(QStringLiteral("【AMOUNT】"), QStringLiteral("amount"))};
        ListRows rows(wb, 0);
        // The template row is found from the placeholders it holds.
        QCOMPARE(rows.templateRow(), 3);
        // Inserting two rows at the template row pushes the template to row 5 and returns the
        // first new row.
        const int first = rows.insert(2);
        QCOMPARE(first, 3);
        QCOMPARE(rows.templateRow(), 5);
        int row = first;
        for (records.moveFirst(); !records.eof(); records.moveNext())
            rows.fill(row++, records, fields);
        // Removing the template row leaves 5 + 2 - 1 = 6 rows.
        rows.removeTemplate();
        QCOMPARE(wb.rowCount(0), 6);
        QCOMPARE(wb.cellText(2, 3, 0), QStringLiteral("甲"));
        // The template cell's three decimals carry over, so 1.5 reads 1.500.
        QCOMPARE(wb.cellText(5, 3, 0), QStringLiteral("1.500"));
        QCOMPARE(wb.cellText(2, 4, 0), QString());
        QCOMPARE(wb.cellText(5, 4, 0), QString());
        // The plain text in the template row's column 1 is not copied into list rows.
        QCOMPARE(wb.cellText(1, 3, 0), QString());
        // Each new row copies the template row's merge over columns 2 to 4, its height 33 and its
        // decimals.
        for (int r : {3, 4}) {
            QCOMPARE(wb.mergedRange(2, r, 0), (CellRange{2, r, 4, r}));
            QCOMPARE(wb.rowHeight(r, 0), 33);
            QCOMPARE(wb.cellDecimal(5, r, 0), 3);
        }
        // The note moved from row 4 to row 5, one row further down after the net growth of one
        // row.
        QCOMPARE(wb.cellText(1, 5, 0), QStringLiteral("注"));
    }

    void refillingForAnotherUnitOrYearNeverAccumulatesRows()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(test::SaveDetailTemplate() && test::SaveStatisticsTemplate() && insertStatisticsProjects());
        Workbook wb;
        // Each run reopens the detail template first, so the expected counts check that the row
        // count depends only on the current unit and year: two projects, one, none, then two
        // again.
        auto detailRows = [&](const QString &unit, const QString &year) {
            if (!openTemplate(wb, test::DetailTemplate))
                return -1;
            FillDetailList(wb, test::RescueDetailReport(unit, year));
            return wb.rowCount(0);
        };
        QCOMPARE(detailRows(kZhongyuan, kYear), test::DetailTemplateRows - 1 + 2);
        QCOMPARE(detailRows(kErqi, kYear), test::DetailTemplateRows - 1 + 1);
        QCOMPARE(detailRows(kZhongyuan, QStringLiteral("2008")), test::DetailTemplateRows - 1);
        QCOMPARE(detailRows(kZhongyuan, kYear), test::DetailTemplateRows - 1 + 2);

        const StatisticalReport report =
            test::ProjectStatistics(kYear, {QStringLiteral("410100"), QStringLiteral("410102")},
                                    {QStringLiteral("郑州市"), QStringLiteral("中原区")});
        // FillStatistical is run twice on the same workbook; the second run must give the same
        // sheet count and row counts.
        QCOMPARE(FillStatistical(wb, report), int(StatisticalFilled));
        const int rows0 = wb.rowCount(0);
        const int rows1 = wb.rowCount(1);
        QCOMPARE(FillStatistical(wb, report), int(StatisticalFilled));
        QCOMPARE(wb.sheetCount(), 2);
        QCOMPARE(wb.rowCount(0), rows0);
        QCOMPARE(wb.rowCount(1), rows1);
    }

    void statisticalFillWritesOneSheetPerDivision()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(test::SaveStatisticsTemplate() && insertStatisticsProjects());
        StatisticalReport report = test::ProjectStatistics(
            kYear, {QStringLiteral("410100"), QStringLiteral("410200"), QStringLiteral("410102")},
            {QStringLiteral("郑州市"), QStringLiteral("开封市"), QStringLiteral("中原区")});
        QList<QPair<int, int>> ranges;
        QList<int> values;
        // Records each progress call; three divisions must give one range call and the values 0,
        // 1, 2, 2.
        report.progress.setRange = [&](int a, int b) { ranges << qMakePair(a, b); };
        report.progress.setValue = [&](int v) { values << v; };
        Workbook wb;
        QString error;
        QCOMPARE(FillStatistical(wb, report, &error), int(StatisticalFilled));
        QVERIFY(error.isEmpty());
        QCOMPARE(ranges, (QList<QPair<int, int>>{{0, 2}}));
        QCOMPARE(values, (QList<int>{0, 1, 2, 2}));
        // One sheet per division, labelled with the given names in order, and the first sheet is
        // current afterwards.
        QCOMPARE(wb.sheetCount(), 3);
        QCOMPARE(wb.currentSheet(), 0);
        QCOMPARE(wb.sheetLabel(0), QStringLiteral("郑州市"));
        QCOMPARE(wb.sheetLabel(1), QStringLiteral("开封市"));
        QCOMPARE(wb.sheetLabel(2), QStringLiteral("中原区"));
        // Tabs are shown for several sheets; the single-sheet test expects them hidden.
        QVERIFY(wb.showSheetTabs());
        // Title and column headings (the rows above the template's list row 6) repeat on printed pages.
        for (int sheet = 0; sheet < 3; ++sheet)
            QCOMPARE(wb.sheet(sheet).headingRows(), qMakePair(1, 5));

        // 郑州市: three records in division, unit and serial order; the rows below moved down by two.
        QCOMPARE(wb.cellText(1, 1, 0), QStringLiteral("2009年重点档案项目统计表"));
        // The label depends on the division level: 市 for a city code here, 县 for the county sheet.
        QCOMPARE(wb.cellText(1, 2, 0), QStringLiteral("市："));
        QCOMPARE(wb.cellText(2, 2, 0), QStringLiteral("郑州市"));
        QCOMPARE(wb.cellText(5, 2, 0), QStringLiteral("410100"));
        const QStringList numbers{QStringLiteral("410102001-0-1"), QStringLiteral("410102001-0-2"),
                                  QStringLiteral("410103001-0-1")};
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(wb.cellText(1, 6 + k, 0), numbers.at(k));
            // List rows get the note Y and fixed rows N, as the check on rows 1 to 5 and 9 to 12
            // shows.
            QCOMPARE(wb.cellNote(1, 6 + k, 0), QStringLiteral("Y"));
            // Kind 0 is shown by its name 抢救.
            QCOMPARE(wb.cellText(6, 6 + k, 0), QStringLiteral("抢救"));
        }
        QCOMPARE(wb.cellText(2, 8, 0), QStringLiteral("二七区档案馆"));
        QCOMPARE(wb.cellText(5, 6, 0), QString()); // NULL name
        QVERIFY(wb.sheet(0).hasNumber(4, 6));      // NULL amount written as 0
        QCOMPARE(wb.cellText(4, 6, 0), QStringLiteral("0.00"));
        QCOMPARE(wb.cellText(3, 7, 0), QStringLiteral("5"));
        for (int r : {1, 2, 3, 4, 5, 9, 10, 11, 12})
            QCOMPARE(wb.cellNote(1, r, 0), QStringLiteral("N"));
        // The totals row, moved from 7 to 9 by the two extra records, sums the list rows: 5 + 3 +
        // 4 = 12.
        QCOMPARE(wb.formula(3, 9, 0), QStringLiteral("SUM(C6:C8)"));
        QCOMPARE(wb.cellDouble(3, 9, 0), 12.0);
        QCOMPARE(wb.formula(4, 9, 0), QStringLiteral("SUM(D6:D8)"));
        QCOMPARE(wb.cellDouble(4, 9, 0), 3.75);
        QVERIFY(wb.sheet(0).isFormulaMarked(3, 9));
        QCOMPARE(wb.cellText(5, 9, 0), QString()); // another placeholder of a fixed row
        QCOMPARE(wb.formula(3, 10, 0), QStringLiteral("C3"));
        QCOMPARE(wb.cellDouble(3, 10, 0), 100.0);
        QCOMPARE(wb.formula(4, 10, 0), QStringLiteral("D9")); // the totals row it names moved down with the list
        QCOMPARE(wb.cellDouble(4, 10, 0), 3.75);
        QCOMPARE(wb.cellText(5, 10, 0), QStringLiteral("【FSUM(NUMBER5)】")); // not a reference: left alone
        // The footer moved down by two rows like every row under the list.
        QCOMPARE(wb.cellText(1, 12, 0), QStringLiteral("制表：郑州市档案局"));

        // 开封市: no record. The fixed part is filled, the FloatRow cleared and its totals empty.
        QCOMPARE(wb.cellText(1, 1, 1), QStringLiteral("2009年重点档案项目统计表"));
        // 开封市 has no projects: the list row is emptied, the totals row stays at 7 with no formula
        // but still marked, and the row below still refers to D7.
        QCOMPARE(wb.cellText(2, 2, 1), QStringLiteral("开封市"));
        for (int c = 1; c <= 6; ++c)
            QCOMPARE(wb.cellText(c, 6, 1), QString());
        QCOMPARE(wb.cellText(1, 7, 1), QStringLiteral("合计"));
        QCOMPARE(wb.cellText(3, 7, 1), QString());
        QCOMPARE(wb.formula(3, 7, 1), QString());
        QVERIFY(wb.sheet(1).isFormulaMarked(3, 7));
        QCOMPARE(wb.formula(3, 8, 1), QStringLiteral("C3"));
        QCOMPARE(wb.formula(4, 8, 1), QStringLiteral("D7"));

        // 中原区: a county with two records.
        QCOMPARE(wb.cellText(1, 2, 2), QStringLiteral("县："));
        // Two records move the totals to row 8, with 5 + 3 = 8.
        QCOMPARE(wb.formula(3, 8, 2), QStringLiteral("SUM(C6:C7)"));
        QCOMPARE(wb.cellDouble(3, 8, 2), 8.0);

        // Only the token the template got wrong keeps its brackets.
        QCOMPARE(test::CellsContaining(wb, QStringLiteral("【")),
                 (QStringList{QStringLiteral("0:5,10=【FSUM(NUMBER5)】"), QStringLiteral("1:5,8=【FSUM(NUMBER5)】"),
                              QStringLiteral("2:5,9=【FSUM(NUMBER5)】")}));
    }

    // ProgressOfBar drives a real QProgressBar; one division gives range 0 to 1 ending at 1.
    void statisticalFillDrivesAProgressBar()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(test::SaveStatisticsTemplate() && insertStatisticsProjects());
        StatisticalReport report =
            test::ProjectStatistics(kYear, {QStringLiteral("410102")}, {QStringLiteral("中原区")});
        QProgressBar bar;
        report.progress = ProgressOfBar(&bar);
        Workbook wb;
        QCOMPARE(FillStatistical(wb, report), int(StatisticalFilled));
        QCOMPARE(bar.minimum(), 0);
        QCOMPARE(bar.maximum(), 1); // one sheet
        QCOMPARE(bar.value(), 1);
        QVERIFY(!wb.showSheetTabs());
    }

    void statisticalFillStopsWhenAQueryFails()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(test::SaveStatisticsTemplate() && insertStatisticsProjects());
        StatisticalReport report = test::ProjectStatistics(kYear, {QStringLiteral("410100"), QStringLiteral("410200")},
                                                           {QStringLiteral("郑州市"), QStringLiteral("开封市")});
        const auto good = report.query;
        // good is a copy of the original query, so the new lambda calls it instead of itself; only
        // 410200 gets a query on a missing table.
        report.query = [good](const QString &code, int length, const QString &year) {
            return code == u"410200" ? ReportQuery{QStringLiteral("select * from no_such_table"), {}}
                                     : good(code, length, year);
        };
        Workbook wb;
        QString error;
        // A failing query stops the fill with a nonzero result and an error text.
        QVERIFY(FillStatistical(wb, report, &error) != 0);
        QVERIFY(!error.isEmpty());
        // The first sheet was filled before the failure; the second keeps its raw 【YEAR】 token.
        QCOMPARE(wb.cellText(1, 1, 0), QStringLiteral("2009年重点档案项目统计表"));
        QCOMPARE(wb.cellText(1, 1, 1), QStringLiteral("【YEAR】重点档案项目统计表")); // never reached
    }

    // Each row passes property text to the saved statistics template: FloatRow is missing, zero,
    // not a number, or beyond the sheet.
    void defectiveFloatRowEndsItsSheetAndIsReported_data()
    {
        QTest::addColumn<QString>("properties");
        QTest::newRow("missing") << "HaveFormula=Y";
        QTest::newRow("zero") << "FloatRow=0|HaveFormula=Y";
        QTest::newRow("not a number") << "FloatRow=第六行";
        QTest::newRow("beyond the sheet") << "FloatRow=60|HaveFormula=Y";
    }
    void defectiveFloatRowEndsItsSheetAndIsReported()
    {
        QFETCH(QString, properties);
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(test::SaveStatisticsTemplate(properties) && insertStatisticsProjects());
        const StatisticalReport report =
            test::ProjectStatistics(kYear, {QStringLiteral("410102"), QStringLiteral("410200")},
                                    {QStringLiteral("中原区"), QStringLiteral("开封市")});
        Workbook wb;
        QString error;
        // A bad FloatRow yields StatisticalDefectiveSheet, and the error names the template and
        // only the defective division.
        QCOMPARE(FillStatistical(wb, report, &error), int(StatisticalDefectiveSheet));
        QVERIFY2(error.contains(test::StatisticsTemplate) && error.contains(QStringLiteral("中原区")) &&
                     !error.contains(QStringLiteral("开封市")),
                 qPrintable(error));
        // The defective sheet gets no list, so no unit name from its records appears.
        QVERIFY(test::CellsContaining(wb, QStringLiteral("中原区档案馆")).isEmpty()); // no record written
        // The defective sheet shows no raw placeholder.
        for (const QString &cell : test::CellsContaining(wb, QStringLiteral("【")))
            QVERIFY2(!cell.startsWith(QStringLiteral("0:")), qPrintable(cell));
        // Neither sheet inserted list rows, so both keep the template's row count.
        QCOMPARE(wb.rowCount(0), wb.rowCount(1));
        // A defective sheet, unlike a failing query, does not stop the fill: the next division is
        // still filled.
        QCOMPARE(wb.cellText(2, 2, 1), QStringLiteral("开封市")); // the next sheet was still filled
    }
};

// QTEST_MAIN supplies main and runs each private slot, once per data row where a _data slot
// exists.
QTEST_MAIN(TestReportFill)
#include "tst_reports_fill.moc"
