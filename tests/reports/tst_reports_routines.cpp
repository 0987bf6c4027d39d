// The template engine's shared routines: template properties, division prefixes, references of total tokens,
// font fitting, the XDS amount, cell colours and keyed look-ups.
#include "ReportFixtures.h"
#include "component/Workbook.h"
#include "core/Settings.h"
#include "reports/FontFitting.h"
#include "reports/RecordIndex.h"
#include "reports/StatisticalFill.h"
#include "reports/TemplateRoutines.h"
#include "support/TestInstallation.h"

#include <QTest>

using namespace kv;

// Each slot is a Qt Test case. A slot ending in _data fills a table of rows, and the slot of the
// same name without the suffix runs once per row, reading the columns by name with QFETCH or
// comparing against them with QTEST.
class TestReportRoutines : public QObject
{
    Q_OBJECT
private slots:
    void templatePropertyReadsKeysWithoutCase_data()
    {
        QTest::addColumn<QString>("attached");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // The attached text holds key=value pairs joined by '|'. The rows show three rules: a key
        // matches whatever its case, only the first '=' splits a pair so "a=b" stays the value,
        // and a missing key or an empty note gives an empty string.
        QTest::newRow("first") << "FloatRow=6|HaveFormula=Y"
                               << "FloatRow"
                               << "6";
        QTest::newRow("second, other case") << "FloatRow=6|HaveFormula=Y"
                                            << "haveformula"
                                            << "Y";
        QTest::newRow("value after the first =") << "FloatRow=6|Note=a=b"
                                                 << "note"
                                                 << "a=b";
        QTest::newRow("missing key") << "FloatRow=6"
                                     << "HaveFormula"
                                     << "";
        QTest::newRow("empty string") << ""
                                      << "FloatRow"
                                      << "";
    }
    void templatePropertyReadsKeysWithoutCase()
    {
        QFETCH(QString, attached);
        QFETCH(QString, key);
        QFETCH(QString, value);
        Workbook wb;
        // The properties are read from the note of the cell at column 1, row 1 of the sheet, which
        // is where each case here puts them.
        wb.setCellNote(1, 1, 0, attached);
        QCOMPARE(ReadTemplateProperty(wb, key, 1, 1, 0), value);
        QCOMPARE(ReadTemplateProperty(wb, key, 1, 1, -1), value); // the current sheet
    }

    void templatePropertiesCountNonNumericFloatRowAsZero_data()
    {
        QTest::addColumn<QString>("attached");
        QTest::addColumn<int>("floatRow");
        QTest::addColumn<bool>("haveFormula");
        QTest::newRow("both") << "FloatRow=6|HaveFormula=Y" << 6 << true;
        // A FloatRow that is not a number counts as 0. HaveFormula is true only for "Y" among
        // these rows, while "N" and a missing key both give false.
        QTest::newRow("not numeric") << "FloatRow=x|HaveFormula=N" << 0 << false;
        QTest::newRow("none") << "" << 0 << false;
    }
    void templatePropertiesCountNonNumericFloatRowAsZero()
    {
        QFETCH(QString, attached);
        Workbook wb;
        wb.setCellNote(1, 1, 0, attached);
        const TemplateProperties p = ReadTemplateProperties(wb, 0);
        QTEST(p.floatRow, "floatRow");
        QTEST(p.haveFormula, "haveFormula");
    }

    void divisionPrefixFollowsTheLevel_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("label");
        // The prefix length is the number of leading digits the level keeps: 410000 keeps 2,
        // 410100 keeps 4 and 410102 all 6. The label follows the same level.
        QTest::newRow("province") << "410000" << 2 << "省：";
        QTest::newRow("city") << "410100" << 4 << "市：";
        QTest::newRow("county") << "410102" << 6 << "县：";
    }
    void divisionPrefixFollowsTheLevel()
    {
        QFETCH(QString, code);
        QTEST(DivisionPrefixLength(code), "length");
        QTEST(DivisionTypeLabel(code), "label");
    }

    void inlineTokensReplaceOnlyTheFirstKind_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        // The year token becomes the year followed by 年, so the tokens' "2009" turns 【YEAR】 into
        // 2009年.
        QTest::newRow("year at the start") << "【YEAR】重点档案统计表"
                                           << "2009年重点档案统计表";
        QTest::newRow("all occurrences") << "【ADMDIVNAME】/【ADMDIVNAME】"
                                         << "郑州市/郑州市";
        // With both kinds present only 【YEAR】 is replaced, and 【ADMDIVID】 stays although it comes
        // first in the text. The kinds are tried in a fixed order, the first one found is replaced
        // at each of its occurrences, and the rest are left.
        QTest::newRow("first kind by order, not by position") << "【ADMDIVID】【YEAR】"
                                                              << "【ADMDIVID】2009年";
        QTest::newRow("type") << "【ADMDIVTYPE】"
                              << "市：";
        QTest::newRow("no token") << "合计"
                                  << "合计";
    }
    void inlineTokensReplaceOnlyTheFirstKind()
    {
        QFETCH(QString, text);
        // The tokens hold the year, the division code and the division name in that order. The
        // code 410100 gives "市：" for the type token, the same label DivisionTypeLabel gives for
        // it.
        const InlineTokens tokens{QStringLiteral("2009"), QStringLiteral("410100"), QStringLiteral("郑州市")};
        QTEST(ReplaceInlineTokens(text, tokens), "result");
    }

    void referenceRoutines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("withRow15");
        // Columns count from 1 with letters in base 26, so C is 3 and AB is 1×26+2 = 28.
        // ReferenceWithRow swaps only the row digits, keeps any $ signs and drops a sheet prefix.
        QTest::newRow("C6") << "C6" << true << 3 << 6 << "C15";
        QTest::newRow("two letters") << "AB12" << true << 28 << 12 << "AB15";
        QTest::newRow("absolute") << "$C$6" << true << 3 << 6 << "$C$15";
        QTest::newRow("sheet-qualified") << "Sheet1!D7" << true << 4 << 7 << "D15";
        // Texts containing NUM or STR in any case are never valid references, but their row is
        // still read and replaced.
        QTest::newRow("NUM is never a reference") << "NUM6" << false << 0 << 6 << "NUM15";
        QTest::newRow("STR is never a reference") << "str3" << false << 0 << 3 << "str15";
        QTest::newRow("no column") << "6" << false << 0 << 6 << "15";
        QTest::newRow("no row") << "C" << false << 3 << 0 << "C15";
        // A range is not valid and yields row 0, yet its column and its rewrite still come from
        // the first cell, C.
        QTest::newRow("range") << "C6:C8" << false << 3 << 0 << "C15";
    }
    void referenceRoutines()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsValidReference(text), valid);
        // The column is not checked for NUM and STR texts, so the 0 in those rows is never
        // compared.
        if (!text.toUpper().contains(QLatin1String("NUM")) && !text.toUpper().contains(QLatin1String("STR")))
            QTEST(ReferenceColumn(text), "column");
        QTEST(ReferenceRow(text), "row");
        QTEST(ReferenceWithRow(text, 15), "withRow15");
    }

    void fontFittingLowersInHalfPoints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<double>("fitted");
        const QString tenChinese = QStringLiteral("重点档案抢救工作内容说明"); // 12 characters, 24 bytes
        // Each case starts from the given size and steps down 0.5 at a time until the text fits
        // the width and height. A width of 200 leaves room at 10, while 156 and 144 force one and
        // two steps.
        QTest::newRow("fits at 10") << tenChinese << 10.0 << 200.0 << 20.0 << false << 10.0;
        QTest::newRow("one step") << tenChinese << 10.0 << 156.0 << 20.0 << false << 9.5;
        QTest::newRow("two steps") << tenChinese << 10.0 << 144.0 << 20.0 << false << 9.0;
        // With wrapping the text may take two lines. A height of 34 holds them at size 10, but 30
        // does not, so the size falls to 9.
        QTest::newRow("wrapping into two lines fits") << tenChinese << 10.0 << 90.0 << 34.0 << true << 10.0;
        QTest::newRow("wrapping, lower") << tenChinese << 10.0 << 90.0 << 30.0 << true << 9.0;
        // The size stops at SmallestFittedSize however much text there is.
        QTest::newRow("never below the smallest size")
            << tenChinese.repeated(20) << 10.0 << 20.0 << 5.0 << false << SmallestFittedSize;
        QTest::newRow("single-byte table") << "ABCDEFGHIJ" << 10.0 << 90.0 << 20.0 << false << 9.5;
        // The "AB" rows pin the starting point: 100 and 12 start at 10, 18 starts at 18, a size
        // above 18 is left as it is, and with no width at all the size is not changed.
        QTest::newRow("100 counts as 10") << "AB" << 100.0 << 90.0 << 20.0 << false << 10.0;
        QTest::newRow("12 starts at 10") << "AB" << 12.0 << 90.0 << 20.0 << false << 10.0;
        QTest::newRow("18 starts at 18") << "AB" << 18.0 << 90.0 << 20.0 << false << 18.0;
        QTest::newRow("18 lowers from 18") << "ABCDEFGHIJ" << 18.0 << 145.0 << 20.0 << false << 16.5;
        QTest::newRow("above 18 stays") << tenChinese << 20.0 << 10.0 << 10.0 << false << 20.0;
        QTest::newRow("no room stays") << tenChinese << 12.0 << 0.0 << 20.0 << false << 12.0;
    }
    void fontFittingLowersInHalfPoints()
    {
        QFETCH(QString, text);
        QFETCH(double, size);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, wrap);
        QTEST(FittedFontSize(text, size, width, height, wrap), "fitted");
    }

    void fontTablesKeepTheMeasuredRows()
    {
        // These read the measured tables at single sizes. A size between the tabulated half
        // points, such as 9.25, is not in them and gives 1.0 for single-byte widths and 0.0 for
        // double-byte ones.
        QCOMPARE(SingleByteMetric(10).width, 10.0);
        QCOMPARE(SingleByteMetric(9).height, 13.0);
        QCOMPARE(SingleByteMetric(5).height, 5.0);
        QCOMPARE(DoubleByteMetric(6).width, 4.0);
        QCOMPARE(DoubleByteMetric(5).height, 8.0);
        QCOMPARE(SingleByteMetric(9.25).width, 1.0); // not tabulated
        QCOMPARE(DoubleByteMetric(9.25).width, 0.0);
        // Widths and heights never grow as the size falls, so fitting always moves towards a fit.
        for (double s = 18; s > 2; s -= 0.5) {
            QVERIFY2(SingleByteMetric(s - 0.5).width <= SingleByteMetric(s).width, qPrintable(QString::number(s)));
            QVERIFY2(DoubleByteMetric(s - 0.5).width <= DoubleByteMetric(s).width, qPrintable(QString::number(s)));
            QVERIFY2(DoubleByteMetric(s - 0.5).height <= DoubleByteMetric(s).height, qPrintable(QString::number(s)));
        }
        int bytes = 0;
        bool single = true;
        // The two Chinese characters count two bytes each and "A1" one byte per character, 2×2+2 =
        // 6. Any double-byte character clears the single flag.
        bytes = FittingLength(QStringLiteral("档案A1"), &single);
        QCOMPARE(bytes, 6);
        QVERIFY(!single);
    }

    void fitCellFontMeasuresTheMergeBlock()
    {
        Workbook wb;
        const QString text = QStringLiteral("重点档案抢救工作内"); // 18 bytes: 126 at size 10
        wb.setCellText(1, 1, 0, text);
        wb.setCellText(1, 2, 0, text);
        // FitCellFont measures the merged block that holds the cell, not only the cell's own
        // column. That is why the same text keeps size 10 in the merged cell but not in the lone
        // one.
        wb.mergeCells(1, 2, 2, 2, 0); // two default columns: 144
        FitCellFont(wb, 1, 1, 0, false);
        FitCellFont(wb, 1, 2, 0, false);
        QCOMPARE(wb.fontSize(1, 2, 0), 10.0);
        // One column of 72: the tables pick 6 (18 bytes × 4), but the painted font takes 8 px per character at
        // 6 pt, 72 px for nine, more than the 68 px inside the cell's padding; at 5.5 pt they take 66 px.
        QCOMPARE(wb.fontSize(1, 1, 0), 5.5);
    }

    void roundingFollowsTheDecimalPlaces_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("rounded");
        // 1.005 has no exact binary form and is stored just below 1.005, so plain rounding of the
        // double would give 1.00; the function must still give 1.01. Halves go away from zero on
        // both sides, and places of -1 return the value untouched.
        QTest::newRow("two places") << 1.005 << 2 << 1.01;
        QTest::newRow("half up") << 2.5 << 0 << 3.0;
        QTest::newRow("negative half") << -2.5 << 0 << -3.0;
        QTest::newRow("general format") << 1.23456 << -1 << 1.23456;
    }
    void roundingFollowsTheDecimalPlaces()
    {
        QFETCH(double, value);
        QFETCH(int, places);
        QTEST(RoundToPlaces(value, places), "rounded");
    }

    void xdsAmountSumsTheAreaOfTheSamePlanCategory()
    {
        test::TestInstallation inst;
        // The installation must report ok() before any unit or project is inserted; otherwise its
        // error text is shown.
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        const QString year = QStringLiteral("2009");
        QVERIFY(
            test::InsertUnit(QStringLiteral("410102001"), QStringLiteral("中原区档案馆"), QStringLiteral("410102")));
        QVERIFY(
            test::InsertUnit(QStringLiteral("410202001"), QStringLiteral("龙亭区档案馆"), QStringLiteral("410202")));
        QVERIFY(
            test::InsertUnit(QStringLiteral("419001001"), QStringLiteral("济源市档案馆"), QStringLiteral("419001")));
        auto project = [&](const QString &unit, int serial, double amount, const QString &pass) {
            test::ProjectRow p;
            p.unit = unit;
            p.serial = serial;
            p.name = QStringLiteral("项目");
            p.finalAmount = amount;
            p.centralPass = pass;
            return test::InsertProject(year, p);
        };
        // Only projects with central pass "1" count toward the amounts. So 410000 sums 10.004 +
        // 2.5 = 12.504, and 410100 takes only the 410102 unit's 10.004. The 5 marked "0" and the 7
        // of 419001 never count.
        QVERIFY(project(QStringLiteral("410102001"), 1, 10.004, QStringLiteral("1")));
        QVERIFY(project(QStringLiteral("410102001"), 2, 5, QStringLiteral("0"))); // not centrally supported
        QVERIFY(project(QStringLiteral("410202001"), 1, 2.5, QStringLiteral("1")));
        QVERIFY(project(QStringLiteral("419001001"), 1, 7, QStringLiteral("1"))); // other plan category

        QCOMPARE(XdsAmount(QStringLiteral("【XDS(410000)】"), year), 12.504);
        // Spaces before the token and inside the brackets are ignored. A year that is not a
        // number, or an area with no projects, gives 0.
        QCOMPARE(XdsAmount(QStringLiteral(" 【XDS( 410100 )】"), year), 10.004);
        QCOMPARE(XdsAmount(QStringLiteral("【XDS(410102)】"), year), 10.004);
        QCOMPARE(XdsAmount(QStringLiteral("【XDS(410300)】"), year), 0.0); // nothing there
        QCOMPARE(XdsAmount(QStringLiteral("【XDS(410000)】"), QStringLiteral("20x9")), 0.0);

        Workbook wb;
        wb.setCellText(2, 2, 0, QStringLiteral("【XDS(410000)】"));
        // Each cell's decimal places set the rounding of its result. 12.504 with 2 places stores
        // 12.5 and shows "12.50"; 10.004 with 0 places stores 10.
        wb.setCellDecimal(2, 2, 0, 2);
        wb.setCellText(3, 2, 0, QStringLiteral("【XDS(410100)】"));
        wb.setCellDecimal(3, 2, 0, 0);
        // FillXdsCells returns the number of cells it filled, two here, and leaves no token text
        // on the sheet.
        QCOMPARE(FillXdsCells(wb, 0, year), 2);
        QCOMPARE(wb.cellDouble(2, 2, 0), 12.5);
        QCOMPARE(wb.cellText(2, 2, 0), QStringLiteral("12.50"));
        QCOMPARE(wb.cellDouble(3, 2, 0), 10.0);
        QVERIFY(test::CellsContaining(wb, QStringLiteral("【")).isEmpty());
    }

    void colourCellUsesTheColourTable()
    {
        test::TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        // The stored colour is an integer with red in the low byte and green in the next, so 255 +
        // 128×256 reads back as qRgb(255,128,0).
        QVERIFY(WriteMainIni(QStringLiteral("cellColor"), QStringLiteral("1"), QString::number(255 + 128 * 256)));
        QVERIFY(WriteMainIni(QStringLiteral("cellColor"), QStringLiteral("5"), QStringLiteral("none")));
        Workbook wb;
        ColourCell(wb, 1, 1, 0, 1);
        ColourCell(wb, 2, 1, 0, 5);
        // Both "none" and a number with no entry give white. value_or(0) makes a cell that got no
        // background at all fail the comparison.
        ColourCell(wb, 3, 1, 0, 99); // missing: white too
        QCOMPARE(wb.sheet(0).format(1, 1).background.value_or(0), qRgb(255, 128, 0));
        QCOMPARE(wb.sheet(0).format(2, 1).background.value_or(0), qRgb(255, 255, 255));
        QCOMPARE(wb.sheet(0).format(3, 1).background.value_or(0), qRgb(255, 255, 255));
    }

    void recordIndexFindsByKey()
    {
        Recordset rs({QStringLiteral("dwbm"), QStringLiteral("toqcid"), QStringLiteral("sl")},
                     {{QStringLiteral("A"), 1, 10},
                      {QStringLiteral("B"), 1, 20},
                      {QStringLiteral("A"), 2, 30},
                      {QStringLiteral("A"), 2, 40}});
        // The index is keyed on dwbm and toqcid. Keys are given as text, so the number 2 matches
        // "2", and the spaces of " 1 " are ignored.
        RecordIndex index(rs, {QStringLiteral("dwbm"), QStringLiteral("toqcid")});
        // With two records for A and 2, find positions the recordset on the first in order (30
        // rather than 40), and count reports both.
        QVERIFY(index.find(rs, {QStringLiteral("A"), QStringLiteral("2")}));
        QCOMPARE(rs.number(QStringLiteral("sl")), 30.0);
        QCOMPARE(index.count({QStringLiteral("A"), QStringLiteral("2")}), 2);
        QVERIFY(index.find(rs, {QStringLiteral("B"), QStringLiteral(" 1 ")}));
        QCOMPARE(rs.number(QStringLiteral("sl")), 20.0);
        // A key with no record returns false and leaves the recordset at its end.
        QVERIFY(!index.find(rs, {QStringLiteral("C"), QStringLiteral("1")}));
        QVERIFY(rs.eof());
        // A filtered recordset is positioned on the same record.
        QVERIFY(rs.setFilter(QStringLiteral("dwbm='A'")));
        QVERIFY(index.find(rs, {QStringLiteral("A"), QStringLiteral("2")}));
        QCOMPARE(rs.number(QStringLiteral("sl")), 30.0);
        // A record that the filter hides is not found even though the index holds it, and again
        // the recordset ends at eof.
        QVERIFY(!index.find(rs, {QStringLiteral("B"), QStringLiteral("1")})); // filtered away
        QVERIFY(rs.eof());
    }
};

QTEST_MAIN(TestReportRoutines)
#include "tst_reports_routines.moc"
