// Expert review list benchmark: the provincial list of 20,000 projects in 200 units (half of them reviewed),
// filled into its template with colours, totals and summary lines, against opening its statement alone. Prints
// times and the ratio of one run (each figure the best of its turns).
//
//   bench_review
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Session.h"
#include "review/ReviewList.h"
#include "support/TestInstallation.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace kv;

namespace {

// 200 units × 100 projects gives the 20,000 rows that main's exit check expects from both the
// statement and the filled list.
constexpr int kUnits = 200;
constexpr int kProjectsPerUnit = 100;
const QString kYear = QStringLiteral("2009");

// Runs the callable the given number of turns and returns the smallest wall time in milliseconds,
// so one turn slowed by other load does not count; with zero turns it returns 1e300.
double best(int turns, const std::function<void()> &run)
{
    double fastest = 1e300;
    for (int i = 0; i < turns; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        // Nanoseconds divided by 1e6 give milliseconds, e.g. 12,345,678 ns becomes 12.3 ms.
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
    }
    return fastest;
}

// Inserts the top unit 410000X that the request in main names, then 200 lower units with 100
// projects each, all in one transaction; the first failed insert returns false before commit is
// reached.
bool makeData()
{
    Transaction transaction;
    if (!ExecuteSql(QStringLiteral("insert into tbldw(dwbm,dwmc,dwlx,xzqhbm,sjdwbm) values('410000X','省档案局','1',"
                                   "'410000','0')")))
        return false;
    for (int u = 0; u < kUnits; ++u) {
        // Codes are 4101 followed by u padded to five digits, e.g. u = 7 gives 410100007, so all
        // 200 codes differ.
        const QString unit = QStringLiteral("4101%1").arg(u, 5, 10, QLatin1Char('0'));
        if (!ExecuteSql(QStringLiteral("insert into tbldw(dwbm,dwmc,dwlx,xzqhbm,sjdwbm) values(?,?,'0','410122','0')"),
                        {unit, QStringLiteral("档案馆") + unit}))
            return false;
        for (int p = 1; p <= kProjectsPerUnit; ++p) {
            // Even project numbers carry review amounts, state and texts, odd ones null QVariants
            // and empty strings, so 10,000 of the 20,000 rows are reviewed.
            const bool reviewed = p % 2 == 0;
            // The second value is "1" for project numbers 5, 10, … 100 and "0" for the rest.
            if (!ExecuteSql(
                    QStringLiteral("insert into tblxm2009(xmls,qjbh,dwbm,xmmc,sl,zysbjf,sjsbjf,qtjf,sjhdzyjf,"
                                   "sjhdsjjf,sjhdqtjf,SFZC,SJZJSHZT,SJZJSHLY) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {p, p % 5 == 0 ? QStringLiteral("1") : QStringLiteral("0"), unit,
                     QStringLiteral("重点档案抢救项目%1").arg(p), 100 + p, 10.5, 2.25, 1.0,
                     reviewed ? QVariant(9.5) : QVariant(), reviewed ? QVariant(2.0) : QVariant(),
                     reviewed ? QVariant(1.0) : QVariant(), reviewed ? QStringLiteral("1") : QString(),
                     reviewed ? QStringLiteral("同意立项") : QString(),
                     reviewed ? QStringLiteral("项目必要，预算合理") : QString()}))
                return false;
        }
    }
    // One commit covers all 20,201 inserts (1 + 200 + 20,000).
    return transaction.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    kv::test::TestInstallation installation({kYear});
    // makeData runs only when the installation is ok; the message joins both error texts because
    // either step may have failed.
    if (!installation.ok() || !makeData()) {
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(installation.error() + LastDatabaseError()));
        return 1;
    }
    Session().CurrentYear = kYear;
    const ReviewListRequest request{ReviewKind::Provincial, QStringLiteral("410000X"), ReviewListMode::All, kYear};

    int rows = 0;
    // Opens only the list's statement and counts its records, with no workbook work.
    const double queryOnly = best(5, [&] {
        Recordset rs;
        ReviewListQuery(request).open(rs);
        rows = rs.recordCount();
    });
    int filled = 0;
    // A fresh Workbook each turn keeps turns from reusing a filled book; layout.rows reports the
    // project rows written.
    const double list = best(5, [&] {
        Workbook book;
        ReviewListLayout layout;
        FillReviewList(book, request, &layout);
        filled = layout.rows;
    });
    std::printf("projects listed: %d (statement) / %d (list)\n", rows, filled);
    std::printf("statement alone: %.1f ms\n", queryOnly);
    std::printf("review list:     %.1f ms\n", list);
    // The limit of 3 is only printed; it does not affect the exit code.
    std::printf("ratio list / statement: %.2f (limit 3)\n", list / queryOnly);
    // Exit code 0 only when both counts equal 20,000; the times never decide it.
    return rows == kUnits * kProjectsPerUnit && filled == rows ? 0 : 1;
}
