#pragma once
// A small helper for report templates built in code: a fresh one-sheet workbook with column widths, texts in
// (merged) blocks, cell styles and ruled grids. Every report's template builder uses it, so the shipped .cll
// files can be regenerated and compared with what the code builds.
//
//     TemplateBuilder t(book, u"封面"_s, {80, 120, 150});
//     t.title(1, u"表名"_s);
//     t.put(1, 3, u"【TBLDW!DWMC】"_s, 3).style({1, 3, 3, 3}, TemplateBuilder::valueLeft);
#include "component/CellRange.h"
#include "component/Workbook.h"

#include <QList>
#include <QString>
#include <functional>
#include <utility>

namespace kv {

// The two primitives every template builder uses, also for templates that lay out a sheet of their own.
// A change of format applied to every cell of the range.
void StyleRange(Sheet &sheet, const CellRange &range, const std::function<void(CellFormat &)> &change);
// A text in a cell, merged with the cells up to (lastColumn, lastRow) when they lie beyond it.
void PutText(Sheet &sheet, int column, int row, const QString &text, int lastColumn = 0, int lastRow = 0);

class TemplateBuilder
{
public:
    using Style = std::function<void(CellFormat &)>;

    // Replaces the workbook by one sheet labelled `label` with the widths of columns 1, 2, … (logical pixels)
    // and `rows` body rows.
    TemplateBuilder(Workbook &book, const QString &label, const QList<int> &widths, int rows);

    Sheet &sheet() { return m_sheet; }
    int lastColumn() const { return m_columns; }

    // Text in a cell, merged over (column…lastColumn, row…lastRow) when those are larger.
    TemplateBuilder &put(int column, int row, const QString &text, int lastColumn = 0, int lastRow = 0);
    // The same text pattern for several consecutive cells of a row, from `column` on.
    TemplateBuilder &putRow(int column, int row, const QStringList &texts);
    TemplateBuilder &style(const CellRange &range, const Style &change);
    TemplateBuilder &height(int row, int pixels);
    TemplateBuilder &heights(const QList<std::pair<int, int>> &rowsAndPixels);
    // Thin lines around and between every cell of the block.
    TemplateBuilder &grid(const CellRange &range, BorderStyle style = BorderStyle::Thin);
    // Thin lines around the block only.
    TemplateBuilder &outline(const CellRange &range, BorderStyle style = BorderStyle::Thin);
    // A fill-in line: a thin line under each cell of the block.
    TemplateBuilder &underline(const CellRange &range);
    // The table's title over the whole width: large, bold, centred.
    TemplateBuilder &title(int row, const QString &text, double points = 18, int pixels = 44);
    // Fixed decimal places (amounts: 2, quantities: 0).
    TemplateBuilder &decimals(const CellRange &range, int places);

    // Styles for style(): headings of a ruled table, labels and values of forms, long texts.
    static void heading(CellFormat &f);     // bold, centred, wrapped
    static void label(CellFormat &f);       // centred, wrapped
    static void labelRight(CellFormat &f);  // right-aligned
    static void valueLeft(CellFormat &f);   // left-aligned, wrapped
    static void valueCentre(CellFormat &f); // centred, wrapped
    static void number(CellFormat &f);      // right-aligned
    static void longText(CellFormat &f);    // left, top, wrapped
    static Style size(double points);
    static Style bold();

private:
    Sheet &m_sheet;
    int m_columns;
};

using TemplateBuild = void (*)(Workbook &);

// Builds each template and saves it as `folder`/name; false with a reason when a file cannot be written.
bool WriteTemplates(const QString &folder, const QList<std::pair<QString, TemplateBuild>> &templates,
                    QString *error = nullptr);

} // namespace kv
