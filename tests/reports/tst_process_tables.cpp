// The process tables: shipped templates, golden dumps over three divisions, the grouped statement against one
// statement per stage and kind, the window's checks, its chart and what it saves.
#include "ProcessFixture.h"
#include "ReportChecks.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "reports/ProcessStatistics.h"
#include "reports/ProcessStatisticsWindow.h"
#include "reports/ProcessTemplates.h"
#include "support/Fixtures.h"
#include "support/TestInstallation.h"
#include "support/WindowDriver.h"

#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::test;

namespace {

// The fixture's year, codes and names are copied once. Codes and names are comma-separated lists
// in the same order.
const QString kYear = ProcessFixtureYear;
const QString kCodes = ProcessFixtureCodes;
const QString kNames = ProcessFixtureNames;

// Every cell that holds something, with its annotation and formula.
QString dump(const Workbook &book)
{
    // The counts are printed as rowCount() - 1 and columnCount() - 1. The text ends with a newline
    // after the last cell line, and the golden files are compared against this text.
    QStringList lines;
    const Sheet &sheet = book.sheet(0);
    lines << QStringLiteral("rows=%1 columns=%2").arg(sheet.rowCount() - 1).arg(sheet.columnCount() - 1);
    lines << CellLines(sheet);
    return lines.join(u'\n') + u'\n';
}

// The statement of one stage and kind as the table's description states it, over the same base.
QVariantList perStageValues(const QString &select, const QString &stage, const QString &kind, const QString &code)
{
    // The prefix length follows the code's trailing zeros. 410000 gives 2 and matches every unit
    // under "41". 410100 gives 4 and matches "4101". 410122 gives 6 and matches only that county.
    const int length = code.endsWith(QStringLiteral("0000")) ? 2 : code.endsWith(QStringLiteral("00")) ? 4 : 6;
    // Stage conditions begin with "and" and end with a space, and kind conditions begin with a
    // space. They can therefore be appended directly after the join. The last clause keeps only
    // divisions whose jhdl equals that of code.
    const QString sql = QStringLiteral("select ") + select +
                        QStringLiteral(" from tblxm2009 a,tbldw b,tblxzqh c where a.dwbm=b.dwbm and "
                                       "substr(b.XZQHBM, 1, ?)=? and b.xzqhbm=c.xzqhbm ") +
                        stage + kind + QStringLiteral(" and c.jhdl=(select jhdl from tblxzqh where xzqhbm=?)");
    Recordset rs;
    // The binds are the prefix length, the prefix and the full code. A failed open returns an
    // empty list, which the caller's size check of 2 catches.
    if (!OpenRecordset(rs, sql, {length, code.left(length), code}))
        return {};
    // The aggregate query yields one row, whose fields come in the order of the select list.
    rs.moveFirst();
    QVariantList values;
    for (int i = 0; i < rs.fieldCount(); ++i)
        values << rs.value(i);
    return values;
}

bool sameAmount(const QVariant &a, const QVariant &b)
{
    // Two NULLs are equal, and NULL never equals a number. Adding 1 to both sides lets
    // qFuzzyCompare accept two zero sums, which it would not compare reliably against 0 directly.
    return a.isNull() == b.isNull() && (a.isNull() || qFuzzyCompare(1 + a.toDouble(), 1 + b.toDouble()));
}

} // namespace

// init() gives each test a fresh installation holding the process fixture, with kYear as the
// current year.
class TestProcessTables : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_inst.reset();
        m_inst.reset(new TestInstallation);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        Session().CurrentYear = kYear;
        QVERIFY(BuildProcessFixture());
    }

    void shippedTemplatesAreTheGeneratedOnes()
    {
        // Compares the process templates built in code with the shipped cll files.
        CompareShippedTemplates(ProcessTemplates(), m_inst->path(QStringLiteral("cll")));
    }

    // Rows 1..3 in the order chosen, totals as SUM over them, 开封市 without a control number; the summary leaves
    // the sums over no project empty.
    void goldenDumps_data()
    {
        // Each row names a template and the golden file its dump must match.
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("file");
        QTest::newRow("statistics") << ProcessStatisticsTemplate << "process_statistics";
        QTest::newRow("summary") << ProcessSummaryTemplate << "process_summary";
    }
    void goldenDumps()
    {
        QFETCH(QString, templateName);
        QFETCH(QString, file);
        Workbook book;
        QList<ProcessRow> rows;
        QString error;
        // The chosen codes and names are passed as lists, with an empty last field. rows receives
        // the loaded figures, and error receives the message on failure.
        QVERIFY2(
            FillProcessTable(book, {templateName, kYear, kCodes.split(u','), kNames.split(u','), {}}, &rows, &error),
            qPrintable(error));
        CompareWithGolden(dump(book), file);
    }

    // The grouped statement gives what one statement per stage and kind gives; the local funds add the parts
    // that were entered even when the other part is missing everywhere (中牟县: no other funds).
    void groupedStatementEqualsPerStageStatements()
    {
        // Holds a stage's key prefix, its WHERE condition, and its count and amount expressions.
        struct StageCase
        {
            QString prefix, condition, count, amount;
        };
        // Each stage has its own flag and amount column: SJ uses SFZC and SJHDZYJF, ZJ uses
        // ZYZJSFZC and ZJHDJF, and ZY uses ZYSFZC and ZYZZHDJF.
        const QList<StageCase> stages = {
            {QStringLiteral("SJ"), QStringLiteral("and a.SFZC='1' "), QStringLiteral("count(a.XMLS)"),
             QStringLiteral("(sum(a.SJHDZYJF))")},
            {QStringLiteral("ZJ"), QStringLiteral("and a.ZYZJSFZC='1' "), QStringLiteral("count(a.XMLS)"),
             QStringLiteral("sum(a.ZJHDJF)")},
            {QStringLiteral("ZY"), QStringLiteral("and a.ZYSFZC='1' "), QStringLiteral("count(a.XMLS)"),
             QStringLiteral("sum(a.ZYZZHDJF)")},
        };
        // HJ adds no condition, QJ takes qjbh '0' and BH takes qjbh '1'.
        const QList<std::pair<QString, QString>> kinds = {{QStringLiteral("HJ"), QString()},
                                                          {QStringLiteral("QJ"), QStringLiteral(" and a.qjbh='0' ")},
                                                          {QStringLiteral("BH"), QStringLiteral(" and a.qjbh='1' ")}};
        const QStringList names = kNames.split(u',');
        // The province 410000 and division 410202 are added to the three chosen codes. This covers
        // the two-digit prefix and the division whose jhdl is compared separately.
        const QStringList codes = kCodes.split(u',') << QStringLiteral("410000") << QStringLiteral("410202");
        for (int d = 0; d < codes.size(); ++d) {
            const QString code = codes.at(d);
            ProcessRow row;
            QString error;
            // The row index is d + 1, and the code also serves as the name.
            QVERIFY2(LoadProcessRow(d + 1, code, code, kYear, &row, &error), qPrintable(error));
            for (const StageCase &stage : stages)
                for (const auto &[kind, condition] : kinds) {
                    const QVariantList expected =
                        perStageValues(stage.count + u',' + stage.amount, stage.condition, condition, code);
                    QCOMPARE(expected.size(), 2);
                    const QString where = code + u' ' + stage.prefix + kind;
                    // Keys are built from their parts. CSJHJXMS is the SJ stage's count over all
                    // kinds, and ZJQJJFS is the ZJ stage's rescue amount.
                    QVERIFY2(row.value(u'C' + stage.prefix + kind + QStringLiteral("XMS")).toInt() ==
                                 expected.at(0).toInt(),
                             qPrintable(where));
                    QVERIFY2(sameAmount(row.value(stage.prefix + kind + QStringLiteral("JFS")), expected.at(1)),
                             qPrintable(where));
                }
            // Sums SL under one stage and kind for the current code. An empty result gives a null
            // QVariant.
            const auto quantity = [&](const QString &stage, const QString &kind) {
                return perStageValues(QStringLiteral("sum(a.SL)"), stage, kind, code).value(0);
            };
            // Quantities are checked only for these four keys: the SJ stage split by kind, and the
            // ZJ and ZY stages over all kinds.
            QVERIFY(sameAmount(row.value(QStringLiteral("SJSLQJ")), quantity(stages[0].condition, kinds[1].second)));
            QVERIFY(sameAmount(row.value(QStringLiteral("SJSLBH")), quantity(stages[0].condition, kinds[2].second)));
            QVERIFY(sameAmount(row.value(QStringLiteral("ZJSL")), quantity(stages[1].condition, QString())));
            QVERIFY(sameAmount(row.value(QStringLiteral("ZYSL")), quantity(stages[2].condition, QString())));
            // In SQL, the sum of the two local parts is NULL when either part is NULL. It is
            // therefore compared only when present, and the hand check below covers the case where
            // it is NULL.
            const QVariant local =
                perStageValues(QStringLiteral("(sum(a.SJHDSJJF)+sum(SJHDQTJF))"), stages[0].condition, {}, code)
                    .value(0);
            if (!local.isNull())
                QVERIFY2(sameAmount(row.value(QStringLiteral("DFTRS")), local), qPrintable(code));
            // ADMDIVID is checked only for the chosen divisions, which come first in codes.
            if (d < names.size())
                QCOMPARE(row.value(QStringLiteral("ADMDIVID")).toString(), code);
        }
        // Hand-computed: what the per-stage sums alone would lose.
        ProcessRow zhongmu;
        QString error;
        QVERIFY(LoadProcessRow(1, QStringLiteral("410122"), QStringLiteral("中牟县"), kYear, &zhongmu, &error));
        // For 中牟县, DFTRS is 2 even though the per-stage SQL gives NULL, because no other funds
        // were entered there.
        QCOMPARE(zhongmu.value(QStringLiteral("DFTRS")).toDouble(), 2.0);
        QCOMPARE(zhongmu.value(QStringLiteral("CSJHJXMS")).toInt(), 2);
        QCOMPARE(zhongmu.value(QStringLiteral("ZJSL")).toInt(), 100);
        QCOMPARE(zhongmu.value(QStringLiteral("ZYSL")).toInt(), 130);
    }

    void windowChecksYearThenDivision()
    {
        ScopedScriptedInteraction ui;
        ProcessStatisticsWindow window;
        window.setTitleCllName(ProcessStatisticsTemplate);
        WindowDriver d(&window);
        QComboBox *years = nullptr;
        DRIVE(d, find(QStringLiteral("CobYear"), &years));
        // With no division chosen, the division message comes first. With a division set but the
        // year cleared, the year message appears. Neither click fills the table.
        DRIVE(d, click(QStringLiteral("CmdOk")));
        QCOMPARE(ui->lastText(), QStringLiteral("请选择待查询行政区划"));
        years->setCurrentIndex(-1);
        window.setChoice(kCodes, kNames);
        DRIVE(d, click(QStringLiteral("CmdOk")));
        QCOMPARE(ui->lastText(), QStringLiteral("请选择待查询年度"));
        QVERIFY(!window.isFilled());
    }

    // The chart goes with the summary only; its bars are the summary's figures, row by row.
    void chartShowsTheSummaryFigures()
    {
        ScopedScriptedInteraction ui;
        ProcessStatisticsWindow window;
        window.setTitleCaption(QStringLiteral("过程统计表"));
        window.setTitleCllName(ProcessStatisticsTemplate);
        auto *chart = window.findChild<QChartView *>(QStringLiteral("chartMain"));
        QVERIFY(chart);
        // The chart stays hidden while the statistics template is chosen.
        QVERIFY(chart->isHidden());

        // As the main window sets it.
        QVERIFY(QMetaObject::invokeMethod(&window, "setTitleCllName", Q_ARG(QString, ProcessSummaryTemplate)));
        QVERIFY(!chart->isHidden());
        window.setChoice(kCodes, kNames);
        QVERIFY2(window.query(), qPrintable(ui->lastText()));
        const ProcessChartSeries series = window.chartSeries();
        QCOMPARE(series.divisions, kNames.split(u','));
        const Workbook &book = window.workbook();
        const QList<const QList<double> *> columns = {&series.controlNumbers, &series.provincial, &series.expert,
                                                      &series.central};
        // The three rows and four series are checked against summary columns 4 to 7, starting at
        // SummaryFloatRow.
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < columns.size(); ++c)
                QCOMPARE(columns.at(c)->at(i), book.cellText(4 + c, ProcessLayout::SummaryFloatRow + i, 0).toDouble());
        // Hand-computed: 开封市 has no control number and nothing passed by the experts or the centre.
        QCOMPARE(series.controlNumbers, (QList<double>{30, 80.5, 0}));
        QCOMPARE(series.provincial, (QList<double>{30.25, 35.25, 12}));
        QCOMPARE(series.central, (QList<double>{13.5, 16.5, 0}));
    }

    void savesTableWithChartAsPngAndPdf_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("magic");
        // Each row gives the saved file name and the leading bytes that mark a PNG or a PDF file.
        QTest::newRow("png") << "图表.png" << QByteArray("\x89PNG");
        QTest::newRow("pdf") << "图表.pdf" << QByteArray("%PDF");
    }
    void savesTableWithChartAsPngAndPdf()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, magic);
        ScopedScriptedInteraction ui;
        ProcessStatisticsWindow window;
        window.setTitleCaption(QStringLiteral("过程汇总表"));
        window.setTitleCllName(ProcessSummaryTemplate);
        window.setChoice(kCodes, kNames);
        QVERIFY(window.query());
        // The temporary folder and the saved file are removed when the test ends.
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        ui->fileNames.enqueue(path);
        QVERIFY(window.saveChart());
        QCOMPARE(ui->lastText(), QStringLiteral("图表已保存"));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        QVERIFY(bytes.startsWith(magic));
        // Counting "/Type /Page" followed by a newline, a carriage return or a space leaves out
        // "/Type /Pages". Two page objects are expected: the table's and the chart's.
        if (magic == "%PDF") // the table's page and the chart's
            QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2);
    }

private:
    std::unique_ptr<TestInstallation> m_inst;
};

QTEST_MAIN(TestProcessTables)
#include "tst_process_tables.moc"
