// Process statistics benchmark: "过程统计表" over 100,000 projects in 30 divisions, the whole fill (template,
// statements, rows, totals) against running its statements alone. Rounds interleaved, medians printed.
//
//   bench_process [--rounds R]
#include "BenchData.h"
#include "BenchTiming.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "reports/ProcessStatistics.h"
#include "support/TestInstallation.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace kv;
using bench::median;
using bench::timed;

namespace {

constexpr int kDivisions = 30;
constexpr int kUnitsPerDivision = 10;
constexpr int kProjects = 100000;
const QString kYear = QStringLiteral("2009");

// Thirty counties with ten units each; the projects pass the stages in turn, some of each kind, every division
// but the last with a control number.
bool makeData(QStringList *codes, QStringList *names)
{
    // Takes the first kDivisions county codes and names. They become the request's divisions in
    // main.
    if (!bench::FirstCounties(kDivisions, codes, names))
        return false;
    Transaction tx;
    QStringList units;
    for (int d = 0; d < codes->size(); ++d) {
        const QString &code = codes->at(d);
        for (int u = 0; u < kUnitsPerDivision; ++u) {
            // Unit codes append a three-digit number to the county code, from 000 to 009.
            const QString unit = code + QStringLiteral("%1").arg(u, 3, 10, QLatin1Char('0'));
            if (!ExecuteSql(QStringLiteral("insert into tbldw(dwbm,dwmc,dwlx,xzqhbm,sjdwbm) values(?,?,'0',?,'0')"),
                            {unit, QStringLiteral("档案馆") + unit, code}))
                return false;
            units << unit;
        }
        // Every division but the last gets a control number of 500 + d, so the process table also
        // meets one division without a control number.
        if (d + 1 < codes->size() &&
            !ExecuteSql(QStringLiteral("insert into tblkzs2009(xzqhbm,kzs,kzbl) values(?,?,0.5)"), {code, 500 + d}))
            return false;
    }
    QSqlQuery insert(Connection());
    insert.prepare(QStringLiteral("insert into tblxm2009(xmls,qjbh,dwbm,xmmc,sl,sjhdzyjf,sjhdsjjf,sjhdqtjf,ZJHDJF,"
                                  "ZYZZHDJF,SFZC,ZYZJSFZC,ZYSFZC) values(?,?,?,'项目',?,12.5,2,1,10,8,?,?,?)"));
    // Flag values are "1", "0" and a third, empty value.
    const QStringList flags = {QStringLiteral("1"), QStringLiteral("0"), QString()};
    // 100,000 / 300 units gives 333 projects per unit, so 99,900 rows are inserted.
    const int perUnit = kProjects / int(units.size());
    int serial = 0;
    for (const QString &unit : units)
        for (int i = 1; i <= perUnit; ++i, ++serial) {
            insert.addBindValue(i);
            insert.addBindValue(QString::number(i % 2));
            insert.addBindValue(unit);
            insert.addBindValue(100 + i % 50);
            // The three flags follow serial % 3, serial / 3 % 3 and serial / 9 % 3, so every 27
            // consecutive projects cover all 27 combinations. For example, serial 5 gives the
            // empty value, "0" and "1".
            insert.addBindValue(flags.at(serial % 3));
            insert.addBindValue(flags.at((serial / 3) % 3));
            insert.addBindValue(flags.at((serial / 9) % 3));
            if (!insert.exec())
                return false;
        }
    return tx.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // The installation is created with the 2008 and 2009 years.
    test::TestInstallation inst({QStringLiteral("2008"), QStringLiteral("2009")});
    if (!inst.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(inst.error()));
        return 1;
    }
    // The session year is set before the data is made and the table is filled.
    Session().CurrentYear = kYear;
    ProcessRequest request;
    request.templateName = ProcessStatisticsTemplate;
    request.year = kYear;
    if (!makeData(&request.divisionCodes, &request.divisionNames)) {
        std::fprintf(stderr, "data: %s\n", qPrintable(LastDatabaseError()));
        return 1;
    }
    // The files as an installation has them after its start-up: indexed and analysed.
    UpgradeSchema();

    int rounds = 7;
    const QStringList args = QCoreApplication::arguments();
    if (const int at = int(args.indexOf(QStringLiteral("--rounds"))); at > 0 && at + 1 < args.size())
        rounds = qMax(1, args.at(at + 1).toInt());
    QList<double> queriesMs, fillMs, ratios;
    int rows = 0;
    for (int round = 0; round < rounds; ++round) {
        // The statements alone are two queries per division: the control number and the process
        // figures. A failure is reported, but the round goes on.
        queriesMs << timed([&request] {
            for (const QString &code : request.divisionCodes) {
                Recordset control, figures;
                if (!ControlNumberQuery(code, kYear).open(control) || !ProcessFiguresQuery(code, kYear).open(figures))
                    std::fprintf(stderr, "statement failed for %s\n", qPrintable(code));
            }
        });
        // Each fill starts from a new workbook. `rows` keeps the last fill's row count minus one.
        fillMs << timed([&request, &rows] {
            Workbook book;
            QList<ProcessRow> divisionRows;
            QString error;
            if (!FillProcessTable(book, request, &divisionRows, &error))
                std::fprintf(stderr, "fill: %s\n", qPrintable(error));
            rows = book.rowCount(0) - 1;
        });
        // The ratio is taken per round, so both parts of a round meet the same machine load. The
        // median of these ratios decides the result.
        ratios << fillMs.last() / queriesMs.last();
    }
    const double ratio = median(ratios);
    std::printf("process statistics: %d projects, %d divisions, %d sheet rows; median of %d interleaved rounds\n",
                kProjects, kDivisions, rows, rounds);
    std::printf("  statements alone   %9.1f ms\n", median(queriesMs));
    std::printf("  whole fill         %9.1f ms\n", median(fillMs));
    std::printf("  ratio fill/statements %6.2f (goal 3)\n", ratio);
    // Returns 0 when the median ratio is at most 3, and 2 otherwise.
    return ratio <= 3.0 ? 0 : 2;
}
