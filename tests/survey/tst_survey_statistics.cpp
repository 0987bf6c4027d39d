// The quantity statistics table: division choice, items up to the year, achievements of approved projects,
// unit subtotals, one sheet per division, and the shipped templates.
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "support/TestInstallation.h"
#include "survey/SurveyStatistics.h"
#include "survey/SurveyStatisticsWindow.h"
#include "survey/SurveyTemplates.h"

#include <QComboBox>
#include <QFile>
#include <QTest>

using namespace kv;

namespace {

bool addUnit(const QString &code, const QString &name, const QString &division)
{
    return test::Exec(QStringLiteral("insert into tbldw(dwbm,dwmc,dwlx,xzqhbm,sjdwbm) values(?,?,'0',?,'0')"),
                      {code, name, division});
}

bool addItem(const QString &unit, int serial, const QString &name, int year, double central = 1)
{
    return test::Exec(QStringLiteral("insert into tblxm(xmls,qjbh,dwbm,xmmc,DAZL,YNQJSL,YIQJSL,DQJSL,ZYSBJF,SJSBJF,"
                                     "QTJF,nd) values(?,'0',?,?,100,60,20,40,?,2,0.5,?)"),
                      {serial, unit, name, central, year}, true);
}

bool addProject(const QString &unit, int serial, const QString &item, const QString &state, int quantity,
                double central, double provincial, double other)
{
    return test::Exec(QStringLiteral("insert into tblxm2009(xmls,qjbh,dwbm,xmmc,qjfs,sl,sjsbjf,qtjf,sjhdsjjf,sjhdqtjf,"
                                     "ZYZZHDJF,ZYZZSHZT,TOQCID) values(?,'0',?,'项目','修复',?,9,9,?,?,?,?,?)"),
                      {serial, unit, quantity, provincial, other, central, state, item});
}

// Column numbers of the template.
enum Column
{
    Serial = 1,
    UnitName,
    ItemName,
    Total,
    Should,
    Rescued,
    ProjectRescued,
    ToRescue,
    Funds,
    Central,
    Provincial,
    Other,
    ProjectFunds,
    ProjectCentral,
    ProjectProvincial,
    ProjectOther
};

} // namespace

class TestSurveyStatistics : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_inst.reset(new test::TestInstallation);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        Session().CurrentYear = QStringLiteral("2009");
        QVERIFY(addUnit(QStringLiteral("410102A"), QStringLiteral("中原区档案馆"), QStringLiteral("410102")));
        QVERIFY(addUnit(QStringLiteral("410103A"), QStringLiteral("二七区档案馆"), QStringLiteral("410103")));
        QVERIFY(addUnit(QStringLiteral("410104A"), QStringLiteral("管城区档案馆"), QStringLiteral("410104")));
        QVERIFY(addUnit(QStringLiteral("410202A"), QStringLiteral("龙亭区档案馆"), QStringLiteral("410202")));
        QVERIFY(addItem(QStringLiteral("410102A"), 1, QStringLiteral("土地档案"), 2008));
        QVERIFY(addItem(QStringLiteral("410102A"), 2, QStringLiteral("婚姻档案"), 2009, 3));
        QVERIFY(addItem(QStringLiteral("410103A"), 5, QStringLiteral("文书档案"), 2009));
        QVERIFY(addItem(QStringLiteral("410104A"), 1, QStringLiteral("明年的项目"), 2010));
        QVERIFY(addItem(QStringLiteral("410202A"), 1, QStringLiteral("城建档案"), 2007));
        QVERIFY(
            addProject(QStringLiteral("410102A"), 1, QStringLiteral("1"), QStringLiteral("同意立项"), 100, 5, 2, 1));
        QVERIFY(addProject(QStringLiteral("410102A"), 2, QStringLiteral("1"), QStringLiteral("同意调整后立项"), 50, 1,
                           0, 0));
        // Item 2 is linked only to projects that were not approved.
        QVERIFY(
            addProject(QStringLiteral("410102A"), 3, QStringLiteral("2"), QStringLiteral("不予立项"), 999, 9, 9, 9));
        QVERIFY(addProject(QStringLiteral("410102A"), 4, QStringLiteral("2"), QString(), 888, 8, 8, 8));
        QVERIFY(BuildViews(AllDataShape::WithDivision));
    }
    void cleanup() { m_inst.reset(); }

    void shippedTemplatesAreTheGeneratedOnes()
    {
        Workbook built;
        Workbook shipped;
        BuildStatisticsTemplate(built);
        QVERIFY(shipped.open(m_inst->path(QStringLiteral("cll/Korvath数量统计表.cll"))));
        QCOMPARE(shipped.toCll(), built.toCll());
        BuildExcelExchangeTemplate(built);
        QVERIFY(shipped.open(m_inst->path(QStringLiteral("cll/Korvath数量统计表E.cll"))));
        QCOMPARE(shipped.toCll(), built.toCll());
    }

    void noDivisionChosenFillsNothing()
    {
        ScopedScriptedInteraction ui;
        SurveyStatisticsWindow w;
        QVERIFY(!w.query());
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("请选择待查询行政区划")});
        QCOMPARE(w.workbook().cellText(Serial, 5), QStringLiteral("【XMLS】"));
        QCOMPARE(w.workbook().sheetCount(), 1);
    }

    void unitsItemsSubtotalsAndAchievements()
    {
        ScopedScriptedInteraction ui;
        SurveyStatisticsWindow w;
        QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("cmbNF"))->currentText(), QStringLiteral("2009"));
        w.setDivisions(QStringLiteral("410100"), QStringLiteral("郑州市"));
        QVERIFY(w.query());
        QVERIFY(ui->messages.isEmpty());
        const Workbook &b = w.workbook();
        QCOMPARE(b.cellText(1, 1), QStringLiteral("2009年Korvath数量统计表"));
        QCOMPARE(b.cellText(1, 2), QStringLiteral("市："));
        QCOMPARE(b.cellText(2, 2), QStringLiteral("郑州市"));
        QCOMPARE(b.cellText(4, 2), QStringLiteral("区划代码：410100"));
        // Two units with items up to 2009; the unit whose only item is of 2010 is left out.
        const QStringList names = {QStringLiteral("中原区档案馆"), QStringLiteral("中原区档案馆"),
                                   QStringLiteral("小计"),         QStringLiteral("二七区档案馆"),
                                   QStringLiteral("小计"),         QStringLiteral("合计")};
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(b.cellText(i < 5 ? UnitName : Serial, 5 + i), names.at(i));
        QCOMPARE(b.cellText(Serial, 5), QStringLiteral("1"));
        QCOMPARE(b.cellText(ItemName, 6), QStringLiteral("婚姻档案"));
        QCOMPARE(b.cellText(Serial, 8), QStringLiteral("5"));

        // Item 1: two approved projects; item 2: none approved.
        QCOMPARE(b.cellDouble(ProjectRescued, 5), 150.0);
        QCOMPARE(b.cellDouble(ProjectCentral, 5), 6.0);
        QCOMPARE(b.cellDouble(ProjectProvincial, 5), 2.0);
        QCOMPARE(b.cellDouble(ProjectFunds, 5), 9.0);
        for (int c :
             {int(ProjectRescued), int(ProjectFunds), int(ProjectCentral), int(ProjectProvincial), int(ProjectOther)})
            QCOMPARE(b.cellDouble(c, 6), 0.0);
        QCOMPARE(b.cellDouble(Rescued, 6), 20.0);
        QCOMPARE(b.cellDouble(Funds, 6), 5.5);

        // Subtotals and the grand total.
        QCOMPARE(b.formula(Total, 7), QStringLiteral("SUM(D5:D6)"));
        QCOMPARE(b.cellDouble(Central, 7), 4.0);
        QCOMPARE(b.cellDouble(ProjectRescued, 7), 150.0);
        QCOMPARE(b.cellDouble(Total, 10), 300.0);
        QCOMPARE(b.cellDouble(Central, 10), 5.0);
        QCOMPARE(b.cellDouble(ProjectFunds, 10), 9.0);
        QCOMPARE(b.cellText(Serial, 10), QStringLiteral("合计"));
        // Every placeholder is gone from the filled sheet.
        for (int r = 1; r < b.rowCount(); ++r)
            for (int c = 1; c < b.columnCount(); ++c)
                QVERIFY2(!b.cellText(c, r).contains(QStringLiteral("【")), qPrintable(b.cellText(c, r)));
    }

    void filtersNarrowTheItems_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("serial") << "5"
                                << "" << QStringList{QStringLiteral("文书档案")};
        QTest::newRow("name") << ""
                              << "婚姻" << QStringList{QStringLiteral("婚姻档案")};
        QTest::newRow("quote in name") << ""
                                       << "婚'姻" << QStringList{};
    }
    void filtersNarrowTheItems()
    {
        QFETCH(QString, serial);
        QFETCH(QString, name);
        QFETCH(QStringList, items);
        SurveyStatisticsRequest request;
        request.year = QStringLiteral("2009");
        request.serialFilter = serial;
        request.nameFilter = name;
        Recordset rs;
        QVERIFY(OpenSurveyItems(rs, request));
        QStringList found;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            found << rs.text(QStringLiteral("xmmc1"));
        QCOMPARE(found, items);
    }

    void threeDivisionsGiveThreeLabelledSheets()
    {
        SurveyStatisticsRequest request;
        request.year = QStringLiteral("2009");
        request.divisionCodes = {QStringLiteral("410100"), QStringLiteral("410200"), QStringLiteral("410000")};
        request.divisionNames = {QStringLiteral("郑州市"), QStringLiteral("开封市"), QStringLiteral("河南省")};
        Workbook b;
        QString error;
        QVERIFY2(FillSurveyStatistics(b, request, &error), qPrintable(error));
        QCOMPARE(b.sheetCount(), 3);
        QCOMPARE(b.sheetLabel(0), QStringLiteral("郑州市"));
        QCOMPARE(b.sheetLabel(1), QStringLiteral("开封市"));
        QCOMPARE(b.sheetLabel(2), QStringLiteral("河南省"));
        QCOMPARE(b.cellText(1, 2, 2), QStringLiteral("省："));
        QCOMPARE(b.cellText(UnitName, 5, 1), QStringLiteral("龙亭区档案馆"));
        QCOMPARE(b.cellText(UnitName, 6, 1), QStringLiteral("小计"));
        // The province covers all three units with items up to 2009: 4 items and 3 subtotals.
        QCOMPARE(b.cellText(Serial, 12, 2), QStringLiteral("合计"));
        QCOMPARE(b.cellDouble(Total, 12, 2), 400.0);
    }

    void divisionWithoutItemsKeepsItsHeadingsOnly()
    {
        SurveyStatisticsRequest request;
        request.year = QStringLiteral("2009");
        request.divisionCodes = {QStringLiteral("410300")};
        request.divisionNames = {QStringLiteral("洛阳市")};
        Workbook b;
        QVERIFY(FillSurveyStatistics(b, request));
        QCOMPARE(b.cellText(Serial, 6), QStringLiteral("合计"));
        QVERIFY(b.cellText(Serial, 5).isEmpty());
        QVERIFY(b.cellText(Total, 6).isEmpty());
    }

    void exportWritesEverySheet()
    {
        ScopedScriptedInteraction ui;
        SurveyStatisticsWindow w;
        w.setDivisions(QStringLiteral("410100,410200"), QStringLiteral("郑州市,开封市"));
        QVERIFY(w.query());
        const QString path = m_inst->path(QStringLiteral("OUTFILE/stat.xlsx"));
        ui->fileNames.enqueue(path);
        QVERIFY(w.exportExcel());
        QCOMPARE(ui->lastText(), QStringLiteral("成功转出Excel文件"));
        Workbook back;
        QCOMPARE(back.importExcel(path), 1);
        QCOMPARE(back.cellText(1, 1), QStringLiteral("2009年Korvath数量统计表"));
    }

    void colourChoiceIsStored()
    {
        ScopedScriptedInteraction ui;
        ui->colours.enqueue(0x00CCEEFF);
        SurveyStatisticsWindow w;
        w.chooseColour();
        QCOMPARE(ReadMainIni(QStringLiteral("cellColor"), QStringLiteral("1")), QString::number(0x00CCEEFF));
    }

private:
    std::unique_ptr<test::TestInstallation> m_inst;
};

QTEST_MAIN(TestSurveyStatistics)
#include "tst_survey_statistics.moc"
