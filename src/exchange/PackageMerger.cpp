#include "exchange/PackageMerger.h"

#include "component/Workbook.h"
#include "core/Helpers.h"
#include "exchange/PackageLayout.h"
#include "exchange/TableSchema.h"
#include "exchange/UnitScope.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <array>
#include <cmath>
#include <sqlite3.h>

namespace kv {

namespace {

const QChar kFullWidthApostrophe(0xFF07);

bool isNullText(const QString &trimmed)
{
    return trimmed.compare(QLatin1String("<NULL>"), Qt::CaseInsensitive) == 0;
}

// A row takes part when its first cell holds a value; rows without one are left out.
bool isDataRow(const Sheet &sheet, int row)
{
    const QString first = sheet.text(1, row).trimmed();
    return !first.isEmpty() && !isNullText(first);
}

int countDataRows(const Sheet &sheet)
{
    int count = 0;
    for (int r = 1; r < sheet.rowCount(); ++r)
        count += isDataRow(sheet, r) ? 1 : 0;
    return count;
}

bool rowHasAnyText(const Sheet &sheet, int row)
{
    for (int j = 1; j < sheet.columnCount(); ++j)
        if (!sheet.text(j, row).trimmed().isEmpty())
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
    bool hasRows = false;
    int dataColumns = 0;     // n: the sheet's data columns
    QVector<int> target;     // sheet column j (1..n) → receiving column index
    QVector<QVariant> fixed; // receiving columns the sheet does not fill: NULL, or nd 2007 of old items
    QStringList typeCodes;   // index j: type code of sheet column j
    int unitColumn = 0;      // sheet column holding dwbm
    int parentColumn = 0;    // sheet column holding sjdwbm (unit sheet)
    QVector<int> keyColumns; // sheet columns of the key a row must not share with another row of the package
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

QVariant boundValue(const QString &text, ValueKind kind)
{
    // Most cells need neither trimming nor a replaced apostrophe: they are bound without a copy.
    if (!text.isEmpty() && !needsTrim(text) && text.size() != 6) {
        if (kind == ValueKind::Text && !text.contains(QLatin1Char('\'')))
            return QVariant(text);
        if (kind == ValueKind::Integer) {
            bool ok = false;
            const qint64 n = QStringView(text).toLongLong(&ok);
            if (ok)
                return QVariant(n);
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
    bool ok = false;
    if (kind == ValueKind::Integer) {
        const qint64 n = t.toLongLong(&ok);
        if (ok)
            return QVariant(n);
    }
    const double d = t.toDouble(&ok); // C locale, no group separators
    if (!ok || !std::isfinite(d))
        return QVariant(qint64(0));
    if (kind == ValueKind::Integer && std::floor(d) == d && std::fabs(d) < 9.0e15)
        return QVariant(qint64(d));
    return QVariant(d);
}

} // namespace

QVariant PackageMerger::cellValue(const QString &text, const QString &typeCode)
{
    return boundValue(text, valueKind(typeCode));
}

bool PackageMerger::planSheets(const Workbook &workbook, const QString &year, QList<SheetPlan> *plans, QString *error)
{
    auto fail = [error](const QString &text) {
        *error = QStringLiteral("上报文件格式不正确：") + text;
        return false;
    };
    QList<std::pair<SheetPlan::Kind, PackageTable>> wanted;
    if (m_kind == PackageKind::Upward) {
        const QList<PackageTable> &tables = PackageLayout::upwardTables();
        if (workbook.sheetCount() < tables.size())
            return fail(QStringLiteral("工作表不全"));
        for (int i = 0; i < tables.size(); ++i)
            wanted.append({i == 0 ? SheetPlan::Units : SheetPlan::Data, tables.at(i)});
    } else {
        wanted.append({SheetPlan::Data, PackageLayout::surveyTable()});
    }
    // History sheets (survey links of earlier years) follow the six tables; later sheets are ignored.
    const int historyEnd = m_kind == PackageKind::Upward ? std::min(workbook.sheetCount(), 9) : 0;
    for (int i = int(wanted.size()); i < historyEnd; ++i) {
        const QString y = PackageLayout::historyYear(workbook.sheetLabel(i));
        if (y.isEmpty())
            return fail(QStringLiteral("第") + QString::number(i + 1) + QStringLiteral("个工作表不是历史信息"));
        wanted.append({SheetPlan::Links, {workbook.sheetLabel(i), QStringLiteral("TBLXM"), false, {}}});
    }

    for (int i = 0; i < wanted.size(); ++i) {
        const auto &[kind, t] = wanted.at(i);
        const Sheet &sheet = workbook.sheet(i);
        SheetPlan plan;
        plan.sheet = i;
        plan.kind = kind;
        plan.label = t.label;
        if (kind != SheetPlan::Links && sheet.label() != t.label)
            return fail(QStringLiteral("工作表“") + sheet.label() + QStringLiteral("”应为“") + t.label +
                        QStringLiteral("”"));
        if (kind == SheetPlan::Links)
            plan.table = YearTable(QStringLiteral("TBLXM"), PackageLayout::historyYear(t.label));
        else
            plan.table = t.perYear ? YearTable(t.base, year) : t.base;
        if (packageText(sheet.annotation(0, 0)) != m_unit)
            return fail(QStringLiteral("工作表“") + sheet.label() + QStringLiteral("”的单位编码与上报单位不符"));
        for (int r = 1; r < sheet.rowCount() && !plan.hasRows; ++r)
            plan.hasRows = isDataRow(sheet, r);
        if (!plan.hasRows) {
            plans->append(plan);
            continue;
        }
        plan.dataColumns = sheet.columnCount() - 1;
        const int n = plan.dataColumns;
        plan.typeCodes.append(QString());
        for (int j = 1; j <= n; ++j)
            plan.typeCodes.append(sheet.annotation(j, 0).trimmed());
        if (kind == SheetPlan::Links) {
            if (n < 31)
                return fail(QStringLiteral("工作表“") + sheet.label() + QStringLiteral("”的列数不对"));
            for (int j : {1, 2, 3, 31})
                if (!PackageLayout::isKnownTypeCode(plan.typeCodes.at(j)))
                    return fail(QStringLiteral("工作表“") + sheet.label() + QStringLiteral("”的数据类型不对"));
            plan.unitColumn = 3;
            plans->append(plan);
            continue;
        }
        const QList<TableColumn> columns = TableSchema::columns(plan.table, db());
        if (columns.isEmpty()) {
            *error = QStringLiteral("数据表") + plan.table + QStringLiteral("不存在，不能收集");
            return false;
        }
        const int m = int(columns.size());
        plan.fixed = QVector<QVariant>(m);
        plan.target = QVector<int>(n + 1, -1);
        const bool projects =
            m_kind == PackageKind::Upward && t.base.compare(QLatin1String("TBLXM"), Qt::CaseInsensitive) == 0;
        const bool items = m_kind == PackageKind::Survey;
        if (n == m) {
            for (int j = 1; j <= n; ++j)
                plan.target[j] = j - 1;
        } else if (projects && m == 31 && n == 30) {
            for (int j = 1; j <= n; ++j)
                plan.target[j] = j - 1; // toqcid stays NULL
        } else if (projects && m == 31 && n == 27) {
            // Older layout without the two protection columns (before column 9), one funds column (before
            // column 14) and toqcid.
            for (int j = 1; j <= n; ++j)
                plan.target[j] = j <= 8 ? j - 1 : (j <= 13 ? j + 1 : j + 2);
        } else if (items && m == 12 && n == 11) {
            for (int j = 1; j <= n; ++j)
                plan.target[j] = j - 1;
            plan.fixed[11] = qint64(2007); // items of the layout without nd were entered in 2007
        } else {
            return fail(QStringLiteral("工作表“") + sheet.label() + QStringLiteral("”有") + QString::number(n) +
                        QStringLiteral("列，应为") + QString::number(m) + QStringLiteral("列"));
        }
        for (int j = 1; j <= n; ++j) {
            const TableColumn &c = columns.at(plan.target.at(j));
            if (!PackageLayout::typeFits(plan.typeCodes.at(j), c.declaredType))
                return fail(QStringLiteral("工作表“") + sheet.label() + QStringLiteral("”第") + QString::number(j) +
                            QStringLiteral("列（") + c.name + QStringLiteral("）的数据类型不对"));
        }
        const int unitIndex = columnIndex(columns, QStringLiteral("dwbm"));
        const int parentIndex = columnIndex(columns, QStringLiteral("sjdwbm"));
        for (int j = 1; j <= n; ++j) {
            if (plan.target.at(j) == unitIndex)
                plan.unitColumn = j;
            if (kind == SheetPlan::Units && plan.target.at(j) == parentIndex)
                plan.parentColumn = j;
        }
        if (plan.unitColumn == 0 || (kind == SheetPlan::Units && plan.parentColumn == 0))
            return fail(QStringLiteral("工作表“") + sheet.label() + QStringLiteral("”缺少单位编码列"));
        if (kind == SheetPlan::Units) {
            plan.keyColumns = {plan.unitColumn};
        } else if (projects || items) {
            // A project or item is its unit, kind and serial.
            for (const char *name : {"dwbm", "qjbh", "xmls"})
                for (int j = 1; j <= n; ++j)
                    if (plan.target.at(j) == columnIndex(columns, QString::fromLatin1(name)))
                        plan.keyColumns.append(j);
        }
        plans->append(plan);
    }
    return true;
}

bool PackageMerger::checkScope(const Workbook &workbook, const QList<SheetPlan> &plans, QString *error)
{
    m_scope.clear();
    if (!m_xPackage) {
        m_scope.insert(m_unit);
    } else if (m_kind == PackageKind::Upward) {
        // The units one and two levels below, as the package's own unit sheet describes them.
        const SheetPlan &units = plans.first();
        const Sheet &sheet = workbook.sheet(units.sheet);
        QSet<QString> children;
        QList<std::pair<QString, QString>> rows;
        for (int r = 1; units.hasRows && r < sheet.rowCount(); ++r)
            if (isDataRow(sheet, r))
                rows.append(
                    {packageText(sheet.text(units.unitColumn, r)), packageText(sheet.text(units.parentColumn, r))});
        for (const auto &[unit, parent] : rows)
            if (parent == m_unit && unit != m_unit)
                children.insert(unit);
        m_scope = children;
        for (const auto &[unit, parent] : rows)
            if (children.contains(parent))
                m_scope.insert(unit);
    } else {
        for (const UnitCondition &c : UnitScope::conditions(m_unit)) {
            Recordset rs;
            if (!OpenRecordset(rs, QStringLiteral("select dwbm from tbldw where ") + c.sql, c.values, Db::Survey)) {
                *error = QStringLiteral("数据库执行错误");
                return false;
            }
            for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                m_scope.insert(rs.text(QStringLiteral("dwbm")));
        }
    }
    for (const SheetPlan &plan : plans) {
        if (!plan.hasRows)
            continue;
        const Sheet &sheet = workbook.sheet(plan.sheet);
        for (int r = 1; r < sheet.rowCount(); ++r) {
            if (!isDataRow(sheet, r))
                continue;
            const QString unit = packageText(sheet.text(plan.unitColumn, r));
            if (m_scope.contains(unit) || (plan.kind == SheetPlan::Units && unit == m_unit))
                continue;
            if (m_kind == PackageKind::Survey) {
                // The receiving registry decides which units an office's survey package may carry.
                *error = rowPlace(sheet.label(), r) + QStringLiteral("的单位") + unit +
                         QStringLiteral("在本单位的单位信息中不是单位") + m_unit +
                         QStringLiteral("的下级单位：请先收集单位") + m_unit +
                         QStringLiteral("上报的项目数据（.ws文件），再收集此文件");
            } else {
                *error = QStringLiteral("上报文件格式不正确：") + rowPlace(sheet.label(), r) +
                         QStringLiteral("的单位") + unit + QStringLiteral("不是单位") + m_unit +
                         QStringLiteral("上报的单位，该行含有不属于单位") + m_unit + QStringLiteral("的数据");
            }
            return false;
        }
    }
    return true;
}

bool PackageMerger::checkKeys(const Workbook &workbook, const QList<SheetPlan> &plans, QString *error)
{
    for (const SheetPlan &plan : plans) {
        if (!plan.hasRows || plan.keyColumns.isEmpty())
            continue;
        const Sheet &sheet = workbook.sheet(plan.sheet);
        QHash<QString, int> firstRow;
        for (int r = 1; r < sheet.rowCount(); ++r) {
            if (!isDataRow(sheet, r))
                continue;
            QStringList key;
            for (int j : plan.keyColumns)
                key << packageText(sheet.text(j, r));
            const QString joined = key.join(QChar(0x1f));
            const auto seen = firstRow.constFind(joined);
            if (seen == firstRow.constEnd()) {
                firstRow.insert(joined, r);
                continue;
            }
            *error = QStringLiteral("上报文件格式不正确：") + rowPlace(sheet.label(), r) + QStringLiteral("与第") +
                     QString::number(*seen) + QStringLiteral("行重复（") + key.join(QStringLiteral("，")) +
                     QStringLiteral("）");
            return false;
        }
    }
    return true;
}

bool PackageMerger::checkSender(const Workbook &workbook, const QList<SheetPlan> &plans, QString *error)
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
    if (m_kind == PackageKind::Upward && !plans.isEmpty() && plans.first().hasRows) {
        const SheetPlan &units = plans.first();
        const Sheet &sheet = workbook.sheet(units.sheet);
        for (int r = 1; r < sheet.rowCount() && !inSheet; ++r) {
            if (isDataRow(sheet, r) && packageText(sheet.text(units.unitColumn, r)) == m_unit) {
                inSheet = true;
                sheetParent = packageText(sheet.text(units.parentColumn, r));
            }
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

bool PackageMerger::prepare(const Workbook &workbook, const QString &year, QList<SheetPlan> *plans, QString *error)
{
    m_unit = workbook.sheetCount() > 0 ? packageText(workbook.sheet(0).annotation(0, 0)) : QString();
    m_xPackage = IsXUnit(m_unit);
    if (m_unit.isEmpty()) {
        *error = QStringLiteral("上报文件格式不正确：没有单位编码");
        return false;
    }
    m_senderRefused = false;
    return planSheets(workbook, year, plans, error) && checkKeys(workbook, *plans, error) &&
           checkSender(workbook, *plans, error) && checkScope(workbook, *plans, error);
}

bool PackageMerger::validate(const Workbook &workbook, const QString &year, QString *error)
{
    QList<SheetPlan> plans;
    return prepare(workbook, year, &plans, error);
}

bool PackageMerger::transactionLost() const
{
    sqlite3 *handle = sqliteHandle(db());
    return handle && sqlite3_get_autocommit(handle) != 0;
}

PackageMerger::Verdict PackageMerger::failure(const QString &where, QString *error)
{
    // The handle's error code belongs to the statement that just failed (Qt's or a direct one).
    sqlite3 *handle = sqliteHandle(db());
    const int liveCode = handle ? sqlite3_extended_errcode(handle) : 0;
    if (transactionLost() || isFatalCode(liveCode)) {
        *error = QStringLiteral("数据库执行错误：") + QString::fromUtf8(handle ? sqlite3_errmsg(handle) : "");
        return Verdict::Stop;
    }
    if (m_continue)
        return Verdict::Continue;
    if (m_ask && m_ask(where + QStringLiteral("：") + failureCause(handle))) {
        m_continue = true;
        return Verdict::Continue;
    }
    error->clear();
    return Verdict::Stop;
}

bool PackageMerger::deleteRows(const SheetPlan &plan, TableMergeResult *result, QString *error, bool *stop)
{
    // The unit rows of the package's units and the office's own row; every other table the package's units.
    QSet<QString> units = m_scope;
    if (plan.kind == SheetPlan::Units)
        units.insert(m_unit);
    QSqlQuery q(Connection(db()));
    bool ok = q.prepare(QStringLiteral("delete from ") + plan.table + QStringLiteral(" where dwbm = ?"));
    int deleted = 0;
    for (const QString &unit : sorted(units)) {
        q.bindValue(0, unit);
        if (!ok || !q.exec()) {
            ok = false;
            break;
        }
        deleted += std::max(0, q.numRowsAffected());
    }
    if (!ok) {
        *stop = failure(QStringLiteral("工作表“") + plan.label + QStringLiteral("”（删除原有数据时）"), error) ==
                Verdict::Stop;
        return false;
    }
    result->deleted += deleted;
    return true;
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
            const QString text = value.toString();
            sqlite3_bind_text16(m_statement, i, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
        }
        }
    }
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

bool PackageMerger::insertRows(const Workbook &workbook, const SheetPlan &plan, TableMergeResult *result,
                               QString *error)
{
    if (!plan.hasRows)
        return true;
    const Sheet &sheet = workbook.sheet(plan.sheet);
    const int m = int(plan.fixed.size());
    QString sql = QStringLiteral("insert into ") + plan.table + QStringLiteral(" values (");
    for (int k = 0; k < m; ++k)
        sql += k == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    sql += QLatin1Char(')');
    DirectStatement insert(sqliteHandle(db()), sql);
    if (!insert.isValid()) {
        if (failure(QStringLiteral("工作表“") + plan.label + QStringLiteral("”"), error) == Verdict::Stop)
            return false;
        result->skipped += countDataRows(sheet);
        return true;
    }
    // Columns the sheet does not fill keep their bound value from row to row.
    QVector<bool> fromSheet(m, false);
    for (int j = 1; j <= plan.dataColumns; ++j)
        fromSheet[plan.target.at(j)] = true;
    for (int k = 0; k < m; ++k)
        if (!fromSheet.at(k))
            insert.bind(k, plan.fixed.at(k));
    QVector<ValueKind> kinds(plan.dataColumns + 1, ValueKind::Text);
    for (int j = 1; j <= plan.dataColumns; ++j)
        kinds[j] = valueKind(plan.typeCodes.at(j));
    for (int r = 1; r < sheet.rowCount(); ++r) {
        if (!isDataRow(sheet, r)) {
            result->skipped += rowHasAnyText(sheet, r) ? 1 : 0;
            continue;
        }
        for (int j = 1; j <= plan.dataColumns; ++j) {
            const Cell *cell = sheet.cellAt(j, r);
            insert.bind(plan.target.at(j), cell && !cell->hasNumber() ? boundValue(cell->text, kinds.at(j))
                                                                      : boundValue(sheet.text(j, r), kinds.at(j)));
        }
        if (!insert.run()) {
            if (failure(rowPlace(plan.label, r), error) == Verdict::Stop)
                return false;
            ++result->skipped;
            continue;
        }
        ++result->inserted;
    }
    return true;
}

bool PackageMerger::updateLinks(const Workbook &workbook, const SheetPlan &plan, TableMergeResult *result,
                                QString *error)
{
    const Sheet &sheet = workbook.sheet(plan.sheet);
    if (!plan.hasRows || sheet.text(1, 1).trimmed().isEmpty())
        return true;
    QSqlQuery q(Connection(db()));
    const bool prepared =
        !plan.table.isEmpty() &&
        q.prepare(QStringLiteral("update ") + plan.table +
                  QStringLiteral(" set toqcid = ? where xmls = ? and qjbh = ? and dwbm = ? and toqcid is not ?"));
    if (!prepared) {
        if (failure(QStringLiteral("工作表“") + plan.label + QStringLiteral("”"), error) == Verdict::Stop)
            return false;
        result->skipped += countDataRows(sheet);
        return true;
    }
    const std::array<int, 4> columns = {31, 1, 2, 3}; // toqcid, then the project's key
    std::array<ValueKind, 4> kinds;
    for (size_t k = 0; k < columns.size(); ++k)
        kinds[k] = valueKind(plan.typeCodes.at(columns[k]));
    for (int r = 1; r < sheet.rowCount(); ++r) {
        if (!isDataRow(sheet, r))
            continue;
        for (size_t k = 0; k < columns.size(); ++k)
            q.bindValue(int(k), boundValue(sheet.text(columns[k], r), kinds[k]));
        // Only links that change are written and counted.
        q.bindValue(int(columns.size()), boundValue(sheet.text(columns[0], r), kinds[0]));
        if (!q.exec()) {
            if (failure(rowPlace(plan.label, r), error) == Verdict::Stop)
                return false;
            ++result->skipped;
            continue;
        }
        result->updated += std::max(0, q.numRowsAffected());
    }
    return true;
}

bool PackageMerger::merge(const Workbook &workbook, const QString &year, FileMergeResult *result,
                          const Progress &progress)
{
    result->year = year;
    result->merged = false;
    QList<SheetPlan> plans;
    QString error;
    const bool valid = prepare(workbook, year, &plans, &error);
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
    for (const SheetPlan &plan : plans) {
        if (progress && plan.sheet < 6)
            progress(plan.sheet + 1);
        TableMergeResult table;
        table.label = plan.label;
        table.table = plan.table;
        bool ok = true;
        if (plan.kind == SheetPlan::Links) {
            ok = updateLinks(workbook, plan, &table, &error);
        } else {
            bool stop = false;
            if (deleteRows(plan, &table, &error, &stop)) {
                ok = insertRows(workbook, plan, &table, &error);
            } else if (stop) {
                ok = false;
            } else {
                // The delete failed and the user let errors pass: the sheet's rows are left out.
                table.skipped += plan.hasRows ? countDataRows(workbook.sheet(plan.sheet)) : 0;
            }
        }
        result->tables.append(table);
        if (!ok) {
            result->error = error;
            return false; // the transaction rolls back
        }
    }
    if (transactionLost() || (m_beforeCommit && !m_beforeCommit(*result)) || !tx.commit()) {
        result->error = QStringLiteral("数据库执行错误：") + LastDatabaseError();
        return false;
    }
    result->merged = true;
    return true;
}

} // namespace kv
