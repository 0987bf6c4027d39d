// The sheet widget: cell events with (column, row, sheet), hidden rows, headers, editing and drop-down lists.
#include "component/Sheet.h"
#include "component/SheetView.h"
#include "component/Workbook.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest>

using namespace kv;

namespace {

// Pure red is used only as the background of the cell that gets hidden, so finding it in a grab of
// the viewport tells whether that row is still painted.
const QRgb kRed = qRgb(0xff, 0x00, 0x00);

// Scans the image row by row and compares only the low 24 bits of each pixel, so alpha never
// decides a match; it stops at the first hit and returns false for an image with no rows.
bool hasColour(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        // Reading a scan line as QRgb values needs four bytes per pixel, which is why grabViewport
        // converts every grab to Format_RGB32 first.
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xffffff) == (colour & 0xffffff))
                return true;
        }
    }
    return false;
}

// Grabs only the viewport widget where the cells are drawn, and converts it to a 32-bit format
// that hasColour can read pixel by pixel.
QImage grabViewport(SheetView &view)
{
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Turns the arguments of one recorded emission (the first by default) into ints, so a (column,
// row, sheet) signal can be checked against a list literal in one QCOMPARE.
QList<int> args(const QSignalSpy &spy, int index = 0)
{
    QList<int> values;
    for (const QVariant &value : spy.at(index))
        values << value.toInt();
    return values;
}

} // namespace

class SheetViewTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before each test function and cleanup after it, so each test works on a
    // new view whose first sheet has 30 rows and 10 columns.
    void init();
    void cleanup();
    void clickReportsColumnRowAndSheet();
    void doubleClickReportsCell();
    void mergedBlockReportsItsFirstCell();
    void hiddenRowsAreNotPaintedNorSelectable();
    void headerRowAndColumnCanBeHidden();
    void readOnlyByDefault();
    void editableCellReachesTheModel();
    void numberCellKeepsItsFormat();
    void dropDownCellTakesAChoice();
    void sheetTabsSwitchSheets();
    void longSheetReachesItsLastRow();
    void viewFollowsTheModelsChangeSignal();

private:
    SheetView *m_view = nullptr;
    // Tests reach the model only through the view's workbook, so the view and the model under test
    // are always the same pair.
    Workbook *book() const { return m_view->workbook(); }
};

void SheetViewTest::init()
{
    m_view = new SheetView;
    m_view->setObjectName(QStringLiteral("CellMain"));
    m_view->resize(640, 420);
    book()->sheet(0).setRowCount(30);
    book()->sheet(0).setColumnCount(10);
    m_view->show();
    // Cell rectangles and mouse clicks only map to cells once the window is exposed; if it never
    // is, this test function fails here.
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void SheetViewTest::cleanup()
{
    // Deleting the view and clearing the pointer keeps the next test from seeing this test's view.
    delete m_view;
    m_view = nullptr;
}

void SheetViewTest::clickReportsColumnRowAndSheet()
{
    // A second sheet is made current so the third signal argument can be seen to be 1, not the
    // default 0.
    book()->addSheets(1);
    book()->sheet(1).setRowCount(30);
    book()->setCurrentSheet(1);
    m_view->refresh();
    QSignalSpy clicked(m_view, &SheetView::cellClicked);
    QSignalSpy current(m_view, &SheetView::currentCellChanged);
    QSignalSpy rowChanged(m_view, &SheetView::currentRowChanged);

    // visualCellRect takes (column, row) and returns viewport coordinates, so clicking its centre
    // lands inside cell C5 of sheet 1.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, m_view->visualCellRect(3, 5).center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(args(clicked), (QList<int>{3, 5, 1}));
    QCOMPARE(args(current), (QList<int>{3, 5, 1}));
    // currentRowChanged carries only (row, sheet), without the column.
    QCOMPARE(args(rowChanged), (QList<int>{5, 1}));
    QCOMPARE(m_view->currentColumn(), 3);
    QCOMPARE(m_view->currentRow(), 5);

    // The same row again changes the cell but not the row.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, m_view->visualCellRect(4, 5).center());
    QCOMPARE(current.count(), 2);
    // Clicking column 4 of row 5 emits a second currentCellChanged, but currentRowChanged stays at
    // one emission.
    QCOMPARE(rowChanged.count(), 1);
}

void SheetViewTest::doubleClickReportsCell()
{
    QSignalSpy doubled(m_view, &SheetView::cellDoubleClicked);
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, m_view->visualCellRect(2, 7).center());
    QCOMPARE(doubled.count(), 1);
    // With a single sheet the sheet argument is 0.
    QCOMPARE(args(doubled), (QList<int>{2, 7, 0}));
}

void SheetViewTest::mergedBlockReportsItsFirstCell()
{
    // The merged block spans columns 2 to 4 and rows 2 to 3 of sheet 0, so the rectangle of its
    // last cell (4, 3) equals that of its first cell (2, 2).
    book()->mergeCells(2, 2, 4, 3, 0);
    m_view->refresh();
    QSignalSpy clicked(m_view, &SheetView::cellClicked);
    const QRect block = m_view->visualCellRect(4, 3);
    QCOMPARE(block, m_view->visualCellRect(2, 2));
    // Three pixels in from the bottom-right corner the click hits cell (4, 3) away from the
    // border, yet it reports the block's first cell (2, 2).
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, block.bottomRight() - QPoint(3, 3));
    QCOMPARE(args(clicked), (QList<int>{2, 2, 0}));
    // Moving down leaves the block below its last row.
    QTest::keyClick(m_view, Qt::Key_Down);
    // The block covers rows 2 and 3, so Down goes to row 4.
    QCOMPARE(m_view->currentRow(), 4);
}

void SheetViewTest::hiddenRowsAreNotPaintedNorSelectable()
{
    Sheet &sheet = book()->sheet(0);
    sheet.setBackground(2, 3, kRed);
    sheet.setText(2, 3, QStringLiteral("隐藏"));
    // Changes show without an explicit refresh.
    QTRY_VERIFY(hasColour(grabViewport(*m_view), kRed));

    // The rectangle is taken before hiding, because afterwards the same pixels belong to another
    // row.
    const QRect row3 = m_view->visualCellRect(2, 3);
    // Hides rows 3 and 4 of sheet 0; the red cell's row is no longer drawn, which appears only
    // after the event loop runs, hence QTRY_VERIFY.
    book()->hideRows(3, 4, 0);
    QTRY_VERIFY(!hasColour(grabViewport(*m_view), kRed));

    // Row 5 now takes the place of row 3.
    QSignalSpy clicked(m_view, &SheetView::cellClicked);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, row3.center());
    QCOMPARE(args(clicked), (QList<int>{2, 5, 0}));
    // setCurrentCell returns false for a hidden row and true for a visible one.
    QVERIFY(!m_view->setCurrentCell(2, 3));
    QVERIFY(m_view->setCurrentCell(2, 2));
    // Keyboard moves skip the hidden rows: Down from row 2 lands on 5 and Up from 5 goes back to
    // 2.
    QTest::keyClick(m_view, Qt::Key_Down);
    QCOMPARE(m_view->currentRow(), 5);
    QTest::keyClick(m_view, Qt::Key_Up);
    QCOMPARE(m_view->currentRow(), 2);
}

void SheetViewTest::headerRowAndColumnCanBeHidden()
{
    // While headers show, cell (1, 1) starts right of and below them, so the point (5, 5) lies in
    // the header corner and reports no cell.
    const QRect withHeaders = m_view->visualCellRect(1, 1);
    QVERIFY(withHeaders.left() > 0 && withHeaders.top() > 0);
    QSignalSpy clicked(m_view, &SheetView::cellClicked);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, QPoint(5, 5)); // the header corner
    QCOMPARE(clicked.count(), 0);

    // Row 0 and column 0 hold the headers; once both are hidden, cell (1, 1) starts at the
    // viewport origin and (5, 5) falls inside it.
    book()->hideRows(0, 0, 0);
    book()->hideColumns(0, 0, 0);
    m_view->refresh();
    QCOMPARE(m_view->visualCellRect(1, 1).topLeft(), QPoint(0, 0));
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(args(clicked), (QList<int>{1, 1, 0}));
}

void SheetViewTest::readOnlyByDefault()
{
    book()->setCellText(2, 2, 0, QStringLiteral("原值"));
    QSignalSpy edited(m_view, &SheetView::cellEdited);
    // Cells are read-only until setCellEditable: a double-click opens no editor, and typing then
    // Return leave the text unchanged with no cellEdited.
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, m_view->visualCellRect(2, 2).center());
    QVERIFY(!m_view->isEditing());
    QTest::keyClicks(m_view, QStringLiteral("x"));
    QTest::keyClick(m_view, Qt::Key_Return);
    QCOMPARE(book()->cellText(2, 2, 0), QStringLiteral("原值"));
    QCOMPARE(edited.count(), 0);
}

void SheetViewTest::editableCellReachesTheModel()
{
    m_view->setCellEditable(2, 2, 0);
    QSignalSpy edited(m_view, &SheetView::cellEdited);
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, m_view->visualCellRect(2, 2).center());
    QVERIFY(m_view->isEditing());
    // The line editor is found by its object name, and this pointer is used again below, so later
    // edits of this view reuse the same editor widget.
    auto *editor = m_view->findChild<QLineEdit *>(QStringLiteral("SheetLineEditor"));
    QVERIFY(editor && editor->isVisible());
    editor->setText(QStringLiteral("同意调整后立项"));
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(!m_view->isEditing());
    // Return writes the text to the model, closes the editor and emits cellEdited once with
    // (column, row, sheet).
    QCOMPARE(book()->cellText(2, 2, 0), QStringLiteral("同意调整后立项"));
    QCOMPARE(args(edited), (QList<int>{2, 2, 0}));

    // Escape drops the edit.
    QVERIFY(m_view->editCell(2, 2));
    editor->setText(QStringLiteral("丢弃"));
    QTest::keyClick(editor, Qt::Key_Escape);
    // After Escape the model keeps the last committed text and the cellEdited count stays at one.
    QCOMPARE(book()->cellText(2, 2, 0), QStringLiteral("同意调整后立项"));
    QCOMPARE(edited.count(), 1);

    // Typing on the current editable cell starts the editor with the typed text.
    m_view->setFocus();
    // The view needs focus so the typed key reaches it rather than the closed editor.
    QVERIFY(m_view->setCurrentCell(2, 2));
    QTest::keyClicks(m_view, QStringLiteral("9"));
    QVERIFY(m_view->isEditing());
    // The editor opens holding only the typed character, not the cell's previous text.
    QCOMPARE(editor->text(), QStringLiteral("9"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(book()->cellText(2, 2, 0), QStringLiteral("9"));
}

void SheetViewTest::numberCellKeepsItsFormat()
{
    book()->setCellDouble(3, 4, 0, 5);
    book()->setCellDecimal(3, 4, 0, 2);
    // Value 5 with two decimal places is shown as "5.00".
    QCOMPARE(book()->cellText(3, 4, 0), QStringLiteral("5.00"));
    m_view->setCellEditable(3, 4, 0);
    QVERIFY(m_view->editCell(3, 4));
    auto *editor = m_view->findChild<QLineEdit *>(QStringLiteral("SheetLineEditor"));
    editor->setText(QStringLiteral("7.5"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(book()->cellDouble(3, 4, 0), 7.5);
    // The edited text "7.5" is stored as a number and shown with the cell's two decimal places, so
    // editing does not turn the number cell into text.
    QCOMPARE(book()->cellText(3, 4, 0), QStringLiteral("7.50"));
}

void SheetViewTest::dropDownCellTakesAChoice()
{
    const QStringList states = {QStringLiteral("[1]同意立项"), QStringLiteral("[2]同意调整后立项"),
                                QStringLiteral("[3]不予立项")};
    m_view->setCellDropDown(8, 3, 0, states);
    // Giving a cell a drop-down list also makes it editable.
    QVERIFY(m_view->isCellEditable(8, 3, 0));
    QSignalSpy edited(m_view, &SheetView::cellEdited);
    QVERIFY(m_view->editCell(8, 3));
    auto *list = m_view->findChild<QComboBox *>(QStringLiteral("SheetListEditor"));
    QVERIFY(list && list->isVisible());
    QCOMPARE(list->count(), 3);
    // With no choice made, the first Down selects the first item; by the second Down the test
    // expects editing to have ended.
    QTest::keyClick(list, Qt::Key_Down); // no choice yet: the first one
    QTest::keyClick(list, Qt::Key_Down);
    QVERIFY(!m_view->isEditing());
    QVERIFY(edited.count() >= 1);
    // More than one cellEdited may arrive, so only the last emission is checked, and only that the
    // chosen text is one of the states.
    QCOMPARE(args(edited, edited.count() - 1), (QList<int>{8, 3, 0}));
    QVERIFY(states.contains(book()->cellText(8, 3, 0)));
}

void SheetViewTest::sheetTabsSwitchSheets()
{
    auto *tabs = m_view->findChild<QTabBar *>();
    QVERIFY(tabs);
    // With a single sheet the tab bar is hidden.
    QVERIFY(!tabs->isVisible()); // one sheet: no tabs
    // Adding two sheets gives three tabs; the tab bar appears after the event loop runs, hence
    // QTRY_VERIFY.
    book()->addSheets(2);
    book()->setSheetLabel(1, QStringLiteral("郑州市"));
    QTRY_VERIFY(tabs->isVisible());
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(1), QStringLiteral("郑州市"));
    // The sync works both ways: clicking a tab changes the workbook's current sheet, and setting
    // the current sheet in the workbook moves the tab bar's current tab.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(book()->currentSheet(), 1);
    book()->setCurrentSheet(2);
    QCOMPARE(tabs->currentIndex(), 2);
    // Turning the tabs off hides the bar even while there are three sheets.
    book()->setShowSheetTabs(false);
    m_view->refresh();
    QVERIFY(!tabs->isVisible());
}

void SheetViewTest::longSheetReachesItsLastRow()
{
    Sheet &sheet = book()->sheet(0);
    // Row counts include row 0, so 100001 rows make row 100000 the last one.
    sheet.setRowCount(100001);
    for (int row = 1; row <= 100000; row += 97)
        sheet.setText(1, row, QString::number(row));
    sheet.setText(1, 100000, QStringLiteral("末行"));
    m_view->refresh();
    // Making the last row current scrolls it fully into the viewport, where a click reports it
    // exactly.
    QVERIFY(m_view->setCurrentCell(1, 100000));
    const QRect last = m_view->visualCellRect(1, 100000);
    QVERIFY(m_view->viewport()->rect().contains(last));
    QSignalSpy clicked(m_view, &SheetView::cellClicked);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, last.center());
    QCOMPARE(args(clicked), (QList<int>{1, 100000, 0}));
    // PageUp must move up at least one row but fewer than 50 from row 100000.
    QTest::keyClick(m_view, Qt::Key_PageUp);
    QVERIFY(m_view->currentRow() < 100000 && m_view->currentRow() > 99950);
}

void SheetViewTest::viewFollowsTheModelsChangeSignal()
{
    // Many changes in one go reach the views as one signal, once control returns to the event loop.
    QSignalSpy changed(book(), &Workbook::contentChanged);
    // Twenty cell writes and one height change all happen before control returns to the event
    // loop.
    for (int r = 1; r <= 20; ++r)
        book()->setCellText(1, r, 0, QStringLiteral("行%1").arg(r));
    book()->sheet(0).setRowHeight(2, 60);
    QCOMPARE(changed.count(), 0);
    // Until the signal is delivered the view still lays row 2 out at the default height.
    QCOMPARE(m_view->visualCellRect(1, 3).top() - m_view->visualCellRect(1, 2).top(), Sheet::DefaultRowHeight);
    // All 21 changes arrive as exactly one contentChanged once the event loop runs.
    QTRY_COMPARE(changed.count(), 1);
    // The view's layout took the new height without being painted or refreshed.
    QCOMPARE(m_view->visualCellRect(1, 3).top() - m_view->visualCellRect(1, 2).top(), 60);

    // A hidden view re-reads its sheet when it is shown again.
    m_view->hide();
    // A hidden view still sees the signal emitted, but keeps the old height of 60 until it is
    // shown again.
    book()->sheet(0).setRowHeight(2, 90);
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(m_view->visualCellRect(1, 3).top() - m_view->visualCellRect(1, 2).top(), 60);
    m_view->show();
    QCOMPARE(m_view->visualCellRect(1, 3).top() - m_view->visualCellRect(1, 2).top(), 90);
}

QTEST_MAIN(SheetViewTest)
#include "tst_sheetview.moc"
