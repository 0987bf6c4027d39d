// Package benchmarks, figures and ratios of one run:
//  - collecting an office's upward package of 100,000 projects and 100,000 notes (texts of 80-300 Chinese
//    characters, all different) into tables that already hold the units' rows, against deleting those rows and
//    inserting the same rows through SQLite's C interface (one connection, one prepared insert per table, one
//    transaction); rounds interleaved, the median ratio printed;
//  - writing that package against selecting its rows through the C interface and writing them as plain text;
//  - peak memory growth while writing and while collecting an office package of 200,000 projects with
//    300-character notes.
//
//   bench_exchange [--rounds R] [--big N]
#include "BenchTiming.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "exchange/Collector.h"
#include "exchange/PackageLayout.h"
#include "exchange/PackageWriter.h"
#include "support/TestInstallation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace kv;
using bench::median;
using bench::timed;

namespace {

// Each source row is written under this year: the project and note tables named tblxm2009 and
// tblbz2009 carry the same year in their names.
const QString kYear = QStringLiteral("2009");
// The office's own unit row has the province as its parent, and every generated unit has the
// office as its parent, so the upward package built for this code takes in all of them.
const QString kOffice = QStringLiteral("410100X");   // sends the package
const QString kProvince = QStringLiteral("410000X"); // collects it
// Each unit gets this many projects and as many notes, so ten units give the 100,000 rows of the
// collection figures.
constexpr int kRowsPerUnit = 10000;

// Reads one field of /proc/self/status, such as "VmRSS:   12345 kB", and returns its number in kB.
// It returns -1 when the file cannot be opened or no line starts with the key.
qint64 statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Peak resident growth of `run` in MB: the peak is reset to the current size first.
double peakGrowthMb(const std::function<void()> &run)
{
    // Hands freed heap back to the system first, so the resident size taken as the baseline is not
    // swollen by memory freed earlier.
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
    f.close();
    const qint64 before = statusKb("VmRSS:");
    run();
    // Both readings are in kB, so dividing by 1024 gives MB. If either read fails, the -1 makes
    // the figure meaningless.
    return (statusKb("VmHWM:") - before) / 1024.0;
}

// Returns false so callers can write `return fail(...)`. The message adds the last database error,
// which may come from an earlier call.
bool fail(const char *what)
{
    std::fprintf(stderr, "bench_exchange: %s failed: %s\n", what, qPrintable(LastDatabaseError()));
    return false;
}

// Texts as offices write them: phrases of the trade in varying order and length, no two alike.
class TextMaker
{
public:
    // A fixed seed makes every run produce the same sequence of texts.
    explicit TextMaker(quint32 seed) : m_rng(seed) {}
    QString text(int length)
    {
        static const QStringList phrases = {
            QStringLiteral("该批档案"),         QStringLiteral("纸张酸化"),     QStringLiteral("破损严重"),
            QStringLiteral("字迹褪色"),         QStringLiteral("急需抢救修复"), QStringLiteral("婚姻登记档案"),
            QStringLiteral("土地改革档案"),     QStringLiteral("民国时期"),     QStringLiteral("采用传统托裱工艺"),
            QStringLiteral("进行去酸处理"),     QStringLiteral("数字化扫描"),   QStringLiteral("建立目录数据库"),
            QStringLiteral("虫蛀霉变"),         QStringLiteral("粘连成块"),     QStringLiteral("库房温湿度"),
            QStringLiteral("不符合要求"),       QStringLiteral("经专家论证"),   QStringLiteral("计划分三年完成"),
            QStringLiteral("县档案馆"),         QStringLiteral("重点档案"),     QStringLiteral("缩微复制"),
            QStringLiteral("修裱加固"),         QStringLiteral("卷内文件"),     QStringLiteral("共计"),
            QStringLiteral("经费预算"),         QStringLiteral("配套资金"),     QStringLiteral("已落实"),
            QStringLiteral("申请中央财政补助"),
        };
        static const QStringList marks = {QStringLiteral("，"), QStringLiteral("。"), QStringLiteral("、"),
                                          QStringLiteral("；")};
        QString t;
        t.reserve(length + 16);
        // Each pass adds one phrase. With chance 1/3 it then adds a number from 1000 to 99998
        // followed by "卷", and with chance 1/2 a punctuation mark. Passes stop once the length is
        // reached, and the overshoot is cut off below.
        while (t.size() < length) {
            t += phrases.at(int(m_rng.bounded(quint32(phrases.size()))));
            if (m_rng.bounded(3u) == 0)
                t += QString::number(m_rng.bounded(1000u, 99999u)) + QStringLiteral("卷");
            if (m_rng.bounded(2u) == 0)
                t += marks.at(int(m_rng.bounded(quint32(marks.size()))));
        }
        t.truncate(length);
        return t;
    }
    // Both ends are inclusive. For example, between(80, 300) draws bounded(221), which gives 0 to
    // 220, so the result lies from 80 to 300.
    int between(int low, int high) { return low + int(m_rng.bounded(quint32(high - low + 1))); }

private:
    QRandomGenerator m_rng;
};

// Takes the raw sqlite3 pointer out of the driver's QVariant. This works only while the connection
// uses the SQLite driver, whose handle holds a sqlite3*.
sqlite3 *handleOf(const QSqlDatabase &connection)
{
    const QVariant h = connection.driver()->handle();
    return *static_cast<sqlite3 *const *>(h.constData());
}

QString unitCode(int i)
{
    // Numbers are counted from one and padded to five digits: i = 0 gives "410100001" and i = 9
    // gives "410100010". Every code therefore starts with 4101, which the later selections rely
    // on.
    return QStringLiteral("4101%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

bool insertUnits(int units)
{
    // A unit type of "1" is set for codes ending in X, which is only the office here. Every other
    // code gets "0".
    auto add = [](const QString &code, const QString &parent) {
        return test::Exec(
            QStringLiteral("insert into tbldw (dwbm, dwmc, dwlx, xzqhbm, sjdwbm, dwjc) values (?,?,?,?,?,?)"),
            {code, QStringLiteral("单位") + code,
             code.endsWith(QLatin1Char('X')) ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("410100"),
             parent, 2});
    };
    // The office goes in first, then the units in order. The loop stops at the first failed
    // insert.
    bool ok = add(kOffice, kProvince);
    for (int i = 0; ok && i < units; ++i)
        ok = add(unitCode(i), kOffice);
    return ok;
}

// Projects and notes of `units` units through the C interface: `noteLength` 0 draws 80-300 characters.
bool fillSource(int units, int noteLength)
{
    // Uses the connection's own handle, so these inserts join the transaction opened in
    // makeSource.
    sqlite3 *db = handleOf(Connection());
    sqlite3_stmt *project = nullptr, *note = nullptr;
    if (sqlite3_prepare_v2(db,
                           "insert into tblxm2009 values (?,'0',?,?,'2009-03-01',12,'修裱',?,NULL,3,?,?,0.25,?,0.5,"
                           "NULL,?,?,'1','同意立项',NULL,NULL,'同意',1.5,2.25,'1',NULL,'同意立项',NULL,'',?)",
                           -1, &project, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "insert into tblbz2009 values (?,?,?)", -1, &note, nullptr) != SQLITE_OK)
        return false;
    TextMaker maker(20091);
    // Binds UTF-16 text, where the byte length is two bytes per code unit. SQLITE_TRANSIENT makes
    // SQLite copy the text, which is needed because the QString is a temporary that dies after the
    // call.
    auto text = [](sqlite3_stmt *s, int i, const QString &t) {
        sqlite3_bind_text16(s, i, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
    };
    bool ok = true;
    for (int u = 0; ok && u < units; ++u) {
        const QString unit = unitCode(u);
        // Project serials run from 1 to 10,000 again in every unit, so a project row is identified
        // by its serial together with its unit code.
        for (int i = 1; ok && i <= kRowsPerUnit; ++i) {
            sqlite3_bind_int(project, 1, i);
            text(project, 2, unit);
            text(project, 3, maker.text(maker.between(12, 30)));
            sqlite3_bind_int(project, 4, 100 + i % 50);
            sqlite3_bind_double(project, 5, 1.5 + i % 10);
            sqlite3_bind_double(project, 6, 1.0 + (i % 7) * 0.125);
            sqlite3_bind_double(project, 7, 1.25);
            text(project, 8, maker.text(maker.between(80, 300)));
            // Column 9 gets 2000000 + i, the same key bound as the note's first column below,
            // which pairs each project with its note.
            sqlite3_bind_int(project, 9, 2000000 + i);
            text(project, 10, QString::number(i % 300));
            // A failed project insert ends the loops. The note step below is skipped through `ok
            // &&`.
            ok = sqlite3_step(project) == SQLITE_DONE;
            // The statement must be reset before it can be stepped again. The bindings stay in
            // place and are overwritten on the next row.
            sqlite3_reset(project);
            sqlite3_bind_int(note, 1, 2000000 + i);
            text(note, 2, unit);
            // For example, the memory phase passes 300 and gets fixed 300-character notes, while 0
            // draws a length from 80 to 300 for each note.
            text(note, 3, maker.text(noteLength > 0 ? noteLength : maker.between(80, 300)));
            ok = ok && sqlite3_step(note) == SQLITE_DONE;
            sqlite3_reset(note);
        }
    }
    sqlite3_finalize(project);
    sqlite3_finalize(note);
    return ok;
}

bool makeSource(int units, int noteLength)
{
    // All units, projects and notes go in under one transaction. The commit is reached only when
    // both steps succeed.
    Transaction tx;
    return insertUnits(units) && fillSource(units, noteLength) && tx.commit();
}

bool writeOfficePackage(const QString &path)
{
    Workbook book;
    PackageWriter writer(book);
    // Streaming mode is set before building, as in every package written by this benchmark.
    writer.setStreaming(true);
    // Builds the upward package of the office for the year and saves it with the upward member
    // layout. If either step fails, the writer's error is printed.
    if (writer.buildUpward(kOffice, kYear, false) && writer.save(path, PackageLayout::upwardMember()))
        return true;
    std::fprintf(stderr, "write failed: %s\n", qPrintable(writer.errorString()));
    return false;
}

// One value as SQLite returned it, bound back unchanged.
struct Value
{
    // The type says which of the other fields holds the value. A NULL uses none of them.
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    // Text, and any other non-numeric, non-NULL type, is kept as its raw bytes with their exact
    // length.
    std::string text;
};
using Row = std::vector<Value>;

bool readRows(sqlite3 *db, const char *table, std::vector<Row> *rows)
{
    sqlite3_stmt *s = nullptr;
    // Selects every unit row whose code starts with 4101 except the office's own row. These are
    // exactly the rows cInterfaceMerge deletes and inserts again.
    const std::string sql =
        std::string("select * from ") + table + " where dwbm like '4101%' and dwbm <> '" + kOffice.toStdString() + "'";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
        return false;
    const int columns = sqlite3_column_count(s);
    while (sqlite3_step(s) == SQLITE_ROW) {
        Row row(columns);
        for (int i = 0; i < columns; ++i) {
            row[i].type = sqlite3_column_type(s, i);
            if (row[i].type == SQLITE_INTEGER)
                row[i].integer = sqlite3_column_int64(s, i);
            else if (row[i].type == SQLITE_FLOAT)
                row[i].real = sqlite3_column_double(s, i);
            else if (row[i].type != SQLITE_NULL)
                row[i].text.assign(reinterpret_cast<const char *>(sqlite3_column_text(s, i)),
                                   size_t(sqlite3_column_bytes(s, i)));
        }
        // Rows are appended, so `rows` should start empty for each table.
        rows->push_back(std::move(row));
    }
    // sqlite3_finalize reports the error of the last step, so a step that failed partway returns
    // false here.
    return sqlite3_finalize(s) == SQLITE_OK;
}

bool run(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The physical limit of a collection: on a connection of its own, one transaction that deletes the units' rows
// and inserts the rows again with one prepared statement per table.
bool cInterfaceMerge(const QString &file, const QStringList &units, const std::vector<Row> &projects,
                     const std::vector<Row> &notes)
{
    sqlite3 *db = nullptr;
    // Opens the receiver's file read-write without the create flag, so the file must already
    // exist. This is a second connection, separate from the application's.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    // Once `ok` turns false, every later prepare, step and the commit are skipped through `ok &&`.
    bool ok = run(db, "begin");
    // Projects are handled before notes. Each table deletes the units' rows first and then inserts
    // its rows.
    for (const char *table : {"tblxm2009", "tblbz2009"}) {
        sqlite3_stmt *del = nullptr;
        ok = ok && sqlite3_prepare_v2(db, (std::string("delete from ") + table + " where dwbm = ?").c_str(), -1, &del,
                                      nullptr) == SQLITE_OK;
        for (const QString &unit : units) {
            const QByteArray u = unit.toUtf8();
            sqlite3_bind_text(del, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            ok = ok && sqlite3_step(del) == SQLITE_DONE;
            sqlite3_reset(del);
        }
        sqlite3_finalize(del);
        // The rows follow the table: projects for tblxm2009 and notes for the other table.
        const std::vector<Row> &rows = qstrcmp(table, "tblxm2009") == 0 ? projects : notes;
        std::string sql = std::string("insert into ") + table + " values (";
        // There is one placeholder per column of the first row. For example, three columns give
        // "insert into tblbz2009 values (?,?,?)".
        for (size_t i = 0; i < rows.front().size(); ++i)
            sql += i ? ",?" : "?";
        sql += ")";
        sqlite3_stmt *ins = nullptr;
        ok = ok && sqlite3_prepare_v2(db, sql.c_str(), -1, &ins, nullptr) == SQLITE_OK;
        for (size_t r = 0; ok && r < rows.size(); ++r) {
            for (size_t i = 0; i < rows[r].size(); ++i) {
                const Value &v = rows[r][i];
                const int at = int(i) + 1;
                if (v.type == SQLITE_INTEGER)
                    sqlite3_bind_int64(ins, at, v.integer);
                else if (v.type == SQLITE_FLOAT)
                    sqlite3_bind_double(ins, at, v.real);
                else if (v.type == SQLITE_NULL)
                    sqlite3_bind_null(ins, at);
                else
                    sqlite3_bind_text(ins, at, v.text.data(), int(v.text.size()), SQLITE_STATIC);
            }
            ok = sqlite3_step(ins) == SQLITE_DONE;
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
    }
    // The commit runs only if every step succeeded. The connection is closed in either case.
    ok = ok && run(db, "commit");
    sqlite3_close(db);
    return ok;
}

// Writing's baseline: the same rows selected through the C interface and written as tab-separated text.
double selectAsText(sqlite3 *db, const QString &path)
{
    // The returned milliseconds come from timed. If the output file cannot be opened or a
    // statement fails, the lambda returns early and the time so far is still reported.
    return timed([&] {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return;
        // These six tables are selected whole for the 4101 codes, including the office's own row,
        // as the text counterpart of the package.
        for (const char *table :
             {"tbldw", "tblxm2009", "tblly2009", "tbltjdashyj2009", "tbltjczshyj2009", "tblbz2009"}) {
            sqlite3_stmt *s = nullptr;
            if (sqlite3_prepare_v2(db, (std::string("select * from ") + table + " where dwbm like '4101%'").c_str(), -1,
                                   &s, nullptr) != SQLITE_OK)
                return;
            const int columns = sqlite3_column_count(s);
            QByteArray line;
            while (sqlite3_step(s) == SQLITE_ROW) {
                line.clear();
                for (int i = 0; i < columns; ++i) {
                    if (i)
                        line += '\t';
                    const unsigned char *t = sqlite3_column_text(s, i);
                    // sqlite3_column_text converts numbers to text. It returns null only for NULL
                    // values, which are written as "<Null>".
                    line += t ? QByteArray(reinterpret_cast<const char *>(t), sqlite3_column_bytes(s, i))
                              : QByteArray("<Null>");
                }
                line += '\n';
                out.write(line);
            }
            sqlite3_finalize(s);
        }
    });
}

// Index 0 is the program name, so a match must come later and be followed by a value. A value that
// is not a number, or is below 1, becomes 1: "--rounds 0" gives 1 round.
int argument(const QString &name, int fallback)
{
    const QStringList args = QCoreApplication::arguments();
    const int at = int(args.indexOf(name));
    return at > 0 && at + 1 < args.size() ? qMax(1, args.at(at + 1).toInt()) : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argument(QStringLiteral("--rounds"), 3);
    const int bigProjects = argument(QStringLiteral("--big"), 200000);
    // The temporary directory holds the written packages and the text output for the whole run.
    QTemporaryDir transfer;
    const QString office = transfer.filePath(QStringLiteral("office.ws"));
    const QString plain = transfer.filePath(QStringLiteral("plain.txt"));
    // Ten units of 10,000 rows give the 100,000 projects and notes of the collection figures.
    constexpr int kUnits = 10;
    QStringList units;
    for (int i = 0; i < kUnits; ++i)
        units << unitCode(i);

    // 1. Collection time: the office package of 100,000 projects and notes.
    std::vector<Row> projects, notes;
    // Every round measures the text baseline first and then the package write. The ratio of the
    // pair is stored per round, so the median is taken over ratios rather than computed as a ratio
    // of medians.
    QList<double> writeMs, textMs, writeRatios;
    {
        // The source installation exists only within this block. The rows read from it are kept in
        // memory, so the C-interface merge can insert them into the receiver later.
        test::TestInstallation source;
        if (!source.ok() || !makeSource(kUnits, 0))
            return fail("source");
        sqlite3 *db = handleOf(Connection());
        if (!readRows(db, "tblxm2009", &projects) || !readRows(db, "tblbz2009", &notes))
            return fail("reading rows");
        for (int r = 0; r < rounds; ++r) {
            textMs << selectAsText(db, plain);
            writeMs << timed([&] { writeOfficePackage(office); });
            writeRatios << writeMs.last() / textMs.last();
        }
    }
    // The receiver holds only the unit rows at first. The first collection below fills its tables,
    // so every timed collection replaces existing rows.
    test::TestInstallation receiver;
    if (!receiver.ok() || !insertUnits(kUnits))
        return fail("receiver");
    // The tables hold the units' rows already, as after last year's collection.
    if (Collector(PackageKind::Upward, kProvince).run({office}, kYear, {}).status != CollectionOutcome::Completed)
        return fail("first collection");
    const QString receiverFile = MainDatabasePath();
    QList<double> collectMs, cMs, ratios;
    // The merge and the collection alternate within each round. Both replace the same units' rows,
    // so each starts from tables in the same state.
    for (int r = 0; r < rounds; ++r) {
        cMs << timed([&] {
            if (!cInterfaceMerge(receiverFile, units, projects, notes))
                fail("C-interface merge");
        });
        CollectionOutcome outcome;
        collectMs << timed([&] { outcome = Collector(PackageKind::Upward, kProvince).run({office}, kYear, {}); });
        if (outcome.status != CollectionOutcome::Completed)
            return fail("collection");
        ratios << collectMs.last() / cMs.last();
    }
    // The counts are taken after the last round's collection, so they show what the receiver
    // holds.
    const int projectRows = QueryValue(QStringLiteral("select count(*) from tblxm2009")).toInt();
    const int noteRows = QueryValue(QStringLiteral("select count(*) from tblbz2009")).toInt();
    // The copied rows are released before the memory phase.
    projects = {};
    notes = {};

    const double ratio = median(ratios);
    std::printf("office package: %d projects, %d notes (texts of 80-300 characters); median of %d interleaved "
                "rounds\n",
                projectRows, noteRows, rounds);
    std::printf("  C interface: delete the units' rows + insert, one transaction  %8.1f ms\n", median(cMs));
    std::printf("  collection into tables holding the units' rows                 %8.1f ms\n", median(collectMs));
    std::printf("  ratio collection / C interface  %.2f (goal 1.5)\n", ratio);
    std::printf("  select as plain text (C interface) %8.1f ms, write the package %8.1f ms, ratio %.2f\n",
                median(textMs), median(writeMs), median(writeRatios));
    std::fflush(stdout);

    // 2. Memory: an office package of `bigProjects` projects with 300-character notes, written and collected.
    double writeGrowth = 0, collectGrowth = 0;
    const QString big = transfer.filePath(QStringLiteral("big.ws"));
    // The project count is rounded up to whole units: 200,000 gives 20 units, and 150,001 gives 16
    // units and so 160,000 projects.
    const int bigUnits = (bigProjects + kRowsPerUnit - 1) / kRowsPerUnit;
    {
        test::TestInstallation source;
        if (!source.ok() || !makeSource(bigUnits, 300))
            return fail("big source");
        // The write is measured inside the source installation, which is torn down before the
        // collection below.
        writeGrowth = peakGrowthMb([&] { writeOfficePackage(big); });
    }
    {
        test::TestInstallation bigReceiver;
        if (!bigReceiver.ok() || !insertUnits(bigUnits))
            return fail("big receiver");
        CollectionOutcome outcome;
        // This collection goes into a receiver that holds only the unit rows.
        collectGrowth =
            peakGrowthMb([&] { outcome = Collector(PackageKind::Upward, kProvince).run({big}, kYear, {}); });
        if (outcome.status != CollectionOutcome::Completed) {
            // Prints the error of the first file if the outcome lists any files, and an empty line
            // otherwise.
            std::fprintf(stderr, "%s\n", qPrintable(outcome.files.isEmpty() ? QString() : outcome.files.first().error));
            return fail("big collection");
        }
    }

    std::printf("office package of %d projects with 300-character notes (%.1f MB on disk)\n", bigUnits * kRowsPerUnit,
                QFileInfo(big).size() / 1048576.0);
    std::printf("  peak memory growth writing    %8.1f MB (goal 100)\n", writeGrowth);
    std::printf("  peak memory growth collecting %8.1f MB (goal 100)\n", collectGrowth);
    // Returns 0 only if all three goals are met, and 2 otherwise.
    return ratio <= 1.5 && writeGrowth <= 100 && collectGrowth <= 100 ? 0 : 2;
}
