/*
 * Builds a package workbook from database queries and saves it into an archive. buildUpward and
 * buildSurvey reset the workbook and fill each sheet through fillTableSheet, using queries from
 * unitQueries or unitRowQueries. Row 0 of every sheet carries the unit code as the annotation of
 * cell (0, 0) and a type code above each column. In memory mode the body rows go into the sheet.
 * In streaming mode only their counts are taken and kept in m_streamed, and save() runs the
 * queries again through StreamedRows. The Transaction opened by the first streamed sheet stays
 * open until save() resets it, so a streamed build must be followed by save().
 */
#include "exchange/PackageWriter.h"

#include "component/CllFile.h"
#include "component/Workbook.h"
#include "core/Helpers.h"
#include "exchange/PackageArchive.h"
#include "exchange/PackageLayout.h"
#include "exchange/TableSchema.h"
#include "exchange/UnitScope.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kv {

namespace {

QString valueText(const QVariant &value)
{
    if (value.isNull())
        return PackageLayout::nullText();
    if (value.typeId() == QMetaType::Double)
        return QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return value.toString();
}

// Keeps NULL SFZC rows as well: SFZC<>'0' alone is not true for NULL, so those rows would be
// dropped.
const QString kSbFlagCondition = QStringLiteral(" and (SFZC<>'0' or SFZC is null)");

// The queries of a table for a unit: the rows of each unit set of its scope in turn, an X unit's ordered by
// `orderKey`. `extraCondition` is appended to each where clause.
QList<SheetQuery> unitQueries(const QString &table, const QString &unitCode, const QString &orderKey,
                              const QString &extraCondition = {})
{
    // Only X units get an order clause, defaulting to DWBM when `orderKey` is empty. The extra
    // condition goes before it, so the clause stays last.
    const QString order = IsXUnit(unitCode)
                              ? QStringLiteral(" order by ") + (orderKey.isEmpty() ? QStringLiteral("DWBM") : orderKey)
                              : QString();
    QList<SheetQuery> queries;
    // One query per unit condition of the scope, each binding that condition's own values in
    // order.
    for (const UnitCondition &c : UnitScope::conditions(unitCode))
        queries.append(
            {QStringLiteral("select * from ") + table + QStringLiteral(" where ") + c.sql + extraCondition + order,
             c.values});
    return queries;
}

// The unit sheet: the unit's own row, or an X office itself with the units one and two levels below.
QList<SheetQuery> unitRowQueries(const QString &unitCode)
{
    // A non-X unit gives its own row only. For an X office, the first query takes its own row and
    // its direct children, and the second takes the units whose upper unit is one of those
    // children.
    if (!IsXUnit(unitCode))
        return {{QStringLiteral("select * from tbldw where dwbm = ?"), {unitCode}}};
    return {
        {QStringLiteral("select * from tbldw where sjdwbm = ? or dwbm = ? order by dwbm"), {unitCode, unitCode}},
        {QStringLiteral("select * from tbldw where sjdwbm in (select dwbm from tbldw where sjdwbm = ?)"), {unitCode}},
    };
}

} // namespace

PackageWriter::PackageWriter(Workbook &workbook) : m_workbook(workbook) {}
PackageWriter::~PackageWriter() = default;

// Wraps the query in a count(*) subquery with the same bound values, so it counts exactly the rows
// the query will later return.
bool PackageWriter::countRows(const SheetQuery &query, Db db, int *count)
{
    QSqlQuery q(Connection(db));
    if (!q.prepare(QStringLiteral("select count(*) from (") + query.sql + QLatin1Char(')'))) {
        m_error = q.lastError().text();
        return false;
    }
    for (const QVariant &v : query.values)
        q.addBindValue(v);
    if (!q.exec() || !q.next()) {
        m_error = q.lastError().text();
        return false;
    }
    *count = q.value(0).toInt();
    return true;
}

bool PackageWriter::fillTableSheet(int sheetIndex, const QString &label, const QString &table,
                                   const QList<SheetQuery> &queries, const QString &unitCode, Db db)
{
    // Opened once, by the first streamed sheet, and held until save(), so the rows counted here
    // are the rows save() writes.
    if (m_streaming && !m_snapshot)
        m_snapshot = std::make_unique<Transaction>(db); // counted rows and written rows are the same rows
    const QList<TableColumn> columns = TableSchema::columns(table, db);
    if (columns.isEmpty()) {
        m_error = QStringLiteral("数据表") + table + QStringLiteral("不存在");
        return false;
    }
    Sheet &sheet = m_workbook.sheet(sheetIndex);
    // Row 0 is the head. In memory mode row 1 always exists, so a table with no rows still gives
    // one empty body row; this matches the minimum of 2 recorded for streamed sheets.
    sheet.setRowCount(m_streaming ? 1 : 2);
    int written = 0; // body rows written so far; rows are numbered on across the queries
    for (const SheetQuery &query : queries) {
        QSqlQuery q(Connection(db));
        q.setForwardOnly(true);
        if (!q.prepare(query.sql)) {
            m_error = q.lastError().text();
            return false;
        }
        for (const QVariant &v : query.values)
            q.addBindValue(v);
        if (!q.exec()) {
            m_error = q.lastError().text();
            return false;
        }
        const int fields = q.record().count();
        // A field count that differs from the schema fails the build rather than shifting values
        // into the wrong columns.
        if (fields != columns.size()) {
            m_error = QStringLiteral("数据表") + table + QStringLiteral("的列与预期不符");
            return false;
        }
        if (m_streaming) {
            int count = 0;
            if (!countRows(query, db, &count))
                return false;
            // The head's columns are set by the first query that has rows. If the first query
            // returns 0 rows and the second 3, the second sets them; a sheet with no rows keeps no
            // type codes.
            if (written == 0 && count > 0) {
                sheet.setColumnCount(fields + 1);
                for (int j = 0; j < fields; ++j)
                    sheet.setAnnotation(j + 1, 0, PackageLayout::typeCode(columns.at(j).declaredType));
            }
            written += count;
            continue;
        }
        while (q.next()) {
            if (written == 0) {
                sheet.setColumnCount(fields + 1);
                for (int j = 0; j < fields; ++j)
                    sheet.setAnnotation(j + 1, 0, PackageLayout::typeCode(columns.at(j).declaredType));
            }
            // Numbering runs on across the queries: 3 rows from the first query and 2 from the
            // second fill rows 1 to 5.
            const int row = ++written;
            if (row >= sheet.rowCount())
                sheet.setRowCount(row + 1);
            for (int j = 0; j < fields; ++j)
                sheet.setText(j + 1, row, valueText(q.value(j)));
        }
        // next() also returns false on an error, so lastError tells a failed read from the end of
        // the rows and keeps a partly read table out of the package.
        if (q.lastError().isValid()) {
            m_error = q.lastError().text();
            return false;
        }
    }
    sheet.setAnnotation(0, 0, unitCode);
    m_workbook.setSheetLabel(sheetIndex, label);
    // rowCount counts the head plus the body rows and is never below 2. No rows gives rowCount 2
    // and counted 0; five rows give 6 and 5.
    if (m_streaming)
        m_streamed.insert(sheetIndex, {queries, db, std::max(2, written + 1), written});
    return true;
}

// Runs a streamed sheet's queries again and hands their rows to the file as they are read.
class PackageWriter::StreamedRows final : public CllFile::RowProvider
{
public:
    explicit StreamedRows(PackageWriter &writer) : m_writer(writer) {}
    int rowCount(int sheet) const override
    {
        const auto found = m_writer.m_streamed.constFind(sheet);
        // -1 for a sheet that was not streamed.
        return found == m_writer.m_streamed.constEnd() ? -1 : found->rowCount;
    }
    bool rows(int sheet, const std::function<void(int, const Sheet::Row &)> &handOver) override
    {
        const StreamedSheet &streamed = m_writer.m_streamed[sheet];
        int written = 0;
        Sheet::Row row;
        for (const SheetQuery &query : streamed.queries) {
            QSqlQuery q(Connection(streamed.db));
            q.setForwardOnly(true);
            if (!q.prepare(query.sql)) {
                m_writer.m_error = q.lastError().text();
                return false;
            }
            for (const QVariant &v : query.values)
                q.addBindValue(v);
            if (!q.exec()) {
                m_writer.m_error = q.lastError().text();
                return false;
            }
            const int fields = q.record().count();
            // Column 0 stays empty and the values start at column 1, as in fillTableSheet. The row
            // is reused, and every value cell is overwritten for each record.
            row.cells.assign(size_t(fields + 1), Cell());
            while (q.next()) {
                for (int j = 0; j < fields; ++j)
                    row.cells[size_t(j + 1)].text = valueText(q.value(j));
                handOver(++written, row);
            }
            if (q.lastError().isValid()) {
                m_writer.m_error = q.lastError().text();
                return false;
            }
        }
        // A total that differs from the count taken at build time fails the save instead of
        // writing a package that no longer matches its head.
        if (written != streamed.counted) {
            m_writer.m_error = QStringLiteral("数据在上报过程中发生变化");
            return false;
        }
        return true;
    }

private:
    PackageWriter &m_writer;
};

bool PackageWriter::buildUpward(const QString &unitCode, const QString &year, bool sbFlag, const Progress &progress)
{
    // The statuses are indexed by table, so upwardTables must not have more than six entries;
    // progress runs 1 to 6 over them.
    static const QStringList statuses = {
        QStringLiteral("正在上报单位信息..."),         QStringLiteral("正在上报项目信息..."),
        QStringLiteral("正在上报申请理由..."),         QStringLiteral("正在上报同级档案审核意见..."),
        QStringLiteral("正在上报同级财政审核意见..."), QStringLiteral("正在上报备注信息..."),
    };
    if (!IsValidYear(year)) {
        m_error = QStringLiteral("年度无效");
        return false;
    }
    m_workbook.reset();
    m_streamed.clear();
    m_workbook.insertSheets(1, 5);
    const QList<PackageTable> &tables = PackageLayout::upwardTables();
    for (int i = 0; i < tables.size(); ++i) {
        if (progress)
            progress(i + 1, statuses.at(i));
        const PackageTable &t = tables.at(i);
        const QString table = t.perYear ? YearTable(t.base, year) : t.base;
        QList<SheetQuery> queries;
        // Sheet 0 is the unit sheet: the report year goes into its cell (0, 0) text, and its rows
        // come from tbldw rather than from `table`.
        if (i == 0) {
            m_workbook.setCellText(0, 0, 0, year);
            queries = unitRowQueries(unitCode);
        } else {
            // The SFZC filter applies only to sheet 1, and only when `sbFlag` is set.
            queries = unitQueries(table, unitCode, t.orderKey, i == 1 && sbFlag ? kSbFlagCondition : QString());
        }
        if (!fillTableSheet(i, t.label, table, queries, unitCode, Db::Main))
            return false;
    }
    // For 2009 only, one history sheet is added from index 6 for each of 2006 to 2008 present in
    // tblnd. Each comes from that year's TBLXM table, ordered by DWBM,XMLS for X units, and
    // progress stays at 7 for all of them.
    if (year == QLatin1String("2009")) {
        QSqlQuery q(Connection(Db::Main));
        if (!q.exec(QStringLiteral("select DQND from tblnd where DQND in (2006,2007,2008)"))) {
            m_error = q.lastError().text();
            return false;
        }
        QStringList years;
        while (q.next())
            years << q.value(0).toString();
        if (!years.isEmpty())
            m_workbook.insertSheets(6, int(years.size()));
        for (int i = 0; i < years.size(); ++i) {
            const QString &y = years.at(i);
            if (progress)
                progress(7, QStringLiteral("正在上报") + y + QStringLiteral("年历史信息..."));
            const QString table = YearTable(QStringLiteral("TBLXM"), y);
            if (!fillTableSheet(6 + i, PackageLayout::historyLabel(y), table,
                                unitQueries(table, unitCode, QStringLiteral("DWBM,XMLS")), unitCode, Db::Main))
                return false;
        }
    }
    if (progress)
        progress(7, QStringLiteral("正在保存上报信息..."));
    m_workbook.setCurrentSheet(0);
    return true;
}

bool PackageWriter::buildSurvey(const QString &unitCode)
{
    // A single sheet, index 0, read from the survey database.
    m_workbook.reset();
    m_streamed.clear();
    const PackageTable t = PackageLayout::surveyTable();
    // The survey items have no SFZC column: they travel unfiltered.
    return fillTableSheet(0, t.label, t.base, unitQueries(t.base, unitCode, t.orderKey), unitCode, Db::Survey);
}

bool PackageWriter::save(const QString &archivePath, const QString &member)
{
    // In memory mode the whole workbook is serialized at once. In streaming mode CllFile::write
    // pulls the body rows from StreamedRows as it writes.
    if (!m_streaming) {
        const QByteArray bytes = m_workbook.toCll();
        return PackageArchive::write(archivePath, member, bytes, &m_error);
    }
    m_error.clear();
    StreamedRows rows(*this);
    const bool ok = PackageArchive::writeStreamed(
        archivePath, member, [this, &rows](QIODevice &out) { return CllFile::write(m_workbook, out, rows); }, &m_error);
    // Released whether or not the write succeeded, so a streamed build serves a single save.
    m_snapshot.reset();
    m_streamed.clear();
    return ok;
}

} // namespace kv
