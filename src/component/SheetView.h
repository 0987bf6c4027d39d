#pragma once
// The report component as a widget: shows the current sheet of a workbook (merges, colours, borders, fonts,
// number formats, hidden rows and columns, the header row and column unless hidden), sheet tabs when the
// workbook has several sheets, and the page settings it previews, prints and writes PDF files with.
//
// Cells are read-only unless a window makes them editable (a line editor) or gives them a drop-down list.
// Only the visible rows are painted, so sheets of any length stay fast. Changes made to the workbook show
// on their own: the view follows the workbook's change signal.
#include "component/PrintSetup.h"

#include <QAbstractScrollArea>
#include <QSet>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QTabBar;

namespace kv {

class Sheet;
class SheetLayout;
class Workbook;

class SheetView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit SheetView(QWidget *parent = nullptr);
    ~SheetView() override;

    // The workbook shown; the view owns one until another is set (not owned; nullptr returns to the own one).
    Workbook *workbook() const { return m_workbook; }
    void setWorkbook(Workbook *workbook);

    // Current cell of the current sheet; hidden rows and columns are never current.
    int currentColumn() const { return m_currentColumn; }
    int currentRow() const { return m_currentRow; }
    int currentSheet() const;
    // Makes a cell current (the first cell of its merged block) and scrolls it into view; false when the cell
    // is hidden or outside the sheet.
    bool setCurrentCell(int column, int row);
    // Where a cell (its whole merged block) lies in the viewport, in viewport coordinates.
    QRect visualCellRect(int column, int row) const;

    // Editing. A cell with a drop-down list is editable by choosing from the list.
    void setCellEditable(int column, int row, int sheet, bool editable = true);
    void setRangeEditable(int firstColumn, int firstRow, int lastColumn, int lastRow, int sheet, bool editable = true);
    bool isCellEditable(int column, int row, int sheet = -1) const;
    void setCellDropDown(int column, int row, int sheet, const QStringList &items);
    // Opens the editor on an editable cell of the current sheet; false when the cell is not editable.
    bool editCell(int column, int row);
    bool isEditing() const { return m_editColumn > 0; }
    // Writes the editor's text into the workbook (emits cellEdited when the cell changed) or drops it.
    void commitEdit();
    void cancelEdit();

    // Page settings of the component (what prnInfo is applied to and saved from).
    PrintSetup &printSetup() { return m_print; }
    const PrintSetup &printSetup() const { return m_print; }
    // Print option: backgrounds, cell borders, grid lines, header row and column (1 prints, 0 does not).
    void setPrintOption(int backgrounds, int borders, int gridLines, int headers);
    // The page-setup dialog (through the interaction seam); true when the user accepted it.
    bool pageSetupDialog();
    // Print preview of a sheet (-1: the current one) in the given orientation (0 portrait, 1 landscape).
    bool printPreview(int orientationFlag, int sheet);
    // Prints a sheet on the set printer, with or without the printer dialog; false (after a message) when
    // printing could not start.
    bool printSheet(bool showDialog, int sheet);
    // Sends printing to a PDF file instead of a printer (empty: the printer again).
    void setPrintToFile(const QString &path) { m_printToFile = path; }
    // Writes a sheet with the page settings to a PDF file; false when the file cannot be written.
    bool exportPdf(const QString &path, int sheet = -1);

    // Re-reads the sheet now instead of when the workbook's change signal arrives.
    void refresh();

signals:
    void cellClicked(int column, int row, int sheet);
    void cellDoubleClicked(int column, int row, int sheet);
    void currentCellChanged(int column, int row, int sheet);
    void currentRowChanged(int row, int sheet);
    // The user changed a cell's text through the editor or a drop-down list.
    void cellEdited(int column, int row, int sheet);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const Sheet &sheet() const;
    void connectWorkbook();
    void syncWithSheet();
    void rebuildTabs();
    void placeTabs();
    void updateScrollBars();
    QSize headerSize() const;
    // The cell under a viewport position (first cell of its block), or (-1, -1).
    QPoint cellAt(const QPoint &pos) const;
    void ensureVisible(int column, int row);
    void moveCurrent(int columnStep, int rowStep);
    void placeEditor();
    void paintPageBreaks(QPainter &painter, const QRect &body) const;
    quint64 cellKey(int column, int row, int sheet) const;

    Workbook *m_ownWorkbook = nullptr;
    Workbook *m_workbook = nullptr;
    SheetLayout *m_layout = nullptr;
    quint64 m_layoutRevision = ~quint64(0);
    const Sheet *m_layoutOf = nullptr;
    QTabBar *m_tabs = nullptr;
    int m_currentColumn = 0;
    int m_currentRow = 0;
    QSet<quint64> m_editable;
    QLineEdit *m_lineEditor = nullptr;
    QComboBox *m_listEditor = nullptr;
    int m_editColumn = 0;
    int m_editRow = 0;
    int m_editSheet = 0;
    PrintSetup m_print;
    QString m_printToFile;
    // Page breaks shown on the sheet, for the revision and settings they were found with.
    mutable quint64 m_breaksRevision = ~quint64(0);
    mutable const Sheet *m_breaksOf = nullptr;
    mutable PrintSetup m_breaksSetup;
    mutable QList<int> m_rowBreaks;
    mutable QList<int> m_columnBreaks;
};

} // namespace kv
