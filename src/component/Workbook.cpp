/*
 * Implements the workbook model: sheets held as owned pointers sharing one format table, a colour
 * palette, the current sheet index, a selection and a row clipboard. Cell operations resolve their
 * sheet argument, where any out-of-range index means the current sheet, and forward to Sheet.
 * Changes to the set of sheets emit structureChanged and often currentSheetChanged, while
 * noteSheetChanged folds any number of content edits into one queued contentChanged. File and
 * Excel input and output go to CllFile, ExcelExporter and ExcelImporter; failures leave their text
 * in m_error and successes clear it.
 */
#include "Workbook.h"

#include "CllFile.h"
#include "ExcelExporter.h"
#include "ExcelImporter.h"
#include "Formula.h"

#include <QFile>
#include <QSaveFile>

namespace kv {

namespace {

// Sixteen opaque colours; setCellBackColour and drawGridLines address them by index, and
// paletteIndex may append more.
QList<QRgb> defaultPalette()
{
    return {qRgb(0, 0, 0),     qRgb(255, 255, 255), qRgb(255, 0, 0),     qRgb(0, 255, 0),
            qRgb(0, 0, 255),   qRgb(255, 255, 0),   qRgb(255, 0, 255),   qRgb(0, 255, 255),
            qRgb(128, 0, 0),   qRgb(0, 128, 0),     qRgb(0, 0, 128),     qRgb(128, 128, 0),
            qRgb(128, 0, 128), qRgb(0, 128, 128),   qRgb(192, 192, 192), qRgb(128, 128, 128)};
}

// Codes 1, 2 and any unknown code all give Thin, so style 9 draws a thin line rather than none.
BorderStyle borderStyleFromCode(int style)
{
    switch (style) {
    case 0:
        return BorderStyle::None;
    case 3:
        return BorderStyle::Medium;
    case 4:
        return BorderStyle::Thick;
    case 5:
        return BorderStyle::Dashed;
    case 6:
        return BorderStyle::Dotted;
    case 7:
        return BorderStyle::Double;
    default:
        return BorderStyle::Thin;
    }
}

} // namespace

Workbook::Workbook(QObject *parent) : QObject(parent)
{
    // Starting from reset means the workbook always holds at least one sheet, so sheet() can index
    // m_sheets without an emptiness check.
    reset();
}

Workbook::~Workbook() = default;

void Workbook::noteSheetChanged()
{
    // While an emission is pending, further notes return at once; a fill of thousands of cells
    // queues a single call.
    if (m_changeNoted)
        return;
    m_changeNoted = true;
    // Queued: a fill that writes thousands of cells costs the views one re-read, after the fill.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before emitting, so edits made by slots reacting to
            // contentChanged queue a fresh emission instead of being lost.
            m_changeNoted = false;
            emit contentChanged();
        },
        Qt::QueuedConnection);
}

void Workbook::reset()
{
    m_error.clear();
    replaceContent({}, std::make_shared<FormatTable>(), defaultPalette(), 0, true); // one empty "Sheet1"
}

void Workbook::replaceContent(std::vector<std::unique_ptr<Sheet>> sheets, std::shared_ptr<FormatTable> formats,
                              QList<QRgb> palette, int current, bool showSheetTabs)
{
    // The formats must be installed first, because the fallback sheet created below takes
    // m_formats.
    m_formats = std::move(formats);
    m_sheets = std::move(sheets);
    // An empty list still yields one sheet, keeping the at-least-one-sheet rule that resolve and
    // sheet() rely on.
    if (m_sheets.empty())
        m_sheets.push_back(std::make_unique<Sheet>(m_formats));
    for (auto &s : m_sheets)
        s->setWorkbook(this);
    m_palette = std::move(palette);
    // The range is valid because there is at least one sheet; a current of 5 with two sheets
    // becomes 1.
    m_current = std::clamp(current, 0, sheetCount() - 1);
    m_showSheetTabs = showSheetTabs;
    // Selection and clipboard rows refer to the replaced sheets, so they are dropped; with an
    // empty clipboard pasteInsert does nothing.
    m_selection = {};
    m_clipboard.clear();
    emit structureChanged();
    emit currentSheetChanged(m_current);
}

bool Workbook::open(const QString &path, const QString &password)
{
    Q_UNUSED(password) // our files carry no password; the argument keeps the callers' form
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = tr("无法打开文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > CllFile::MaxFileSize) {
        m_error = tr("文件 %1 过大").arg(path);
        return false;
    }
    return fromCll(file.readAll());
}

bool Workbook::fromCll(const QByteArray &bytes)
{
    QString error;
    // The reader's own error text replaces m_error; m_error is cleared only when reading succeeds.
    if (!CllFile::read(bytes, *this, error)) {
        m_error = error;
        return false;
    }
    m_error.clear();
    return true;
}

QByteArray Workbook::toCll() const
{
    return CllFile::write(*this);
}

bool Workbook::save(const QString &path, int flags) const
{
    Q_UNUSED(flags)
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = tr("无法写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = toCll();
    // A short write skips commit, and the uncommitted temporary file is discarded when file goes
    // out of scope.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = tr("无法写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    m_error.clear();
    return true;
}

// Sheets are compared pairwise in order after the counts, palette, current index and tab switch;
// selection and clipboard are not compared.
bool Workbook::sameContent(const Workbook &other) const
{
    if (sheetCount() != other.sheetCount() || m_palette != other.m_palette || m_current != other.m_current ||
        m_showSheetTabs != other.m_showSheetTabs)
        return false;
    for (int i = 0; i < sheetCount(); ++i)
        if (!m_sheets[size_t(i)]->sameContent(*other.m_sheets[size_t(i)]))
            return false;
    return true;
}

int Workbook::resolve(int sheet) const
{
    // Any index outside the sheets, -1 included, addresses the current sheet, so sheet(99) reaches
    // the current sheet instead of failing.
    if (sheet < 0 || sheet >= sheetCount())
        return m_current;
    return sheet;
}

Sheet &Workbook::sheet(int index)
{
    return *m_sheets[size_t(resolve(index))];
}

const Sheet &Workbook::sheet(int index) const
{
    return *m_sheets[size_t(resolve(index))];
}

void Workbook::setCurrentSheet(int sheet)
{
    // Out-of-range or unchanged indexes emit nothing.
    if (sheet < 0 || sheet >= sheetCount() || sheet == m_current)
        return;
    m_current = sheet;
    emit currentSheetChanged(sheet);
}

int Workbook::sheetIndex(const QString &label) const
{
    for (int i = 0; i < sheetCount(); ++i)
        if (m_sheets[size_t(i)]->label() == label)
            return i;
    return -1;
}

QString Workbook::uniqueLabel() const
{
    // Starts past the sheet count and counts up until a label is free: with Sheet1, Sheet2 and
    // Sheet4 it tries Sheet4, finds it taken, and returns Sheet5.
    for (int n = sheetCount() + 1;; ++n) {
        const QString label = QStringLiteral("Sheet%1").arg(n);
        if (sheetIndex(label) < 0)
            return label;
    }
}

void Workbook::insertSheets(int index, int count)
{
    // The index is clamped into 0..sheetCount and the count is capped at CllFile::MaxSheets in
    // total; a full workbook or a count of zero or less changes nothing.
    index = std::clamp(index, 0, sheetCount());
    count = std::min(count, CllFile::MaxSheets - sheetCount());
    if (count <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        auto sheet = std::make_unique<Sheet>(m_formats);
        // Each new sheet is in m_sheets before the next label is chosen, so two sheets inserted
        // into Sheet1 and Sheet2 get Sheet3, then Sheet4.
        sheet->setLabel(uniqueLabel());
        sheet->setWorkbook(this);
        m_sheets.insert(m_sheets.begin() + index + i, std::move(sheet));
    }
    // Shifting keeps the same sheet current; its index changes, but currentSheetChanged is not
    // emitted here.
    if (m_current >= index)
        m_current += count;
    emit structureChanged();
}

void Workbook::deleteSheet(int index)
{
    // Deleting the only sheet is refused, keeping at least one sheet.
    if (index < 0 || index >= sheetCount() || sheetCount() == 1)
        return;
    m_sheets.erase(m_sheets.begin() + index);
    // With four sheets and current 2, deleting 0 makes current 1; deleting 2 keeps 2, now the
    // following sheet; deleting the last sheet while it is current moves current to the new last
    // one.
    if (m_current > index || m_current >= sheetCount())
        m_current = std::max(0, m_current - 1);
    emit structureChanged();
    emit currentSheetChanged(m_current);
}

void Workbook::copySheet(int target, int source)
{
    if (target < 0 || target >= sheetCount() || source < 0 || source >= sheetCount() || target == source)
        return;
    // The target keeps its label while its content is replaced by a copy of the source, rebound to
    // this workbook.
    const QString label = m_sheets[size_t(target)]->label();
    auto copy = std::make_unique<Sheet>(*m_sheets[size_t(source)]);
    copy->setLabel(label);
    copy->setWorkbook(this);
    m_sheets[size_t(target)] = std::move(copy);
    emit structureChanged();
}

QString Workbook::sheetLabel(int sheet) const
{
    return this->sheet(sheet).label();
}

void Workbook::setSheetLabel(int sheet, const QString &label)
{
    this->sheet(sheet).setLabel(label);
    emit structureChanged();
}

void Workbook::setCellText(int column, int row, int sheet, const QString &text)
{
    this->sheet(sheet).setText(column, row, text);
}

void Workbook::setCellDouble(int column, int row, int sheet, double value)
{
    this->sheet(sheet).setNumber(column, row, value);
}

int Workbook::cellDecimal(int column, int row, int sheet) const
{
    return this->sheet(sheet).decimalPlaces(column, row);
}

void Workbook::setCellDecimal(int column, int row, int sheet, int places)
{
    this->sheet(sheet).setDecimalPlaces(column, row, places);
}

QString Workbook::cellNote(int column, int row, int sheet) const
{
    return this->sheet(sheet).annotation(column, row);
}

void Workbook::setCellNote(int column, int row, int sheet, const QString &text)
{
    this->sheet(sheet).setAnnotation(column, row, text);
}

void Workbook::setFormula(int column, int row, int sheet, const QString &formula)
{
    this->sheet(sheet).setFormula(column, row, formula);
}

void Workbook::markFormula(int column, int row, int sheet, bool marked)
{
    this->sheet(sheet).markFormula(column, row, marked);
}

int Workbook::cellFormat(int column, int row, int sheet) const
{
    return this->sheet(sheet).formatIndex(column, row);
}

void Workbook::setCellFormat(int column, int row, int sheet, int format)
{
    this->sheet(sheet).setFormatIndex(column, row, format);
}

double Workbook::fontSize(int column, int row, int sheet) const
{
    return this->sheet(sheet).fontSize(column, row);
}

void Workbook::setFontSize(int column, int row, int sheet, double points)
{
    this->sheet(sheet).setFontSize(column, row, points);
}

void Workbook::setCellAlign(int column, int row, int sheet, int code)
{
    Sheet &s = this->sheet(sheet);
    // Only code 2 aligns to the top and wraps; codes outside 1 to 4 act like 0.
    switch (code) {
    case 1:
        s.setAlignment(column, row, HorizontalAlignment::Left, VerticalAlignment::Center, false);
        break;
    case 2:
        s.setAlignment(column, row, HorizontalAlignment::Left, VerticalAlignment::Top, true);
        break;
    case 3:
        s.setAlignment(column, row, HorizontalAlignment::Center, VerticalAlignment::Center, false);
        break;
    case 4:
        s.setAlignment(column, row, HorizontalAlignment::Right, VerticalAlignment::Center, false);
        break;
    default:
        s.setAlignment(column, row, HorizontalAlignment::General, VerticalAlignment::Center, false);
    }
}

void Workbook::setCellBackColour(int column, int row, int sheet, int paletteIndex)
{
    std::optional<QRgb> colour;
    // An index outside the palette, -1 included, passes an empty optional, which clears the
    // background.
    if (paletteIndex >= 0 && paletteIndex < m_palette.size())
        colour = m_palette[paletteIndex];
    this->sheet(sheet).setBackground(column, row, colour);
}

void Workbook::drawGridLines(int firstColumn, int firstRow, int lastColumn, int lastRow, int lineType, int style,
                             int colour, int sheet)
{
    // An invalid colour index falls back to black; line type 5 also draws the inner lines, and
    // every other type only the outline.
    const QRgb rgb = colour >= 0 && colour < m_palette.size() ? m_palette[colour] : qRgb(0, 0, 0);
    this->sheet(sheet).setBorders({firstColumn, firstRow, lastColumn, lastRow}, borderStyleFromCode(style), rgb,
                                  lineType != 5);
}

void Workbook::hideColumns(int first, int last, int sheet, bool hidden)
{
    this->sheet(sheet).hideColumns(first, last, hidden);
}

void Workbook::hideRows(int first, int last, int sheet, bool hidden)
{
    this->sheet(sheet).hideRows(first, last, hidden);
}

void Workbook::mergeCells(int firstColumn, int firstRow, int lastColumn, int lastRow, int sheet)
{
    this->sheet(sheet).merge({firstColumn, firstRow, lastColumn, lastRow});
}

CellRange Workbook::mergedRange(int column, int row, int sheet) const
{
    return this->sheet(sheet).mergedRange(column, row);
}

void Workbook::setShowSheetTabs(bool show)
{
    m_showSheetTabs = show;
    emit structureChanged();
}

void Workbook::selectRange(int firstColumn, int firstRow, int lastColumn, int lastRow)
{
    // Corners are normalised, so (5, 8, 2, 3) is stored as columns 2 to 5, rows 3 to 8.
    m_selection = {std::min(firstColumn, lastColumn), std::min(firstRow, lastRow), std::max(firstColumn, lastColumn),
                   std::max(firstRow, lastRow)};
}

void Workbook::copy()
{
    const Sheet &s = sheet();
    m_clipboard.clear();
    // The first selected row is remembered so pasteInsert can work out how far each pasted row
    // moved.
    m_clipboardRow = m_selection.firstRow;
    m_clipboardMerges.clear();
    // Rows below 0 are skipped and the loop stops at the sheet's last row.
    for (int r = m_selection.firstRow; r <= m_selection.lastRow && r < s.rowCount(); ++r) {
        if (r < 0)
            continue;
        Sheet::Row row = s.rowData(r);
        // Whole rows are kept, but cells outside the selected columns are blanked to empty text
        // that keeps only its format.
        for (int c = 0; c < int(row.cells.size()); ++c)
            if (c < m_selection.firstColumn || c > m_selection.lastColumn)
                row.cells[size_t(c)] = Cell{QString(), 0, row.cells[size_t(c)].format, 0};
        std::erase_if(row.extras, [this](const auto &e) {
            return e.first < m_selection.firstColumn || e.first > m_selection.lastColumn;
        });
        m_clipboard.push_back(std::move(row));
    }
    // A merge is copied only when it lies wholly inside the selection.
    for (const CellRange &m : s.merges())
        if (m.firstRow >= m_selection.firstRow && m.lastRow <= m_selection.lastRow &&
            m.firstColumn >= m_selection.firstColumn && m.lastColumn <= m_selection.lastColumn)
            m_clipboardMerges.append(m);
}

void Workbook::pasteInsert(int column, int row, int times)
{
    Q_UNUSED(column) // whole rows are inserted; the copied columns keep their positions
    if (m_clipboard.empty() || times <= 0)
        return;
    Sheet &s = sheet();
    const int n = int(m_clipboard.size());
    const qint64 total = qint64(n) * times;
    // The product is taken in 64 bits, so huge repeat counts cannot overflow; a paste that would
    // pass Sheet::MaxRows is refused outright.
    if (total + s.rowCount() > Sheet::MaxRows)
        return;
    s.insertRows(row, int(total));
    for (int k = 0; k < total; ++k)
        s.setRowData(row + k, m_clipboard[size_t(k % n)], row + k - (m_clipboardRow + k % n));
    for (int t = 0; t < times; ++t)
        for (CellRange m : std::as_const(m_clipboardMerges)) {
            // For the second copy (t = 1) of that example the offset is 20 + 2 - 10 = 12, so a
            // merge over rows 10 and 11 lands on rows 22 and 23.
            const int offset = row + t * n - m_clipboardRow;
            m.firstRow += offset;
            m.lastRow += offset;
            s.merge(m);
        }
}

int Workbook::paletteIndex(QRgb colour, bool addWhenMissing)
{
    // Alpha is forced to opaque so the lookup matches entries made with qRgb, which are always
    // opaque.
    colour |= 0xff000000;
    const int index = int(m_palette.indexOf(colour));
    if (index >= 0 || !addWhenMissing)
        return index;
    // The palette stops growing at 4096 entries; a missing colour then gets -1.
    if (m_palette.size() >= 4096)
        return -1;
    m_palette.append(colour);
    return int(m_palette.size()) - 1;
}

QRgb Workbook::paletteColour(int index) const
{
    return index >= 0 && index < m_palette.size() ? m_palette[index] : qRgb(0, 0, 0);
}

QRgb Workbook::fromColorRef(qint64 colorRef)
{
    // The low byte is red and the byte above 0xBBGGRR is ignored: 0x00FF0000 gives blue,
    // 0x000000FF red.
    const quint32 v = quint32(colorRef);
    return qRgb(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

std::vector<Sheet *> Workbook::sheetPointers() const
{
    // Non-owning pointers, valid only until m_sheets changes; the formula code receives every
    // sheet of the workbook.
    std::vector<Sheet *> list;
    list.reserve(m_sheets.size());
    for (const auto &s : m_sheets)
        list.push_back(s.get());
    return list;
}

void Workbook::recalculate()
{
    Formula::recalculate(sheetPointers());
}

void Workbook::evaluateCell(Sheet &sheet, int column, int row)
{
    Formula::evaluateCell(sheetPointers(), sheet, column, row);
}

void Workbook::adjustReferencesForRows(const Sheet &changed, int atRow, int delta)
{
    // Every sheet, the changed one included, receives the changed sheet's label, the row and
    // delta, and whether it is that sheet itself.
    for (const auto &s : m_sheets)
        s->shiftFormulaRows(changed.label(), atRow, delta, s.get() == &changed);
}

int Workbook::exportExcel(const QString &path, const ExcelExportOptions &options)
{
    QString error;
    if (!ExcelExporter::write(*this, path, options, error)) {
        m_error = error;
        return 0;
    }
    m_error.clear();
    return 1;
}

int Workbook::importExcel(const QString &path, ExcelNumbers numbers)
{
    QString error;
    auto formats = std::make_shared<FormatTable>();
    // The importer fills a fresh format table, so nothing in the workbook is touched until the
    // read has succeeded.
    auto sheet = ExcelImporter::read(path, formats, error, numbers);
    if (!sheet) {
        m_error = error;
        return 0;
    }
    std::vector<std::unique_ptr<Sheet>> sheets;
    sheets.push_back(std::move(sheet));
    // Keeps the palette and tab switch, and makes the single imported sheet current.
    replaceContent(std::move(sheets), formats, m_palette, 0, m_showSheetTabs);
    m_error.clear();
    return 1;
}

} // namespace kv
