/*
 * Shows the current sheet of a workbook in a scroll area, with in-place editing, keyboard and
 * mouse navigation, and printing. A SheetLayout, rebuilt only when the sheet's address or revision
 * changes, turns rows and columns into pixels; SheetPainter paints them and Paginator splits them
 * into pages using the shared print setup in m_print. Entry points that read the layout (painting,
 * setCurrentCell, editCell, mouse presses) call syncWithSheet first so they never use a stale
 * layout. Editing uses a lazily created line edit, or a combo box for drop-down cells, and
 * commitEdit writes the result back through the workbook.
 */
#include "component/SheetView.h"

#include "component/Paginator.h"
#include "component/SheetLayout.h"
#include "component/SheetPainter.h"
#include "component/Workbook.h"
#include "core/Interaction.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTabBar>

namespace kv {

namespace {

// Colour of the 2-pixel frame that paintEvent draws around the current cell or merged block.
const QColor kCurrentFrame(0x21, 0x73, 0x46);
// Fills the whole viewport first; the part the sheet covers is then painted white, so this colour
// shows only beyond the last row or column.
const QColor kOutsideSheet(0xf2, 0xf2, 0xf2);

} // namespace

// Starts on its own workbook, parented to the view so Qt deletes it; the layout has no parent and
// is deleted in the destructor.
SheetView::SheetView(QWidget *parent)
    : QAbstractScrollArea(parent), m_ownWorkbook(new Workbook(this)), m_workbook(m_ownWorkbook),
      m_layout(new SheetLayout)
{
    // Strong focus lets both clicks and Tab bring keyboard navigation to keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    // paintEvent covers every pixel itself, starting with kOutsideSheet, so Qt need not clear the
    // viewport first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // One arrow click on the scroll bars moves one default row vertically or half a default column
    // horizontally.
    verticalScrollBar()->setSingleStep(Sheet::DefaultRowHeight);
    horizontalScrollBar()->setSingleStep(Sheet::DefaultColumnWidth / 2);

    // The tab bar is a child of the scroll area, not the viewport, so it can sit in the bottom
    // margin that placeTabs reserves.
    m_tabs = new QTabBar(this);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setFont(QFont(SheetPainter::fontFamily(), 9));
    // Only a real change is forwarded; index -1 appears while tabs are being removed, and the code
    // that sets the index itself blocks this signal.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index != m_workbook->currentSheet())
            m_workbook->setCurrentSheet(index);
    });

    // Connections come first so the initial sync already reacts to the workbook; syncWithSheet
    // builds the layout and scroll ranges.
    connectWorkbook();
    rebuildTabs();
    syncWithSheet();
}

SheetView::~SheetView()
{
    delete m_layout;
}

// A null workbook falls back to the view's own. Disconnecting every signal from the old workbook
// stops it from driving this view, and the editable marks are dropped because their keys use the
// old workbook's sheet indices.
void SheetView::setWorkbook(Workbook *workbook)
{
    cancelEdit();
    disconnect(m_workbook, nullptr, this, nullptr);
    m_workbook = workbook ? workbook : m_ownWorkbook;
    m_editable.clear();
    m_currentColumn = m_currentRow = 0;
    connectWorkbook();
    rebuildTabs();
    refresh();
}

void SheetView::connectWorkbook()
{
    connect(m_workbook, &Workbook::contentChanged, this, [this] {
        // A hidden component (used only to fill or print a workbook) re-reads its sheet when it is shown.
        if (isVisible())
            syncWithSheet();
    });
    // The open edit is cancelled because its sheet index may no longer name the same sheet;
    // refresh forces a layout rebuild.
    connect(m_workbook, &Workbook::structureChanged, this, [this] {
        cancelEdit();
        rebuildTabs();
        refresh();
    });
    connect(m_workbook, &Workbook::currentSheetChanged, this, [this](int sheet) {
        cancelEdit();
        // Blocks the tab bar so setting its index does not loop back into setCurrentSheet.
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(sheet);
        // Zero means no current cell, so syncWithSheet picks the first shown cell of the new
        // sheet.
        m_currentColumn = m_currentRow = 0;
        refresh();
    });
    connect(m_workbook, &QObject::destroyed, this, [this](QObject *gone) {
        // Falls back only when the deleted object is still the shown workbook and is not the
        // view's own.
        if (gone == m_workbook && m_workbook != m_ownWorkbook) {
            m_workbook = m_ownWorkbook;
            refresh();
        }
    });
}

const Sheet &SheetView::sheet() const
{
    return m_workbook->sheet(-1);
}

int SheetView::currentSheet() const
{
    return m_workbook->currentSheet();
}

// Clearing the cached sheet pointer makes the check in syncWithSheet fail, so the layout is
// rebuilt even when the sheet and revision are unchanged.
void SheetView::refresh()
{
    m_layoutOf = nullptr;
    syncWithSheet();
}

// Returns at once when the same sheet at the same revision is already laid out, which makes it
// cheap to call from paintEvent and every other entry point.
void SheetView::syncWithSheet()
{
    const Sheet &current = sheet();
    if (m_layoutOf == &current && m_layoutRevision == current.revision())
        return;
    m_layoutOf = &current;
    m_layoutRevision = current.revision();
    m_layout->rebuild(current, true);
    // A different tab count means sheets were added or removed; otherwise only the strip is placed
    // again, which also re-checks whether it should show.
    if (m_tabs->count() != m_workbook->sheetCount())
        rebuildTabs();
    else
        placeTabs();
    updateScrollBars();

    // Keep the current cell on a shown cell of the sheet.
    const bool valid = m_currentRow > 0 && m_currentColumn > 0 && m_currentRow < m_layout->rowCount() &&
                       m_currentColumn < m_layout->columnCount() && m_layout->isRowShown(m_currentRow) &&
                       m_layout->isColumnShown(m_currentColumn);
    // A negative result from the search means no shown row or column, and the current cell becomes
    // 0, so no frame is drawn and moveCurrent does nothing. For example, a fresh view at 0,0
    // searches from row 1 and column 1.
    if (!valid) {
        const int row = m_layout->nextShownRow(std::max(1, m_currentRow), 1);
        const int column = m_layout->nextShownColumn(std::max(1, m_currentColumn), 1);
        m_currentRow = row > 0 ? row : 0;
        m_currentColumn = column > 0 ? column : 0;
    }
    // Keeps an open editor over its cell when row heights or column widths change.
    if (isEditing())
        placeEditor();
    viewport()->update();
}

void SheetView::rebuildTabs()
{
    const QSignalBlocker blocker(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (int i = 0; i < m_workbook->sheetCount(); ++i)
        m_tabs->addTab(m_workbook->sheetLabel(i));
    m_tabs->setCurrentIndex(m_workbook->currentSheet());
    placeTabs();
}

void SheetView::placeTabs()
{
    // The tabs sit in a strip between the cells and the horizontal scroll bar.
    const bool shown = m_workbook->showSheetTabs() && m_workbook->sheetCount() > 1;
    const int height = shown ? m_tabs->sizeHint().height() : 0;
    // The margin shrinks the viewport, so its geometry is read only after this call.
    setViewportMargins(0, 0, 0, height);
    m_tabs->setVisible(shown);
    if (shown) {
        const QRect area = viewport()->geometry();
        // QRect::bottom() is inclusive, so the strip starts one pixel below the viewport.
        m_tabs->setGeometry(area.left(), area.bottom() + 1, area.width(), height);
    }
}

QSize SheetView::headerSize() const
{
    // Row 0 and column 0 are the headers; a zero width or height means that header is not shown,
    // and paintEvent skips it.
    return QSize(m_layout->columnWidth(0), m_layout->rowHeight(0));
}

void SheetView::updateScrollBars()
{
    const QSize room = viewport()->size();
    verticalScrollBar()->setPageStep(room.height());
    horizontalScrollBar()->setPageStep(room.width());
    // The largest scroll value puts the sheet's far edge at the viewport's edge. For example, a
    // total height of 1000 in a viewport 400 high gives a range of 0 to 600; a sheet smaller than
    // the viewport gets 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, m_layout->totalHeight() - room.height()));
    horizontalScrollBar()->setRange(0, std::max(0, m_layout->totalWidth() - room.width()));
}

void SheetView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // A hidden view ignores contentChanged, so it catches up here when shown.
    syncWithSheet();
}

void SheetView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    placeTabs();
    updateScrollBars();
}

// The deltas are ignored because paintEvent reads the scroll bar values and repaints the whole
// viewport.
void SheetView::scrollContentsBy(int, int)
{
    if (isEditing())
        placeEditor();
    viewport()->update();
}

void SheetView::paintEvent(QPaintEvent *)
{
    // Syncs first so the layout matches the revision of the sheet being painted.
    syncWithSheet();
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), kOutsideSheet);
    const Sheet &current = sheet();
    const int dx = horizontalScrollBar()->value();
    const int dy = verticalScrollBar()->value();
    const QSize header = headerSize();
    // The body is the viewport minus the header strips; adding dx or dy to a viewport position
    // gives a layout position.
    const QRect body(header.width(), header.height(), viewport()->width() - header.width(),
                     viewport()->height() - header.height());
    if (m_layout->rowCount() < 1 || m_layout->columnCount() < 1)
        return;

    // rowAt and columnAt are taken to return a negative value past the sheet's end, so painting
    // then runs to the last row or column.
    auto lastShown = [](int found, int count) { return found < 0 ? count - 1 : found; };
    // max(1, …) keeps header row and column 0 out of the body.
    const int firstRow = std::max(1, m_layout->rowAt(body.top() + dy));
    const int lastRow = lastShown(m_layout->rowAt(body.bottom() + dy), m_layout->rowCount());
    const int firstColumn = std::max(1, m_layout->columnAt(body.left() + dx));
    const int lastColumn = lastShown(m_layout->columnAt(body.right() + dx), m_layout->columnCount());

    SheetPainter cells(current, *m_layout);
    SheetPaintOptions options;
    options.gridLines = current.showGridLines();
    options.deviceDpi = viewport()->logicalDpiY();

    // For example, a total width of 800 scrolled by 100 turns the viewport white up to x = 700 and
    // leaves it grey to the right.
    const QRect sheetArea(0, 0, m_layout->totalWidth() - dx, m_layout->totalHeight() - dy);
    painter.fillRect(sheetArea.intersected(viewport()->rect()), Qt::white);
    // The last check skips the body when its top is already past the last row; without it firstRow
    // would fall back to 1 and every row would be painted off screen.
    if (firstRow <= lastRow && firstColumn <= lastColumn && m_layout->rowAt(body.top() + dy) >= 0) {
        painter.save();
        painter.setClipRect(body);
        // With the scroll offsets undone, SheetPainter works in layout coordinates, while page
        // breaks are drawn afterwards in viewport coordinates.
        painter.translate(-dx, -dy);
        cells.paint(painter, CellRange{firstColumn, firstRow, lastColumn, lastRow}, options);
        painter.restore();
        paintPageBreaks(painter, body);
    }
    // Header row and column stay in place while the body scrolls.
    if (header.height() > 0) {
        painter.save();
        painter.setClipRect(QRect(body.left(), 0, body.width(), header.height()));
        // The header row moves only sideways, and its clip keeps it from sliding over the corner
        // cell.
        painter.translate(-dx, 0);
        cells.paint(painter, CellRange{firstColumn, 0, lastColumn, 0}, options);
        painter.restore();
    }
    if (header.width() > 0) {
        painter.save();
        painter.setClipRect(QRect(0, body.top(), header.width(), body.height()));
        // The header column moves only vertically, likewise clipped below the corner.
        painter.translate(0, -dy);
        cells.paint(painter, CellRange{0, firstRow, 0, lastRow}, options);
        painter.restore();
    }
    // The corner cell is painted last, unclipped and untranslated, so it stays fixed.
    if (header.width() > 0 && header.height() > 0)
        cells.paint(painter, CellRange{0, 0, 0, 0}, options);

    if (m_currentRow > 0 && m_currentColumn > 0) {
        painter.save();
        painter.setClipRect(body);
        QPen frame(kCurrentFrame);
        frame.setWidth(2);
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        // Drawn after the cells so it sits on top; the 1-pixel inset keeps the 2-pixel pen inside
        // the rectangle of the whole merged block.
        painter.drawRect(visualCellRect(m_currentColumn, m_currentRow).adjusted(1, 1, -1, -1));
        painter.restore();
    }
}

void SheetView::paintPageBreaks(QPainter &painter, const QRect &body) const
{
    const Sheet &current = sheet();
    if (!current.showPageBreaks())
        return;
    // Breaks are cached in mutable members keyed by sheet address, revision and a copy of the
    // print setup, so the Paginator is rebuilt only when one of these changes.
    if (m_breaksOf != &current || m_breaksRevision != current.revision() || !(m_breaksSetup == m_print)) {
        const Paginator pages(current, m_print);
        m_rowBreaks = pages.rowBreaks();
        m_columnBreaks = pages.columnBreaks();
        m_breaksOf = &current;
        m_breaksRevision = current.revision();
        m_breaksSetup = m_print;
    }
    const int dx = horizontalScrollBar()->value();
    const int dy = verticalScrollBar()->value();
    painter.save();
    painter.setClipRect(body);
    painter.setPen(QPen(QColor(0x30, 0x30, 0xc0), 1, Qt::DashLine));
    // Each listed row gets a dashed line along its top edge, and each listed column one along its
    // left edge.
    for (int row : m_rowBreaks) {
        const int y = m_layout->rowTop(row) - dy;
        painter.drawLine(body.left(), y, body.right(), y);
    }
    for (int column : m_columnBreaks) {
        const int x = m_layout->columnLeft(column) - dx;
        painter.drawLine(x, body.top(), x, body.bottom());
    }
    painter.restore();
}

// Returns -1,-1 for a point on the headers or beyond the sheet. Otherwise it returns the top-left
// cell of the merged block, so a click at column 4, row 5 inside a block spanning columns 2–4 and
// rows 3–5 gives 2,3.
QPoint SheetView::cellAt(const QPoint &pos) const
{
    const QSize header = headerSize();
    if (pos.x() < header.width() || pos.y() < header.height())
        return QPoint(-1, -1);
    const int column = m_layout->columnAt(pos.x() + horizontalScrollBar()->value());
    const int row = m_layout->rowAt(pos.y() + verticalScrollBar()->value());
    if (column < 1 || row < 1)
        return QPoint(-1, -1);
    const CellRange block = sheet().mergedRange(column, row);
    return QPoint(block.firstColumn, block.firstRow);
}

QRect SheetView::visualCellRect(int column, int row) const
{
    const CellRange block = sheet().mergedRange(column, row);
    // Clamps a block reaching past the laid-out sheet to its last row and column, so the rectangle
    // stays inside the layout.
    const int lastColumn = std::min(block.lastColumn, m_layout->columnCount() - 1);
    const int lastRow = std::min(block.lastRow, m_layout->rowCount() - 1);
    const int left = m_layout->columnLeft(block.firstColumn) - horizontalScrollBar()->value();
    const int top = m_layout->rowTop(block.firstRow) - verticalScrollBar()->value();
    return QRect(left, top, m_layout->columnRight(lastColumn) - m_layout->columnLeft(block.firstColumn),
                 m_layout->rowBottom(lastRow) - m_layout->rowTop(block.firstRow));
}

void SheetView::ensureVisible(int column, int row)
{
    const QSize header = headerSize();
    const QSize room = viewport()->size();
    // top is the scroll value that puts the row just under the header, and bottom the one that
    // puts its lower edge at the viewport bottom. For example, a row from 500 to 520 with a header
    // 20 high and a viewport 300 high gives top 480 and bottom 220; a value of 100 becomes
    // min(480, 220) = 220.
    const int top = m_layout->rowTop(row) - header.height();
    const int bottom = m_layout->rowBottom(row) - room.height();
    QScrollBar *vertical = verticalScrollBar();
    if (vertical->value() > top)
        vertical->setValue(top);
    else if (vertical->value() < bottom)
        vertical->setValue(std::min(top, bottom));
    const int left = m_layout->columnLeft(column) - header.width();
    const int right = m_layout->columnRight(column) - room.width();
    QScrollBar *horizontal = horizontalScrollBar();
    if (horizontal->value() > left)
        horizontal->setValue(left);
    else if (horizontal->value() < right)
        horizontal->setValue(std::min(left, right));
}

// Rejects header and out-of-range cells, moves to the anchor of a merged block, and rejects a
// hidden anchor. An unchanged cell is still scrolled into view and returns true, but no signal is
// sent; currentRowChanged follows only when the row differs.
bool SheetView::setCurrentCell(int column, int row)
{
    syncWithSheet();
    if (row < 1 || column < 1 || row >= m_layout->rowCount() || column >= m_layout->columnCount())
        return false;
    const CellRange block = sheet().mergedRange(column, row);
    column = block.firstColumn;
    row = block.firstRow;
    if (!m_layout->isRowShown(row) || !m_layout->isColumnShown(column))
        return false;
    const int oldRow = m_currentRow;
    const bool changed = column != m_currentColumn || row != m_currentRow;
    m_currentColumn = column;
    m_currentRow = row;
    ensureVisible(column, row);
    viewport()->update();
    if (changed) {
        emit currentCellChanged(column, row, currentSheet());
        if (row != oldRow)
            emit currentRowChanged(row, currentSheet());
    }
    return true;
}

void SheetView::moveCurrent(int columnStep, int rowStep)
{
    if (m_currentRow < 1 || m_currentColumn < 1)
        return;
    const CellRange block = sheet().mergedRange(m_currentColumn, m_currentRow);
    int column = m_currentColumn;
    int row = m_currentRow;
    // The move starts just outside the whole merged block, so stepping down from a block over rows
    // 3–5 searches from row 6 and hidden rows are skipped. When nothing is found, the current cell
    // stays.
    if (rowStep != 0) {
        const int from = rowStep > 0 ? block.lastRow + 1 : block.firstRow - 1;
        row = m_layout->nextShownRow(from, rowStep);
    }
    if (columnStep != 0) {
        const int from = columnStep > 0 ? block.lastColumn + 1 : block.firstColumn - 1;
        column = m_layout->nextShownColumn(from, columnStep);
    }
    if (row >= 1 && column >= 1)
        setCurrentCell(column, row);
}

void SheetView::mousePressEvent(QMouseEvent *event)
{
    // An open edit is committed on any button before the press is handled.
    setFocus(Qt::MouseFocusReason);
    if (isEditing())
        commitEdit();
    if (event->button() != Qt::LeftButton)
        return;
    // Syncs so that cellAt reads the current layout.
    syncWithSheet();
    const QPoint cell = cellAt(event->position().toPoint());
    if (cell.x() < 1)
        return;
    setCurrentCell(cell.x(), cell.y());
    emit cellClicked(cell.x(), cell.y(), currentSheet());
}

void SheetView::mouseReleaseEvent(QMouseEvent *event)
{
    // Accepting marks the release as handled, so it does not go on to the parent widget.
    event->accept();
}

void SheetView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint cell = cellAt(event->position().toPoint());
    if (cell.x() < 1)
        return;
    emit cellDoubleClicked(cell.x(), cell.y(), currentSheet());
    // The signal goes out before editing starts; for a drop-down cell the list opens at once.
    if (editCell(cell.x(), cell.y()) && m_listEditor && m_listEditor->isVisible())
        m_listEditor->showPopup();
}

void SheetView::keyPressEvent(QKeyEvent *event)
{
    // Full default rows in the viewport, minus one, and at least 1. For example, a viewport 400
    // high with 20-pixel rows gives 19 steps, each through moveCurrent, so hidden rows and merged
    // blocks are handled as with the arrow keys.
    const int pageRows = std::max(1, viewport()->height() / Sheet::DefaultRowHeight - 1);
    switch (event->key()) {
    case Qt::Key_Up:
        moveCurrent(0, -1);
        return;
    case Qt::Key_Down:
        moveCurrent(0, 1);
        return;
    case Qt::Key_Left:
        moveCurrent(-1, 0);
        return;
    case Qt::Key_Right:
    case Qt::Key_Tab:
        moveCurrent(1, 0);
        return;
    case Qt::Key_PageUp:
        for (int i = 0; i < pageRows; ++i)
            moveCurrent(0, -1);
        return;
    case Qt::Key_PageDown:
        for (int i = 0; i < pageRows; ++i)
            moveCurrent(0, 1);
        return;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return or Enter on a cell that cannot be edited moves down; F2 then does nothing.
        if (!editCell(m_currentColumn, m_currentRow) && event->key() != Qt::Key_F2)
            moveCurrent(0, 1);
        return;
    default:
        break;
    }
    const QString typed = event->text();
    // A printable key opens the editor and replaces the selected old text with the typed
    // character; a drop-down cell opens its list and takes no text.
    if (!typed.isEmpty() && typed.at(0).isPrint() && editCell(m_currentColumn, m_currentRow) && m_lineEditor &&
        m_lineEditor->isVisible()) {
        m_lineEditor->setText(typed);
        return;
    }
    // Keys not handled above go to the scroll area's default handling.
    QAbstractScrollArea::keyPressEvent(event);
}

// The sheet goes in the top 16 bits, the row in the 32 bits above the low 16, and the column in
// the low 16. For example, sheet 1, row 3, column 2 gives (1<<48)|(3<<16)|2. Sheet and column are
// cut to 16 bits; a negative sheet means the current one.
quint64 SheetView::cellKey(int column, int row, int sheet) const
{
    if (sheet < 0)
        sheet = currentSheet();
    return (quint64(quint16(sheet)) << 48) | (quint64(quint32(row)) << 16) | quint16(column);
}

// Editable marks live in the view, not the sheet, and setWorkbook clears them.
void SheetView::setCellEditable(int column, int row, int sheet, bool editable)
{
    if (editable)
        m_editable.insert(cellKey(column, row, sheet));
    else
        m_editable.remove(cellKey(column, row, sheet));
}

// Both ends are inclusive; first greater than last marks nothing.
void SheetView::setRangeEditable(int firstColumn, int firstRow, int lastColumn, int lastRow, int sheet, bool editable)
{
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column)
            setCellEditable(column, row, sheet, editable);
    }
}

// A cell counts as editable when it is marked or has drop-down items; a sheet index past the end
// gives false.
bool SheetView::isCellEditable(int column, int row, int sheet) const
{
    if (sheet < 0)
        sheet = currentSheet();
    if (sheet >= m_workbook->sheetCount())
        return false;
    return m_editable.contains(cellKey(column, row, sheet)) ||
           !m_workbook->sheet(sheet).dropDown(column, row).isEmpty();
}

void SheetView::setCellDropDown(int column, int row, int sheet, const QStringList &items)
{
    // Drop-down items are stored on the sheet, so they stay with the workbook rather than with the
    // view.
    m_workbook->sheet(sheet).setDropDown(column, row, items);
}

bool SheetView::editCell(int column, int row)
{
    // The cell must be editable and in a shown row and column; any open edit is committed before
    // the new one starts.
    syncWithSheet();
    if (column < 1 || row < 1 || !isCellEditable(column, row) || !m_layout->isRowShown(row) ||
        !m_layout->isColumnShown(column))
        return false;
    if (isEditing())
        commitEdit();
    setCurrentCell(column, row);
    m_editColumn = column;
    m_editRow = row;
    // The edit remembers its sheet, so commitEdit writes to the sheet where editing began even
    // after a switch.
    m_editSheet = currentSheet();
    const QString text = sheet().text(column, row);
    const QStringList items = sheet().dropDown(column, row);
    if (!items.isEmpty()) {
        // Both editors are made on first use, as viewport children whose events pass through this
        // view's eventFilter.
        if (!m_listEditor) {
            m_listEditor = new QComboBox(viewport());
            m_listEditor->setObjectName(QStringLiteral("SheetListEditor"));
            m_listEditor->installEventFilter(this);
            // activated fires only on a user choice, not on the index changes made here, and
            // commits at once.
            connect(m_listEditor, &QComboBox::activated, this, [this] { commitEdit(); });
        }
        m_listEditor->clear();
        m_listEditor->addItems(items);
        // findText gives -1 when the text is not among the items, which leaves the combo with no
        // selection.
        m_listEditor->setCurrentIndex(m_listEditor->findText(text));
        m_listEditor->setFont(QFont(SheetPainter::fontFamily(), 10));
        m_listEditor->show();
        m_listEditor->setFocus();
    } else {
        if (!m_lineEditor) {
            m_lineEditor = new QLineEdit(viewport());
            m_lineEditor->setObjectName(QStringLiteral("SheetLineEditor"));
            m_lineEditor->installEventFilter(this);
            // editingFinished also fires on focus loss, so clicking elsewhere commits the line
            // edit.
            connect(m_lineEditor, &QLineEdit::editingFinished, this, [this] { commitEdit(); });
        }
        m_lineEditor->setFont(QFont(SheetPainter::fontFamily(), 10));
        m_lineEditor->setText(text);
        m_lineEditor->selectAll();
        m_lineEditor->show();
        m_lineEditor->setFocus();
    }
    // Placed after show, since placeEditor chooses the editor by which one is visible.
    placeEditor();
    return true;
}

void SheetView::placeEditor()
{
    const QRect rect = visualCellRect(m_editColumn, m_editRow);
    QWidget *editor = m_listEditor && m_listEditor->isVisible() ? static_cast<QWidget *>(m_listEditor)
                                                                : static_cast<QWidget *>(m_lineEditor);
    if (editor)
        editor->setGeometry(rect.adjusted(0, 0, 1, 1));
}

void SheetView::commitEdit()
{
    if (!isEditing())
        return;
    // Target and text are copied and the edit position cleared before the editors hide, because
    // hiding moves focus and the focus-out handling calls commitEdit again.
    const int column = m_editColumn;
    const int row = m_editRow;
    const int sheetIndex = m_editSheet;
    const bool fromList = m_listEditor && m_listEditor->isVisible();
    const QString text = fromList ? m_listEditor->currentText() : m_lineEditor->text();
    m_editColumn = m_editRow = 0;
    if (m_listEditor)
        m_listEditor->hide();
    if (m_lineEditor)
        m_lineEditor->hide();
    setFocus();
    // The sheet may have been removed since the edit began.
    if (sheetIndex >= m_workbook->sheetCount())
        return;

    const Sheet &target = m_workbook->sheet(sheetIndex);
    // Unchanged text writes nothing and emits no signal.
    if (target.text(column, row) == text)
        return;
    // A number cell (or a cell formatted for numbers) keeps numbers as numbers, so its format still applies.
    bool isNumber = false;
    // The C locale takes '.' as the decimal point, so " 3.5 " parses as a number and "3,5" does
    // not.
    const double value = QLocale::c().toDouble(text.trimmed(), &isNumber);
    const bool numberCell =
        target.hasNumber(column, row) || target.format(column, row).numberStyle == NumberStyle::Fixed;
    // List choices are always stored as text; typing "12" into a plain text cell also stays text.
    if (!fromList && isNumber && numberCell)
        m_workbook->setCellDouble(column, row, sheetIndex, value);
    else
        m_workbook->setCellText(column, row, sheetIndex, text);
    // The view is refreshed before cellEdited, so listeners see the new content.
    refresh();
    emit cellEdited(column, row, sheetIndex);
}

// Discards the editor's text; nothing is written to the sheet.
void SheetView::cancelEdit()
{
    m_editColumn = m_editRow = 0;
    if (m_listEditor)
        m_listEditor->hide();
    if (m_lineEditor)
        m_lineEditor->hide();
}

bool SheetView::eventFilter(QObject *watched, QEvent *event)
{
    const bool isEditor = watched == m_lineEditor || watched == m_listEditor;
    if (isEditor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            cancelEdit();
            setFocus();
            return true;
        }
        // Enter ends the edit here; passed on, it would reach the view and open the editor again.
        if (watched == m_lineEditor && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            commitEdit();
            return true;
        }
    }
    // While the combo's popup list is open it holds the focus, and that focus loss must not end
    // the edit.
    if (watched == m_listEditor && event->type() == QEvent::FocusOut && !m_listEditor->view()->isVisible())
        commitEdit();
    return QAbstractScrollArea::eventFilter(watched, event);
}

void SheetView::setPrintOption(int backgrounds, int borders, int gridLines, int headers)
{
    // Any nonzero value counts as true.
    m_print.printBackgrounds = backgrounds != 0;
    m_print.printBorders = borders != 0;
    m_print.printGridLines = gridLines != 0;
    m_print.printHeaders = headers != 0;
}

bool SheetView::pageSetupDialog()
{
    // The dialog starts from the stored printer and page layout; the name is stored only for
    // native output, so choosing PDF does not replace it.
    QPrinter printer(QPrinter::HighResolution);
    if (!m_print.printerName.isEmpty())
        printer.setPrinterName(m_print.printerName);
    printer.setPageLayout(m_print.pageLayout());
    QPageSetupDialog dialog(&printer, this);
    if (Interaction::instance()->execModal(&dialog) != QDialog::Accepted)
        return false;
    m_print.takePageLayout(printer.pageLayout());
    if (printer.outputFormat() == QPrinter::NativeFormat)
        m_print.printerName = printer.printerName();
    return true;
}

bool SheetView::printPreview(int orientationFlag, int sheetIndex)
{
    // The orientation stays in m_print, so later prints and the page-break lines use it too.
    m_print.orientation = orientationFlag;
    const Sheet &target = m_workbook->sheet(sheetIndex);
    const Paginator pages(target, m_print);
    QPrinter printer(QPrinter::HighResolution);
    if (!m_print.printerName.isEmpty())
        printer.setPrinterName(m_print.printerName);
    pages.preparePrinter(printer);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // Capturing pages by reference works because execModal returns before pages goes out of scope.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&pages](QPrinter *device) {
        QPainter painter(device);
        pages.paint(painter, *device);
    });
    Interaction::instance()->execModal(&dialog);
    return true;
}

bool SheetView::printSheet(bool showDialog, int sheetIndex)
{
    const Paginator pages(m_workbook->sheet(sheetIndex), m_print);
    QPrinter printer(QPrinter::HighResolution);
    // A set print-to-file path sends output to a PDF file and ignores the stored printer name.
    if (!m_printToFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_printToFile);
    } else if (!m_print.printerName.isEmpty()) {
        printer.setPrinterName(m_print.printerName);
    }
    if (showDialog) {
        QPrintDialog dialog(&printer, this);
        if (Interaction::instance()->execModal(&dialog) != QDialog::Accepted)
            return false;
    }
    // PDF output needs a file name; native output needs a valid printer. Either failure, or a
    // failed print, shows the same message.
    const bool canPrint =
        printer.outputFormat() == QPrinter::PdfFormat ? !printer.outputFileName().isEmpty() : printer.isValid();
    if (!canPrint || !pages.print(printer)) {
        ShowMessage(QStringLiteral("打印失败：打印机不可用"), 0);
        return false;
    }
    return true;
}

bool SheetView::exportPdf(const QString &path, int sheetIndex)
{
    // Uses the current print setup and leaves the stored printer name untouched.
    return Paginator(m_workbook->sheet(sheetIndex), m_print).writePdf(path);
}

} // namespace kv
