#pragma once

#include "PrintSetup.h"
#include "Sheet.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace kv {

// What the workbook's Excel export writes.
struct ExcelExportOptions
{
    // The header row and column are the component's own furniture and are not written as cells; set this to
    // also write row 0 and column 0 (then sheet cell (0, 0) lands in Excel's A1 instead of (1, 1)).
    bool includeHeaderCells = false;
    // Every sheet of the workbook, or only the current one (what the report windows export).
    bool allSheets = false;
    // The page set-up written with every sheet (paper, margins, orientation). Without one, A4 with the usual
    // margins, turned to landscape when the sheet is wider than a portrait page. Either way the sheet is fitted
    // to the page width and its heading rows repeat on every page.
    std::optional<PrintSetup> page;
};

// The report component's model: sheets, formats, palette, formulas, the .cll file and the Excel exchange.
// The operations read like the component's operation list: cells are addressed (column, row, sheet) with
// the header row and column at 0; sheet -1 means the current sheet. The model shows no messages: failing
// operations return false (or 0) and leave their reason in errorString().
class Workbook : public QObject
{
    Q_OBJECT

public:
    explicit Workbook(QObject *parent = nullptr);
    ~Workbook() override;

    // Whole workbook.
    void reset();                                                        // one empty sheet "Sheet1", default palette
    bool open(const QString &path, const QString &password = QString()); // a .cll file; unchanged on failure
    bool save(const QString &path, int flags = 0) const;                 // atomically; flags kept for callers
    QByteArray toCll() const;                                            // the .cll bytes (deterministic)
    bool fromCll(const QByteArray &bytes);                               // unchanged on failure
    QString errorString() const { return m_error; }
    bool sameContent(const Workbook &other) const;

    // Sheets.
    int sheetCount() const { return int(m_sheets.size()); }
    int currentSheet() const { return m_current; }
    void setCurrentSheet(int sheet); // "select sheet"
    Sheet &sheet(int index = -1);
    const Sheet &sheet(int index = -1) const;
    int sheetIndex(const QString &label) const; // -1 when no sheet has the label
    void insertSheets(int index, int count);    // empty sheets with labels "SheetN"
    void addSheets(int count) { insertSheets(sheetCount(), count); }
    void deleteSheet(int index);                // the last sheet is never deleted
    void copySheet(int target, int source = 0); // target's content becomes a copy of source (label kept)
    QString sheetLabel(int sheet) const;
    void setSheetLabel(int sheet, const QString &label);

    // Cells, mirroring the component's operations.
    int columnCount(int sheet = -1) const { return this->sheet(sheet).columnCount(); }
    int rowCount(int sheet = -1) const { return this->sheet(sheet).rowCount(); }
    void setColumnCount(int count, int sheet = -1) { this->sheet(sheet).setColumnCount(count); }
    void setRowCount(int count, int sheet = -1) { this->sheet(sheet).setRowCount(count); }
    QString cellText(int column, int row, int sheet = -1) const { return this->sheet(sheet).text(column, row); }
    void setCellText(int column, int row, int sheet, const QString &text);
    double cellDouble(int column, int row, int sheet = -1) const { return this->sheet(sheet).number(column, row); }
    void setCellDouble(int column, int row, int sheet, double value);
    int cellDecimal(int column, int row, int sheet = -1) const;
    void setCellDecimal(int column, int row, int sheet, int places);
    QString cellNote(int column, int row, int sheet = -1) const;
    void setCellNote(int column, int row, int sheet, const QString &text); // the attached string
    QString formula(int column, int row, int sheet = -1) const { return this->sheet(sheet).formula(column, row); }
    void setFormula(int column, int row, int sheet, const QString &formula);
    void markFormula(int column, int row, int sheet, bool marked = true);
    int cellFormat(int column, int row, int sheet = -1) const; // a format value to copy to another cell
    void setCellFormat(int column, int row, int sheet, int format);
    double fontSize(int column, int row, int sheet = -1) const;
    void setFontSize(int column, int row, int sheet, double points);
    // Alignment codes: 0 general, 1 left/centre, 2 long text (left, top, wrapped), 3 centred, 4 right.
    void setCellAlign(int column, int row, int sheet, int code);
    void setCellBackColour(int column, int row, int sheet, int paletteIndex); // -1: no background
    // Line types: 1 outline, 5 outline and inner lines; styles: 0 none, 1 thin, 2 thin, 3 medium, 4 thick,
    // 5 dashed, 6 dotted, 7 double; colour -1 is the default (black), otherwise a palette index.
    void drawGridLines(int firstColumn, int firstRow, int lastColumn, int lastRow, int lineType, int style, int colour,
                       int sheet = -1);

    // Rows, merges, sizes, visibility.
    void insertRows(int row, int count, int sheet = -1) { this->sheet(sheet).insertRows(row, count); }
    void deleteRows(int row, int count, int sheet = -1) { this->sheet(sheet).deleteRows(row, count); }
    void hideColumns(int first, int last, int sheet = -1, bool hidden = true);
    void hideRows(int first, int last, int sheet = -1, bool hidden = true);
    void mergeCells(int firstColumn, int firstRow, int lastColumn, int lastRow, int sheet = -1);
    CellRange mergedRange(int column, int row, int sheet = -1) const;
    int columnWidth(int column, int sheet = -1) const { return this->sheet(sheet).columnWidth(column); }
    int rowHeight(int row, int sheet = -1) const { return this->sheet(sheet).rowHeight(row); }

    // The three display switches set after opening a template: sheet tabs; grid lines (sheet);
    // page-break lines (sheet).
    bool showSheetTabs() const { return m_showSheetTabs; }
    void setShowSheetTabs(bool show);
    void setShowGridLines(bool show, int sheet = -1) { this->sheet(sheet).setShowGridLines(show); }
    void setShowPageBreaks(bool show, int sheet = -1) { this->sheet(sheet).setShowPageBreaks(show); }

    // Select range / copy / paste-insert: replicate whole rows of the selected block.
    void selectRange(int firstColumn, int firstRow, int lastColumn, int lastRow);
    CellRange selection() const { return m_selection; }
    void copy(); // remembers the selected rows of the current sheet
    // Inserts the copied rows before `row` of the current sheet, `times` times.
    void pasteInsert(int column, int row, int times = 1);

    // Palette: colours referred to by index (background colours, grid line colours).
    int paletteIndex(QRgb colour, bool addWhenMissing = true); // -1 when missing and not added
    QRgb paletteColour(int index) const;
    const QList<QRgb> &palette() const { return m_palette; }
    static QRgb fromColorRef(qint64 colorRef); // 0x00BBGGRR integer colours, as main.ini stores them

    // Formulas: A1 notation, references, ranges, sheet-qualified references (Sheet1!A1, 'label'!A1),
    // + - * / ( ), unary minus, SUM/MIN/MAX/AVERAGE/COUNT/ROUND/ABS. Errors become "#REF!", "#DIV/0!",
    // "#VALUE!", "#NAME?" or "#CYCLE!" cell values.
    void recalculate();

    // Excel exchange. Return 1 on success as the callers expect, 0 on failure (see errorString()).
    int exportExcel(const QString &path, const ExcelExportOptions &options = {});
    // Replaces the workbook by the first worksheet of an .xlsx or .xls file, as cell texts with Excel's A1 at
    // (1, 1). Unchanged on failure.
    int importExcel(const QString &path, ExcelNumbers numbers = ExcelNumbers::Stored);

    // Used by the sheets and the file readers.
    const FormatTable &formats() const { return *m_formats; }
    std::shared_ptr<FormatTable> sharedFormats() const { return m_formats; }
    void adjustReferencesForRows(const Sheet &changed, int atRow, int delta);
    void evaluateCell(Sheet &sheet, int column, int row);
    void setError(const QString &error) const { m_error = error; }
    void replaceContent(std::vector<std::unique_ptr<Sheet>> sheets, std::shared_ptr<FormatTable> formats,
                        QList<QRgb> palette, int current, bool showSheetTabs);
    const std::vector<std::unique_ptr<Sheet>> &sheets() const { return m_sheets; }
    // A sheet changed: contentChanged() follows once control returns to the event loop, however many changes
    // came before it.
    void noteSheetChanged();

signals:
    // The content of a sheet changed (cells, formats, rows, sizes); views re-read their sheet.
    void contentChanged();
    // Sheets were added, removed or replaced (open, reset, import); views rebuild their tabs.
    void structureChanged();
    void currentSheetChanged(int sheet);

private:
    int resolve(int sheet) const;
    std::vector<Sheet *> sheetPointers() const;
    QString uniqueLabel() const;

    std::shared_ptr<FormatTable> m_formats;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    QList<QRgb> m_palette;
    int m_current = 0;
    bool m_showSheetTabs = true;
    CellRange m_selection;
    std::vector<Sheet::Row> m_clipboard;
    int m_clipboardRow = 0;
    QList<CellRange> m_clipboardMerges;
    mutable QString m_error;
    bool m_changeNoted = false;
};

} // namespace kv
