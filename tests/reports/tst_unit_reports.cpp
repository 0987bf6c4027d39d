// The unit tables and the division summaries: shipped templates, golden dumps of the filled tables on a small
// area, missing amounts, long texts, the positions the Excel import reads, and the summaries' areas.
#include "ReportChecks.h"
#include "UnitReportFixture.h"

#include "component/Workbook.h"
#include "core/Session.h"
#include "reports/ReportTemplate.h"
#include "reports/UnitReportTemplates.h"
#include "reports/UnitReports.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <QTest>

using namespace kv;
using namespace kv::test;

namespace {

// Every cell that holds something, with its annotation and formula; hidden columns and the row count too.
QString dump(const Workbook &book)
{
    QStringList lines;
    const Sheet &sheet = book.sheet(0);
    // Rows and columns are indexed from 1 here, so each count less one is the number in use.
    lines << QStringLiteral("rows=%1 columns=%2").arg(sheet.rowCount() - 1).arg(sheet.columnCount() - 1);
    QStringList hidden;
    // Hidden columns are listed by number and joined by commas, so a column that is shown, hidden
    // or moved changes the dump.
    for (int c = 1; c < sheet.columnCount(); ++c)
        if (sheet.isColumnHidden(c))
            hidden << QString::number(c);
    lines << QStringLiteral("hidden columns: ") + hidden.join(u',');
    lines << CellLines(sheet);
    return lines.join(u'\n') + u'\n';
}

int placeholders(const Workbook &book)
{
    // Counts cells whose text still holds the token bracket 【, that is, placeholders the fill left
    // unreplaced. Each filled table in these tests must give 0.
    int found = 0;
    for (int r = 1; r < book.rowCount(0); ++r)
        for (int c = 1; c < book.columnCount(0); ++c)
            found += book.cellText(c, r, 0).contains(u'【') ? 1 : 0;
    return found;
}

// The rows of a filled detail table whose column 1 holds a project number.
QStringList listedNumbers(const Workbook &book)
{
    QStringList numbers;
    // Only column-1 cells containing '-' count as project numbers, which leaves out the total and
    // signature lines.
    for (int r = UnitReportLayout::DetailFirstListRow; r < book.rowCount(0); ++r)
        if (book.cellText(1, r, 0).contains(u'-'))
            numbers << book.cellText(1, r, 0);
    return numbers;
}

} // namespace

class TestUnitReports : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // As in the window tests, the old installation is destroyed before a new one is built.
        // SBFlag starts off unless a case sets it.
        m_inst.reset();
        m_inst.reset(new test::TestInstallation);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        Session().CurrentYear = QStringLiteral("2009");
        Session().CurrentUnitCode = test::ProjectUnit;
        Session().SBFlag = false;
        QVERIFY(test::BuildUnitReportFixture());
    }

    void shippedTemplatesAreTheGeneratedOnes()
    {
        // The templates shipped in the installation's cll directory must match those
        // UnitReportTemplates generates.
        CompareShippedTemplates(UnitReportTemplates(), m_inst->path(QStringLiteral("cll")));
    }

    void goldenDumps_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("file");
        QTest::newRow("basic situation") << int(UnitTable::BasicSituation) << test::ProjectUnit << "basic_situation";
        QTest::newRow("rescue detail") << int(UnitTable::RescueDetail) << test::ProjectUnit << "rescue_detail";
        QTest::newRow("protection detail")
            << int(UnitTable::ProtectionDetail) << test::ProjectUnit << "protection_detail";
        QTest::newRow("opinion") << int(UnitTable::Opinion) << test::ProjectUnit << "opinion";
        QTest::newRow("cover") << int(UnitTable::Cover) << test::ProjectUnit << "cover";
        // Each table is filled for the project unit except the province summary, which is filled
        // for the province office.
        QTest::newRow("province summary")
            << int(UnitTable::ProvinceSummary) << test::ProvinceOffice << "province_summary";
    }

    // A change of layout or fill shows here as a difference to the reviewed dump; KORVATH_UPDATE_GOLDEN=1 writes
    // the new dump for review.
    void goldenDumps()
    {
        QFETCH(int, table);
        QFETCH(QString, unit);
        QFETCH(QString, file);
        Workbook book;
        QString error;
        // FillUnitTable reports a failure through the error string, which is shown when the fill
        // returns false.
        QVERIFY2(FillUnitTable(book, UnitTable(table), unit, QStringLiteral("2009"), &error), qPrintable(error));
        CompareWithGolden(dump(book), file);
    }

    // Rows, row totals and totals for 0, 1 and 3 projects whose amounts are partly missing.
    void detailListsWithMissingAmounts_data()
    {
        QTest::addColumn<int>("projects");
        QTest::addColumn<QStringList>("rowTotals");
        QTest::addColumn<QString>("total");
        QTest::newRow("none") << 0 << QStringList() << QString();
        QTest::newRow("one") << 1 << QStringList{QStringLiteral("1.00")} << QStringLiteral("1.00");
        QTest::newRow("three") << 3
                               << QStringList{QStringLiteral("1.00"), QStringLiteral("0.00"), QStringLiteral("5.50")}
                               << QStringLiteral("6.50");
    }
    void detailListsWithMissingAmounts()
    {
        QFETCH(int, projects);
        QFETCH(QStringList, rowTotals);
        QFETCH(QString, total);
        const QString unit = QStringLiteral("410122002");
        QVERIFY(test::AddReportUnit(unit, QStringLiteral("中牟县城建档案馆"), QStringLiteral("410122"),
                                    QStringLiteral("河南省")));
        // A QVariant of type double with no value stands for a missing amount wherever it is
        // passed.
        const QVariant none(QMetaType::fromType<double>());
        // Serial 1: central only; 2: nothing at all; 3: provincial and other, central missing.
        const QList<QVariantList> rows = {{1.0, none, none}, {none, none, none}, {none, 5.0, 0.5}};
        for (int i = 0; i < projects; ++i)
            QVERIFY(test::AddReportProject(QStringLiteral("2009"), unit, QStringLiteral("0"), i + 1,
                                           QStringLiteral("项目%1").arg(i + 1), none, rows[i][0], rows[i][1],
                                           rows[i][2]));
        Workbook book;
        QVERIFY(FillUnitTable(book, UnitTable::RescueDetail, unit, QStringLiteral("2009")));
        QCOMPARE(placeholders(book), 0);
        const int first = UnitReportLayout::DetailFirstListRow;
        QStringList numbers, totals;
        for (int i = 0; i < projects; ++i) {
            numbers << QStringLiteral("410122002-0-%1").arg(i + 1);
            totals << book.cellText(6, first + i, 0);
        }
        QCOMPARE(listedNumbers(book), numbers);
        QCOMPARE(totals, rowTotals);
        QCOMPARE(book.cellText(6, UnitReportLayout::DetailTotalsRow, 0), total);
        // The signature line follows the list directly.
        QVERIFY(book.cellText(1, first + projects, 0).startsWith(QStringLiteral("单位负责人")));
        // The signature row is the last row, so for three projects the count is the first list row
        // plus 3 plus 1.
        QCOMPARE(book.rowCount(0), first + projects + 1);
    }

    void longReasonIsKeptWholeAndShrunk()
    {
        QString reason;
        // The reason is built by repeating a sentence past 2000 characters and cutting it to
        // exactly 2000, so the whole text must survive the fill unshortened.
        while (reason.size() < 2000)
            reason += QStringLiteral("馆藏档案破损严重需要抢救，");
        reason.truncate(2000);
        QVERIFY(test::Exec(QStringLiteral("update tblbz2009 set bz = ? where bm = 1 and dwbm = ?"),
                           {reason, test::ProjectUnit}));
        Workbook book;
        QVERIFY(FillUnitTable(book, UnitTable::BasicSituation, test::ProjectUnit, QStringLiteral("2009")));
        // Column 2, row 9 keeps all 2000 characters and the token in its note. Its font is fitted
        // below 10 instead of cutting the text.
        QCOMPARE(book.cellText(2, 9, 0), reason);
        QCOMPARE(book.cellNote(2, 9, 0), QStringLiteral("【TBLLY!SQLY】"));
        QVERIFY2(book.fontSize(2, 9, 0) < 10, qPrintable(QString::number(book.fontSize(2, 9, 0))));
    }

    // The cells the unit profile import and the project import read stay where they are.
    void exportedTablesKeepTheImportPositions()
    {
        Workbook book;
        QVERIFY(FillUnitTable(book, UnitTable::RescueDetail, test::ProjectUnit, QStringLiteral("2009")));
        const QString file = m_inst->path(QStringLiteral("rescue.xlsx"));
        // Export and import each return 1 here, which these checks take as success.
        QCOMPARE(book.exportExcel(file), 1);
        Workbook read;
        QCOMPARE(read.importExcel(file), 1);
        // Rows 7 to row count - 2 are the projects; the last column the full work content.
        QCOMPARE(read.rowCount(0) - 2, 8);
        QCOMPARE(read.columnCount(0) - 1, UnitReportLayout::RescueColumns);
        const QStringList expected[] = {
            {"410122001-0-1", "婚姻登记档案数字化", "修复", "扫描并建立目录", "1200", "20", "", "1", "12", ""},
            {"410122001-0-2", "民国地籍档案抢救", "修复", "修裱破损档案", "300", "12.5", "3", "0.5", "12",
             "对300卷民国地籍档案逐页修裱、去酸并重新装订。"},
        };
        // Column 6 is skipped because it holds the row total computed by the fill. The empty
        // strings are amounts this project lacks.
        const int columns[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 10; ++i)
                QCOMPARE(read.cellText(columns[i], 7 + row, 0), expected[row][i]);

        QVERIFY(FillUnitTable(book, UnitTable::BasicSituation, test::ProjectUnit, QStringLiteral("2009")));
        QCOMPARE(book.exportExcel(file), 1);
        QCOMPARE(read.importExcel(file), 1);
        // Each entry gives the column, the row and the text the profile import expects there.
        const std::tuple<int, int, QString> profile[] = {{2, 4, "中牟县档案馆"},
                                                         {2, 5, "王建国"},
                                                         {5, 5, "人民路1号"},
                                                         {2, 6, "0371-66001234"},
                                                         {5, 6, "daj@example.cn"},
                                                         {2, 7, "1200"},
                                                         {6, 7, "900"},
                                                         {2, 8, "35000"},
                                                         {6, 8, "1200"},
                                                         {2, 9, "馆藏民国档案破损严重，亟需抢救。"}};
        for (const auto &[column, row, text] : profile)
            QCOMPARE(read.cellText(column, row, 0), text);
    }

    void summaryAreas_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("office");
        QTest::addColumn<bool>("sbFlag");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("heading");
        const QStringList county = {QStringLiteral("中牟县档案馆小计"),   QStringLiteral("其中：抢救"),
                                    QStringLiteral("婚姻登记档案数字化"), QStringLiteral("民国地籍档案抢救"),
                                    QStringLiteral("其中：保护"),         QStringLiteral("特藏库改造")};
        // Another plan category never enters the province's summary.
        QTest::newRow("province") << int(UnitTable::ProvinceSummary) << test::ProvinceOffice << false << county
                                  << QStringLiteral("河南省");
        QTest::newRow("city") << int(UnitTable::CitySummary) << test::CityOffice << false << county
                              << QStringLiteral("        郑州市");
        // A county office's summary covers its city, so its heading is that of 郑州市 as well.
        QTest::newRow("county office's own county")
            << int(UnitTable::CitySummary) << test::CountyOffice << false << county << QStringLiteral("        郑州市");
        // Not supported: the rescue project marked "0" disappears.
        QTest::newRow("not supported left out")
            << int(UnitTable::ProvinceSummary) << test::ProvinceOffice << true
            << QStringList{QStringLiteral("中牟县档案馆小计"), QStringLiteral("其中：抢救"),
                           QStringLiteral("婚姻登记档案数字化"), QStringLiteral("其中：保护"),
                           QStringLiteral("特藏库改造")}
            << QStringLiteral("河南省");
    }
    // The office handed in is summarised, whoever is logged in.
    void summaryAreas()
    {
        QFETCH(int, table);
        QFETCH(QString, office);
        QFETCH(bool, sbFlag);
        QFETCH(QStringList, names);
        QFETCH(QString, heading);
        // Logging in as a unit of another plan category shows that the table summarises the office
        // handed in, not the logged-in unit.
        Session().CurrentUnitCode = test::OtherPlanUnit;
        Session().SBFlag = sbFlag;
        // Sets sfzc to '0' on the matching rows. Only with SBFlag true does that remove a project
        // from the list, here 民国地籍档案抢救.
        QVERIFY(test::Exec(QStringLiteral("update tblxm2009 set sfzc = '0' where xmls = 2 and qjbh = '0'")));
        Workbook book;
        QVERIFY(FillUnitTable(book, UnitTable(table), office, QStringLiteral("2009")));
        QCOMPARE(book.cellText(2, 2, 0), heading);
        QStringList listed;
        // The list runs from the template row to the last row. The names must therefore be exactly
        // the unit subtotal, the rescue and protection headings, and their projects, in order.
        for (int r = UnitReportLayout::SummaryTemplateRow; r < book.rowCount(0); ++r)
            listed << book.cellText(2, r, 0);
        QCOMPARE(listed, names);
        QCOMPARE(placeholders(book), 0);
    }

    // An area without projects: names in the heading, totals empty, no list and no template row.
    void summaryOfAnAreaWithoutProjects()
    {
        // 410300X is an office whose area has no projects.
        QVERIFY(test::AddReportUnit(QStringLiteral("410300X"), QStringLiteral("洛阳市档案局"), QStringLiteral("410300"),
                                    QStringLiteral("河南省"), QStringLiteral("洛阳市")));
        Workbook book;
        QVERIFY(FillUnitTable(book, UnitTable::CitySummary, QStringLiteral("410300X"), QStringLiteral("2009")));
        QCOMPARE(book.cellText(2, 2, 0), QStringLiteral("        洛阳市"));
        // The template row is removed, so the sheet ends on the row before it.
        QCOMPARE(book.rowCount(0) - 1, UnitReportLayout::SummaryTemplateRow - 1);
        // The totals in row 5, columns 3 up to SummaryColumns, stay empty rather than showing 0.
        for (int c = 3; c <= UnitReportLayout::SummaryColumns; ++c)
            QCOMPARE(book.cellText(c, 5, 0), QString());
        QCOMPARE(placeholders(book), 0);
    }

    void projectNumbersRoundTrip()
    {
        QString unit, kind;
        int serial = 0;
        // A number joins unit, kind and serial with '-', as in 410122001-0-1. Splitting gives the
        // three back, with the serial as an integer. Text without that form, such as the totals
        // label, fails.
        QVERIFY(SplitProjectNumber(ProjectNumber(QStringLiteral("410122X"), QStringLiteral("1"), QStringLiteral("17")),
                                   &unit, &kind, &serial));
        QCOMPARE(unit, QStringLiteral("410122X"));
        QCOMPARE(kind, QStringLiteral("1"));
        QCOMPARE(serial, 17);
        QVERIFY(!SplitProjectNumber(QStringLiteral("合　　计"), &unit, &kind, &serial));
    }

private:
    std::unique_ptr<test::TestInstallation> m_inst;
};

QTEST_MAIN(TestUnitReports)
#include "tst_unit_reports.moc"
