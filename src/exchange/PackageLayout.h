#pragma once
// What a package holds: the member names, sheet labels, tables, type codes and null text shared by the writer
// and the reader. docs/packages.md describes the layout.
#include <QString>
#include <QStringList>

namespace kv {

struct PackageTable
{
    QString label;    // the sheet label
    QString base;     // the table's base name (per-year tables get the year appended)
    bool perYear;     // tblxm{year} and the other per-year tables
    QString orderKey; // order of the rows of an X unit's package
};

class PackageLayout
{
public:
    static QString upwardMember() { return QStringLiteral("ws.cll"); }
    static QString surveyMember() { return QStringLiteral("wz.cll"); }
    static QString nullText() { return QStringLiteral("<Null>"); }
    // Sheets 0-5 of an upward package, in order.
    static const QList<PackageTable> &upwardTables();
    // The only sheet of a survey package.
    static PackageTable surveyTable();
    // Label of the history sheet of year `year` ("2007年历史信息").
    static QString historyLabel(const QString &year);
    // The year a history sheet label starts with; empty when the label is not one.
    static QString historyYear(const QString &label);

    // The data type code a column travels with, from its SQLite declared type: "3" integer, "131" numeric,
    // "203" memo (declared MEMO/LONGTEXT/CLOB), "202" every other text.
    static QString typeCode(const QString &declaredType);
    static bool isNumericTypeCode(const QString &code); // "3" and "131": values travel as numbers
    // Whether the code is one of the data type codes a package can carry.
    static bool isKnownTypeCode(const QString &code);
    // Whether a column of the code can go into a receiving column of `declaredType` (numbers only into numbers).
    static bool typeFits(const QString &code, const QString &declaredType);
};

} // namespace kv
