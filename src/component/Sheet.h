#pragma once

#include "Cell.h"
#include "CellFormat.h"
#include "CellRange.h"
#include "FormatTable.h"

#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kv {

class Workbook;

// One sheet of a workbook. Cells are addressed (column, row); row 0 and column 0 are the header row and
// column and are counted by rowCount()/columnCount(), so the body runs from 1 to count - 1.
// Reading outside the sheet gives empty values; writing outside grows the sheet (up to the limits).
// Sizes are logical pixels at 96 dpi.
class Sheet
{
public:
    static constexpr int MaxRows = 1048577;  // body rows as in Excel, plus the header row
    static constexpr int MaxColumns = 16385; // body columns as in Excel, plus the header column
    static constexpr int DefaultColumnWidth = 72;
    static constexpr int DefaultRowHeight = 20;
    static constexpr int HeaderColumnWidth = 40;

    explicit Sheet(std::shared_ptr<FormatTable> formats = {}, int columns = 11, int rows = 21);

    QString label() const { return m_label; }
    void setLabel(const QString &label);

    int columnCount() const { return m_columnCount; }
    int rowCount() const { return int(m_rows.size()); }
    void setColumnCount(int count);
    void setRowCount(int count);

    // Cell content.
    QString text(int column, int row) const; // the displayed text (numbers and formula results formatted)
    void setText(int column, int row, const QString &text);
    double number(int column, int row) const; // number or formula result; a numeric text counts, else 0
    bool hasNumber(int column, int row) const;
    void setNumber(int column, int row, double value);
    bool isError(int column, int row) const;
    QString formula(int column, int row) const;                   // without "="
    void setFormula(int column, int row, const QString &formula); // "SUM(C7:C15)" or "=SUM(C7:C15)"
    bool isFormulaMarked(int column, int row) const;
    void markFormula(int column, int row, bool marked = true);
    QString annotation(int column, int row) const;
    void setAnnotation(int column, int row, const QString &text);
    QStringList dropDown(int column, int row) const;
    void setDropDown(int column, int row, const QStringList &choices);
    void clearCell(int column, int row);           // content and extras; the format stays
    const Cell *cellAt(int column, int row) const; // nullptr when the cell was never stored
    const CellExtra *extraAt(int column, int row) const;

    // Formats.
    int formatIndex(int column, int row) const;
    void setFormatIndex(int column, int row, int index);
    const CellFormat &format(int column, int row) const;
    void setFormat(int column, int row, const CellFormat &format);
    int decimalPlaces(int column, int row) const;           // -1: general number format
    void setDecimalPlaces(int column, int row, int places); // < 0 returns to the general format
    double fontSize(int column, int row) const;
    void setFontSize(int column, int row, double points);
    void setBackground(int column, int row, std::optional<QRgb> colour);
    void setAlignment(int column, int row, HorizontalAlignment horizontal, VerticalAlignment vertical, bool wrap);
    // Lines around and between the cells of a block.
    void setBorders(const CellRange &range, BorderStyle style, QRgb colour, bool outlineOnly = false);

    // Rows. Formats, merges, sizes, hidden flags and formulas (in every sheet of the workbook) follow the rows:
    // references below the insertion point move, ranges that span it grow.
    void insertRows(int row, int count);
    void deleteRows(int row, int count);
    // Inserts `copies` copies of row `sourceRow` before `atRow` (cells, formats, extras, height, merges
    // within the row; relative references of copied formulas move with the copy).
    void insertRowCopies(int sourceRow, int atRow, int copies);

    // Merged blocks.
    void merge(const CellRange &range);               // replaces blocks it overlaps
    void unmerge(const CellRange &range);             // removes blocks that overlap the range
    CellRange mergedRange(int column, int row) const; // the block holding the cell, or the cell itself
    bool isMerged(int column, int row) const;
    const QList<CellRange> &merges() const { return m_merges; }

    // Sizes and visibility.
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    int rowHeight(int row) const;
    void setRowHeight(int row, int height);
    bool isColumnHidden(int column) const;
    bool isRowHidden(int row) const;
    void hideColumns(int first, int last, bool hidden = true); // (0, 0) hides the header column
    void hideRows(int first, int last, bool hidden = true);    // (0, 0) hides the header row
    bool showGridLines() const { return m_showGridLines; }
    void setShowGridLines(bool show);
    bool showPageBreaks() const { return m_showPageBreaks; }
    void setShowPageBreaks(bool show);
    // The column headings of a table (rows first..last), printed again at the top of every following page and
    // exported as the workbook's print titles. (0, 0) or an empty range: none.
    QPair<int, int> headingRows() const { return m_headingRows; }
    void setHeadingRows(int first, int last);
    bool hasHeadingRows() const { return m_headingRows.first > 0 && m_headingRows.second >= m_headingRows.first; }

    // Grows on every change; views compare it to know when to repaint.
    quint64 revision() const { return m_revision; }
    const FormatTable &formats() const { return *m_formats; }
    std::shared_ptr<FormatTable> sharedFormats() const { return m_formats; }
    Workbook *workbook() const { return m_workbook; }

    // Used by the workbook, the file readers and writers.
    struct Row
    {
        std::vector<Cell> cells;                       // may be shorter than columnCount()
        std::vector<std::pair<int, CellExtra>> extras; // sorted by column
        qint32 height = -1;                            // -1: default
        bool hidden = false;
        bool operator==(const Row &) const = default;
    };
    const Row &rowData(int row) const { return m_rows[size_t(row)]; }
    Row &mutableRow(int row);
    // Replaces a row by a copy of `data` whose formulas move `formulaRowDelta` rows.
    void setRowData(int row, const Row &data, int formulaRowDelta);
    Cell &mutableCell(int column, int row); // grows the sheet when needed
    CellExtra &mutableExtra(int column, int row);
    void setCellValueRaw(int column, int row, double value, bool isError, const QString &errorText);
    void shiftFormulaRows(const QString &changedSheet, int atRow, int delta, bool isOwnSheet);
    void recalculateOwnFormulas(); // without the workbook: only the sheet's own cells are visible
    bool sameContent(const Sheet &other) const;
    // Rows that hold (or held) a formula, ascending; lets row moves touch only those rows.
    const std::vector<int> &formulaRows() const { return m_formulaRows; }
    void noteFormulaRow(int row);
    void setWorkbook(Workbook *workbook) { m_workbook = workbook; }
    // Counts a change: the revision grows and the workbook, if any, tells its views.
    void touch();

    // A cell's text as text() gives it (numbers in the cell's format), for rows held outside the sheet.
    QString displayText(const Cell &cell) const;

private:
    void ensureSize(int column, int row);
    void copyRowInto(const Row &source, Row &target, int rowDelta) const;
    void shiftMergesForInsert(int row, int count);
    void shiftMergesForDelete(int row, int count);
    void updateFormatOf(int column, int row, const std::function<void(CellFormat &)> &change);

    std::shared_ptr<FormatTable> m_formats;
    Workbook *m_workbook = nullptr;
    QString m_label;
    int m_columnCount = 0;
    std::vector<Row> m_rows;
    std::vector<qint32> m_columnWidths; // -1: default
    std::vector<bool> m_hiddenColumns;
    QList<CellRange> m_merges;
    bool m_showGridLines = true;
    bool m_showPageBreaks = false;
    QPair<int, int> m_headingRows{0, 0};
    quint64 m_revision = 0;
    std::vector<int> m_formulaRows;
};

// Number formatting shared by the sheet, the Excel reader and the exporter.
QString FormatNumber(double value, const CellFormat &format);
QString FormatGeneralNumber(double value); // as a spreadsheet shows it: 12, 0.1, 1234.5
// The value itself as plain decimal text, for a text field or an import check: 15 significant digits at most,
// no thousands separators, no exponent (1234, 0.75, 100000000000000000000, 0.00000015).
QString FormatStoredNumber(double value);

// What an Excel import puts into a cell holding a number: the value the file stores (FormatStoredNumber) or
// the text the cell's number format shows (1,234 for 1234 under #,##0). Dates give their text either way.
enum class ExcelNumbers
{
    Stored,
    Displayed,
};

} // namespace kv
