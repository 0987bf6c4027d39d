/*
 * Writes the chosen sheets of a workbook to an .xlsx file through libxlsxwriter. write() settles
 * the file name, creates a temporary file beside the target and opens a libxlsxwriter workbook on
 * that name while LC_NUMERIC is "C". For each exported sheet it makes a unique Excel sheet name,
 * writes the page set-up, and lets SheetWriter write column widths, then merges, then the rows
 * cell by cell. One FormatCache, shared by all sheets, turns format-table indexes into
 * libxlsxwriter formats the first time each is needed. The temporary file replaces the target only
 * when every step and workbook_close succeed; otherwise it is removed.
 */
#include "ExcelExporter.h"

#include "Workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <clocale>
#include <cstdio>
#include <xlsxwriter.h>

namespace kv {

namespace {

QString tr(const char *text)
{
    // Looked up under the exporter's own context, so these messages are translated apart from the
    // importer's.
    return QCoreApplication::translate("kv::ExcelExporter", text);
}

// Any style not listed, None included, gives LXW_BORDER_NONE.
uint8_t borderCode(BorderStyle style)
{
    switch (style) {
    case BorderStyle::Thin:
        return LXW_BORDER_THIN;
    case BorderStyle::Medium:
        return LXW_BORDER_MEDIUM;
    case BorderStyle::Thick:
        return LXW_BORDER_THICK;
    case BorderStyle::Dashed:
        return LXW_BORDER_DASHED;
    case BorderStyle::Dotted:
        return LXW_BORDER_DOTTED;
    case BorderStyle::Double:
        return LXW_BORDER_DOUBLE;
    default:
        return LXW_BORDER_NONE;
    }
}

// Drops the alpha byte of the QRgb and keeps 0xRRGGBB, the layout libxlsxwriter takes; for example
// 0xff336699 becomes 0x336699.
lxw_color_t rgb(QRgb colour)
{
    return lxw_color_t(colour & 0xffffff);
}

// libxlsxwriter's setters for each side, in BorderSide order.
struct BorderSetter
{
    void (*style)(lxw_format *, uint8_t);
    void (*colour)(lxw_format *, lxw_color_t);
};
// create() indexes this array with the side value itself, so its rows have to stay in step with
// LeftBorder to BottomBorder or borders land on the wrong sides.
const BorderSetter BorderSetters[] = {{format_set_left, format_set_left_color},
                                      {format_set_top, format_set_top_color},
                                      {format_set_right, format_set_right_color},
                                      {format_set_bottom, format_set_bottom_color}};

// Text gives "@", any style other than Fixed gives an empty code (no number format is set), and
// Fixed builds the code, so thousands with 2 decimals gives "#,##0.00"; decimals are capped at 15.
QByteArray numberFormatCode(const CellFormat &f)
{
    if (f.numberStyle == NumberStyle::Text)
        return "@";
    if (f.numberStyle != NumberStyle::Fixed)
        return {};
    QByteArray code = f.thousands ? "#,##0" : "0";
    if (f.decimals > 0)
        code += '.' + QByteArray(std::min(f.decimals, 15), '0');
    return code;
}

// Our formats turned into libxlsxwriter formats once each.
class FormatCache
{
public:
    FormatCache(lxw_workbook *book, const FormatTable &table) : m_book(book), m_table(table)
    {
        // One slot per format in the table at construction, all empty until get() fills them, so a
        // format is created at most once however many cells or sheets use it.
        m_formats.resize(size_t(table.size()), nullptr);
    }

    lxw_format *get(quint32 index)
    {
        // Index 0 is the table's default format, and cells with it are written without a format so
        // libxlsxwriter's default applies; an index past the slots is treated the same way.
        if (index == 0 || index >= m_formats.size())
            return nullptr;
        if (!m_formats[index])
            m_formats[index] = create(m_table.at(int(index)));
        return m_formats[index];
    }

private:
    lxw_format *create(const CellFormat &f)
    {
        // Font name and size are always set; every other property is set only when it differs from
        // the default, so plain formats stay small in the file.
        lxw_format *x = workbook_add_format(m_book);
        const QByteArray font = f.fontFamily.toUtf8();
        format_set_font_name(x, font.constData());
        format_set_font_size(x, f.fontSize);
        if (f.bold)
            format_set_bold(x);
        if (f.italic)
            format_set_italic(x);
        if (f.underline)
            format_set_underline(x, LXW_UNDERLINE_SINGLE);
        if (f.textColour != qRgb(0, 0, 0))
            format_set_font_color(x, rgb(f.textColour));
        switch (f.horizontal) {
        case HorizontalAlignment::Left:
            format_set_align(x, LXW_ALIGN_LEFT);
            break;
        case HorizontalAlignment::Center:
            format_set_align(x, LXW_ALIGN_CENTER);
            break;
        case HorizontalAlignment::Right:
            format_set_align(x, LXW_ALIGN_RIGHT);
            break;
        default:
            break;
        }
        switch (f.vertical) {
        case VerticalAlignment::Top:
            format_set_align(x, LXW_ALIGN_VERTICAL_TOP);
            break;
        case VerticalAlignment::Bottom:
            format_set_align(x, LXW_ALIGN_VERTICAL_BOTTOM);
            break;
        default:
            // Any vertical alignment other than Top and Bottom is written as centred.
            format_set_align(x, LXW_ALIGN_VERTICAL_CENTER);
        }
        if (f.wrapText)
            format_set_text_wrap(x);
        const QByteArray code = numberFormatCode(f);
        if (!code.isEmpty())
            format_set_num_format(x, code.constData());
        if (f.background) {
            // The solid pattern is what makes the background colour show as the cell fill.
            format_set_pattern(x, LXW_PATTERN_SOLID);
            format_set_bg_color(x, rgb(*f.background));
        }
        for (int side = LeftBorder; side <= BottomBorder; ++side) {
            // Sides without a border get neither a style nor a colour.
            if (f.borders[side] == BorderStyle::None)
                continue;
            BorderSetters[side].style(x, borderCode(f.borders[side]));
            BorderSetters[side].colour(x, rgb(f.borderColours[side]));
        }
        return x;
    }

    lxw_workbook *m_book;
    const FormatTable &m_table;
    std::vector<lxw_format *> m_formats;
};

QString excelSheetName(const QString &label, int index, QSet<QString> &used)
{
    // Characters Excel refuses in sheet names become '_', the name is cut to 31 characters, a
    // leading apostrophe is replaced and an empty name becomes "Sheet" plus the 1-based workbook
    // position. Names are kept unique without case through `used`: a second "Data" or "data"
    // becomes "Data(2)", the base being cut to 27 characters before the suffix.
    QString name = label;
    for (QChar bad : QStringLiteral("[]:*?/\\"))
        name.replace(bad, u'_');
    name = name.left(31).trimmed();
    if (name.startsWith(u'\''))
        name[0] = u'_';
    if (name.isEmpty())
        name = QStringLiteral("Sheet%1").arg(index + 1);
    QString unique = name;
    for (int n = 2; used.contains(unique.toLower()); ++n)
        unique = name.left(31 - 4) + QStringLiteral("(%1)").arg(n);
    used.insert(unique.toLower());
    return unique;
}

// Paper codes the settings file and Excel share; anything else is left to the printer's default paper.
uint8_t excelPaper(int paperCode)
{
    // The settings codes of these papers are Excel's paper numbers, so they pass through
    // unchanged.
    switch (paperCode) {
    case PrintSetup::PaperLetter:
    case PrintSetup::PaperA3:
    case PrintSetup::PaperA4:
    case PrintSetup::PaperA5:
    case PrintSetup::PaperB4:
    case PrintSetup::PaperB5:
        return uint8_t(paperCode);
    default:
        return 0;
    }
}

// The width the sheet's visible columns take, in logical pixels.
double usedWidth(const Sheet &sheet, int firstColumn)
{
    double width = 0;
    // Hidden columns are left out because they do not print.
    for (int c = firstColumn; c < sheet.columnCount(); ++c)
        if (!sheet.isColumnHidden(c))
            width += sheet.columnWidth(c);
    return width;
}

// Orientation, paper, margins, fit to the page width and the print titles, so that the file prints from a
// spreadsheet program as the sheet prints here.
lxw_error writePageSetup(lxw_worksheet *ws, const Sheet &sheet, const std::optional<PrintSetup> &given, int offset)
{
    // With no set-up given, the defaults are used and the page turns landscape when the visible
    // columns are wider than the portrait printable width. For example, a 210 mm paper with
    // margins of 200 tenths of a millimetre on both sides leaves 170 mm, or 170 × 96 / 25.4 ≈ 642
    // px, so columns totalling 700 px go landscape.
    PrintSetup page = given.value_or(PrintSetup());
    if (!given) {
        const double portraitRoom = (page.paperWidthMm() - (page.margins[0] + page.margins[2]) / 10.0) * 96 / 25.4;
        if (usedWidth(sheet, offset) > portraitRoom)
            page.orientation = PrintSetup::Landscape;
    }
    if (page.orientation == PrintSetup::Landscape)
        worksheet_set_landscape(ws);
    else
        worksheet_set_portrait(ws);
    worksheet_set_paper(ws, excelPaper(page.paperCode));
    // Margins are kept in tenths of a millimetre and libxlsxwriter takes inches: 200 tenths gives
    // 200 / 254 ≈ 0.79 in.
    constexpr double TenthsPerInch = 254.0;
    worksheet_set_margins(
        ws, page.margins[PrintSetup::MarginLeft] / TenthsPerInch, page.margins[PrintSetup::MarginRight] / TenthsPerInch,
        page.margins[PrintSetup::MarginTop] / TenthsPerInch, page.margins[PrintSetup::MarginBottom] / TenthsPerInch);
    if (page.hAlign == PrintSetup::AlignCentre)
        worksheet_center_horizontally(ws);
    worksheet_fit_to_pages(ws, 1, 0); // one page wide, as many pages down as it takes
    if (!sheet.hasHeadingRows())
        return LXW_NO_ERROR;
    const auto [first, last] = sheet.headingRows();
    // Heading rows are sheet rows, so they are shifted by the same offset as the cells to point at
    // the right file rows.
    return worksheet_repeat_rows(ws, lxw_row_t(first - offset), lxw_row_t(last - offset));
}

class SheetWriter
{
public:
    // An offset of 0 writes sheet row and column r at file index r; an offset of 1 drops the
    // header row and column so body cell (1, 1) lands in A1.
    SheetWriter(lxw_worksheet *ws, const Sheet &sheet, FormatCache &formats, bool headers)
        : m_ws(ws), m_sheet(sheet), m_formats(formats), m_offset(headers ? 0 : 1)
    {
    }

    lxw_error write()
    {
        // Order matters: the merges have to be in place before the rows fill their cells, and
        // writing stops at the first row that fails.
        writeColumns();
        writeMerges();
        for (int r = m_offset; r < m_sheet.rowCount(); ++r) {
            const lxw_error e = writeRow(r);
            if (e != LXW_NO_ERROR)
                return e;
        }
        return LXW_NO_ERROR;
    }

private:
    void writeColumns()
    {
        for (int c = m_offset; c < m_sheet.columnCount(); ++c) {
            const bool hidden = m_sheet.isColumnHidden(c);
            const int px = m_sheet.columnWidth(c);
            // Visible columns at the default width are left to libxlsxwriter's default; a hidden
            // one is written even at the default width so that it carries the hidden flag.
            if (!hidden && px == Sheet::DefaultColumnWidth)
                continue;
            lxw_row_col_options options{uint8_t(hidden), 0, 0};
            // Pixels become character widths as (px − 5) / 7, so 75 px gives 10 characters; widths
            // under 5 px give 0.
            const double chars = std::max(0.0, (px - 5) / 7.0);
            worksheet_set_column_opt(m_ws, lxw_col_t(c - m_offset), lxw_col_t(c - m_offset), chars, nullptr, &options);
        }
    }

    void writeMerges()
    {
        // Merges first: libxlsxwriter writes an empty string into the block, which the cells then replace.
        for (const CellRange &m : m_sheet.merges()) {
            // A merge that starts in the dropped header row or column is skipped whole; the others
            // take the format of their top-left cell.
            if (m.firstRow < m_offset || m.firstColumn < m_offset)
                continue;
            lxw_format *format = m_formats.get(quint32(m_sheet.formatIndex(m.firstColumn, m.firstRow)));
            worksheet_merge_range(m_ws, lxw_row_t(m.firstRow - m_offset), lxw_col_t(m.firstColumn - m_offset),
                                  lxw_row_t(m.lastRow - m_offset), lxw_col_t(m.lastColumn - m_offset), "", format);
        }
    }

    lxw_error writeRow(int r)
    {
        const Sheet::Row &row = m_sheet.rowData(r);
        const lxw_row_t xr = lxw_row_t(r - m_offset);
        // Only hidden rows and rows with a height of their own (a negative stored height means the
        // default) get options; rowHeight's pixels become points at 0.75, so 20 px gives 15 pt.
        if (row.hidden || row.height >= 0) {
            lxw_row_col_options options{uint8_t(row.hidden), 0, 0};
            worksheet_set_row_opt(m_ws, xr, m_sheet.rowHeight(r) * 0.75, nullptr, &options);
        }
        // Only cells the row stores are visited, so columns past the last stored cell stay empty.
        for (int c = m_offset; c < int(row.cells.size()); ++c) {
            const Cell &cell = row.cells[size_t(c)];
            const lxw_col_t xc = lxw_col_t(c - m_offset);
            lxw_format *format = m_formats.get(cell.format);
            const CellExtra *extra = cell.hasExtra() ? m_sheet.extraAt(c, r) : nullptr;
            lxw_error e = LXW_NO_ERROR;
            // Formulas are written only when the header row and column are dropped, the one case
            // where the formula's A1 references match the file's cells; otherwise the cell's
            // stored value is written. The computed result goes with the formula, as text for
            // error cells and as a number for the rest.
            if (extra && !extra->formula.isEmpty() && m_offset == 1) {
                const QByteArray formula = '=' + extra->formula.toUtf8();
                if (cell.isError())
                    e = worksheet_write_formula_str(m_ws, xr, xc, formula.constData(), format,
                                                    cell.text.toUtf8().constData());
                else
                    e = worksheet_write_formula_num(m_ws, xr, xc, formula.constData(), format, cell.number);
            } else if (cell.hasNumber()) {
                e = worksheet_write_number(m_ws, xr, xc, cell.number, format);
            } else if (!cell.text.isEmpty()) {
                e = worksheet_write_string(m_ws, xr, xc, cell.text.toUtf8().constData(), format);
            } else if (format && !m_sheet.isMerged(c, r)) {
                e = worksheet_write_blank(m_ws, xr, xc, format);
            }
            if (e != LXW_NO_ERROR)
                return e;
        }
        return LXW_NO_ERROR;
    }

    lxw_worksheet *m_ws;
    const Sheet &m_sheet;
    FormatCache &m_formats;
    int m_offset;
};

} // namespace

NumericLocaleGuard::NumericLocaleGuard()
{
    // setlocale with a null locale only queries the current name, which is kept to be restored.
    if (const char *current = std::setlocale(LC_NUMERIC, nullptr))
        m_saved = current;
    std::setlocale(LC_NUMERIC, "C");
}

NumericLocaleGuard::~NumericLocaleGuard()
{
    // Restores the saved locale only when the query gave a name; otherwise LC_NUMERIC stays "C".
    if (!m_saved.isEmpty())
        std::setlocale(LC_NUMERIC, m_saved.constData());
}

QString ExcelExporter::fileNameFor(const QString &chosen)
{
    // "a.XLSX" is kept, "a.xls" becomes "a.xlsx" and "a.csv" becomes "a.csv.xlsx".
    if (chosen.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return chosen;
    if (chosen.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return chosen + u'x';
    return chosen + QStringLiteral(".xlsx");
}

bool ExcelExporter::write(const Workbook &workbook, const QString &chosenPath, const ExcelExportOptions &options,
                          QString &error)
{
    const QString path = fileNameFor(chosenPath);
    const QFileInfo target(path);
    // The folder is checked first so that the error names the folder rather than a failed
    // temporary file.
    if (!target.dir().exists()) {
        error = tr("文件夹不存在：%1").arg(target.absolutePath());
        return false;
    }
    // The temporary file sits in the target's folder, so the final rename stays within one file
    // system; it is closed at once so libxlsxwriter can write to the same name.
    QTemporaryFile temporary(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        error = tr("无法写入文件 %1：%2").arg(path, temporary.errorString());
        return false;
    }
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());
    temporary.close();

    // The guard lives to the end of the function and so covers workbook_close, where libxlsxwriter
    // writes the sheet XML.
    NumericLocaleGuard numericLocale;
    lxw_workbook_options bookOptions{};
    // Constant-memory mode writes rows out in order and would drop cells in rows above ones
    // already written, which the merges-first order produces; zip64 lets very large files be
    // written.
    bookOptions.constant_memory = LXW_FALSE;
    bookOptions.use_zip64 = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(temporaryName.constData(), &bookOptions);
    if (!book) {
        error = tr("无法创建 Excel 文件 %1").arg(path);
        return false;
    }
    FormatCache formats(book, workbook.formats());
    QSet<QString> usedNames;
    lxw_error result = LXW_NO_ERROR;
    // The loop ends at the first error; without allSheets only the current sheet is written, and
    // `i` stays the workbook position so fallback names follow it.
    for (int i = 0; i < workbook.sheetCount() && result == LXW_NO_ERROR; ++i) {
        if (!options.allSheets && i != workbook.currentSheet())
            continue;
        const Sheet &sheet = workbook.sheet(i);
        const QByteArray name = excelSheetName(sheet.label(), i, usedNames).toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(book, name.constData());
        if (!ws) {
            // A missing worksheet is given an error code so that it takes the single error path
            // below.
            result = LXW_ERROR_MEMORY_MALLOC_FAILED;
            break;
        }
        if (!sheet.showGridLines())
            worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
        result = writePageSetup(ws, sheet, options.page, options.includeHeaderCells ? 0 : 1);
        if (result == LXW_NO_ERROR)
            result = SheetWriter(ws, sheet, formats, options.includeHeaderCells).write();
    }
    // The workbook is closed even after a failure so libxlsxwriter releases it; an earlier error
    // wins over the close result.
    const lxw_error closed = workbook_close(book);
    if (result == LXW_NO_ERROR)
        result = closed;
    if (result != LXW_NO_ERROR) {
        error = tr("转出 Excel 文件失败：%1").arg(QString::fromUtf8(lxw_strerror(result)));
        // On failure only the temporary file is removed, so an existing target is left as it was.
        QFile::remove(temporary.fileName());
        return false;
    }
    // The target is replaced only by a complete file, so a failed export never leaves a
    // half-written target.
    if (std::rename(temporaryName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        error = tr("无法写入文件 %1").arg(path);
        QFile::remove(temporary.fileName());
        return false;
    }
    // The file now lives under the target name, so QTemporaryFile's removal of its own name is
    // turned off.
    temporary.setAutoRemove(false);
    // QTemporaryFile creates its file readable by the owner only; the finished file is opened up
    // to group and others for reading.
    QFile::setPermissions(target.absoluteFilePath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

} // namespace kv
