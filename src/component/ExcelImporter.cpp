/*
 * Opens the file, refuses it above MaxFileSize, and then peeks at its first eight bytes: the zip
 * local-header signature sends it to XlsxReader, the compound-file signature to XlsReader, and
 * anything else is refused. The chosen reader fills a fresh sheet built on the shared format table
 * and sets `error` itself when it fails; the sheet is returned only on success.
 */
#include "ExcelImporter.h"

#include "XlsReader.h"
#include "XlsxReader.h"

#include <QCoreApplication>
#include <QFile>

namespace kv {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("kv::ExcelImporter", text);
}

} // namespace

std::unique_ptr<Sheet> ExcelImporter::read(const QString &path, std::shared_ptr<FormatTable> formats, QString &error,
                                           ExcelNumbers numbers)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = tr("无法打开文件 %1：%2").arg(path, file.errorString());
        return {};
    }
    // The size is checked before readAll loads the whole file into memory.
    if (file.size() > MaxFileSize) {
        error = tr("Excel 文件过大：%1").arg(path);
        return {};
    }
    // peek leaves the read position at the start, so readAll below still gets the whole file.
    const QByteArray magic = file.peek(8);
    auto sheet = std::make_unique<Sheet>(std::move(formats), 1, 1); // labelled "Sheet1"
    bool ok = false;
    if (magic.startsWith("PK\x03\x04")) {
        ok = XlsxReader::read(file.readAll(), *sheet, error, numbers);
    } else if (magic.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        ok = XlsReader::read(file.readAll(), *sheet, error, numbers);
    } else {
        error = tr("不是 Excel 文件：%1").arg(path);
    }
    if (!ok)
        return {};
    return sheet;
}

} // namespace kv
