/*
 * Reads whole tables of an Access file through libmdb and turns them into the legacy unit, cell
 * and memo records. The file is checked and opened on first use, either by open() or lazily by
 * readTable(). The handle is kept in m_handle and closed by the destructor. Each public reader
 * names its table and columns and receives every row as a list of QVariants in that column order.
 * It then converts the fields with toInt, toNumber and toText.
 */
#include "exchange/MdbLegacy2006Source.h"

#include "exchange/DatabaseFiles.h"

#include <QFile>
#include <QFileInfo>

#include <mdbtools.h>
#include <vector>

namespace kv {

namespace {

// Memos can be long: every bound column gets a buffer of this size.
constexpr size_t kBindSize = 256 * 1024;

// m_handle is held as void* so the header needs no libmdb types; this is the one cast back.
MdbHandle *handle(void *h)
{
    return static_cast<MdbHandle *>(h);
}

// Fields arrive as text: " 12 " gives 12, while a null field or a text that is not an integer
// gives 0.
int toInt(const QVariant &v)
{
    return v.isNull() ? 0 : v.toString().trimmed().toInt();
}

QString toText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

QVariant toNumber(const QVariant &v)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

} // namespace

MdbLegacy2006Source::MdbLegacy2006Source(const QString &path) : m_path(path) {}

MdbLegacy2006Source::~MdbLegacy2006Source()
{
    if (m_handle)
        mdb_close(handle(m_handle));
}

// These checks run before libmdb sees the file. m_handle is set only on success, so after a failed
// open a later readTable() tries again.
bool MdbLegacy2006Source::open()
{
    const QFileInfo info(m_path);
    if (!info.isFile()) {
        m_error = QStringLiteral("文件不存在：") + m_path;
        return false;
    }
    if (info.size() == 0) {
        m_error = QStringLiteral("文件为空：") + m_path;
        return false;
    }
    // libmdb is handed only files that name the Access engine in their header.
    if (DatabaseFiles::fileKind(m_path) != DatabaseFiles::FileKind::Access) {
        m_error = QStringLiteral("不是Access数据库文件：") + m_path;
        return false;
    }
    MdbHandle *mdb = mdb_open(QFile::encodeName(m_path).constData(), MDB_NOFLAGS);
    if (!mdb) {
        m_error = QStringLiteral("无法打开Access数据库文件：") + m_path;
        return false;
    }
    mdb_set_bind_size(mdb, kBindSize);
    // Date columns then come back as text in year-month-day hour:minute:second form.
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    m_handle = mdb;
    return true;
}

bool MdbLegacy2006Source::readTable(const char *table, const QStringList &columns, QList<QVariantList> &rows)
{
    rows.clear();
    if (!m_handle && !open())
        return false;
    MdbHandle *mdb = handle(m_handle);
    // The catalog is read again on each call, before the table is looked up by name.
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        m_error = QStringLiteral("无法读取数据库目录：") + m_path;
        return false;
    }
    QByteArray name(table);
    MdbTableDef *def = mdb_read_table_by_name(mdb, name.data(), MDB_TABLE);
    if (!def) {
        m_error = QStringLiteral("数据库中没有表 ") + QLatin1String(table);
        return false;
    }
    mdb_read_columns(def);
    mdb_rewind_table(def);
    const int count = int(columns.size());
    // There is one buffer per requested column, one byte longer than the bind size; lengths
    // receives each field's length for every fetched row.
    std::vector<std::vector<char>> buffers(size_t(count), std::vector<char>(kBindSize + 1));
    std::vector<int> lengths(size_t(count), 0);
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        int number = -1;
        // Names match without regard to case, and the loop does not stop at a match, so the last
        // matching column wins; libmdb numbers bound columns from 1, hence j + 1.
        for (unsigned j = 0; j < def->num_cols; ++j) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, j));
            if (columns.at(i).compare(QString::fromUtf8(col->name), Qt::CaseInsensitive) == 0)
                number = int(j) + 1;
        }
        // A missing column ends the binding and skips the fetch loop, but the table definition is
        // still freed below.
        if (number < 0) {
            m_error = QStringLiteral("表 %1 中没有列 %2").arg(QLatin1String(table), columns.at(i));
            ok = false;
        } else {
            mdb_bind_column(def, number, buffers[size_t(i)].data(), &lengths[size_t(i)]);
        }
    }
    // Each row follows the order of `columns`, so callers index r.at(i) by their own list.
    while (ok && mdb_fetch_row(def)) {
        QVariantList row;
        for (int i = 0; i < count; ++i) {
            // The length is clamped to the buffer size before the bytes are decoded as UTF-8.
            const int length = lengths[size_t(i)];
            // libmdb leaves the length 0 for a null field.
            row << (length > 0 ? QVariant(QString::fromUtf8(buffers[size_t(i)].data(), qMin<int>(length, kBindSize)))
                               : QVariant());
        }
        rows << row;
    }
    mdb_free_tabledef(def);
    return ok;
}

bool MdbLegacy2006Source::units(QStringList &unitIds)
{
    QList<QVariantList> rows;
    if (!readTable("unit", {QStringLiteral("unitid")}, rows))
        return false;
    unitIds.clear();
    // Unit ids are trimmed here and in every reader, so ids read from different tables compare
    // alike despite padding.
    for (const QVariantList &r : std::as_const(rows))
        unitIds << toText(r.at(0)).trimmed();
    return true;
}

bool MdbLegacy2006Source::unitInfos(QList<Legacy2006UnitInfo> &out)
{
    QList<QVariantList> rows;
    if (!readTable("unitextinfo", {QStringLiteral("unitid"), QStringLiteral("param4")}, rows))
        return false;
    out.clear();
    for (const QVariantList &r : std::as_const(rows))
        out << Legacy2006UnitInfo{toText(r.at(0)).trimmed(), r.at(1)};
    return true;
}

bool MdbLegacy2006Source::cells(QList<Legacy2006Cell> &out)
{
    QList<QVariantList> rows;
    if (!readTable("reportdata",
                   {QStringLiteral("unitid"), QStringLiteral("sheetid"), QStringLiteral("datavalue"),
                    QStringLiteral("textvalue"), QStringLiteral("rowpos"), QStringLiteral("colpos")},
                   rows))
        return false;
    out.clear();
    // datavalue becomes a number or null, while textvalue is passed on as read.
    for (const QVariantList &r : std::as_const(rows))
        out << Legacy2006Cell{
            toText(r.at(0)).trimmed(), toInt(r.at(1)), toNumber(r.at(2)), r.at(3), toInt(r.at(4)), toInt(r.at(5))};
    return true;
}

bool MdbLegacy2006Source::memos(QList<Legacy2006Memo> &out)
{
    QList<QVariantList> rows;
    if (!readTable(
            "reportmemo",
            {QStringLiteral("unitid"), QStringLiteral("sheetid"), QStringLiteral("pid"), QStringLiteral("memoinfo")},
            rows))
        return false;
    out.clear();
    for (const QVariantList &r : std::as_const(rows))
        out << Legacy2006Memo{toText(r.at(0)).trimmed(), toInt(r.at(1)), toText(r.at(2)).trimmed(), r.at(3)};
    return true;
}

} // namespace kv
