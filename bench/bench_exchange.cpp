// Package benchmarks, ratios measured in one run:
//  - collecting packages that hold 100,000 project rows and 100,000 note rows (ten units' packages, and the
//    same rows in one package) against inserting the same rows with one prepared statement in one transaction;
//    peak memory of the collection;
//  - writing an upward package of 100,000 project rows against selecting them and writing them as plain text.
//
//   bench_exchange
#include "component/Workbook.h"
#include "core/Database.h"
#include "exchange/Collector.h"
#include "exchange/PackageArchive.h"
#include "exchange/PackageLayout.h"
#include "exchange/PackageWriter.h"
#include "support/TestInstallation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <QSqlDriver>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sqlite3.h>

using namespace kv;

namespace {

const QString kYear = QStringLiteral("2009");
const int kUnits = 10;
const int kRowsPerUnit = 10000;
const QString kParent = QStringLiteral("410100X");
const QString kProvince = QStringLiteral("410000X"); // collects the city office's package
const QString kBigUnit = QStringLiteral("410100999");

double timed(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e6;
}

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

// Resets the peak resident size to the current one, so that a later peak belongs to what runs in between.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

QString unitCode(int i)
{
    return QStringLiteral("4101%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

bool insertUnits()
{
    QSqlQuery q(Connection());
    if (!q.prepare(QStringLiteral("insert into tbldw (dwbm, dwmc, dwlx, xzqhbm, sjdwbm, dwjc) values (?,?,?,?,?,?)")))
        return false;
    auto add = [&q](const QString &code, const QString &parent) {
        q.addBindValue(code);
        q.addBindValue(QStringLiteral("单位") + code);
        q.addBindValue(code.endsWith(QLatin1Char('X')) ? QStringLiteral("1") : QStringLiteral("0"));
        q.addBindValue(QStringLiteral("410100"));
        q.addBindValue(parent);
        q.addBindValue(2);
        return q.exec();
    };
    bool ok = add(kParent, kProvince) && add(kBigUnit, kParent);
    for (int i = 0; i < kUnits; ++i)
        ok = ok && add(unitCode(i), kParent);
    return ok;
}

bool insertRows(const QString &unit, int projects, int notes)
{
    QSqlQuery p(Connection());
    QSqlQuery n(Connection());
    if (!p.prepare(QStringLiteral("insert into tblxm2009 values (?,'0',?,?,'2009-03-01',12,'修裱',?,NULL,3,?,?,0.25,"
                                  "?,0.5,NULL,'对破损严重的婚姻档案进行修裱',?,NULL,'同意立项',NULL,NULL,'同意',1.5,"
                                  "2.25,'1',NULL,'同意立项',NULL,'',?)")) ||
        !n.prepare(QStringLiteral("insert into tblbz2009 values (?,?,?)")))
        return false;
    for (int i = 1; i <= projects; ++i) {
        for (const QVariant &v : QVariantList{i, unit, QStringLiteral("第%1批婚姻档案抢救").arg(i), 100 + i % 50,
                                              1.5 + i % 10, 1.0, 1.25, 2000000 + i, QString::number(i % 300)})
            p.addBindValue(v);
        if (!p.exec())
            return false;
    }
    for (int i = 1; i <= notes; ++i) {
        n.addBindValue(2000000 + i);
        n.addBindValue(unit);
        n.addBindValue(QStringLiteral("申请理由：该批档案纸张酸化、破损严重，急需抢救修复。第%1条").arg(i));
        if (!n.exec())
            return false;
    }
    return true;
}

struct Rows
{
    QList<QVariantList> projects;
    QList<QVariantList> notes;
};

bool readRows(const QString &table, const QStringList &units, QList<QVariantList> *out)
{
    for (const QString &unit : units) {
        QSqlQuery q(Connection());
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral("select * from ") + table + QStringLiteral(" where dwbm = ?")))
            return false;
        q.addBindValue(unit);
        if (!q.exec())
            return false;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out->append(row);
        }
    }
    return true;
}

bool insertPrepared(const QString &table, const QList<QVariantList> &rows)
{
    if (rows.isEmpty())
        return true;
    QString marks;
    for (int i = 0; i < rows.first().size(); ++i)
        marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    QSqlQuery q(Connection());
    if (!q.prepare(QStringLiteral("insert into ") + table + QStringLiteral(" values (") + marks + QLatin1Char(')')))
        return false;
    for (const QVariantList &row : rows) {
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i, row.at(i));
        if (!q.exec())
            return false;
    }
    return true;
}

// The same with a statement prepared on the connection's SQLite handle, as the collection binds its rows.
bool insertDirect(const QString &table, const QList<QVariantList> &rows)
{
    if (rows.isEmpty())
        return true;
    const QVariant h = Connection().driver()->handle();
    sqlite3 *handle = *static_cast<sqlite3 *const *>(h.constData());
    QString marks;
    for (int i = 0; i < rows.first().size(); ++i)
        marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql =
        (QStringLiteral("insert into ") + table + QStringLiteral(" values (") + marks + QLatin1Char(')')).toUtf8();
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    for (const QVariantList &row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            const QVariant &v = row.at(i);
            if (v.isNull())
                sqlite3_bind_null(stmt, i + 1);
            else if (v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(stmt, i + 1, v.toDouble());
            else {
                const QString t = v.toString();
                sqlite3_bind_text16(stmt, i + 1, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
            }
        }
        ok = ok && sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return ok;
}

bool fail(const char *what)
{
    std::fprintf(stderr, "bench_exchange: %s failed: %s\n", what, qPrintable(LastDatabaseError()));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir transfer;
    QStringList units;
    for (int i = 0; i < kUnits; ++i)
        units << unitCode(i);
    Rows rows;
    QStringList unitPackages;
    const QString bigPackage = transfer.filePath(QStringLiteral("big.ws"));
    double writeMs = 0, selectTextMs = 0;
    {
        test::TestInstallation source;
        if (!source.ok())
            return fail("installation");
        {
            Transaction tx;
            if (!insertUnits() || !insertRows(kBigUnit, kRowsPerUnit * kUnits, 0))
                return fail("rows");
            for (const QString &unit : units)
                if (!insertRows(unit, kRowsPerUnit, kRowsPerUnit))
                    return fail("rows");
            if (!tx.commit())
                return fail("commit");
        }
        // Writing: the upward package of one unit with 100,000 projects, against select + plain text.
        for (int turn = 0; turn < 2; ++turn) {
            const double text = timed([&] {
                QSqlQuery q(Connection());
                q.setForwardOnly(true);
                q.prepare(QStringLiteral("select * from tblxm2009 where dwbm = ?"));
                q.addBindValue(kBigUnit);
                q.exec();
                QFile out(transfer.filePath(QStringLiteral("plain.txt")));
                out.open(QIODevice::WriteOnly);
                QByteArray line;
                const int columns = q.record().count();
                while (q.next()) {
                    line.clear();
                    for (int i = 0; i < columns; ++i) {
                        if (i)
                            line += '\t';
                        const QVariant v = q.value(i);
                        line += v.isNull() ? QByteArray("<Null>") : v.toString().toUtf8();
                    }
                    line += '\n';
                    out.write(line);
                }
            });
            const double package = timed([&] {
                Workbook book;
                PackageWriter writer(book);
                if (!writer.buildUpward(kBigUnit, kYear, false) ||
                    !writer.save(bigPackage, PackageLayout::upwardMember()))
                    std::fprintf(stderr, "write failed: %s\n", qPrintable(writer.errorString()));
            });
            selectTextMs = turn ? std::min(selectTextMs, text) : text;
            writeMs = turn ? std::min(writeMs, package) : package;
        }
        // Collecting: ten packages of 10,000 projects and 10,000 notes each, and all of them in one package.
        for (const QString &unit : units) {
            const QString path = transfer.filePath(unit + QStringLiteral(".ws"));
            Workbook book;
            PackageWriter writer(book);
            if (!writer.buildUpward(unit, kYear, false) || !writer.save(path, PackageLayout::upwardMember()))
                return fail("unit package");
            unitPackages << path;
        }
        Workbook book;
        PackageWriter writer(book);
        if (!test::Exec(QStringLiteral("delete from tblxm2009 where dwbm = ?"), {kBigUnit}) ||
            !writer.buildUpward(kParent, kYear, false) ||
            !writer.save(transfer.filePath(QStringLiteral("all.ws")), PackageLayout::upwardMember()))
            return fail("office package");
        if (!readRows(QStringLiteral("tblxm2009"), units, &rows.projects) ||
            !readRows(QStringLiteral("tblbz2009"), units, &rows.notes))
            return fail("read rows");
    }

    test::TestInstallation receiver;
    if (!receiver.ok())
        return fail("installation");
    {
        Transaction tx;
        if (!insertUnits() || !tx.commit())
            return fail("units");
    }
    auto clear = [] {
        return test::Exec(QStringLiteral("delete from tblxm2009")) &&
               test::Exec(QStringLiteral("delete from tblbz2009"));
    };
    double insertMs = 0, collectMs = 0, collectOneMs = 0;
    qint64 peakKb = 0, peakOneKb = 0, baseKb = 0;
    for (int turn = 0; turn < 2; ++turn) {
        const double insert = timed([&] {
            Transaction tx;
            if (!insertPrepared(QStringLiteral("tblxm2009"), rows.projects) ||
                !insertPrepared(QStringLiteral("tblbz2009"), rows.notes) || !tx.commit())
                fail("prepared insert");
        });
        insertMs = turn ? std::min(insertMs, insert) : insert;
        clear();
    }
    double directMs = 0;
    for (int turn = 0; turn < 2; ++turn) {
        const double direct = timed([&] {
            Transaction tx;
            if (!insertDirect(QStringLiteral("tblxm2009"), rows.projects) ||
                !insertDirect(QStringLiteral("tblbz2009"), rows.notes) || !tx.commit())
                fail("direct insert");
        });
        directMs = turn ? std::min(directMs, direct) : direct;
        clear();
    }
    // The same inserts with one transaction per unit, as a collection of one package per unit commits.
    const double perUnitMs = timed([&] {
        const qsizetype step = rows.projects.size() / kUnits;
        for (int u = 0; u < kUnits; ++u) {
            Transaction tx;
            if (!insertPrepared(QStringLiteral("tblxm2009"), rows.projects.mid(u * step, step)) ||
                !insertPrepared(QStringLiteral("tblbz2009"), rows.notes.mid(u * step, step)) || !tx.commit())
                fail("prepared insert per unit");
        }
    });
    clear();
    const qsizetype projectRows = rows.projects.size(), noteRows = rows.notes.size();
    rows = Rows();
    // Reading alone: the archives opened and their workbooks parsed.
    const double readMs = timed([&] {
        for (const QString &path : unitPackages) {
            QByteArray bytes;
            QString error;
            Workbook book;
            if (!PackageArchive::read(path, PackageLayout::upwardMember(), &bytes, &error) || !book.fromCll(bytes))
                fail("read");
        }
    });
    for (int turn = 0; turn < 2; ++turn) {
        malloc_trim(0);
        resetPeak();
        baseKb = statusKb("VmRSS:");
        CollectionOutcome outcome;
        const double collect =
            timed([&] { outcome = Collector(PackageKind::Upward, kParent).run(unitPackages, kYear, {}); });
        peakKb = std::max(peakKb, statusKb("VmHWM:"));
        if (outcome.status != CollectionOutcome::Completed)
            return fail("collection");
        collectMs = turn ? std::min(collectMs, collect) : collect;
        malloc_trim(0);
        resetPeak();
        const double one = timed([&] {
            outcome =
                Collector(PackageKind::Upward, kProvince).run({transfer.filePath(QStringLiteral("all.ws"))}, kYear, {});
        });
        peakOneKb = std::max(peakOneKb, statusKb("VmHWM:"));
        if (outcome.status != CollectionOutcome::Completed)
            return fail("office collection");
        collectOneMs = turn ? std::min(collectOneMs, one) : one;
        clear();
    }
    std::printf("rows: %lld projects, %lld notes\n", static_cast<long long>(projectRows),
                static_cast<long long>(noteRows));
    std::printf("prepared insert in one transaction:      %8.1f ms\n", insertMs);
    std::printf("  the same through the SQLite handle:    %8.1f ms\n", directMs);
    std::printf("  the same, one transaction per unit:     %8.1f ms\n", perUnitMs);
    std::printf(
        "collect %d unit packages:                %8.1f ms  ratio %.2f (limit 1.5)  peak RSS %lld MB (limit 300)\n",
        kUnits, collectMs, collectMs / insertMs, static_cast<long long>(peakKb / 1024));
    std::printf("  ratio to the insert through the SQLite handle: %.2f\n", collectMs / directMs);
    std::printf("  of which reading the packages:          %8.1f ms (process RSS before the run %lld MB)\n", readMs,
                static_cast<long long>(baseKb / 1024));
    std::printf("collect one office package (same rows):  %8.1f ms  ratio %.2f  peak RSS %lld MB\n", collectOneMs,
                collectOneMs / insertMs, static_cast<long long>(peakOneKb / 1024));
    std::printf("select 100,000 projects as plain text:   %8.1f ms\n", selectTextMs);
    std::printf("write upward package of them:            %8.1f ms  ratio %.2f (limit 2.0)\n", writeMs,
                writeMs / selectTextMs);
    return 0;
}
