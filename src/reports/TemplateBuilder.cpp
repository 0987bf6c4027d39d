/*
 * Builds report templates in code: the constructor clears a workbook down to one labelled sheet
 * with set column widths and row count, and the chainable methods then place texts, merges,
 * formats and borders on that sheet. Format changes go through StyleRange, which edits each cell's
 * existing format, so styles stack in the order they are applied. WriteTemplates runs a list of
 * build functions over one workbook and saves each result as a file.
 */
#include "reports/TemplateBuilder.h"

#include <QDir>

namespace kv {

namespace {

Sheet &freshSheet(Workbook &book, const QString &label, const QList<int> &widths, int rows)
{
    book.reset();
    Sheet &s = book.sheet(0);
    s.setLabel(label);
    // Counts are one larger than the widths and rows given, since cells count from 1: three widths
    // give four columns, of which 1 to 3 are used.
    s.setColumnCount(int(widths.size()) + 1);
    s.setRowCount(rows + 1);
    for (int c = 1; c <= widths.size(); ++c)
        s.setColumnWidth(c, widths.at(c - 1));
    return s;
}

} // namespace

// m_sheet refers to sheet 0 of `book`, so the builder must not outlive that workbook.
TemplateBuilder::TemplateBuilder(Workbook &book, const QString &label, const QList<int> &widths, int rows)
    : m_sheet(freshSheet(book, label, widths, rows)), m_columns(int(widths.size()))
{
    // Forms print in a Song-style face at 10.5 points unless a cell says otherwise.
    style({1, 1, m_columns, rows}, [](CellFormat &f) { f.fontSize = 10.5; });
}

void StyleRange(Sheet &sheet, const CellRange &range, const std::function<void(CellFormat &)> &change)
{
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
        for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
            // Each cell's current format is read, changed and written back, so `change` alters
            // only the fields it sets; the bounds are inclusive, and a range whose first row or
            // column lies past its last changes nothing.
            CellFormat format = sheet.format(c, r);
            change(format);
            sheet.setFormat(c, r, format);
        }
    }
}

void PutText(Sheet &sheet, int column, int row, const QString &text, int lastColumn, int lastRow)
{
    sheet.setText(column, row, text);
    // qMax keeps a default 0 from shrinking the block: text at (2, 3) with lastColumn 0 and
    // lastRow 5 merges column 2 only, rows 3 to 5.
    if (lastColumn > column || lastRow > row)
        sheet.merge({column, row, qMax(column, lastColumn), qMax(row, lastRow)});
}

TemplateBuilder &TemplateBuilder::put(int column, int row, const QString &text, int lastColumn, int lastRow)
{
    PutText(m_sheet, column, row, text, lastColumn, lastRow);
    return *this;
}

TemplateBuilder &TemplateBuilder::putRow(int column, int row, const QStringList &texts)
{
    // No merge or styling here; the cells keep their own formats.
    for (int i = 0; i < texts.size(); ++i)
        m_sheet.setText(column + i, row, texts.at(i));
    return *this;
}

TemplateBuilder &TemplateBuilder::style(const CellRange &range, const Style &change)
{
    StyleRange(m_sheet, range, change);
    return *this;
}

TemplateBuilder &TemplateBuilder::height(int row, int pixels)
{
    m_sheet.setRowHeight(row, pixels);
    return *this;
}

TemplateBuilder &TemplateBuilder::heights(const QList<std::pair<int, int>> &rowsAndPixels)
{
    for (const auto &[row, pixels] : rowsAndPixels)
        m_sheet.setRowHeight(row, pixels);
    return *this;
}

TemplateBuilder &TemplateBuilder::grid(const CellRange &range, BorderStyle style)
{
    m_sheet.setBorders(range, style, qRgb(0, 0, 0));
    return *this;
}

TemplateBuilder &TemplateBuilder::outline(const CellRange &range, BorderStyle style)
{
    m_sheet.setBorders(range, style, qRgb(0, 0, 0), true);
    return *this;
}

TemplateBuilder &TemplateBuilder::underline(const CellRange &range)
{
    return style(range, [](CellFormat &f) {
        f.borders[BottomBorder] = BorderStyle::Thin;
        f.borderColours[BottomBorder] = qRgb(0, 0, 0);
    });
}

TemplateBuilder &TemplateBuilder::title(int row, const QString &text, double points, int pixels)
{
    // The title is merged over columns 1 to lastColumn() and then restyled on top of the body font
    // size set by the constructor.
    put(1, row, text, m_columns);
    height(row, pixels);
    return style({1, row, m_columns, row}, [points](CellFormat &f) {
        f.bold = true;
        f.fontSize = points;
        f.horizontal = HorizontalAlignment::Center;
        f.vertical = VerticalAlignment::Center;
    });
}

TemplateBuilder &TemplateBuilder::decimals(const CellRange &range, int places)
{
    return style(range, [places](CellFormat &f) {
        f.numberStyle = NumberStyle::Fixed;
        f.decimals = places;
    });
}

void TemplateBuilder::heading(CellFormat &f)
{
    f.bold = true;
    f.horizontal = HorizontalAlignment::Center;
    f.vertical = VerticalAlignment::Center;
    f.wrapText = true;
}

void TemplateBuilder::label(CellFormat &f)
{
    f.horizontal = HorizontalAlignment::Center;
    f.vertical = VerticalAlignment::Center;
    f.wrapText = true;
}

void TemplateBuilder::labelRight(CellFormat &f)
{
    f.horizontal = HorizontalAlignment::Right;
    f.vertical = VerticalAlignment::Center;
}

void TemplateBuilder::valueLeft(CellFormat &f)
{
    f.horizontal = HorizontalAlignment::Left;
    f.vertical = VerticalAlignment::Center;
    f.wrapText = true;
}

void TemplateBuilder::valueCentre(CellFormat &f)
{
    f.horizontal = HorizontalAlignment::Center;
    f.vertical = VerticalAlignment::Center;
    f.wrapText = true;
}

void TemplateBuilder::number(CellFormat &f)
{
    f.horizontal = HorizontalAlignment::Right;
    f.vertical = VerticalAlignment::Center;
}

void TemplateBuilder::longText(CellFormat &f)
{
    f.horizontal = HorizontalAlignment::Left;
    f.vertical = VerticalAlignment::Top;
    f.wrapText = true;
}

TemplateBuilder::Style TemplateBuilder::size(double points)
{
    return [points](CellFormat &f) { f.fontSize = points; };
}

TemplateBuilder::Style TemplateBuilder::bold()
{
    return [](CellFormat &f) { f.bold = true; };
}

bool WriteTemplates(const QString &folder, const QList<std::pair<QString, TemplateBuild>> &templates, QString *error)
{
    QDir().mkpath(folder);
    Workbook book;
    // The same Workbook passes from one build to the next without being cleared here, so a build
    // that does not reset it (TemplateBuilder's constructor does) starts from the previous
    // template's content.
    for (const auto &[name, build] : templates) {
        build(book);
        // The first failed save stops the run; templates saved before it stay on disk, and later
        // ones are not built.
        if (!book.save(folder + QLatin1Char('/') + name)) {
            if (error)
                *error = book.errorString();
            return false;
        }
    }
    return true;
}

} // namespace kv
