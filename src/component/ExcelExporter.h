#pragma once

#include <QString>

namespace kv {

class Workbook;
struct ExcelExportOptions;

// Writes sheets of a workbook as an .xlsx file through libxlsxwriter: texts, numbers with their number
// formats, formulas with their computed results, merges, sizes, hidden rows and columns, fonts, colours
// and borders, and the page set-up. Body cell (1, 1) lands in A1. The file is written under a temporary name
// and renamed; a name that does not end in ".xlsx" gets that extension (".xls" becomes ".xlsx"), since what is
// written is .xlsx content.
class ExcelExporter
{
public:
    static QString fileNameFor(const QString &chosen);
    static bool write(const Workbook &workbook, const QString &path, const ExcelExportOptions &options, QString &error);
};

// Sets LC_NUMERIC to "C" for its lifetime, so that numbers are written with a decimal point.
class NumericLocaleGuard
{
public:
    NumericLocaleGuard();
    ~NumericLocaleGuard();
    NumericLocaleGuard(const NumericLocaleGuard &) = delete;
    NumericLocaleGuard &operator=(const NumericLocaleGuard &) = delete;

private:
    QByteArray m_saved;
};

} // namespace kv
