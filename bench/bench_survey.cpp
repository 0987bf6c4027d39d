// Survey statistics benchmark: the quantity statistics of 100,000 survey items in 30 divisions, with linked
// approved projects, against the same statements run by the sqlite3 tool on the same (indexed, analysed) files,
// and against running them in process alone. Rounds interleaved, medians printed.
//
//   bench_survey [--rounds R]
#include "BenchData.h"
#include "BenchTiming.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "support/TestInstallation.h"
#include "survey/SurveyStatistics.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace kv;
using bench::median;
using bench::timed;

namespace {

// 30 divisions × 10 units give the 300 units over which makeData spreads kItems.
constexpr int kDivisions = 30;
constexpr int kUnitsPerDivision = 10;
constexpr int kItems = 100000;
const QString kYear = QStringLiteral("2009");

// Wraps text in single quotes and doubles each inner quote, e.g. a'b becomes 'a''b', so values can
// be written into the script as SQL literals.
QString quoted(const QString &text)
{
    // The copy is needed because replace changes its string in place and text is const.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The statistics' statements with their values written in, for the sqlite3 tool: the survey items, the
// achievements through the views, the units of every division; the rows go to /dev/null.
QString toolScript(const SurveyStatisticsRequest &request)
{
    // Rows go to /dev/null so the tool spends no time printing, and the survey database is
    // attached under the schema name kSurveySchema so the statements can reach its tables.
    QStringList lines = {
        QStringLiteral(".output /dev/null"),
        QStringLiteral("ATTACH DATABASE %1 AS %2;").arg(quoted(SurveyDatabasePath()), QLatin1String(kSurveySchema))};
    // A semicolon is added to any view statement lacking one, since the sqlite3 shell runs a
    // statement only once it is terminated.
    for (const QString &view : ViewStatements())
        lines << view.trimmed() + (view.trimmed().endsWith(QLatin1Char(';')) ? QString() : QStringLiteral(";"));
    // The year is written in as an integer, e.g. request.year "2009" gives ND<=2009.
    lines << QStringLiteral(
                 "select XMLS as xmls1,QJBH as qjbh1,DWBM as dwbm1,XMMC as xmmc1, DAZL as zlsl1,YNQJSL as ynqjsl1,"
                 "YIQJSL as yiqjsl1,DQJSL as dqjsl1, ZYSBJF+SJSBJF+QTJF as hejf1, ZYSBJF as zyjf1, SJSBJF as sjjf1, "
                 "QTJF as qtjf1, ND as nd1 from dak.tblxm where ND<=%1 order by DWBM,qjbh,xmls;")
                 .arg(request.year.toInt())
          << QStringLiteral(
                 "select a.dwbm as dwbm, trim(a.toqcid) as toqcid, sum(a.sl) as yiqjsl1, "
                 "sum(coalesce(a.ZYZZHDJF,0))+sum(coalesce(a.SJHDSJJF,0))+sum(coalesce(a.SJHDQTJF,0)) as hejf1, "
                 "sum(a.ZYZZHDJF) as zyjf1, sum(a.SJHDSJJF) as sjjf1, sum(a.SJHDQTJF) as qtjf1 "
                 "from alldata a where (a.zyzzshzt = '同意立项' or a.zyzzshzt = '同意调整后立项') "
                 "group by a.dwbm, trim(a.toqcid);");
    for (const QString &code : request.divisionCodes) {
        // DivisionPrefixLength decides how many leading characters of xzqhbm must match, e.g. a
        // length of 4 compares substr(a.xzqhbm, 1, 4) with the first four characters of code.
        const int length = DivisionPrefixLength(code);
        lines << QStringLiteral("select a.DWBM as DWBM, a.DWMC as DWMC from tbldw a, tblxzqh b "
                                "where a.xzqhbm=b.xzqhbm and substr(a.xzqhbm, 1, %1)=%2 "
                                "and b.JHDL=(select jhdl from tblxzqh where xzqhbm=%3) order by a.dwbm;")
                     .arg(length)
                     .arg(quoted(code.left(length)), quoted(code));
    }
    // The trailing newline ends the last statement's line before the tool reaches end of input.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Starts sqlite3 on the main database with the script as standard input and returns the elapsed
// milliseconds, process start-up included; returns -1 when the tool runs past 600,000 ms or exits
// non-zero. Its errors go to this process's stderr.
double runTool(const QString &scriptPath)
{
    QProcess tool;
    tool.setStandardInputFile(scriptPath);
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    // sqlite3 has to be found on the PATH.
    tool.start(QStringLiteral("sqlite3"), {MainDatabasePath()});
    if (!tool.waitForFinished(600000) || tool.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

// Takes the first 30 counties into codes and names, adds ten units to each, writes the survey
// items into the survey database and linked projects into the main one, then builds the views; any
// failed step returns false.
bool makeData(QStringList *codes, QStringList *names)
{
    if (!bench::FirstCounties(kDivisions, codes, names))
        return false;
    QStringList units;
    for (const QString &code : *codes)
        for (int u = 0; u < kUnitsPerDivision; ++u) {
            // A unit code is the county code plus two digits, e.g. u = 3 appends "03".
            const QString unit = code + QStringLiteral("%1").arg(u, 2, 10, QLatin1Char('0'));
            if (!ExecuteSql(QStringLiteral("insert into tbldw(dwbm,dwmc,dwlx,xzqhbm,sjdwbm) values(?,?,'0',?,'0')"),
                            {unit, QStringLiteral("档案馆") + unit, code}))
                return false;
            units << unit;
        }
    // Rounds up: 100,000 / 300 = 333, plus 1 is 334 per unit. The written counter stops at exactly
    // kItems, so 299 units get 334 items each (99,866) and the last unit gets 134.
    const int perUnit = kItems / int(units.size()) + 1;
    {
        // The items have their own survey-database transaction, committed before the main-database
        // transaction below starts.
        Transaction tx(Db::Survey);
        QSqlQuery insert(Connection(Db::Survey));
        insert.prepare(QStringLiteral("insert into tblxm(xmls,qjbh,dwbm,xmmc,DAZL,YNQJSL,YIQJSL,DQJSL,ZYSBJF,SJSBJF,"
                                      "QTJF,nd) values(?,'0',?,?,?,?,?,?,1.5,2,0.5,2008)"));
        int written = 0;
        for (const QString &unit : units)
            for (int i = 1; i <= perUnit && written < kItems; ++i, ++written) {
                insert.addBindValue(i);
                insert.addBindValue(unit);
                insert.addBindValue(QStringLiteral("第%1类重点档案").arg(i));
                insert.addBindValue(1000 + i);
                insert.addBindValue(600);
                insert.addBindValue(200);
                insert.addBindValue(400);
                if (!insert.exec())
                    return false;
            }
        if (!tx.commit())
            return false;
    }
    // Every third item has a linked project, approved or adjusted or refused in turn.
    Transaction tx;
    QSqlQuery insert(Connection());
    insert.prepare(QStringLiteral("insert into tblxm2009(xmls,qjbh,dwbm,xmmc,qjfs,sl,sjhdsjjf,sjhdqtjf,ZYZZHDJF,"
                                  "ZYZZSHZT,TOQCID) values(?,'0',?,'抢救项目','修复',120,2,1,8,?,?)"));
    const QStringList states = {QStringLiteral("同意立项"), QStringLiteral("同意调整后立项"),
                                QStringLiteral("不予立项")};
    // Every unit gets projects for i = 1, 4, 7, … 334, which is 112 per unit. The state cycles
    // with (i / 3) % 3: i = 1 gives index 0, i = 4 gives 1, i = 7 gives 2 and i = 10 gives 0
    // again.
    for (const QString &unit : units)
        for (int i = 1; i <= perUnit; i += 3) {
            insert.addBindValue(i);
            insert.addBindValue(unit);
            insert.addBindValue(states.at((i / 3) % 3));
            // TOQCID holds the item number as text, e.g. "4", which the achievement statement
            // groups by after trim.
            insert.addBindValue(QString::number(i));
            if (!insert.exec())
                return false;
        }
    // The views are built only after the commit succeeds, in the WithDivision shape.
    return tx.commit() && BuildViews(AllDataShape::WithDivision);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Both years are installed: the items carry nd 2008 while the request runs for 2009, and the
    // item statement takes ND<=year.
    test::TestInstallation inst({QStringLiteral("2008"), QStringLiteral("2009")});
    if (!inst.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(inst.error()));
        return 1;
    }
    SurveyStatisticsRequest request;
    request.year = kYear;
    if (!makeData(&request.divisionCodes, &request.divisionNames)) {
        std::fprintf(stderr, "data: %s\n", qPrintable(LastDatabaseError()));
        return 1;
    }

    // The files as an installation has them after its start-up: indexed and analysed.
    UpgradeSchema();
    // The process id in the file name keeps runs started at the same time from sharing one script.
    const QString script =
        QDir::temp().filePath(QStringLiteral("bench_survey_%1.sql").arg(QCoreApplication::applicationPid()));
    {
        QFile out(script);
        if (!out.open(QIODevice::WriteOnly) || out.write(toolScript(request).toUtf8()) < 0)
            return 1;
    }
    int rounds = 5;
    const QStringList args = QCoreApplication::arguments();
    // --rounds is used only when a value follows it; at > 0 skips the program name. Values below
    // 1, and non-numbers, which toInt turns into 0, become 1.
    if (const int at = int(args.indexOf(QStringLiteral("--rounds"))); at > 0 && at + 1 < args.size())
        rounds = qMax(1, args.at(at + 1).toInt());
    QList<double> toolMs, queriesMs, fillMs, ratios;
    int rows = 0;
    // Each round runs the tool, the in-process statements and the fill one after another, so
    // changing machine load touches all three alike; the ratio is taken within the round.
    for (int round = 0; round < rounds; ++round) {
        toolMs << runTool(script);
        if (toolMs.last() < 0) {
            std::fprintf(stderr, "sqlite3 failed on %s\n", qPrintable(script));
            return 1;
        }
        // Opens the same three kinds of statements as the script and discards the results, timing
        // the queries without any workbook work.
        queriesMs << timed([&request] {
            Recordset items, achievements;
            OpenSurveyItems(items, request);
            OpenSurveyAchievements(achievements);
            for (const QString &code : request.divisionCodes) {
                Recordset units;
                OpenDivisionUnits(units, code);
            }
        });
        // rows ends up as the row total over every sheet of the last round's book; a failed fill
        // is printed but is still timed.
        fillMs << timed([&request, &rows] {
            Workbook book;
            QString error;
            if (!FillSurveyStatistics(book, request, &error))
                std::fprintf(stderr, "fill: %s\n", qPrintable(error));
            rows = 0;
            for (int s = 0; s < book.sheetCount(); ++s)
                rows += book.rowCount(s);
        });
        ratios << fillMs.last() / toolMs.last();
    }
    QFile::remove(script);
    // The exit code rests on the median of the per-round ratios. The last printed ratio is instead
    // median fill over median statements.
    const double ratio = median(ratios);
    std::printf("survey statistics: %d items, %d divisions, %d sheet rows; median of %d interleaved rounds\n", kItems,
                kDivisions, rows, rounds);
    std::printf("  sqlite3 tool, same statements  %9.1f ms (indexed, analysed)\n", median(toolMs));
    std::printf("  statements alone in process    %9.1f ms\n", median(queriesMs));
    std::printf("  whole fill                     %9.1f ms\n", median(fillMs));
    std::printf("  ratio fill/sqlite3 tool        %9.2f (goal 3)\n", ratio);
    std::printf("  ratio fill/statements alone    %9.2f\n", median(fillMs) / median(queriesMs));
    // Exit 2 keeps a missed goal apart from a set-up failure, which returns 1.
    return ratio <= 3.0 ? 0 : 2;
}
