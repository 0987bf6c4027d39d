#include "exchange/PackageMerger.h"

#include "component/Workbook.h"
#include "core/Helpers.h"
#include "exchange/PackageLayout.h"
#include "exchange/PackageSheets.h"
#include "exchange/TableSchema.h"
#include "exchange/UnitScope.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kv {

namespace {

const QChar kFullWidthApostrophe(0xFF07);

bool isNullText(const QString &trimmed)
{
    return trimmed.compare(QLatin1String("<NULL>"), Qt::CaseInsensitive) == 0;
}

// The text of a row's cell as the sheet shows it; empty for a cell the row does not hold.
QString cellText(const Sheet &head, const Sheet::Row &row, int column)
{
    return column >= 0 && column < int(row.cells.size()) ? head.displayText(row.cells[size_t(column)]) : QString();
}

using Text = CllFile::RowHandler::Text;

std::string_view trimmedBytes(std::string_view text);
bool isNullBytes(std::string_view text);

// What packageText() makes of a text given as valid UTF-8: a view into `utf8`, or into `scratch` when an
// apostrophe had to be replaced.
std::string_view packageBytes(std::string_view utf8, std::string &scratch)
{
    const std::string_view t = trimmedBytes(utf8);
    if (t.find('\'') == std::string_view::npos)
        return t;
    scratch.clear();
    for (const char c : t) {
        if (c == '\'')
            scratch += "\xEF\xBC\x87"; // U+FF07, the full-width apostrophe
        else
            scratch += c;
    }
    return scratch;
}

// A data row as the passes read it: built cells, and the plain texts as UTF-8 bytes when the reader handed them
// over so.
struct RowCells
{
    const Sheet &head;
    const Sheet::Row &row;
    const std::vector<Text> *texts = nullptr;

    const Text *plain(int column) const
    {
        if (!texts || column < 0 || size_t(column) >= texts->size())
            return nullptr;
        const Text &t = (*texts)[size_t(column)];
        return t.plain ? &t : nullptr;
    }
    // The cell's text as packageText() gives it, in UTF-8; `scratch` holds it when it is not a view of the row.
    std::string_view packageBytes(int column, std::string &scratch) const
    {
        if (const Text *t = plain(column))
            return kv::packageBytes(t->utf8, scratch);
        const QByteArray utf8 = PackageMerger::packageText(text(column)).toUtf8();
        scratch.assign(utf8.constData(), size_t(utf8.size()));
        return scratch;
    }
    QString text(int column) const
    {
        if (const Text *t = plain(column))
            return QString::fromUtf8(t->utf8.data(), qsizetype(t->utf8.size()));
        return cellText(head, row, column);
    }
    // A row that keeps its texts in built cells, for rows held beyond the reader's call.
    Sheet::Row built() const
    {
        Sheet::Row copy = row;
        for (int c = 0; c < int(copy.cells.size()); ++c)
            if (plain(c))
                copy.cells[size_t(c)].text = text(c);
        return copy;
    }
};

// A row takes part when its first cell holds a value; rows without one are left out.
bool isDataRow(const RowCells &cells)
{
    if (const Text *t = cells.plain(1)) {
        const std::string_view first = trimmedBytes(t->utf8);
        return !first.empty() && !isNullBytes(first);
    }
    const QString first = cells.text(1).trimmed();
    return !first.isEmpty() && !isNullText(first);
}

bool rowHasAnyText(const RowCells &cells)
{
    for (int j = 1; j < cells.head.columnCount(); ++j)
        if (!cells.text(j).trimmed().isEmpty())
            return true;
    return false;
}

int columnIndex(const QList<TableColumn> &columns, const QString &name)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

sqlite3 *sqliteHandle(Db db)
{
    const QVariant handle = Connection(db).driver() ? Connection(db).driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// Errors after which the transaction cannot be trusted to hold what was done so far.
bool isFatalCode(int code)
{
    switch (code & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_NOMEM:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_PROTOCOL:
    case SQLITE_INTERRUPT:
    case SQLITE_ABORT:
        return true;
    default:
        return false;
    }
}

// A failed statement's cause in words an office understands, from the connection's last error.
QString failureCause(sqlite3 *handle)
{
    if (!handle)
        return QStringLiteral("数据库执行错误");
    const int code = sqlite3_extended_errcode(handle);
    const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
    switch (code) {
    case SQLITE_CONSTRAINT_NOTNULL:
        return QStringLiteral("必填的列") + message.section(QLatin1Char('.'), -1) + QStringLiteral("为空");
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        return QStringLiteral("与数据库中已有的数据重复（") + message.section(QLatin1Char(':'), -1).trimmed() +
               QStringLiteral("）");
    default:
        if ((code & 0xff) == SQLITE_CONSTRAINT)
            return QStringLiteral("不符合数据库的约束（") + message + QStringLiteral("）");
        return QStringLiteral("数据库不能保存（") + message + QStringLiteral("）");
    }
}

QString rowPlace(const QString &label, int row)
{
    return QStringLiteral("工作表“") + label + QStringLiteral("”第") + QString::number(row) + QStringLiteral("行");
}

QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

} // namespace

struct PackageMerger::SheetPlan
{
    enum Kind
    {
        Units,
        Data,
        Links
    };
    int sheet = 0;
    Kind kind = Data;
    QString label;
    QString table;
    int dataColumns = 0;     // n: the sheet's data columns
    QVector<int> target;     // sheet column j (1..n) → receiving column index
    QVector<QVariant> fixed; // receiving columns the sheet does not fill: NULL, or nd 2007 of old items
    QStringList typeCodes;   // index j: type code of sheet column j
    int unitColumn = 0;      // sheet column holding dwbm
    int parentColumn = 0;    // sheet column holding sjdwbm (unit sheet)
    QVector<int> keyColumns; // sheet columns of the key a row must not share with another row of the package
    QString sheetLabel;      // the label the sheet carries (history sheets: their year's)
    // Found by the first pass; the errors are reported in the order of the checks.
    bool hasRows = false;
    bool firstCellFilled = false; // row 1 has a first cell (history sheets are merged only then)
    QString historyError;         // a sheet after the six tables that is not a history sheet
    QString fixedError;           // wrong label or unit code
    QString rowsError;            // wrong columns or types; matters only when the sheet has data rows
    QString keyError;             // the first row repeating an earlier row's key
    QString scopeError;           // the first row of a unit outside the package's scope
};

QString PackageMerger::packageText(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char('\''), kFullWidthApostrophe);
    return t;
}

namespace {

enum class ValueKind
{
    Integer,
    Numeric,
    Text
};

ValueKind valueKind(const QString &typeCode)
{
    if (typeCode == QLatin1String("3"))
        return ValueKind::Integer;
    if (typeCode == QLatin1String("131"))
        return ValueKind::Numeric;
    return ValueKind::Text;
}

bool needsTrim(const QString &text)
{
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

// A number's text as ASCII on the stack, for the parsers of <charconv>; false for a text that cannot be one.
bool asciiNumber(QStringView text, char (&buffer)[64], size_t *length)
{
    if (text.startsWith(u'+'))
        text = text.mid(1); // written by some offices, read as by strtod
    if (text.isEmpty() || text.size() >= qsizetype(sizeof buffer) || text.startsWith(u'+'))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x80)
            return false;
        buffer[i] = char(c);
    }
    *length = size_t(text.size());
    return true;
}

std::optional<qint64> integerOf(QStringView text)
{
    char buffer[64];
    size_t length = 0;
    qint64 value = 0;
    if (!asciiNumber(text, buffer, &length))
        return std::nullopt;
    const auto [end, ec] = std::from_chars(buffer, buffer + length, value);
    return ec == std::errc() && end == buffer + length ? std::optional<qint64>(value) : std::nullopt;
}

// C locale, no group separators; "inf" and "nan" are no numbers here.
std::optional<double> numberOf(QStringView text)
{
    char buffer[64];
    size_t length = 0;
    double value = 0;
    if (!asciiNumber(text, buffer, &length))
        return std::nullopt;
    const auto [end, ec] = std::from_chars(buffer, buffer + length, value);
    if (ec != std::errc() || end != buffer + length || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QVariant boundValue(const QString &text, ValueKind kind)
{
    // Most cells need neither trimming nor a replaced apostrophe: they are bound without a copy.
    if (!text.isEmpty() && !needsTrim(text) && text.size() != 6) {
        if (kind == ValueKind::Text && !text.contains(QLatin1Char('\'')))
            return QVariant(text);
        if (kind == ValueKind::Integer) {
            if (const std::optional<qint64> n = integerOf(text))
                return QVariant(*n);
        } else if (kind == ValueKind::Numeric) {
            if (const std::optional<double> d = numberOf(text))
                return QVariant(*d);
        }
    }
    const QString t = text.trimmed();
    if (t.size() == 6 && isNullText(t))
        return QVariant();
    if (kind == ValueKind::Text) {
        QString stored = t;
        stored.replace(QLatin1Char('\''), kFullWidthApostrophe);
        // An empty text stays an empty text: a null QString would be bound as NULL.
        return stored.isNull() ? QVariant(QStringLiteral("")) : QVariant(stored);
    }
    if (kind == ValueKind::Integer) {
        if (const std::optional<qint64> n = integerOf(t))
            return QVariant(*n);
    }
    const std::optional<double> d = numberOf(t);
    if (!d)
        return QVariant(qint64(0));
    if (kind == ValueKind::Integer && std::floor(*d) == *d && std::fabs(*d) < 9.0e15)
        return QVariant(qint64(*d));
    return QVariant(*d);
}

// The same reading from a cell's UTF-8 bytes, for the row loop: no QString is built for a cell.

char32_t codePointAt(std::string_view text, size_t at, size_t *length)
{
    const auto byte = [&](size_t i) { return char32_t(static_cast<unsigned char>(text[at + i])); };
    const char32_t first = byte(0);
    size_t n = first < 0x80 ? 1 : (first < 0xe0 ? 2 : (first < 0xf0 ? 3 : 4));
    n = std::min(n, text.size() - at);
    char32_t code = n == 1 ? first : (first & (0x7f >> n));
    for (size_t i = 1; i < n; ++i)
        code = (code << 6) | (byte(i) & 0x3f);
    *length = n;
    return code;
}

// True when the character starting with `lead` is no blank, without decoding it: printable ASCII, and every
// character from U+4000 on (the blanks beyond ASCII lie in U+0085..U+3000).
bool plainlyNoBlank(char lead)
{
    const auto c = static_cast<unsigned char>(lead);
    return (c > 0x20 && c < 0x7f) || c >= 0xe4;
}

// Without the blanks QString::trimmed() removes; `text` is valid UTF-8.
std::string_view trimmedBytes(std::string_view text)
{
    size_t length = 0;
    while (!text.empty() && !plainlyNoBlank(text.front()) && QChar::isSpace(codePointAt(text, 0, &length)))
        text.remove_prefix(length);
    while (!text.empty()) {
        size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80)
            --start;
        if (plainlyNoBlank(text[start]) || !QChar::isSpace(codePointAt(text, start, &length)))
            break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

bool isNullBytes(std::string_view text)
{
    static constexpr std::string_view null = "<null>";
    if (text.size() != null.size())
        return false;
    for (size_t i = 0; i < null.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != null[i])
            return false;
    }
    return true;
}

// A number's bytes for the parsers of <charconv>: ASCII only, one leading '+' allowed (as asciiNumber()).
bool asciiNumberBytes(std::string_view *text)
{
    if (!text->empty() && text->front() == '+')
        text->remove_prefix(1);
    if (text->empty() || text->size() >= 64 || text->front() == '+')
        return false;
    for (const char c : *text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::optional<qint64> integerOfBytes(std::string_view text)
{
    qint64 value = 0;
    if (!asciiNumberBytes(&text))
        return std::nullopt;
    const char *end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && stop == end ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> numberOfBytes(std::string_view text)
{
    double value = 0;
    if (!asciiNumberBytes(&text))
        return std::nullopt;
    const char *end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

struct BoundBytes
{
    enum Type
    {
        Null,
        Integer,
        Real,
        Text
    };
    Type type = Null;
    qint64 integer = 0;
    double real = 0;
    std::string_view text; // never a null pointer: an empty text is bound as a text

    static BoundBytes of(qint64 n) { return {Integer, n, 0, {}}; }
    static BoundBytes of(double d) { return {Real, 0, d, {}}; }
};

// What boundValue() gives for the text of `utf8` (valid UTF-8); a replaced apostrophe goes to `scratch`.
BoundBytes boundBytes(std::string_view utf8, ValueKind kind, std::string &scratch)
{
    const std::string_view t = trimmedBytes(utf8);
    if (isNullBytes(t))
        return {};
    if (kind == ValueKind::Text) {
        if (t.find('\'') == std::string_view::npos)
            return {BoundBytes::Text, 0, 0, t.empty() ? std::string_view("", 0) : t};
        scratch.clear();
        for (const char c : t) {
            if (c == '\'')
                scratch += "\xEF\xBC\x87"; // U+FF07, the full-width apostrophe
            else
                scratch += c;
        }
        return {BoundBytes::Text, 0, 0, scratch};
    }
    if (kind == ValueKind::Integer) {
        if (const std::optional<qint64> n = integerOfBytes(t))
            return BoundBytes::of(*n);
    }
    const std::optional<double> d = numberOfBytes(t);
    if (!d)
        return BoundBytes::of(qint64(0));
    if (kind == ValueKind::Integer && std::floor(*d) == *d && std::fabs(*d) < 9.0e15)
        return BoundBytes::of(qint64(*d));
    return BoundBytes::of(*d);
}

} // namespace

QVariant PackageMerger::cellValue(const QString &text, const QString &typeCode)
{
    return boundValue(text, valueKind(typeCode));
}

QVariant PackageMerger::cellValueFromBytes(const QByteArray &utf8, const QString &typeCode)
{
    // The bytes as the package reader hands them over: valid UTF-8.
    const QByteArray valid = QString::fromUtf8(utf8).toUtf8();
    std::string scratch;
    const BoundBytes v =
        boundBytes(std::string_view(valid.constData(), size_t(valid.size())), valueKind(typeCode), scratch);
    switch (v.type) {
    case BoundBytes::Null:
        return QVariant();
    case BoundBytes::Integer:
        return QVariant(v.integer);
    case BoundBytes::Real:
        return QVariant(v.real);
    case BoundBytes::Text:
        break;
    }
    return QVariant(QString::fromUtf8(v.text.data(), qsizetype(v.text.size())));
}

bool PackageMerger::planSheet(int index, const Sheet &sheet, const QString &year, SheetPlan *plan)
{
    const QString formatError = QStringLiteral("上报文件格式不正确：");
    SheetPlan::Kind kind = SheetPlan::Data;
    PackageTable t;
    if (m_kind == PackageKind::Upward) {
        const QList<PackageTable> &tables = PackageLayout::upwardTables();
        if (index < tables.size()) {
            kind = index == 0 ? SheetPlan::Units : SheetPlan::Data;
            t = tables.at(index);
        } else if (index < 9) {
            // History sheets (survey links of earlier years) follow the six tables; later sheets are ignored.
            kind = SheetPlan::Links;
            t = {sheet.label(), QStringLiteral("TBLXM"), false, {}};
            if (PackageLayout::historyYear(sheet.label()).isEmpty())
                plan->historyError = formatError + QStringLiteral("第") + QString::number(index + 1) +
                                     QStringLiteral("个工作表不是历史信息");
        } else {
            return false;
        }
    } else if (index == 0) {
        t = PackageLayout::surveyTable();
    } else {
        return false;
    }
    plan->sheet = index;
    plan->kind = kind;
    plan->label = t.label;
    plan->sheetLabel = sheet.label();
    if (kind != SheetPlan::Links && sheet.label() != t.label) {
        plan->fixedError = formatError + QStringLiteral("工作表“") + sheet.label() + QStringLiteral("”应为“") +
                           t.label + QStringLiteral("”");
        return true;
    }
    if (kind == SheetPlan::Links)
        plan->table = YearTable(QStringLiteral("TBLXM"), PackageLayout::historyYear(t.label));
    else
        plan->table = t.perYear ? YearTable(t.base, year) : t.base;
    if (packageText(sheet.annotation(0, 0)) != m_unit) {
        plan->fixedError =
            formatError + QStringLiteral("工作表“") + sheet.label() + QStringLiteral("”的单位编码与上报单位不符");
        return true;
    }
    // What follows matters only when the sheet has data rows, which the scan tells later.
    auto fail = [plan, &formatError](const QString &text) {
        plan->rowsError = formatError + text;
        return true;
    };
    plan->dataColumns = sheet.columnCount() - 1;
    const int n = plan->dataColumns;
    plan->typeCodes.append(QString());
    for (int j = 1; j <= n; ++j)
        plan->typeCodes.append(sheet.annotation(j, 0).trimmed());
    if (kind == SheetPlan::Links) {
        if (n < 31)
            return fail(QStringLiteral("工作表“") + sheet.label() + QStringLiteral("”的列数不对"));
        for (int j : {1, 2, 3, 31})
            if (!PackageLayout::isKnownTypeCode(plan->typeCodes.at(j)))
                return fail(QStringLiteral("工作表“") + sheet.label() + QStringLiteral("”的数据类型不对"));
        plan->unitColumn = 3;
        return true;
    }
    const QList<TableColumn> columns = TableSchema::columns(plan->table, db());
    if (columns.isEmpty()) {
        plan->rowsError = QStringLiteral("数据表") + plan->table + QStringLiteral("不存在，不能收集");
        return true;
    }
    const int m = int(columns.size());
    plan->fixed = QVector<QVariant>(m);
    plan->target = QVector<int>(n + 1, -1);
    const bool projects =
        m_kind == PackageKind::Upward && t.base.compare(QLatin1String("TBLXM"), Qt::CaseInsensitive) == 0;
    const bool items = m_kind == PackageKind::Survey;
    if (n == m) {
        for (int j = 1; j <= n; ++j)
            plan->target[j] = j - 1;
    } else if (projects && m == 31 && n == 30) {
        for (int j = 1; j <= n; ++j)
            plan->target[j] = j - 1; // toqcid stays NULL
    } else if (projects && m == 31 && n == 27) {
        // Older layout without the two protection columns (before column 9), one funds column (before
        // column 14) and toqcid.
        for (int j = 1; j <= n; ++j)
            plan->target[j] = j <= 8 ? j - 1 : (j <= 13 ? j + 1 : j + 2);
    } else if (items && m == 12 && n == 11) {
        for (int j = 1; j <= n; ++j)
            plan->target[j] = j - 1;
        plan->fixed[11] = qint64(2007); // items of the layout without nd were entered in 2007
    } else {
        return fail(QStringLiteral("工作表“") + sheet.label() + QStringLiteral("”有") + QString::number(n) +
                    QStringLiteral("列，应为") + QString::number(m) + QStringLiteral("列"));
    }
    for (int j = 1; j <= n; ++j) {
        const TableColumn &c = columns.at(plan->target.at(j));
        if (!PackageLayout::typeFits(plan->typeCodes.at(j), c.declaredType))
            return fail(QStringLiteral("工作表“") + sheet.label() + QStringLiteral("”第") + QString::number(j) +
                        QStringLiteral("列（") + c.name + QStringLiteral("）的数据类型不对"));
    }
    const int unitIndex = columnIndex(columns, QStringLiteral("dwbm"));
    const int parentIndex = columnIndex(columns, QStringLiteral("sjdwbm"));
    for (int j = 1; j <= n; ++j) {
        if (plan->target.at(j) == unitIndex)
            plan->unitColumn = j;
        if (kind == SheetPlan::Units && plan->target.at(j) == parentIndex)
            plan->parentColumn = j;
    }
    if (plan->unitColumn == 0 || (kind == SheetPlan::Units && plan->parentColumn == 0))
        return fail(QStringLiteral("工作表“") + sheet.label() + QStringLiteral("”缺少单位编码列"));
    if (kind == SheetPlan::Units) {
        plan->keyColumns = {plan->unitColumn};
    } else if (projects || items) {
        // A project or item is its unit, kind and serial.
        for (const char *name : {"dwbm", "qjbh", "xmls"})
            for (int j = 1; j <= n; ++j)
                if (plan->target.at(j) == columnIndex(columns, QString::fromLatin1(name)))
                    plan->keyColumns.append(j);
    }
    return true;
}

namespace {

// Keys of a sheet and the row each was first seen in; the keys' bytes live in blocks that never move.
class KeyRows
{
public:
    // The row `key` was first seen in: `row` when the key is new, which is then remembered.
    int firstRow(std::string_view key, int row)
    {
        const auto found = m_rows.find(key);
        if (found != m_rows.end())
            return found->second;
        m_rows.emplace(store(key), row);
        return row;
    }
    void clear()
    {
        m_rows.clear();
        m_blocks.clear();
        m_next = nullptr;
        m_free = 0;
    }

private:
    std::string_view store(std::string_view key)
    {
        if (!m_next || key.size() > m_free) {
            const size_t size = std::max(key.size(), kBlockSize);
            m_blocks.push_back(std::make_unique<char[]>(size));
            m_next = m_blocks.back().get();
            m_free = size;
        }
        std::memcpy(m_next, key.data(), key.size());
        const std::string_view stored(m_next, key.size());
        m_next += key.size();
        m_free -= key.size();
        return stored;
    }

    static constexpr size_t kBlockSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_next = nullptr;
    size_t m_free = 0;
    std::unordered_map<std::string_view, int> m_rows;
};

} // namespace

// The first pass: reads the package once, plans its sheets and gathers what the checks need (the first repeated
// key and the first row outside the scope of every sheet, the unit sheet's rows), keeping no data row.
class PackageMerger::ValidationPass final : public CllFile::RowHandler
{
public:
    ValidationPass(PackageMerger &merger, const QString &year) : m(merger), m_year(year) {}

    bool sheetStarted(int index, const Sheet &head) override
    {
        sheetCount = index + 1;
        m_current = -1;
        if (index == 0) {
            m.m_unit = packageText(head.annotation(0, 0));
            m.m_xPackage = IsXUnit(m.m_unit);
            if (m.m_unit.isEmpty())
                return false;
            m.m_scope.clear();
            if (!m.m_xPackage)
                m.m_scope.insert(m.m_unit);
            else if (m.m_kind == PackageKind::Survey)
                scopeReadFailed = !m.readRegistryScope();
        }
        SheetPlan plan;
        if (!m.planSheet(index, head, m_year, &plan))
            return true;
        plans.append(plan);
        m_current = int(plans.size()) - 1;
        m_keys.clear();
        m_unitInScope = false;
        return true;
    }

    // The checks read the first column, the key and the unit columns only.
    std::vector<bool> columnsWanted(int) override
    {
        if (m_current < 0)
            return {false};
        const SheetPlan &plan = plans[m_current];
        std::vector<bool> wanted(size_t(std::max(plan.dataColumns, 1) + 1), false);
        for (int column : {1, plan.unitColumn, plan.parentColumn})
            if (column > 0 && size_t(column) < wanted.size())
                wanted[size_t(column)] = true;
        for (int column : plan.keyColumns)
            if (column > 0 && size_t(column) < wanted.size())
                wanted[size_t(column)] = true;
        return wanted;
    }

    bool row(int index, const Sheet &head, int r, const Sheet::Row &row) override
    {
        check(index, RowCells{head, row}, r);
        return true;
    }

    void check(int index, const RowCells &cells, int r)
    {
        if (m_current < 0)
            return;
        SheetPlan &plan = plans[m_current];
        if (r == 1)
            plan.firstCellFilled = !cells.text(1).trimmed().isEmpty();
        if (!isDataRow(cells))
            return;
        plan.hasRows = true;
        if (!plan.fixedError.isEmpty() || !plan.rowsError.isEmpty() || !plan.historyError.isEmpty())
            return;
        if (!plan.keyColumns.isEmpty() && plan.keyError.isEmpty())
            checkKey(plan, cells, r);
        if (index == 0 && m.m_kind == PackageKind::Upward) {
            unitRows.append({packageText(cells.text(plan.unitColumn)), packageText(cells.text(plan.parentColumn)), r});
            return;
        }
        if (!plan.scopeError.isEmpty())
            return;
        // Rows come unit by unit: a unit found in scope is not looked up again for its next rows.
        const std::string_view unit = cells.packageBytes(plan.unitColumn, m_scratch);
        if (m_unitInScope && unit == m_lastUnitInScope)
            return;
        plan.scopeError = m.scopeViolation(plan, r, QString::fromUtf8(unit.data(), qsizetype(unit.size())));
        m_unitInScope = plan.scopeError.isEmpty();
        if (m_unitInScope)
            m_lastUnitInScope.assign(unit);
    }

    bool sheetEnded(int index, const Sheet &) override
    {
        if (index != 0 || m.m_kind != PackageKind::Upward || m_current < 0)
            return true;
        // The units one and two levels below, as the package's own unit sheet describes them.
        if (m.m_xPackage) {
            QSet<QString> children;
            for (const UnitRow &u : std::as_const(unitRows))
                if (u.parent == m.m_unit && u.unit != m.m_unit)
                    children.insert(u.unit);
            m.m_scope = children;
            for (const UnitRow &u : std::as_const(unitRows))
                if (children.contains(u.parent))
                    m.m_scope.insert(u.unit);
        }
        SheetPlan &plan = plans[m_current];
        for (const UnitRow &u : std::as_const(unitRows))
            if (plan.scopeError.isEmpty())
                plan.scopeError = m.scopeViolation(plan, u.row, u.unit);
        return true;
    }

    struct UnitRow
    {
        QString unit;
        QString parent;
        int row = 0;
    };
    QList<SheetPlan> plans;
    QList<UnitRow> unitRows; // the data rows of an upward package's unit sheet
    int sheetCount = 0;
    bool scopeReadFailed = false;

private:
    void checkKey(SheetPlan &plan, const RowCells &cells, int r)
    {
        m_key.clear();
        for (qsizetype i = 0; i < plan.keyColumns.size(); ++i) {
            if (i > 0)
                m_key += '\x1f';
            m_key += cells.packageBytes(plan.keyColumns.at(i), m_scratch);
        }
        const int first = m_keys.firstRow(m_key, r);
        if (first == r)
            return;
        const QStringList key = QString::fromUtf8(m_key.data(), qsizetype(m_key.size())).split(QChar(0x1f));
        plan.keyError = QStringLiteral("上报文件格式不正确：") + rowPlace(plan.sheetLabel, r) + QStringLiteral("与第") +
                        QString::number(first) + QStringLiteral("行重复（") + key.join(QStringLiteral("，")) +
                        QStringLiteral("）");
        m_keys.clear(); // one repeated key per sheet is reported
    }

    PackageMerger &m;
    QString m_year;
    int m_current = -1;
    KeyRows m_keys;             // the current sheet's keys and their first rows
    std::string m_key;          // the row's key being built
    std::string m_scratch;      // a cell's text with its apostrophes replaced
    bool m_unitInScope = false; // m_lastUnitInScope is a unit of the package's scope
    std::string m_lastUnitInScope;
};

bool PackageMerger::readRegistryScope()
{
    for (const UnitCondition &c : UnitScope::conditions(m_unit)) {
        Recordset rs;
        if (!OpenRecordset(rs, QStringLiteral("select dwbm from tbldw where ") + c.sql, c.values, Db::Survey))
            return false;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            m_scope.insert(rs.text(QStringLiteral("dwbm")));
    }
    return true;
}

QString PackageMerger::scopeViolation(const SheetPlan &plan, int row, const QString &unit) const
{
    if (m_scope.contains(unit) || (plan.kind == SheetPlan::Units && unit == m_unit))
        return {};
    if (m_kind == PackageKind::Survey) {
        // The receiving registry decides which units an office's survey package may carry.
        return rowPlace(plan.sheetLabel, row) + QStringLiteral("的单位") + unit +
               QStringLiteral("在本单位的单位信息中不是单位") + m_unit + QStringLiteral("的下级单位：请先收集单位") +
               m_unit + QStringLiteral("上报的项目数据（.ws文件），再收集此文件");
    }
    return QStringLiteral("上报文件格式不正确：") + rowPlace(plan.sheetLabel, row) + QStringLiteral("的单位") + unit +
           QStringLiteral("不是单位") + m_unit + QStringLiteral("上报的单位，该行含有不属于单位") + m_unit +
           QStringLiteral("的数据");
}

bool PackageMerger::checkSender(const QList<std::pair<QString, QString>> &unitRows, QString *error)
{
    m_senderRefused = false;
    if (m_receiver.isEmpty())
        return true;
    bool readFailed = false;
    // The upper unit of `unit` in the receiving registry; empty when the registry does not know the unit.
    auto registryParent = [this, &readFailed](const QString &unit, bool *known) {
        Recordset rs;
        if (!OpenRecordset(rs, QStringLiteral("select sjdwbm from tbldw where dwbm = ?"), {unit}, db())) {
            readFailed = true;
            return QString();
        }
        if (known)
            *known = !rs.isEmpty();
        return rs.isEmpty() ? QString() : packageText(rs.text(QStringLiteral("sjdwbm")));
    };
    // An upper unit under which the sender stands below the receiving office: the office itself, or one of the
    // units directly below it.
    auto placesBelow = [&](const QString &parent) {
        return !parent.isEmpty() && (parent == m_receiver || registryParent(parent, nullptr) == m_receiver);
    };
    // The sender's own row of an upward package's unit sheet, if the sheet has one.
    QString sheetParent;
    bool inSheet = false;
    for (const auto &[unit, parent] : unitRows) {
        if (unit == m_unit) {
            inSheet = true;
            sheetParent = parent;
            break;
        }
    }
    bool known = false;
    const QString parent = registryParent(m_unit, &known);
    bool below = false;
    if (known)
        below = placesBelow(parent) && (!inSheet || placesBelow(sheetParent));
    else
        below = inSheet && placesBelow(sheetParent); // a unit created below since the last package
    if (readFailed) {
        *error = QStringLiteral("数据库执行错误：") + LastDatabaseError();
        return false;
    }
    if (below)
        return true;
    m_senderRefused = true;
    *error = QStringLiteral("上报文件的单位") + m_unit + QStringLiteral("不是本单位（") + m_receiver +
             QStringLiteral("）的下级单位，该文件未收集");
    return false;
}

void PackageMerger::startChecks()
{
    m_unit.clear();
    m_xPackage = false;
    m_senderRefused = false;
}

bool PackageMerger::prepare(PackageSheets &sheets, const QString &year, QList<SheetPlan> *plans, QString *error)
{
    startChecks();
    ValidationPass pass(*this, year);
    QString readError;
    const bool read = sheets.scan(pass, &readError);
    if (!judge(pass, read, readError, error))
        return false;
    *plans = pass.plans;
    return true;
}

bool PackageMerger::judge(const ValidationPass &pass, bool read, const QString &readError, QString *error)
{
    if (!readError.isEmpty()) {
        *error = readError;
        return false;
    }
    // The checks in their order: form, unit code, sheets, keys, sender, scope.
    if (m_unit.isEmpty()) {
        *error = QStringLiteral("上报文件格式不正确：没有单位编码");
        return false;
    }
    if (!read) {
        *error = QStringLiteral("上报文件格式不正确");
        return false;
    }
    if (m_kind == PackageKind::Upward && pass.sheetCount < PackageLayout::upwardTables().size()) {
        *error = QStringLiteral("上报文件格式不正确：工作表不全");
        return false;
    }
    for (const SheetPlan &plan : std::as_const(pass.plans)) {
        if (!plan.historyError.isEmpty()) {
            *error = plan.historyError;
            return false;
        }
    }
    for (const SheetPlan &plan : std::as_const(pass.plans)) {
        if (!plan.fixedError.isEmpty() || (plan.hasRows && !plan.rowsError.isEmpty())) {
            *error = plan.fixedError.isEmpty() ? plan.rowsError : plan.fixedError;
            return false;
        }
    }
    for (const SheetPlan &plan : std::as_const(pass.plans)) {
        if (!plan.keyError.isEmpty()) {
            *error = plan.keyError;
            return false;
        }
    }
    QList<std::pair<QString, QString>> unitRows;
    for (const auto &u : std::as_const(pass.unitRows))
        unitRows.append({u.unit, u.parent});
    if (!checkSender(unitRows, error))
        return false;
    if (pass.scopeReadFailed) {
        *error = QStringLiteral("数据库执行错误");
        return false;
    }
    for (const SheetPlan &plan : std::as_const(pass.plans)) {
        if (plan.hasRows && !plan.scopeError.isEmpty()) {
            *error = plan.scopeError;
            return false;
        }
    }
    return true;
}

bool PackageMerger::validate(const Workbook &workbook, const QString &year, QString *error)
{
    WorkbookSheets sheets(workbook);
    return validate(sheets, year, error);
}

bool PackageMerger::validate(PackageSheets &sheets, const QString &year, QString *error)
{
    QList<SheetPlan> plans;
    return prepare(sheets, year, &plans, error);
}

bool PackageMerger::transactionLost() const
{
    sqlite3 *handle = sqliteHandle(db());
    return handle && sqlite3_get_autocommit(handle) != 0;
}

bool PackageMerger::transactionFailed(QString *error) const
{
    // The handle's error code belongs to the statement that just failed (Qt's or a direct one).
    sqlite3 *handle = sqliteHandle(db());
    const int liveCode = handle ? sqlite3_extended_errcode(handle) : 0;
    if (!transactionLost() && !isFatalCode(liveCode))
        return false;
    *error = QStringLiteral("数据库执行错误：") + QString::fromUtf8(handle ? sqlite3_errmsg(handle) : "");
    return true;
}

PackageMerger::Verdict PackageMerger::failure(const QString &where, QString *error)
{
    sqlite3 *handle = sqliteHandle(db());
    if (transactionFailed(error))
        return Verdict::Stop;
    if (m_continue)
        return Verdict::Continue;
    if (m_ask && m_ask(where + QStringLiteral("：") + failureCause(handle))) {
        m_continue = true;
        return Verdict::Continue;
    }
    error->clear();
    return Verdict::Stop;
}

namespace {

// A statement prepared on the connection's own SQLite handle: the row loop binds straight into it, which is
// several times cheaper per value than QSqlQuery's positional binding. It runs inside the connection's
// transaction like any other statement.
class DirectStatement
{
public:
    DirectStatement(sqlite3 *handle, const QString &sql)
    {
        if (handle && sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &m_statement, nullptr) != SQLITE_OK)
            m_statement = nullptr;
    }
    ~DirectStatement() { sqlite3_finalize(m_statement); }
    DirectStatement(const DirectStatement &) = delete;
    DirectStatement &operator=(const DirectStatement &) = delete;
    bool isValid() const { return m_statement != nullptr; }

    void bind(int index, const QVariant &value) // index from 0
    {
        const int i = index + 1;
        switch (value.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(m_statement, i);
            break;
        case QMetaType::LongLong:
            sqlite3_bind_int64(m_statement, i, value.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(m_statement, i, value.toDouble());
            break;
        default: {
            // The database stores UTF-8: converting here is faster than SQLite's own conversion of UTF-16.
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(m_statement, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    }
    void bind(int index, const BoundBytes &value) // index from 0; a text must live until run()
    {
        const int i = index + 1;
        switch (value.type) {
        case BoundBytes::Null:
            sqlite3_bind_null(m_statement, i);
            break;
        case BoundBytes::Integer:
            sqlite3_bind_int64(m_statement, i, value.integer);
            break;
        case BoundBytes::Real:
            sqlite3_bind_double(m_statement, i, value.real);
            break;
        case BoundBytes::Text:
            sqlite3_bind_text(m_statement, i, value.text.data(), int(value.text.size()), SQLITE_STATIC);
            break;
        }
    }
    // Rows changed by the last run().
    int changes() const { return sqlite3_changes(sqlite3_db_handle(m_statement)); }
    bool run()
    {
        const int rc = sqlite3_step(m_statement);
        sqlite3_reset(m_statement); // keeps the bindings; sets the handle's error code on failure
        return rc == SQLITE_DONE;
    }

private:
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace

// The second pass: reads the package again and merges each sheet as its rows arrive, inside the transaction.
// Merging while the package is checked (OnePass) asks nothing: a failed statement or a failed check halts the
// merge and the caller rolls the transaction back and decides.
class PackageMerger::MergePass final : public CllFile::RowHandler
{
public:
    MergePass(PackageMerger &merger, const QList<SheetPlan> &plans, FileMergeResult *result, const Progress &progress,
              bool whileChecking = false)
        : m(merger), m_plans(plans), m_result(result), m_progress(progress), m_whileChecking(whileChecking)
    {
    }

    bool sheetStarted(int index, const Sheet &) override
    {
        m_plan = nullptr;
        if (halted)
            return true;
        for (const SheetPlan &plan : m_plans)
            if (plan.sheet == index)
                m_plan = &plan;
        if (!m_plan)
            return true;
        if (m_progress && index < 6)
            m_progress(index + 1);
        m_table = TableMergeResult();
        m_table.label = m_plan->label;
        m_table.table = m_plan->table;
        m_mode = Mode::Ignore;
        m_insert.reset();
        m_update.reset();
        m_pendingSkipped = 0;
        m_held.clear();
        if (!m_whileChecking)
            return m_plan->kind == SheetPlan::Links ? startLinks() : startTable();
        if (!m_plan->historyError.isEmpty() || !m_plan->fixedError.isEmpty())
            return halt();
        // Whether the sheet has data rows is known only once one arrives; a sheet whose columns do not fit is
        // refused only then.
        if (m_plan->kind == SheetPlan::Links) {
            m_mode = Mode::LinksPending;
            return true;
        }
        if (m_plan->kind == SheetPlan::Units) {
            // The units an office's package replaces are known once its unit sheet has been read.
            m_mode = Mode::Hold;
            return true;
        }
        return startTable();
    }

    bool wantsTexts(int) override { return true; }

    bool row(int, const Sheet &head, int r, const Sheet::Row &row) override { return take(RowCells{head, row}, r); }

    bool textRow(int, const Sheet &head, int r, const std::vector<Text> &texts, const Sheet::Row &data) override
    {
        return take(RowCells{head, data, &texts}, r);
    }

    bool sheetEnded(int, const Sheet &head) override
    {
        if (m_plan && m_mode == Mode::Hold && !halted) {
            if (!m_plan->keyError.isEmpty() || !m_plan->scopeError.isEmpty()) {
                halt();
            } else {
                if (!startTable())
                    return false;
                const std::vector<HeldRow> held = std::move(m_held);
                for (const HeldRow &h : held)
                    if (!take(RowCells{head, h.row}, h.r))
                        return false;
            }
        }
        if (m_plan && !halted)
            m_result->tables.append(m_table);
        m_plan = nullptr;
        return true;
    }

    bool failed = false; // stopped: the transaction rolls back
    bool halted = false; // merging while checking: the merge went no further
    bool fatal = false;  // merging while checking: the transaction cannot be trusted (`error` says why)
    QString error;

private:
    enum class Mode
    {
        Ignore,       // nothing to do with the rows
        CountSkipped, // the sheet's rows are left out and counted
        Insert,
        Update,
        InsertPending, // merging while checking: the insert is prepared at the first data row
        LinksPending,  // merging while checking: the links are written from the first data row on
        Hold,          // merging while checking: the unit sheet's rows wait for its end
    };
    enum class After
    {
        Stop,
        Pass,
        Halted
    };
    struct HeldRow
    {
        int r = 0;
        Sheet::Row row;
    };

    bool stop()
    {
        failed = true;
        m_result->tables.append(m_table);
        m_plan = nullptr;
        return false; // the transaction rolls back
    }

    bool halt()
    {
        halted = true;
        m_mode = Mode::Ignore;
        m_insert.reset();
        m_update.reset();
        m_held.clear();
        return true;
    }

    // After a failed statement: the second pass asks (or lets it pass after a Yes); merging while checking halts.
    After afterFailure(const QString &where)
    {
        if (!m_whileChecking)
            return m.failure(where, &error) == Verdict::Stop ? After::Stop : After::Pass;
        fatal = m.transactionFailed(&error);
        halt();
        return After::Halted;
    }

    // A statement of the whole sheet failed: stop, or (errors let pass) leave the sheet's rows out.
    bool sheetFailed(const QString &where)
    {
        const After after = afterFailure(QStringLiteral("工作表“") + m_plan->label + QStringLiteral("”") + where);
        if (after == After::Stop)
            return stop();
        if (after == After::Pass)
            m_mode = Mode::CountSkipped;
        return true;
    }

    // A row's statement failed: stop, or (errors let pass) count the row as skipped.
    bool rowFailed(int r)
    {
        const After after = afterFailure(rowPlace(m_plan->label, r));
        if (after == After::Stop)
            return stop();
        if (after == After::Pass)
            ++m_table.skipped;
        return true;
    }

    bool take(const RowCells &cells, int r)
    {
        if (!m_plan || m_mode == Mode::Ignore)
            return true;
        // The check of this row (run before) found a repeated key or a row outside the package's units.
        if (m_whileChecking && (!m_plan->keyError.isEmpty() || !m_plan->scopeError.isEmpty()))
            return halt();
        if (m_mode == Mode::Hold) {
            m_held.push_back({r, cells.built()});
            return true;
        }
        if (!isDataRow(cells)) {
            if (m_mode == Mode::Insert)
                m_table.skipped += rowHasAnyText(cells) ? 1 : 0;
            else if (m_mode == Mode::InsertPending)
                m_pendingSkipped += rowHasAnyText(cells) ? 1 : 0;
            return true;
        }
        if (m_whileChecking && !m_plan->rowsError.isEmpty())
            return halt();
        if (m_mode == Mode::InsertPending) {
            m_table.skipped += m_pendingSkipped;
            if (!startInsert())
                return false;
        } else if (m_mode == Mode::LinksPending) {
            m_mode = Mode::Ignore;
            if (!m_plan->firstCellFilled)
                return true; // history sheets are merged only when their first row has a first cell
            if (!startLinks())
                return false;
        }
        switch (m_mode) {
        case Mode::Insert:
            return insert(cells, r);
        case Mode::Update:
            return update(cells, r);
        case Mode::CountSkipped:
            ++m_table.skipped;
            return true;
        default:
            return true;
        }
    }

    bool startTable()
    {
        if (!m.deleteRows(*m_plan, &m_table)) {
            return sheetFailed(QStringLiteral("（删除原有数据时）"));
        }
        if (m_whileChecking) {
            m_mode = Mode::InsertPending;
            return true;
        }
        return m_plan->hasRows ? startInsert() : true;
    }

    bool startInsert()
    {
        const int columns = int(m_plan->fixed.size());
        QString sql = QStringLiteral("insert into ") + m_plan->table + QStringLiteral(" values (");
        for (int k = 0; k < columns; ++k)
            sql += k == 0 ? QStringLiteral("?") : QStringLiteral(",?");
        sql += QLatin1Char(')');
        m_insert = std::make_unique<DirectStatement>(sqliteHandle(m.db()), sql);
        if (!m_insert->isValid()) {
            return sheetFailed(QString());
        }
        // Columns the sheet does not fill keep their bound value from row to row.
        QVector<bool> fromSheet(columns, false);
        for (int j = 1; j <= m_plan->dataColumns; ++j)
            fromSheet[m_plan->target.at(j)] = true;
        for (int k = 0; k < columns; ++k)
            if (!fromSheet.at(k))
                m_insert->bind(k, m_plan->fixed.at(k));
        m_kinds = QVector<ValueKind>(m_plan->dataColumns + 1, ValueKind::Text);
        for (int j = 1; j <= m_plan->dataColumns; ++j)
            m_kinds[j] = valueKind(m_plan->typeCodes.at(j));
        m_scratch.assign(size_t(m_plan->dataColumns) + 1, std::string());
        m_mode = Mode::Insert;
        return true;
    }

    bool insert(const RowCells &cells, int r)
    {
        for (int j = 1; j <= m_plan->dataColumns; ++j) {
            const int k = m_plan->target.at(j);
            // Plain texts are bound from their bytes, which live until the row has been inserted.
            if (const Text *text = cells.plain(j)) {
                m_insert->bind(k, boundBytes(text->utf8, m_kinds.at(j), m_scratch[size_t(j)]));
                continue;
            }
            const Cell *cell = j < int(cells.row.cells.size()) ? &cells.row.cells[size_t(j)] : nullptr;
            m_insert->bind(k, cell && !cell->hasNumber() ? boundValue(cell->text, m_kinds.at(j))
                                                         : boundValue(cells.text(j), m_kinds.at(j)));
        }
        if (!m_insert->run()) {
            return rowFailed(r);
        }
        ++m_table.inserted;
        return true;
    }

    bool startLinks()
    {
        if (!m_whileChecking && (!m_plan->hasRows || !m_plan->firstCellFilled))
            return true;
        if (!m_plan->table.isEmpty())
            m_update = std::make_unique<DirectStatement>(
                sqliteHandle(m.db()), QStringLiteral("update ") + m_plan->table +
                                          QStringLiteral(" set toqcid = ? where xmls = ? and qjbh = ? and dwbm = ? and "
                                                         "toqcid is not ?"));
        if (!m_update || !m_update->isValid()) {
            return sheetFailed(QString());
        }
        for (size_t k = 0; k < kLinkColumns.size(); ++k)
            m_linkKinds[k] = valueKind(m_plan->typeCodes.at(kLinkColumns[k]));
        m_mode = Mode::Update;
        return true;
    }

    bool update(const RowCells &cells, int r)
    {
        for (size_t k = 0; k < kLinkColumns.size(); ++k) {
            // Only links that change are written and counted: the link is bound again for the last parameter.
            const int column = kLinkColumns[k];
            if (const Text *text = cells.plain(column)) {
                const BoundBytes value = boundBytes(text->utf8, m_linkKinds[k], m_linkScratch[k]);
                m_update->bind(int(k), value);
                if (k == 0)
                    m_update->bind(int(kLinkColumns.size()), value);
            } else {
                const QVariant value = boundValue(cells.text(column), m_linkKinds[k]);
                m_update->bind(int(k), value);
                if (k == 0)
                    m_update->bind(int(kLinkColumns.size()), value);
            }
        }
        if (!m_update->run()) {
            return rowFailed(r);
        }
        m_table.updated += m_update->changes();
        return true;
    }

    static constexpr std::array<int, 4> kLinkColumns = {31, 1, 2, 3}; // toqcid, then the project's key

    PackageMerger &m;
    const QList<SheetPlan> &m_plans;
    FileMergeResult *m_result;
    const Progress &m_progress;
    const bool m_whileChecking;
    const SheetPlan *m_plan = nullptr;
    TableMergeResult m_table;
    Mode m_mode = Mode::Ignore;
    std::unique_ptr<DirectStatement> m_insert;
    std::unique_ptr<DirectStatement> m_update;
    QVector<ValueKind> m_kinds;
    std::vector<std::string> m_scratch; // per sheet column: a text with its apostrophes replaced
    std::array<ValueKind, 4> m_linkKinds{};
    std::array<std::string, 4> m_linkScratch; // per link column: a text with its apostrophes replaced
    int m_pendingSkipped = 0;
    std::vector<HeldRow> m_held;
};

// One pass that checks the package and merges it as it is read, inside the transaction: each row is checked
// before it is merged, and the merge halts at the first failed check or statement.
class PackageMerger::OnePass final : public CllFile::RowHandler
{
public:
    OnePass(PackageMerger &merger, const QString &year, FileMergeResult *result, const Progress &progress)
        : check(merger, year), merge(merger, check.plans, result, progress, true)
    {
    }

    bool sheetStarted(int index, const Sheet &head) override
    {
        return check.sheetStarted(index, head) && merge.sheetStarted(index, head);
    }
    bool wantsTexts(int) override { return true; }
    bool row(int index, const Sheet &head, int r, const Sheet::Row &data) override
    {
        check.row(index, head, r, data);
        return merge.row(index, head, r, data);
    }
    bool textRow(int index, const Sheet &head, int r, const std::vector<Text> &texts, const Sheet::Row &data) override
    {
        check.check(index, RowCells{head, data, &texts}, r);
        return merge.textRow(index, head, r, texts, data);
    }
    bool sheetEnded(int index, const Sheet &head) override
    {
        return check.sheetEnded(index, head) && merge.sheetEnded(index, head);
    }

    ValidationPass check;
    MergePass merge;
};

bool PackageMerger::deleteRows(const SheetPlan &plan, TableMergeResult *result)
{
    // The unit rows of the package's units and the office's own row; every other table the package's units.
    QSet<QString> units = m_scope;
    if (plan.kind == SheetPlan::Units)
        units.insert(m_unit);
    QSqlQuery q(Connection(db()));
    if (!q.prepare(QStringLiteral("delete from ") + plan.table + QStringLiteral(" where dwbm = ?")))
        return false;
    int deleted = 0;
    for (const QString &unit : sorted(units)) {
        q.bindValue(0, unit);
        if (!q.exec())
            return false;
        deleted += std::max(0, q.numRowsAffected());
    }
    result->deleted += deleted;
    return true;
}

bool PackageMerger::merge(const Workbook &workbook, const QString &year, FileMergeResult *result,
                          const Progress &progress)
{
    WorkbookSheets sheets(workbook);
    return merge(sheets, year, result, progress);
}

bool PackageMerger::merge(PackageSheets &sheets, const QString &year, FileMergeResult *result, const Progress &progress)
{
    result->year = year;
    result->merged = false;
    // The package is checked and merged in one pass; the transaction is rolled back when a check fails. A
    // statement that fails is asked about in a second pass over the checked package, as a package that
    // cannot be merged in one pass is merged.
    if (mergeInOnePass(sheets, year, result, progress))
        return result->merged;
    result->tables.clear();
    return mergeChecked(sheets, year, result, progress);
}

bool PackageMerger::mergeInOnePass(PackageSheets &sheets, const QString &year, FileMergeResult *result,
                                   const Progress &progress)
{
    Transaction tx(db());
    if (!tx.isActive())
        return false;
    startChecks();
    OnePass pass(*this, year, result, progress);
    QString readError;
    const bool read = sheets.scan(pass, &readError);
    QString error;
    const bool valid = judge(pass.check, read, readError, &error);
    result->unitCode = m_unit;
    if (!valid) {
        result->senderRefused = m_senderRefused;
        result->error = error;
        result->tables.clear();
        return true; // the transaction rolls back
    }
    if (pass.merge.fatal) {
        result->error = pass.merge.error;
        return true;
    }
    if (pass.merge.halted)
        return false;
    if (transactionLost() || (m_beforeCommit && !m_beforeCommit(*result)) || !tx.commit()) {
        result->error = QStringLiteral("数据库执行错误：") + LastDatabaseError();
        return true;
    }
    result->merged = true;
    return true;
}

bool PackageMerger::mergeChecked(PackageSheets &sheets, const QString &year, FileMergeResult *result,
                                 const Progress &progress)
{
    QList<SheetPlan> plans;
    QString error;
    const bool valid = prepare(sheets, year, &plans, &error);
    result->unitCode = m_unit;
    if (!valid) {
        result->senderRefused = m_senderRefused;
        result->error = error;
        return false;
    }

    Transaction tx(db());
    if (!tx.isActive()) {
        result->error = QStringLiteral("数据库执行错误：") + LastDatabaseError();
        return false;
    }
    MergePass pass(*this, plans, result, progress);
    QString readError;
    const bool read = sheets.scan(pass, &readError);
    if (pass.failed) {
        result->error = pass.error;
        return false; // the transaction rolls back
    }
    if (!read) {
        result->error = readError.isEmpty() ? QStringLiteral("上报文件格式不正确") : readError;
        return false;
    }
    if (transactionLost() || (m_beforeCommit && !m_beforeCommit(*result)) || !tx.commit()) {
        result->error = QStringLiteral("数据库执行错误：") + LastDatabaseError();
        return false;
    }
    result->merged = true;
    return true;
}

} // namespace kv
