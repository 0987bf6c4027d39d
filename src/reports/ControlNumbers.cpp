/*
 * Reads, checks, stores and lists the control numbers of divisions. ControlNumberStore works on
 * the year table of tblkzs and writes each number as an update or an insert inside one
 * transaction. CheckControlNumberInput checks the edit fields and ReadControlNumberSheet checks
 * the rows of an imported sheet; both use the same messages. FillControlNumberTable puts the
 * stored list into the 控制数 template, one copied list row per division.
 */
#include "reports/ControlNumbers.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Numbers.h"
#include "reports/ControlNumberTemplates.h"
#include "reports/ReportTemplate.h"
#include "reports/UnitTableFill.h"

#include <QRegularExpression>
#include <QSet>

namespace kv {

namespace L = ControlNumberLayout;

namespace {

bool isSixDigitCode(const QString &text)
{
    static const QRegularExpression code(QStringLiteral("^\\d{6}$"));
    return code.match(text).hasMatch();
}

// Loads every division code from tblxzqh; on a failed query *ok is false, the loop does not run
// and the set is empty.
QSet<QString> knownDivisions(bool *ok)
{
    QSet<QString> codes;
    Recordset rs;
    *ok = OpenRecordset(rs, QStringLiteral("select xzqhbm from tblxzqh"));
    for (rs.moveFirst(); *ok && !rs.eof(); rs.moveNext())
        codes.insert(rs.text(QStringLiteral("xzqhbm")).trimmed());
    return codes;
}

// The message for a missing or malformed number, or "".
QString numberFault(const QString &text, const QString &empty, const QString &notNumber, double *value)
{
    // An empty or blank text gives the "empty" message; otherwise text that ParseDecimal rejects
    // gives the "not a number" message, and *value is written only on success.
    if (text.trimmed().isEmpty())
        return empty;
    const std::optional<double> parsed = ParseDecimal(text.trimmed());
    if (!parsed)
        return notNumber;
    *value = *parsed;
    return QString();
}

const QString kNumberEmpty = QStringLiteral("控制数不许空");
const QString kRatioEmpty = QStringLiteral("控制比例不许空");
const QString kNumberNotNumber = QStringLiteral("控制数请填写数字");
const QString kRatioNotNumber = QStringLiteral("控制比例请填写数字");

} // namespace

// The table name comes from YearTable for the year; an empty name makes every call below fail
// without touching the database.
ControlNumberStore::ControlNumberStore(const QString &year) : m_table(YearTable(QStringLiteral("tblkzs"), year)) {}

// Clears the output first, so the list is empty after any failure.
bool ControlNumberStore::list(QList<ControlNumber> *numbers) const
{
    numbers->clear();
    if (m_table.isEmpty())
        return false;
    // A control number whose division has gone from tblxzqh is still listed, without a name.
    Recordset rs;
    if (!OpenRecordset(rs, QStringLiteral("select a.xzqhbm as xzqhbm, a.kzs as kzs, a.kzbl as kzbl, b.xzqhmc as xzqhmc "
                                          "from %1 a left join tblxzqh b on a.xzqhbm = b.xzqhbm order by a.xzqhbm")
                               .arg(m_table)))
        return false;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        numbers->append({rs.text(QStringLiteral("xzqhbm")).trimmed(), rs.text(QStringLiteral("xzqhmc")),
                         rs.number(QStringLiteral("kzs")), rs.number(QStringLiteral("kzbl"))});
    return true;
}

// An unknown code and a failed query both give nullopt; the name is left empty because only kzs
// and kzbl are read.
std::optional<ControlNumber> ControlNumberStore::find(const QString &code) const
{
    Recordset rs;
    if (m_table.isEmpty() ||
        !OpenRecordset(rs, QStringLiteral("select kzs, kzbl from %1 where xzqhbm = ?").arg(m_table), {code}) ||
        rs.isEmpty())
        return std::nullopt;
    rs.moveFirst();
    return ControlNumber{code, QString(), rs.number(QStringLiteral("kzs")), rs.number(QStringLiteral("kzbl"))};
}

// Updates the row when the division already has one and inserts it otherwise; a count query that
// fails stops the write.
bool ControlNumberStore::write(const ControlNumber &number) const
{
    const QVariant exists =
        QueryValue(QStringLiteral("select count(*) from %1 where xzqhbm = ?").arg(m_table), {number.code});
    if (!exists.isValid())
        return false;
    if (exists.toInt() > 0)
        return ExecuteSql(QStringLiteral("update %1 set kzs = ?, kzbl = ? where xzqhbm = ?").arg(m_table),
                          {number.number, number.ratio, number.code});
    return ExecuteSql(QStringLiteral("insert into %1 (xzqhbm, kzs, kzbl) values (?, ?, ?)").arg(m_table),
                      {number.code, number.number, number.ratio});
}

bool ControlNumberStore::save(const ControlNumber &number) const
{
    return saveAll({number});
}

// An empty list still opens and commits the transaction and returns true.
bool ControlNumberStore::saveAll(const QList<ControlNumber> &numbers) const
{
    if (m_table.isEmpty())
        return false;
    Transaction tx;
    if (!tx.isActive())
        return false;
    // A code listed twice is written twice: the second write finds the row the first one made and
    // updates it, so the later values win.
    for (const ControlNumber &number : numbers) {
        if (!write(number))
            return false; // rolled back with the transaction
    }
    return tx.commit();
}

bool ControlNumberStore::remove(const QString &code) const
{
    return !m_table.isEmpty() && ExecuteSql(QStringLiteral("delete from %1 where xzqhbm = ?").arg(m_table), {code});
}

// Checks the input in a fixed order: number present, ratio present, number numeric, ratio numeric,
// then a division chosen, so a missing division is reported only once both numbers are valid.
QString CheckControlNumberInput(const QString &division, const QString &number, const QString &ratio,
                                ControlNumber *checked)
{
    ControlNumber values;
    if (number.trimmed().isEmpty())
        return kNumberEmpty;
    if (ratio.trimmed().isEmpty())
        return kRatioEmpty;
    QString fault = numberFault(number, kNumberEmpty, kNumberNotNumber, &values.number);
    if (fault.isEmpty())
        fault = numberFault(ratio, kRatioEmpty, kRatioNotNumber, &values.ratio);
    if (!fault.isEmpty())
        return fault;
    if (division.trimmed().isEmpty())
        return QStringLiteral("请选择行政区划");
    values.code = division.trimmed();
    *checked = values;
    return QString();
}

bool ReadControlNumberSheet(const Sheet &sheet, QList<ControlNumber> *numbers, QString *error)
{
    numbers->clear();
    // A column past the sheet's width reads as empty instead of being looked up.
    auto cell = [&sheet](int column, int row) {
        return column < sheet.columnCount() ? sheet.text(column, row).trimmed() : QString();
    };
    // The layout: the column of the first six-digit code (1: code, number, ratio; 2: the exported table).
    int codeColumn = 0;
    int firstCodeRow = 0;
    // Finds the layout from the first six-digit code, trying column 1 and then column 2 on each
    // row; an exported table has the name in column 1 and the code in column 2, so its number and
    // ratio are found in columns 3 and 4.
    for (int r = 1; r < sheet.rowCount() && !codeColumn; ++r) {
        for (int c : {1, 2}) {
            if (isSixDigitCode(cell(c, r))) {
                codeColumn = c;
                firstCodeRow = r;
                break;
            }
        }
    }
    if (!codeColumn) {
        *error = QStringLiteral("文件中没有行政区划编码");
        return false;
    }
    bool readable = false;
    const QSet<QString> divisions = knownDivisions(&readable);
    if (!readable) {
        *error = QStringLiteral("无法读取行政区划");
        return false;
    }
    // The scan starts again at row 1, and the first bad row ends the whole read with its row
    // number.
    for (int r = 1; r < sheet.rowCount(); ++r) {
        const QString code = cell(codeColumn, r);
        const QString number = cell(codeColumn + 1, r);
        const QString ratio = cell(codeColumn + 2, r);
        // Rows empty in all three columns are skipped wherever they are.
        if (code.isEmpty() && number.isEmpty() && ratio.isEmpty())
            continue;
        // Title, year line and column headings come before the list; a row there holding a number is a list
        // row whose code is wrong, not a heading.
        if (r < firstCodeRow && !IsDecimal(number))
            continue;
        const QString row = QStringLiteral("第%1行：").arg(r);
        if (!divisions.contains(code)) {
            *error = row + QStringLiteral("行政区划编码%1不存在").arg(code.isEmpty() ? QStringLiteral("为空") : code);
            return false;
        }
        // Each row must name a known division and hold two valid numbers; the name is left empty
        // because the store does not use it.
        ControlNumber values{code, QString(), 0, 0};
        QString fault = numberFault(number, kNumberEmpty, kNumberNotNumber, &values.number);
        if (fault.isEmpty())
            fault = numberFault(ratio, kRatioEmpty, kRatioNotNumber, &values.ratio);
        if (!fault.isEmpty()) {
            *error = row + fault;
            return false;
        }
        numbers->append(values);
    }
    return true;
}

// Opens the 控制数 template, writes the year into the year row and adds one list row per stored
// division, ordered by code.
bool FillControlNumberTable(Workbook &book, const QString &year, QString *error)
{
    if (!ReportTemplate::open(book, QStringLiteral("控制数.cll"), TemplateStyle::UnitTable, error))
        return false;
    QList<ControlNumber> numbers;
    if (!ControlNumberStore(year).list(&numbers)) {
        if (error)
            *error = QStringLiteral("无法读取控制数");
        return false;
    }
    QString yearText = book.cellText(1, L::YearRow, 0);
    // Only the year token in column 1 of the year row is replaced; the rest of that cell's text
    // stays.
    book.setCellText(1, L::YearRow, 0, yearText.replace(QStringLiteral("【YEAR】"), year));
    ListRows rows(book, 0, L::FirstListRow);
    // insert() returns the first of the new rows, and the rows are filled downward from it; a
    // division missing from tblxzqh gets an empty name.
    int row = rows.insert(int(numbers.size()));
    for (const ControlNumber &number : numbers) {
        book.setCellText(L::NameColumn, row, 0, number.name);
        book.setCellText(L::CodeColumn, row, 0, number.code);
        book.setCellDouble(L::NumberColumn, row, 0, number.number);
        book.setCellDouble(L::RatioColumn, row, 0, number.ratio);
        ++row;
    }
    // The template list row is removed once the copies are filled, so an empty store leaves only
    // the headings.
    rows.removeTemplate();
    return true;
}

} // namespace kv
