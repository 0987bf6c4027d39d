/*
 * Shared helpers of the template engine: reading key=value properties from a cell's note,
 * labelling a division's level, taking apart cell references of total tokens, filling XDS cells
 * with a summed amount from the year's project table, rounding as a cell shows a number, and
 * turning a colour number from main.ini into a workbook palette index. The reference helpers all
 * look only at the part after the first "!", and the column and row helpers agree on where the
 * letters end: at the first ASCII digit.
 */
#include "reports/TemplateRoutines.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/DivisionUnits.h"
#include "core/Settings.h"

#include <QHash>
#include <cmath>

namespace kv {

QString ReadTemplateProperty(const Workbook &workbook, const QString &key, int column, int row, int sheet)
{
    const QString attached = workbook.cellNote(column, row, sheet);
    if (attached.isEmpty())
        return QString();
    // Example: the note "FloatRow=6|HaveFormula=Y" read with key "floatrow" gives "6"; the first
    // matching entry wins, entries without "=" are skipped, and the value keeps any spaces around
    // it.
    const auto entries = QStringView(attached).split(QLatin1Char('|'));
    for (QStringView entry : entries) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        if (entry.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return entry.mid(equals + 1).toString();
    }
    return QString();
}

QString DivisionTypeLabel(const QString &divisionCode)
{
    // The whole country is no province: its heading is its name alone.
    if (IsCentralDivision(divisionCode))
        return QString();
    // Any prefix length other than 2 or 4 falls to the county label.
    switch (DivisionPrefixLength(divisionCode)) {
    case 2:
        return QStringLiteral("省：");
    case 4:
        return QStringLiteral("市：");
    default:
        return QStringLiteral("县：");
    }
}

namespace {

// The part of a reference that names the cell: after the first "!".
QString cellPart(const QString &text)
{
    const qsizetype bang = text.indexOf(QLatin1Char('!'));
    return bang < 0 ? text : text.mid(bang + 1);
}

qsizetype firstDigit(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i).isDigit() && text.at(i).unicode() < 0x80)
            return i;
    return -1;
}

} // namespace

bool IsReference(const QString &text)
{
    const QString upper = cellPart(text).toUpper();
    return !upper.contains(QLatin1String("NUM")) && !upper.contains(QLatin1String("STR"));
}

int ReferenceColumn(const QString &text)
{
    const QString part = cellPart(text).trimmed();
    const qsizetype digit = firstDigit(part);
    // Dollar signs are dropped after the cut, so "$C$6" splits at index 3, "$C$" becomes "C" and
    // the column is 3; "AB12" gives 1 × 26 + 2 = 28, and up to three letters are accepted.
    const QString letters = (digit < 0 ? part : part.left(digit)).toUpper().remove(QLatin1Char('$'));
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int column = 0;
    for (QChar ch : letters) {
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z'))
            return 0;
        column = column * 26 + (ch.unicode() - 'A' + 1);
    }
    return column;
}

int ReferenceRow(const QString &text)
{
    const QString part = cellPart(text).trimmed();
    const qsizetype digit = firstDigit(part);
    if (digit < 0)
        return 0;
    bool ok = false;
    const int row = part.mid(digit).toInt(&ok);
    return ok && row > 0 ? row : 0;
}

bool IsValidReference(const QString &text)
{
    return IsReference(text) && ReferenceColumn(text) > 0 && ReferenceRow(text) > 0;
}

QString ReferenceWithRow(const QString &text, int row)
{
    const QString part = cellPart(text).trimmed();
    const qsizetype digit = firstDigit(part);
    // Dollar signs before the digits are kept: "$C$6" with row 15 gives "$C$15".
    return (digit < 0 ? part : part.left(digit)) + QString::number(row);
}

double XdsAmount(const QString &token, const QString &year)
{
    const QString code = QString(token).remove(QStringLiteral("【XDS(")).remove(QStringLiteral(")】")).trimmed();
    const QString projects = YearTable(QStringLiteral("tblxm"), year);
    // No statement runs for an empty code or when the year has no project table.
    if (code.isEmpty() || projects.isEmpty())
        return 0;
    const SqlSelection units = DivisionUnitCodes(code, PlanCategoryRule::SameAsDivision);
    const QString sql = QStringLiteral("select sum(ZYZZHDJF) as xds from %1 where ZYSFZC='1' and dwbm in (%2)")
                            .arg(projects, units.sql);
    const QVariant sum = QueryValue(sql, units.values);
    return sum.isNull() ? 0 : sum.toDouble();
}

double RoundToPlaces(double value, int places)
{
    if (places < 0 || !std::isfinite(value))
        return value;
    // Places above 15 are treated as 15.
    const double scale = std::pow(10.0, std::min(places, 15));
    // The scaled value can land a hair below a half (1.005 × 100 = 100.4999…); nudge it by a few ulps.
    const double scaled = value * scale;
    const double nudged = scaled + std::copysign(std::abs(scaled) * 1e-12, scaled);
    return std::round(nudged) / scale;
}

int FillXdsCells(Workbook &workbook, int sheet, const QString &year)
{
    QHash<QString, double> amounts; // several cells may name the same division
    int written = 0;
    // Rows and columns run from 1 to one below the count, since cells count from 1.
    for (int r = 1; r < workbook.rowCount(sheet); ++r) {
        for (int c = 1; c < workbook.columnCount(sheet); ++c) {
            const QString text = workbook.cellText(c, r, sheet).trimmed();
            if (!text.contains(QStringLiteral("【XDS")))
                continue;
            // Each distinct token text is queried once per call; cells with the same trimmed text
            // share the cached amount.
            auto it = amounts.find(text);
            if (it == amounts.end())
                it = amounts.insert(text, XdsAmount(text, year));
            workbook.setCellDouble(c, r, sheet, RoundToPlaces(*it, workbook.cellDecimal(c, r, sheet)));
            ++written;
        }
    }
    return written;
}

int CellColourIndex(Workbook &workbook, int number)
{
    const QString stored = ReadMainIni(QStringLiteral("cellColor"), QString::number(number));
    bool ok = false; // "none" does not read as a number either
    const qint64 colorRef = stored.toLongLong(&ok);
    return workbook.paletteIndex(ok ? Workbook::fromColorRef(colorRef) : qRgb(255, 255, 255), true);
}

void ColourCell(Workbook &workbook, int column, int row, int sheet, int number)
{
    workbook.setCellBackColour(column, row, sheet, CellColourIndex(workbook, number));
}

} // namespace kv
