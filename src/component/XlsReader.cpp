#include "XlsReader.h"

#include "Sheet.h"

#include <QCoreApplication>
#include <QFile>
#include <freexl.h>

namespace kv {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("kv::XlsReader", text);
}

// Closes the FreeXL handle on every path.
struct FreeXlHandle
{
    const void *handle = nullptr;
    ~FreeXlHandle()
    {
        if (handle)
            freexl_close(handle);
    }
};

} // namespace

bool XlsReader::read(const QString &path, Sheet &sheet, QString &error)
{
    FreeXlHandle xls;
    const QByteArray name = QFile::encodeName(path);
    if (freexl_open(name.constData(), &xls.handle) != FREEXL_OK) {
        error = tr("不是有效的 Excel 文件：%1").arg(path);
        return false;
    }
    unsigned int sheets = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
        freexl_select_active_worksheet(xls.handle, 0) != FREEXL_OK) {
        error = tr("Excel 文件中没有工作表：%1").arg(path);
        return false;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK) {
        error = tr("Excel 文件已损坏：%1").arg(path);
        return false;
    }
    if (rows >= unsigned(Sheet::MaxRows) || columns >= Sheet::MaxColumns || qint64(rows) * columns > MaxCells) {
        error = tr("Excel 工作表过大（%1 行 × %2 列）").arg(rows).arg(columns);
        return false;
    }
    sheet.setColumnCount(int(columns) + 1);
    sheet.setRowCount(int(rows) + 1);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(xls.handle, r, c, &value) != FREEXL_OK) {
                error = tr("Excel 文件已损坏：%1").arg(path);
                return false;
            }
            QString text;
            switch (value.type) {
            case FREEXL_CELL_INT:
                text = QString::number(value.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = FormatGeneralNumber(value.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (value.value.text_value)
                    text = QString::fromUtf8(value.value.text_value);
                break;
            default:
                break;
            }
            if (!text.isEmpty())
                sheet.setText(int(c) + 1, int(r) + 1, text);
        }
    }
    return true;
}

} // namespace kv
