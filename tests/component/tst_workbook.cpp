/*
 * Tests the workbook model without a GUI: cell text and numbers with decimal places, formats and
 * notes, formulas and their recalculation, how inserting and deleting rows rewrite references,
 * merges and row flags, sheet copies and the colour palette. Cells are addressed as (column, row,
 * sheet), with column 1 being A in formula references, so C6 is (3, 6). Each test builds its own
 * Workbook, and fillColumn supplies a shared detail table whose values many expected results are
 * derived from.
 */
#include "component/Workbook.h"

#include <QTest>

using namespace kv;

class WorkbookTest : public QObject
{
    Q_OBJECT

private:
    // A small detail table: numbers in C6..C15, total in C16.
    static void fillColumn(Workbook &book)
    {
        // Each cell holds its own row number, so C6..C15 sum to 105 and, for example, C6+C7 is 13.
        for (int row = 6; row <= 15; ++row)
            book.setCellDouble(3, row, 0, row);
        // The formula text is stored without a leading "=".
        book.setFormula(3, 16, 0, QStringLiteral("SUM(C6:C15)"));
    }

private slots:
    void countsIncludeHeader()
    {
        Workbook book;
        book.setColumnCount(5);
        book.setRowCount(8);
        QCOMPARE(book.columnCount(), 5);
        QCOMPARE(book.rowCount(0), 8);
        book.setCellText(4, 7, 0, QStringLiteral("最后"));
        QCOMPARE(book.cellText(4, 7), QStringLiteral("最后"));
        // Reading a far cell returns empty without growing the sheet; the counts below come from
        // the later write, not from this read, which would have made them 51.
        QCOMPARE(book.cellText(50, 50), QString());      // outside reads empty
        // Writing outside grows the counts to the last index plus one: column 9 gives 10 columns
        // and row 11 gives 12 rows.
        book.setCellText(9, 11, 0, QStringLiteral("x")); // outside grows
        QCOMPARE(book.columnCount(), 10);
        QCOMPARE(book.rowCount(), 12);
    }

    void numbersShowWithTheirDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("shown");
        // Places of -1 mean the general form, which shows no fixed number of decimals.
        QTest::newRow("general integer") << 12.0 << -1 << "12";
        QTest::newRow("general fraction") << 0.1 << -1 << "0.1";
        // 0.1 + 0.2 is 0.30000000000000004 as a double, but the general form shows "0.3".
        QTest::newRow("general float noise") << 0.1 + 0.2 << -1 << "0.3";
        QTest::newRow("two places") << 12.5 << 2 << "12.50";
        QTest::newRow("zero places rounds") << 2.5001 << 0 << "3";
        // -0.001 at two places rounds to zero and is shown as "0.00", not "-0.00".
        QTest::newRow("negative zero") << -0.001 << 2 << "0.00";
    }
    void numbersShowWithTheirDecimals()
    {
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(QString, shown);
        Workbook book;
        // The decimal places are set before the value here, and the cell keeps them.
        book.setCellDecimal(2, 2, 0, places);
        book.setCellDouble(2, 2, 0, value);
        QCOMPARE(book.cellText(2, 2), shown);
        QCOMPARE(book.cellDecimal(2, 2), places);
        // The stored double stays the value given, not the rounded text.
        QCOMPARE(book.cellDouble(2, 2), value == -0.001 ? -0.001 : value);
    }

    void formatCopiesBetweenCells()
    {
        Workbook book;
        Sheet &s = book.sheet(0);
        CellFormat f;
        f.bold = true;
        f.background = qRgb(255, 0, 0);
        f.borders[BottomBorder] = BorderStyle::Thick;
        s.setFormat(1, 1, f);
        book.setCellFormat(2, 2, 0, book.cellFormat(1, 1, 0));
        // CellFormat compares with ==; the copied format matches the source, and an untouched
        // cell's format does not.
        QCOMPARE(s.format(2, 2), f);
        QVERIFY(!(s.format(3, 3) == f));
        book.setFontSize(2, 2, 0, 8.5);
        QCOMPARE(book.fontSize(2, 2), 8.5);
        // A cell whose font size was never set reads 10 points.
        QCOMPARE(book.fontSize(1, 1), 10.0);
    }

    void annotationsAndTextAreSeparate()
    {
        Workbook book;
        book.setCellText(1, 1, 0, QStringLiteral("【TBLXM!XMMC】"));
        book.setCellNote(1, 1, 0, QStringLiteral("FloatRow=6|HaveFormula=Y"));
        // Overwriting the text leaves the note in place; text and note are stored apart.
        book.setCellText(1, 1, 0, QStringLiteral("项目"));
        QCOMPARE(book.cellNote(1, 1), QStringLiteral("FloatRow=6|HaveFormula=Y"));
        QCOMPARE(book.cellText(1, 1), QStringLiteral("项目"));
        // Cell (0, 0), in the header row and column, can carry a note too.
        book.setCellNote(0, 0, 0, QStringLiteral("411001X"));
        QCOMPARE(book.cellNote(0, 0), QStringLiteral("411001X"));
    }

    void formulas_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("shown");
        QTest::newRow("sum") << "SUM(C6:C15)"
                             << "105";
        QTest::newRow("leading equals") << "=SUM(C6:C7)"
                                        << "13";
        // Traced: 6 + 7*2 - (8-1)/2 = 6 + 14 - 3.5 = 16.5.
        QTest::newRow("arithmetic") << "C6+C7*2-(C8-1)/2"
                                    << "16.5";
        // -6 plus double-negated 3 gives -3.
        QTest::newRow("unary minus") << "-C6+--3"
                                     << "-3";
        QTest::newRow("empty range") << "SUM(D1:D5)"
                                     << "0";
        QTest::newRow("lower case, blanks") << " sum( c6 : c7 ) + 1"
                                            << "14";
        QTest::newRow("absolute") << "$C$6*2"
                                  << "12";
        // B2 holds text, so arithmetic on it gives #VALUE!; the empty cell D1 counts as 0, giving
        // #DIV/0! below.
        QTest::newRow("reference to text") << "B2+1"
                                           << "#VALUE!";
        QTest::newRow("division by zero") << "C6/D1"
                                          << "#DIV/0!";
        QTest::newRow("unknown function") << "FOO(1)"
                                          << "#NAME?";
        QTest::newRow("bad syntax") << "C6+*"
                                    << "#NAME?";
        QTest::newRow("unbalanced") << "SUM(C6:C7"
                                    << "#NAME?";
        QTest::newRow("missing sheet") << "Nowhere!A1"
                                       << "#REF!";
        // SUM skips the text in B2; the only number in B2:C6 is C6, giving 6.
        QTest::newRow("sum ignores text") << "SUM(B2:C6)"
                                          << "6";
        // 6/7 is 0.857..., rounded to two places 0.86.
        QTest::newRow("round") << "ROUND(C6/7,2)"
                               << "0.86";
    }
    void formulas()
    {
        QFETCH(QString, formula);
        QFETCH(QString, shown);
        Workbook book;
        fillColumn(book);
        // The text in B2 is what the text-reference and SUM-skipping cases read.
        book.setCellText(2, 2, 0, QStringLiteral("文字"));
        // The formula goes in E5, outside every range the cases refer to.
        book.setFormula(5, 5, 0, formula);
        QCOMPARE(book.cellText(5, 5), shown);
        // A cell counts as an error exactly when its shown text starts with "#".
        QCOMPARE(book.sheet(0).isError(5, 5), shown.startsWith(u'#'));
    }

    void crossSheetReferences()
    {
        Workbook book;
        book.addSheets(1);
        book.setSheetLabel(1, QStringLiteral("汇总 表"));
        book.setCellDouble(1, 1, 1, 40);
        book.setCellDouble(2, 1, 1, 2);
        // A label with a space is quoted in references; the formula is evaluated as soon as it is
        // set, giving 40 + 2 = 42.
        book.setFormula(1, 1, 0, QStringLiteral("'汇总 表'!A1+'汇总 表'!B1"));
        // Sheet1 refers to sheet 0, so this reads the 42 just computed and gives 43.
        book.setFormula(2, 1, 0, QStringLiteral("SUM(Sheet1!A1, 1)"));
        QCOMPARE(book.cellText(1, 1, 0), QStringLiteral("42"));
        QCOMPARE(book.cellText(2, 1, 0), QStringLiteral("43"));
        book.setCellDouble(1, 1, 1, 0);
        book.recalculate();
        // With sheet 1's A1 set to 0, recalculation gives 0 + 2 = 2 and then 2 + 1 = 3.
        QCOMPARE(book.cellText(1, 1, 0), QStringLiteral("2"));
        QCOMPARE(book.cellText(2, 1, 0), QStringLiteral("3"));
    }

    void cyclesGiveAnError()
    {
        Workbook book;
        book.setFormula(1, 1, 0, QStringLiteral("B1+1"));
        book.setFormula(2, 1, 0, QStringLiteral("A1+1"));
        // C1 refers to itself; A1 and B1 refer to each other, and after recalculation both A1 and
        // C1 show #CYCLE!.
        book.setFormula(3, 1, 0, QStringLiteral("C1"));
        book.recalculate();
        QCOMPARE(book.cellText(1, 1), QStringLiteral("#CYCLE!"));
        QCOMPARE(book.cellText(3, 1), QStringLiteral("#CYCLE!"));
    }

    void longChainIsEvaluated()
    {
        Workbook book;
        // 3002 rows make row 3001 exist, since counts are the last index plus one.
        book.setRowCount(3002);
        // Written bottom-up so that evaluating the first formula walks the whole chain.
        for (int row = 3000; row >= 1; --row)
            book.sheet(0).mutableExtra(1, row).formula = QStringLiteral("A%1+1").arg(row + 1);
        // The formulas were written straight into the cell extras, so each row is also registered
        // with noteFormulaRow before recalculating.
        for (int row = 1; row <= 3000; ++row)
            book.sheet(0).noteFormulaRow(row);
        book.setCellDouble(1, 3001, 0, 1);
        book.recalculate();
        QCOMPARE(book.cellText(1, 1), QStringLiteral("3001"));
        // A3001 is 1, so A3000 is 2 and each row above adds one, up to 3001 in A1.
        QCOMPARE(book.cellText(1, 3000), QStringLiteral("2"));
    }

    void insertingRowsMovesReferences_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("totalRow");
        // Three rows at row 10 fall inside C6:C15, so the range becomes C6:C18 and the total moves
        // from row 16 to 19.
        QTest::newRow("inside the range grows it") << 10 << 3 << "SUM(C6:C18)" << 19;
        // Rows inserted at the range's first row move the whole range, to C8:C17, and the total to
        // row 18.
        QTest::newRow("at the first row moves it") << 6 << 2 << "SUM(C8:C17)" << 18;
        QTest::newRow("above moves it") << 2 << 1 << "SUM(C7:C16)" << 17;
        // Inserting at the total's own row moves the total down to row 20 but leaves the range
        // alone.
        QTest::newRow("below the range: unchanged") << 16 << 4 << "SUM(C6:C15)" << 20;
        QTest::newRow("after the total: unchanged") << 17 << 4 << "SUM(C6:C15)" << 16;
    }
    void insertingRowsMovesReferences()
    {
        QFETCH(int, at);
        QFETCH(int, count);
        QFETCH(QString, formula);
        QFETCH(int, totalRow);
        Workbook book;
        fillColumn(book);
        book.insertRows(at, count, 0);
        QCOMPARE(book.formula(3, totalRow), formula);
        book.recalculate();
        // The values moved with their rows, so the sum stays 105 in every case.
        QCOMPARE(book.cellText(3, totalRow), QStringLiteral("105"));
    }

    void deletingRowsShrinksRanges_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("shown");
        // Deleting rows 7 and 8 removes 7 + 8 from 105, giving 90, and the range shrinks to
        // C6:C13.
        QTest::newRow("inside") << 7 << 2 << "SUM(C6:C13)"
                                << "90";
        // Deleting all ten rows of the range leaves SUM(#REF!), which shows #REF!.
        QTest::newRow("whole range") << 6 << 10 << "SUM(#REF!)"
                                     << "#REF!";
        QTest::newRow("above") << 1 << 2 << "SUM(C4:C13)"
                               << "105";
    }
    void deletingRowsShrinksRanges()
    {
        QFETCH(int, at);
        QFETCH(int, count);
        QFETCH(QString, formula);
        QFETCH(QString, shown);
        Workbook book;
        fillColumn(book);
        book.deleteRows(at, count, 0);
        // The total started in row 16 and moves up by the number of deleted rows.
        QCOMPARE(book.formula(3, 16 - count), formula);
        book.recalculate();
        QCOMPARE(book.cellText(3, 16 - count), shown);
    }

    void insertingRowsMovesReferencesFromOtherSheets()
    {
        Workbook book;
        fillColumn(book);
        book.addSheets(1);
        book.setFormula(1, 1, 1, QStringLiteral("Sheet1!C16*2"));
        // An unqualified C16 on sheet 1 refers to sheet 1 itself, so inserting rows in sheet 0
        // does not change it.
        book.setFormula(2, 1, 1, QStringLiteral("C16")); // its own sheet: stays
        book.insertRows(7, 5, 0);
        QCOMPARE(book.formula(1, 1, 1), QStringLiteral("Sheet1!C21*2"));
        QCOMPARE(book.formula(2, 1, 1), QStringLiteral("C16"));
        book.recalculate();
        // Sheet1!C16 became C21 after five rows were inserted, and twice 105 gives 210.
        QCOMPARE(book.cellText(1, 1, 1), QStringLiteral("210"));
    }

    void rowsCarryFormatsMergesAndFlags()
    {
        Workbook book;
        Sheet &s = book.sheet(0);
        s.setRowHeight(5, 33);
        s.hideRows(6, 6);
        s.merge({1, 5, 3, 5});
        s.merge({4, 2, 4, 8}); // spans the insertion point
        s.setFontSize(2, 5, 12);
        // Two rows inserted at row 4 move rows 5 and 6 to 7 and 8, carrying height, hidden flag,
        // merge and font size along.
        s.insertRows(4, 2);
        QCOMPARE(s.rowHeight(7), 33);
        QVERIFY(s.isRowHidden(8));
        QVERIFY(!s.isRowHidden(6));
        QCOMPARE(s.mergedRange(2, 7), (CellRange{1, 7, 3, 7}));
        // The merge over rows 2 to 8 spans the insertion point, so it grows to rows 2 to 10.
        QCOMPARE(s.mergedRange(4, 3), (CellRange{4, 2, 4, 10}));
        QCOMPARE(s.fontSize(2, 7), 12.0);
        s.deleteRows(7, 1);
        // Deleting row 7 removes the one-row merge entirely, and the tall merge shrinks to rows 2
        // to 9.
        QCOMPARE(s.mergedRange(2, 7), CellRange::single(2, 7));
        QCOMPARE(s.mergedRange(4, 3), (CellRange{4, 2, 4, 9}));
    }

    void detailExpansionLikeTheEngine()
    {
        // Template: a heading in row 4, a detail row (row 5) with a placeholder and a format, totals in row 6.
        Workbook book;
        book.setRowCount(8);
        book.sheet(0).setDecimalPlaces(3, 5, 2);
        book.setCellText(3, 5, 0, QStringLiteral("【SL】"));
        book.setCellText(3, 4, 0, QStringLiteral("数量"));
        book.setFormula(3, 6, 0, QStringLiteral("SUM(C4:C5)"));
        // With 8 rows, the detail row is row 5, one above the totals in row 6.
        int current = book.rowCount(0) - 3;
        for (int k = 1; k <= 3; ++k, ++current) {
            // Each pass inserts a row at the template's position, pushing the template down one
            // row, then copies the template's formats into the new row.
            book.insertRows(current, 1, 0);
            for (int c = 1; c < book.columnCount(0); ++c)
                book.setCellFormat(c, current, 0, book.cellFormat(c, current + 1, 0));
            QCOMPARE(book.cellText(3, current + 1), QStringLiteral("【SL】"));
            book.setCellDouble(3, current, 0, k * 1.5);
        }
        // After three passes the template sits in row 8 and is deleted, leaving values 1.5, 3 and
        // 4.5 in rows 5 to 7 with the template's two decimals.
        book.deleteRows(current, 1, 0);
        book.recalculate();
        QCOMPARE(book.cellText(3, 5), QStringLiteral("1.50"));
        QCOMPARE(book.cellText(3, 7), QStringLiteral("4.50"));
        // Every insert landed inside C4:C5, growing it to C4:C8, and deleting the template shrank
        // it to C4:C7; C4 holds text, so the sum is 9.
        QCOMPARE(book.formula(3, 8), QStringLiteral("SUM(C4:C7)"));
        QCOMPARE(book.cellText(3, 8), QStringLiteral("9"));
    }

    void pasteInsertReplicatesTheFloatRow()
    {
        Workbook book;
        book.setRowCount(10);
        book.setCellText(1, 6, 0, QStringLiteral("【XMMC】"));
        book.setCellNote(1, 6, 0, QStringLiteral("N"));
        book.sheet(0).merge({2, 6, 3, 6});
        book.setCellText(1, 7, 0, QStringLiteral("合计"));
        // Selects all of row 6, the float row with its note and its B6:C6 merge.
        book.selectRange(1, 6, book.columnCount(0) - 1, 6);
        book.copy();
        // Pastes three copies as new rows at row 7, so rows 6 to 9 match the template, the total
        // moves to row 10 and the count goes from 10 to 13.
        book.pasteInsert(1, 7, 3);
        for (int row = 6; row <= 9; ++row) {
            QCOMPARE(book.cellText(1, row), QStringLiteral("【XMMC】"));
            QCOMPARE(book.mergedRange(2, row), (CellRange{2, row, 3, row}));
        }
        QCOMPARE(book.cellText(1, 10), QStringLiteral("合计"));
        QCOMPARE(book.rowCount(0), 13);
    }

    void copySheetKeepsTargetLabel()
    {
        Workbook book;
        book.setCellText(1, 1, 0, QStringLiteral("模板"));
        book.setFormula(2, 1, 0, QStringLiteral("1+1"));
        book.addSheets(2);
        // Copies sheet 0 into sheet 2; the copied formula shows 2.
        book.copySheet(2, 0);
        book.setSheetLabel(2, QStringLiteral("郑州市"));
        QCOMPARE(book.sheetCount(), 3);
        QCOMPARE(book.cellText(1, 1, 2), QStringLiteral("模板"));
        QCOMPARE(book.cellText(2, 1, 2), QStringLiteral("2"));
        book.setCellText(1, 1, 2, QStringLiteral("改"));
        // Changing the copy leaves sheet 0 unchanged.
        QCOMPARE(book.cellText(1, 1, 0), QStringLiteral("模板"));
        QCOMPARE(book.sheetIndex(QStringLiteral("郑州市")), 2);
        book.deleteSheet(1);
        // Deleting sheet 1 moves the labelled sheet from index 2 to 1.
        QCOMPARE(book.sheetLabel(1), QStringLiteral("郑州市"));
    }

    void paletteAddsMissingColours()
    {
        Workbook book;
        const int red = book.paletteIndex(qRgb(255, 0, 0));
        // Asking again for a colour already added returns the same index.
        QCOMPARE(book.paletteIndex(qRgb(255, 0, 0)), red);
        const int odd = book.paletteIndex(Workbook::fromColorRef(0x00336699));
        // The low byte of the value becomes red, so 0x00336699 gives red 0x99, green 0x66, blue
        // 0x33.
        QCOMPARE(book.paletteColour(odd), qRgb(0x99, 0x66, 0x33));
        // With false as second argument a missing colour is not added, and -1 comes back.
        QCOMPARE(book.paletteIndex(qRgb(1, 2, 3), false), -1);
        book.setCellBackColour(1, 1, 0, odd);
        // Setting a background by palette index stores the palette's RGB in the cell format.
        QCOMPARE(*book.sheet(0).format(1, 1).background, qRgb(0x99, 0x66, 0x33));
    }
};

QTEST_GUILESS_MAIN(WorkbookTest)
#include "tst_workbook.moc"
