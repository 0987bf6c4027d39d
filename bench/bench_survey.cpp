// Survey statistics benchmark: the quantity statistics of 100,000 survey items in 30 divisions, with linked
// approved projects, against running its statements alone. Prints times and the ratio of one run (each figure
// the best of its turns).
//
//   bench_survey
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "support/TestInstallation.h"
#include "survey/SurveyStatistics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace kv;

namespace {

constexpr int kDivisions = 30;
constexpr int kUnitsPerDivision = 10;
constexpr int kItems = 100000;
const QString kYear = QStringLiteral("2009");

double best(int turns, const std::function<void()> &run)
{
    double fastest = 1e300;
    for (int i = 0; i < turns; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
    }
    return fastest;
}

bool makeData(QStringList *codes, QStringList *names)
{
    Recordset divisions;
    if (!OpenRecordset(divisions,
                       QStringLiteral("select xzqhbm, xzqhmc from tblxzqh where xzqhbm not like '%00' "
                                      "order by xzqhbm limit ?"),
                       {kDivisions}))
        return false;
    for (divisions.moveFirst(); !divisions.eof(); divisions.moveNext()) {
        *codes << divisions.text(QStringLiteral("xzqhbm"));
        *names << divisions.text(QStringLiteral("xzqhmc"));
    }
    QStringList units;
    for (const QString &code : *codes)
        for (int u = 0; u < kUnitsPerDivision; ++u) {
            const QString unit = code + QStringLiteral("%1").arg(u, 2, 10, QLatin1Char('0'));
            if (!ExecuteSql(QStringLiteral("insert into tbldw(dwbm,dwmc,dwlx,xzqhbm,sjdwbm) values(?,?,'0',?,'0')"),
                            {unit, QStringLiteral("档案馆") + unit, code}))
                return false;
            units << unit;
        }
    const int perUnit = kItems / int(units.size()) + 1;
    {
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
    for (const QString &unit : units)
        for (int i = 1; i <= perUnit; i += 3) {
            insert.addBindValue(i);
            insert.addBindValue(unit);
            insert.addBindValue(states.at((i / 3) % 3));
            insert.addBindValue(QString::number(i));
            if (!insert.exec())
                return false;
        }
    return tx.commit() && BuildViews(AllDataShape::WithDivision);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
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

    const double queries = best(3, [&request] {
        Recordset items, achievements;
        OpenSurveyItems(items, request);
        OpenSurveyAchievements(achievements);
        for (const QString &code : request.divisionCodes) {
            Recordset units;
            OpenDivisionUnits(units, code);
        }
    });
    int rows = 0;
    const double fill = best(3, [&request, &rows] {
        Workbook book;
        QString error;
        if (!FillSurveyStatistics(book, request, &error))
            std::fprintf(stderr, "fill: %s\n", qPrintable(error));
        rows = 0;
        for (int s = 0; s < book.sheetCount(); ++s)
            rows += book.rowCount(s);
    });
    std::printf("survey statistics: %d items, %d divisions, %d sheet rows\n", kItems, kDivisions, rows);
    std::printf("  statements alone   %9.1f ms\n", queries);
    std::printf("  whole fill         %9.1f ms\n", fill);
    std::printf("  ratio fill/queries %9.2f (limit 3)\n", fill / queries);
    return fill / queries <= 3.0 ? 0 : 2;
}
