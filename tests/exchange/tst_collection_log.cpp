// The collection log and the window that shows which units below an office have reported.
#include "ExchangeFixture.h"

#include "component/CellFormat.h"
#include "component/Sheet.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "demo/DemoData.h"
#include "exchange/CollectionLog.h"
#include "exchange/Collector.h"
#include "exchange/ReportingStatusWindow.h"
#include "support/TestInstallation.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::test;

namespace {

const QString Year = QStringLiteral("2009");

// The county office's units carry 2 and 3 projects, the city's own filling unit 1.
bool InsertCountyData()
{
    // The && chain stops at the first insert that fails, so the caller's single QVERIFY catches
    // any of them. The counts matter later: unit A gets 2 projects and unit B gets 3, which makes
    // the 5 project rows of the county package. A gets two survey items and B gets one, which
    // makes the 3 project rows of the survey package.
    return InsertHierarchy() && InsertUnitData(Year, CountyUnitA, 2, QStringLiteral("甲")) &&
           InsertUnitData(Year, CountyUnitB, 3, QStringLiteral("乙")) &&
           InsertUnitData(Year, CityUnit, 1, QStringLiteral("丙")) &&
           InsertSurveyItem(CountyUnitA, 1, QStringLiteral("甲")) &&
           InsertSurveyItem(CountyUnitA, 2, QStringLiteral("甲")) &&
           InsertSurveyItem(CountyUnitB, 1, QStringLiteral("乙"));
}

// Collects one file as City for Year. The callback is given a string and always returns false, so
// nothing the collector passes to it is agreed to.
CollectionOutcome Collect(const QString &path, PackageKind kind = PackageKind::Upward)
{
    return Collector(kind, City).run({path}, Year, [](const QString &) { return false; });
}

// label → rows as the log holds them for the latest entry of `unit`.
QMap<QString, QString> LoggedRows(const QString &unit)
{
    // Only detail rows under the highest tblsjrz id for the unit are read, so after a second
    // collection the first entry's sheets no longer show. Each value joins sc/cr/gx/tg with
    // slashes. For example, "3/3/0/0" means 3, 3, 0 and 0 in the deleted/inserted/updated/skipped
    // order named above. A failed query leaves the map empty.
    QMap<QString, QString> rows;
    Recordset rs;
    if (OpenRecordset(rs,
                      QStringLiteral("select bq, sc, cr, gx, tg from tblsjrzmx where rzid = (select max(id) from "
                                     "tblsjrz where dwbm = ?)"),
                      {unit}))
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            rows[rs.text(QStringLiteral("bq"))] =
                rs.text(QStringLiteral("sc")) + QLatin1Char('/') + rs.text(QStringLiteral("cr")) + QLatin1Char('/') +
                rs.text(QStringLiteral("gx")) + QLatin1Char('/') + rs.text(QStringLiteral("tg"));
    return rows;
}

// columns is pasted into the SQL as one expression aliased v, so callers pass concatenations such
// as wjm||'|'||cg. Rows come in id order and are joined with ';', so a unit logged twice reads
// "first;second". A failed query yields "<no log>" rather than an empty string.
QString LogRow(const QString &columns, const QString &unit)
{
    Recordset rs;
    if (!OpenRecordset(
            rs, QStringLiteral("select ") + columns + QStringLiteral(" as v from tblsjrz where dwbm = ? order by id"),
            {unit}))
        return QStringLiteral("<no log>");
    QStringList rows;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows << rs.text(QStringLiteral("v"));
    return rows.join(QLatin1Char(';'));
}

} // namespace

// Each slot builds its own installation, or a demo home, so log rows and triggers from one slot
// never reach the next.
class TestCollectionLog : public QObject
{
    Q_OBJECT
private slots:
    // Upward and survey packages: the file, its sender, year, receiver and rows per sheet (deleted/inserted/
    // updated/skipped), in the main database whichever database the merge changed.
    void mergedFilesAreLoggedWithTheirRows()
    {
        TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(InsertCountyData());
        const QString upward = inst.path(QStringLiteral("WSFILE/county.ws"));
        const QString survey = inst.path(QStringLiteral("WZFILE/county.wz"));
        // The two packages are written into subfolders, which must exist before the writers run.
        QVERIFY(QDir().mkpath(QFileInfo(upward).path()) && QDir().mkpath(QFileInfo(survey).path()));
        QVERIFY(WriteUpwardPackage(County, Year, upward));
        QVERIFY(WriteSurveyPackage(County, survey));

        // Only one log entry exists for County at this point: file name, receiving unit, kind 0
        // for upward, year, success flag 1 and the result text.
        QCOMPARE(Collect(upward).status, CollectionOutcome::Completed);
        QCOMPARE(LogRow(QStringLiteral("wjm||'|'||jsdw||'|'||lx||'|'||nd||'|'||cg||'|'||jg"), County),
                 QStringLiteral("county.ws|410100X|0|2009|1|成功"));
        // The county office's row and its two units, replaced by the package: 2 + 3 projects, one reason, opinion
        // each, two notes each; the history sheet of 2008 links nothing.
        const QMap<QString, QString> upwardRows = {{QStringLiteral("单位信息"), QStringLiteral("3/3/0/0")},
                                                   {QStringLiteral("项目表"), QStringLiteral("5/5/0/0")},
                                                   {QStringLiteral("申请理由"), QStringLiteral("2/2/0/0")},
                                                   {QStringLiteral("同级档案审核意见"), QStringLiteral("2/2/0/0")},
                                                   {QStringLiteral("同级财政审核意见"), QStringLiteral("2/2/0/0")},
                                                   {QStringLiteral("备注表"), QStringLiteral("4/4/0/0")},
                                                   {QStringLiteral("2008年历史信息"), QStringLiteral("0/0/0/0")}};
        // Three unit rows are the office plus its two units. Five projects are 2 + 3. Each of the
        // two units has one reason and two opinions, and 2 × 2 notes make 4.
        QCOMPARE(LoggedRows(County), upwardRows);

        // The survey collection adds a second entry for the same sender, with kind 1 and a null
        // year. coalesce turns that year into an empty field, giving "county.wz|1||1".
        QCOMPARE(Collect(survey, PackageKind::Survey).status, CollectionOutcome::Completed);
        QCOMPARE(LogRow(QStringLiteral("wjm||'|'||lx||'|'||coalesce(nd,'')||'|'||cg"), County),
                 QStringLiteral("county.ws|0|2009|1;county.wz|1||1"));
        // LoggedRows now reads only the newest entry: one sheet, holding the 2 + 1 survey items.
        QCOMPARE(LoggedRows(County), (QMap<QString, QString>{{QStringLiteral("项目表"), QStringLiteral("3/3/0/0")}}));
        // The main file was attached to the survey connection for the collection only.
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from pragma_database_list"), {}, Db::Survey).toInt(), 1);
        // The survey file holds no log.
        QVERIFY(
            !QueryValue(QStringLiteral("select count(*) from sqlite_master where name like 'tblsjrz%'"), {}, Db::Survey)
                 .toBool());
    }

    // The log row of a merged file is part of the merge: when it cannot be written the file's rows roll back too,
    // and the file is logged as not collected. A refused sender is logged as refused.
    void failedFilesAreLoggedAsNotCollected()
    {
        TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(InsertCountyData());
        // OtherUnit needs its own data so that a package can be written for it.
        QVERIFY(InsertUnitData(Year, OtherUnit, 1, QStringLiteral("丁")));
        const QString county = inst.path(QStringLiteral("county.ws"));
        const QString other = inst.path(QStringLiteral("other.ws"));
        QVERIFY(WriteUpwardPackage(County, Year, county));
        QVERIFY(WriteUpwardPackage(OtherUnit, Year, other));
        // The rename happens after the county package is written, so any merge that partly went
        // through would restore the packaged name and change the digest taken next.
        QVERIFY(Exec(QStringLiteral("update tblxm2009 set xmmc = '旧名称' where dwbm = ?"), {CountyUnitA}));
        const QString before = Digest(YearTables(Year));

        // The log tables must exist before a trigger can be attached to tblsjrz.
        QVERIFY(CollectionLog::ensureTables());
        // The trigger aborts only rows with cg = 1, the success rows. The merge then fails at its
        // log insert, while the cg = 0 row recording the failure can still be written afterwards.
        QVERIFY(Exec(QStringLiteral("create trigger full_log before insert on tblsjrz when new.cg = 1 "
                                    "begin select raise(abort, 'disk full'); end")));
        const CollectionOutcome failed = Collect(county);
        QCOMPARE(failed.status, CollectionOutcome::Failed);
        QVERIFY2(failed.files.first().error.contains(QStringLiteral("disk full")),
                 qPrintable(failed.files.first().error));
        // An unchanged digest shows that the county's rows rolled back together with the refused
        // log row.
        QCOMPARE(Digest(YearTables(Year)), before);
        // The result column holds the not-collected prefix followed by the exact error text the
        // outcome reports.
        QCOMPARE(LogRow(QStringLiteral("cg||'|'||jg"), County),
                 QStringLiteral("0|未收集：") + failed.files.first().error);

        QVERIFY(Exec(QStringLiteral("drop trigger full_log")));
        // This collection runs with the trigger dropped, yet the collector refuses the sender. It
        // is still logged with cg 0 and the same prefix-plus-error form.
        const CollectionOutcome refused = Collect(other);
        QVERIFY(refused.files.first().senderRefused);
        QCOMPARE(LogRow(QStringLiteral("cg||'|'||jg"), OtherUnit),
                 QStringLiteral("0|未收集：") + refused.files.first().error);
        // Neither attempt left a success row anywhere in the log.
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from tblsjrz where cg = 1")).toInt(), 0);
    }

    // The window lists the units one and two levels below the office; a unit two levels below counts as reported
    // with its office's package; units without a package are marked and highlighted; the table goes to Excel.
    void windowShowsWhoHasReported()
    {
        TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(InsertCountyData());
        const QString county = inst.path(QStringLiteral("county.ws"));
        QVERIFY(WriteUpwardPackage(County, Year, county));
        QCOMPARE(Collect(county).status, CollectionOutcome::Completed);

        // The window reads the office and the year from the session. Both must be set before it is
        // constructed.
        Session().CurrentUnitCode = City;
        Session().CurrentYear = Year;
        // The scripted interaction records every message. The later isEmpty check shows that
        // building the window showed none.
        ScopedScriptedInteraction ui;
        ReportingStatusWindow window(PackageKind::Upward);
        QCOMPARE(window.objectName(), QStringLiteral("frm_上报情况"));
        QCOMPARE(window.windowTitle(), QStringLiteral("上报情况"));
        const Workbook &grid = window.workbook();
        // The project column is the second table column after ColFirstTable. The header check
        // confirms that this is the right one.
        const int projects = ReportingStatusWindow::ColFirstTable + 1; // 项目表
        QCOMPARE(grid.cellText(projects, ReportingStatusWindow::kHeaderRow, 0), QStringLiteral("项目表"));
        struct Expected
        {
            QString code, time, file, projects;
        };
        // Rows appear in this order: the city's own unit, then the county office, then its two
        // units. A time of "*" accepts any timestamp that parses. Both county units show the
        // office's file and its 5 projects, because a unit two levels below counts with its
        // office's package. The city unit never reported, so its file and project cells are empty.
        const QList<Expected> expected = {
            {CityUnit, QStringLiteral("未上报"), QString(), QString()},
            {County, QStringLiteral("*"), QStringLiteral("county.ws"), QStringLiteral("5")},
            {CountyUnitA, QStringLiteral("*"), QStringLiteral("county.ws"), QStringLiteral("5")},
            {CountyUnitB, QStringLiteral("*"), QStringLiteral("county.ws"), QStringLiteral("5")}};
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(QLatin1Char('|'))));
        // kFirstRow plus exactly four units means the grid holds no extra or missing rows.
        QCOMPARE(grid.rowCount(0), ReportingStatusWindow::kFirstRow + int(expected.size()));
        const QRgb highlight = qRgb(255, 199, 206);
        for (int i = 0; i < expected.size(); ++i) {
            const int row = ReportingStatusWindow::kFirstRow + i;
            const Expected &e = expected.at(i);
            QCOMPARE(grid.cellText(ReportingStatusWindow::ColCode, row, 0), e.code);
            if (e.time == QLatin1String("*"))
                QVERIFY(QDateTime::fromString(grid.cellText(ReportingStatusWindow::ColTime, row, 0),
                                              QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                            .isValid());
            else
                QCOMPARE(grid.cellText(ReportingStatusWindow::ColTime, row, 0), e.time);
            QCOMPARE(grid.cellText(ReportingStatusWindow::ColFile, row, 0), e.file);
            QCOMPARE(grid.cellText(projects, row, 0), e.projects);
            // Every column from the code column to the project column must be highlighted when the
            // unit is unreported, and must not be highlighted otherwise.
            for (int c = ReportingStatusWindow::ColCode; c <= projects; ++c)
                QVERIFY2((grid.sheet(0).format(c, row).background == std::optional<QRgb>(highlight)) ==
                             (e.time == QStringLiteral("未上报")),
                         qPrintable(e.code));
        }
        // The third row is CountyUnitA, two levels below City. Its expected name starts with two
        // ideographic spaces.
        QCOMPARE(grid.cellText(ReportingStatusWindow::ColName, ReportingStatusWindow::kFirstRow + 2, 0),
                 QStringLiteral("　　中原区档案馆"));

        // Another year: nobody has reported.
        window.findChild<QComboBox *>(QStringLiteral("cmbNF"))->setCurrentText(QStringLiteral("2008"));
        // Changing the year combo refills the same workbook. For 2008 there is no log entry, so
        // all four rows read unreported.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(grid.cellText(ReportingStatusWindow::ColTime, ReportingStatusWindow::kFirstRow + i, 0),
                     QStringLiteral("未上报"));
        // The year is set back so that the export below holds the 2009 rows.
        window.findChild<QComboBox *>(QStringLiteral("cmbNF"))->setCurrentText(Year);

        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("上报情况.xlsx"));
        // The save-file answer is queued before the export asks for it.
        ui->fileNames.enqueue(path);
        QVERIFY(window.exportExcel());
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("成功转出Excel文件")});
        Workbook back;
        QCOMPARE(back.importExcel(path), 1);
        // The exported sheet starts at row 1, column 1 with the header, whatever kFirstRow is. Row
        // 2 is the city unit, whose column 4 is the time. Row 3 is the county, whose column 7
        // holds its 5 projects.
        QCOMPARE(back.cellText(1, 1, 0), QStringLiteral("单位编码"));
        QCOMPARE(back.cellText(1, 2, 0), CityUnit);
        QCOMPARE(back.cellText(4, 2, 0), QStringLiteral("未上报"));
        QCOMPARE(back.cellText(7, 3, 0), QStringLiteral("5"));
        // A screenshot is saved only when the environment variable names a folder.
        if (qEnvironmentVariableIsSet("KORVATH_SCREENSHOTS"))
            window.grab().save(QDir(qEnvironmentVariable("KORVATH_SCREENSHOTS")).filePath("reporting_status.png"));
    }

    // On the demo hierarchy: the city collects the package of its first county office only; the window lists
    // every unit one and two levels below the city, and exactly the units outside that package are marked.
    void demoCitySeesItsFirstCountyReported()
    {
        QTemporaryDir home;
        QString error;
        // The demo installation is built in a temporary home. The process home and session are
        // then pointed at it and reset.
        QVERIFY2(BuildDemoInstallation(home.path(), DemoOptions(), &error), qPrintable(error));
        SetHomeDir(home.path());
        Session() = SessionValues();
        QVERIFY(InitDatabaseParameters() && OpenMainDatabase() && OpenSurveyDatabase());
        const QString city = QStringLiteral("410100X");
        // The chosen county is the smallest code directly under the city that ends in X.
        const QString county =
            QueryValue(QStringLiteral("select min(dwbm) from tbldw where sjdwbm = ? and dwbm like '%X'"), {city})
                .toString();
        QVERIFY(!county.isEmpty());
        const QString package = home.filePath(QStringLiteral("county.ws"));
        QVERIFY(WriteUpwardPackage(county, Year, package));
        // No callback is given here, unlike in Collect.
        QCOMPARE(Collector(PackageKind::Upward, city).run({package}, Year, {}).status, CollectionOutcome::Completed);

        Session().CurrentUnitCode = city;
        Session().CurrentYear = Year;
        ScopedScriptedInteraction ui;
        ReportingStatusWindow window(PackageKind::Upward);
        window.resize(1000, 600);
        const Workbook &grid = window.workbook();
        // This counts the units one level below the city plus those below them. These are the rows
        // the window must list.
        const int below = QueryValue(QStringLiteral("select count(*) from tbldw where sjdwbm = ? or sjdwbm in "
                                                    "(select dwbm from tbldw where sjdwbm = ?)"),
                                     {city, city})
                              .toInt();
        // The carried units are the county and its direct children, in query order. Only these
        // should count as reported.
        const QStringList carried = [&] {
            QStringList units{county};
            Recordset rs;
            if (OpenRecordset(rs, QStringLiteral("select dwbm from tbldw where sjdwbm = ?"), {county}))
                for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                    units << rs.text(QStringLiteral("dwbm"));
            return units;
        }();
        // The check needs at least one sub-unit, otherwise it would not prove that units count
        // with their office's package.
        QVERIFY(carried.size() > 1);
        QCOMPARE(grid.rowCount(0), ReportingStatusWindow::kFirstRow + below);
        QStringList reported;
        for (int row = ReportingStatusWindow::kFirstRow; row < grid.rowCount(0); ++row) {
            if (grid.cellText(ReportingStatusWindow::ColTime, row, 0) != QStringLiteral("未上报"))
                reported << grid.cellText(ReportingStatusWindow::ColCode, row, 0);
        }
        // An ordered comparison: the window must list the county directly followed by its
        // children.
        QCOMPARE(reported, carried);
        if (qEnvironmentVariableIsSet("KORVATH_SCREENSHOTS"))
            window.grab().save(QDir(qEnvironmentVariable("KORVATH_SCREENSHOTS")).filePath("reporting_status_demo.png"));
        // The databases opened on the demo home are closed before the temporary folder is removed.
        CloseDatabases(true);
    }
};

QTEST_MAIN(TestCollectionLog)
#include "tst_collection_log.moc"
