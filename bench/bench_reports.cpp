// Template engine benchmark: the statistical fill of 100,000 projects in 30 divisions against running its
// queries alone, and the detail list of 5,000 projects against 500. Prints times and ratios of one run; the
// compared figures are measured in turns and each is the best of its turns.
//
//   bench_reports
#include "BenchTiming.h"
#include "ReportFixtures.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "reports/ReportTemplate.h"
#include "reports/StatisticalFill.h"
#include "reports/UnitTableFill.h"
#include "support/TestInstallation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace kv;
using bench::timed;

namespace {

const QString kYear = QStringLiteral("2009");

// One unit per division, `perUnit` rescue projects each, in one transaction.
bool insertProjects(const QStringList &units, int perUnit)
{
    Transaction tx;
    QSqlQuery insert(Connection());
    // The table name comes from YearTable for the benchmark year. Every project has its qjbh fixed
    // at '0', its method fixed at 修裱, ZYSFZC fixed at '1' and sszq fixed at 2.
    if (!insert.prepare(QStringLiteral("insert into %1(xmls,qjbh,dwbm,xmmc,qjfs,sl,zysbjf,sjsbjf,qtjf,qjgznrjj,"
                                       "ZYZZHDJF,ZYSFZC,sszq) values(?,'0',?,?,'修裱',?,?,?,?,?,?,'1',2)")
                            .arg(YearTable(QStringLiteral("tblxm"), kYear))))
        return false;
    for (const QString &unit : units) {
        for (int i = 1; i <= perUnit; ++i) {
            insert.addBindValue(i);
            insert.addBindValue(unit);
            insert.addBindValue(QStringLiteral("第%1批婚姻档案抢救").arg(i));
            insert.addBindValue(100 + i % 50);
            insert.addBindValue(1.5);
            insert.addBindValue(1.0);
            insert.addBindValue(0.25);
            insert.addBindValue(QStringLiteral("对破损严重的婚姻档案进行修裱"));
            // The bound value for ZYZZHDJF is NULL for every seventh project (i % 7 == 0) and 1.2
            // for all others.
            insert.addBindValue(i % 7 ? QVariant(1.2) : QVariant());
            if (!insert.exec())
                return false;
        }
    }
    return tx.commit();
}

QPair<QStringList, QStringList> counties(int count)
{
    Recordset rs;
    // Selects county codes that do not end in 00 and have jhdl 0, in code order. The loop takes
    // the first `count` of them.
    OpenRecordset(rs, QStringLiteral("select xzqhbm,xzqhmc from tblxzqh where xzqhbm not like '%00' and jhdl=0 "
                                     "order by xzqhbm"));
    QStringList codes;
    QStringList names;
    for (rs.moveFirst(); !rs.eof() && codes.size() < count; rs.moveNext()) {
        codes << rs.text(QStringLiteral("xzqhbm"));
        names << rs.text(QStringLiteral("xzqhmc"));
    }
    return {codes, names};
}

bool statisticalBenchmark()
{
    test::TestInstallation inst;
    if (!inst.ok() || !test::SaveStatisticsTemplate())
        return false;
    // Thirty counties with one unit each, coded as the county code plus "001".
    const auto [codes, names] = counties(30);
    QStringList units;
    for (const QString &code : codes) {
        units << code + QStringLiteral("001");
        test::InsertUnit(units.last(), QStringLiteral("档案馆") + code, code);
    }
    // 100,000 / 30 gives 3,333 projects per unit, 99,990 in all. The benchmark stops early unless
    // exactly 30 counties were found.
    const int perUnit = 100000 / int(codes.size());
    if (codes.size() != 30 || !insertProjects(units, perUnit))
        return false;
    const StatisticalReport report = test::ProjectStatistics(kYear, codes, names);

    // Queries alone and the whole fill take turns, so both meet the same load of the machine.
    Workbook wb;
    int records = 0;
    int code = -1;
    // Both start at 1e300, so the first turn always sets them and each later turn can only lower
    // them.
    double queries = 1e300;
    double fill = 1e300;
    for (int round = 0; round < 3; ++round) {
        // The queries alone run the report's query once for each division and count the records
        // they return.
        queries = std::min(queries, timed([&] {
                               records = 0;
                               for (const QString &division : codes) {
                                   Recordset rs;
                                   report.query(division, DivisionPrefixLength(division), kYear).open(rs);
                                   records += rs.recordCount();
                               }
                           }));
        // Every fill reuses the same workbook. The sheet rows are counted after the last one.
        fill = std::min(fill, timed([&] { code = FillStatistical(wb, report); }));
    }
    int rows = 0;
    for (int s = 0; s < wb.sheetCount(); ++s)
        rows += wb.rowCount(s);
    std::printf("statistical fill: %d records in %d divisions (%d sheet rows), result %d\n", records, int(codes.size()),
                rows, code);
    std::printf("  queries alone %.1f ms, whole fill %.1f ms, ratio %.2f (limit 3)\n", queries, fill, fill / queries);
    // Passes only if the fill reports StatisticalFilled and is at most three times slower than its
    // queries.
    return code == StatisticalFilled && fill / queries <= 3;
}

bool detailBenchmark()
{
    test::TestInstallation inst;
    if (!inst.ok() || !test::SaveDetailTemplate())
        return false;
    // The two units lie in different districts, so each report's list holds only its own unit's
    // projects.
    const QString small = QStringLiteral("410102001");
    const QString large = QStringLiteral("410103001");
    test::InsertUnit(small, QStringLiteral("中原区档案馆"), QStringLiteral("410102"));
    test::InsertUnit(large, QStringLiteral("二七区档案馆"), QStringLiteral("410103"));
    if (!insertProjects({small}, 500) || !insertProjects({large}, 5000))
        return false;
    Workbook wb;
    const DetailListReport smallReport = test::RescueDetailReport(small, kYear);
    const DetailListReport largeReport = test::RescueDetailReport(large, kYear);
    Recordset smallList;
    Recordset largeList;
    // The lists opened in advance let the third measurement time the sheet work without its query.
    smallReport.list.open(smallList);
    largeReport.list.open(largeList);
    // The two sizes take turns, so both meet the same load of the machine.
    double whole[2] = {1e300, 1e300};
    double query[2] = {1e300, 1e300};
    double engine[2] = {1e300, 1e300};
    // Each size takes three measurements per round. The best of seven rounds is kept for each.
    for (int round = 0; round < 7; ++round) {
        for (int size = 0; size < 2; ++size) {
            const DetailListReport &report = size ? largeReport : smallReport;
            const Recordset &list = size ? largeList : smallList;
            whole[size] = std::min(whole[size], timed([&] {
                                       ReportTemplate::open(wb, test::DetailTemplate, TemplateStyle::UnitTable);
                                       FillDetailList(wb, report);
                                   }));
            query[size] = std::min(query[size], timed([&] {
                                       Recordset rs;
                                       report.list.open(rs);
                                   }));
            engine[size] = std::min(engine[size], timed([&] {
                                        ReportTemplate::open(wb, test::DetailTemplate, TemplateStyle::UnitTable);
                                        FillDetailList(wb, report, list);
                                    }));
        }
    }
    std::printf("detail list (best of 7), 500 and 5000 projects:\n");
    std::printf("  whole fill with its query  %7.1f ms %7.1f ms  ratio %.2f (limit 12; linear is 10)\n", whole[0],
                whole[1], whole[1] / whole[0]);
    std::printf("  the list query alone       %7.1f ms %7.1f ms  ratio %.2f\n", query[0], query[1],
                query[1] / query[0]);
    std::printf("  the sheet work alone       %7.1f ms %7.1f ms  ratio %.2f\n", engine[0], engine[1],
                engine[1] / engine[0]);
    // The last fill in each round is the large report's sheet-only fill, so the workbook should
    // hold the template's rows minus one plus 5,000 rows. It also passes only if the whole fill
    // scales at most twelvefold.
    return wb.rowCount(0) == test::DetailTemplateRows - 1 + 5000 && whole[1] / whole[0] <= 12;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is set unconditionally here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both benchmarks run even if the first fails. The exit code is 0 only when both stay within
    // their limits.
    const bool statistical = statisticalBenchmark();
    const bool detail = detailBenchmark();
    std::printf("%s\n", statistical && detail ? "within limits" : "OUT OF LIMITS");
    return statistical && detail ? 0 : 1;
}
