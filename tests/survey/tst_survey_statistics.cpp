// The quantity statistics table: division choice, items up to the year, achievements of approved projects,
// unit subtotals, one sheet per division, and the shipped templates.
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "support/Fixtures.h"
#include "support/TestInstallation.h"
#include "survey/SurveyStatistics.h"
#include "survey/SurveyStatisticsWindow.h"
#include "survey/SurveyTemplates.h"

#include "component/SheetView.h"
#include "units/CodeTree.h"
#include "units/DivisionPicker.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

using namespace kv;

namespace {

// Tests that build the yearly quantity statistics table from seeded survey items and projects,
// both through the window and by calling the fill functions directly. init seeds four units, each
// in its own county, with items from 2007 to 2010 and four projects on 中原区档案馆's items 1 and 2, two
// of them in approved states. The helpers below insert those rows, give the template's columns
// names, count leftover placeholder cells and capture a command-line tool's output. The tests then
// read cells by row and column: items start on row 5, and each unit is followed by a 小计 row, with
// 合计 after the last unit. A ScopedScriptedInteraction stands in for message boxes, file and colour
// dialogs and modal pickers, and records what would have been shown.
bool addUnit(const QString &code, const QString &name, const QString &division)
{
    return test::UnitRecord(code, name).division(division).upper(QStringLiteral("0")).insert();
}

// Every item gets counts 100, 60, 20, 40 and amounts central, 2, 0.5, so the tests expect Total
// 100 and Rescued 20 per item, and Funds equal to central + 2.5: 3.5 for the default, 5.5 for
// central 3.
bool addItem(const QString &unit, int serial, const QString &name, int year, double central = 1)
{
    return test::SurveyItemRecord(unit, serial)
        .name(name)
        .counts(100, 60, 20, 40)
        .amounts(central, 2, 0.5)
        .year(year)
        .insert();
}

bool addProject(const QString &unit, int serial, const QString &item, const QString &state, int quantity,
                double central, double provincial, double other)
{
    // The tests expect ProjectProvincial 2 for item 1, not the 9 passed to amounts, so the
    // achievement figures come from approved and finalAmount. The state decides whether a project
    // counts, and item links the project to an item's serial within the unit.
    return test::ProjectRecord(QStringLiteral("2009"), unit, serial)
        .name(QStringLiteral("项目"))
        .method(QStringLiteral("修复"))
        .quantity(quantity)
        .amounts(QVariant(), 9, 9)
        .approved(provincial, other)
        .finalAmount(central)
        .finalState(state)
        .surveyItem(item)
        .insert();
}

// Column numbers of the template.
enum Column
{
    // Columns are 1-based, so Total is column 4, which is the D in the subtotal formula
    // SUM(D5:D6).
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

int placeholderCells(const Workbook &b)
{
    // Counts the cells on every sheet whose text contains 【, the marker the template's
    // placeholders carry. A filled or cleared table must leave this at zero.
    int found = 0;
    for (int sheet = 0; sheet < b.sheetCount(); ++sheet)
        for (int r = 1; r < b.rowCount(sheet); ++r)
            for (int c = 1; c < b.columnCount(sheet); ++c)
                found += b.cellText(c, r, sheet).contains(QStringLiteral("【")) ? 1 : 0;
    return found;
}

QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The wait is capped at 30 seconds. If the tool fails to start or times out, whatever was read
    // is returned, which may be empty, so the callers' checks fail rather than hang.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestSurveyStatistics : public QObject
{
    Q_OBJECT
private slots:
    // Each test gets a fresh installation and database, so rows added or views dropped by one test
    // never reach the next.
    void init()
    {
        m_inst.reset(new test::TestInstallation);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        // The current year is set before any window is built, because the year combo box picks its
        // default from it.
        Session().CurrentYear = QStringLiteral("2009");
        // Each unit sits in its own county: 410102, 410103 and 410104 fall under 郑州市 410100, and
        // 410202 falls under 开封市 410200.
        QVERIFY(addUnit(QStringLiteral("410102A"), QStringLiteral("中原区档案馆"), QStringLiteral("410102")));
        QVERIFY(addUnit(QStringLiteral("410103A"), QStringLiteral("二七区档案馆"), QStringLiteral("410103")));
        QVERIFY(addUnit(QStringLiteral("410104A"), QStringLiteral("管城区档案馆"), QStringLiteral("410104")));
        QVERIFY(addUnit(QStringLiteral("410202A"), QStringLiteral("龙亭区档案馆"), QStringLiteral("410202")));
        QVERIFY(addItem(QStringLiteral("410102A"), 1, QStringLiteral("土地档案"), 2008));
        QVERIFY(addItem(QStringLiteral("410102A"), 2, QStringLiteral("婚姻档案"), 2009, 3));
        QVERIFY(addItem(QStringLiteral("410103A"), 5, QStringLiteral("文书档案"), 2009));
        // The only item of 管城区 lies after 2009, so queries for 2009 leave that unit out entirely.
        QVERIFY(addItem(QStringLiteral("410104A"), 1, QStringLiteral("明年的项目"), 2010));
        QVERIFY(addItem(QStringLiteral("410202A"), 1, QStringLiteral("城建档案"), 2007));
        // Item 1 has two approved projects: quantities 100 + 50 give ProjectRescued 150, and
        // central 5 + 1 gives ProjectCentral 6.
        QVERIFY(
            addProject(QStringLiteral("410102A"), 1, QStringLiteral("1"), QStringLiteral("同意立项"), 100, 5, 2, 1));
        QVERIFY(addProject(QStringLiteral("410102A"), 2, QStringLiteral("1"), QStringLiteral("同意调整后立项"), 50, 1,
                           0, 0));
        // Item 2 is linked only to projects that were not approved.
        QVERIFY(
            addProject(QStringLiteral("410102A"), 3, QStringLiteral("2"), QStringLiteral("不予立项"), 999, 9, 9, 9));
        QVERIFY(addProject(QStringLiteral("410102A"), 4, QStringLiteral("2"), QString(), 888, 8, 8, 8));
        // The views are built only after the seed rows are in place, using the shape that carries
        // the division.
        QVERIFY(BuildViews(AllDataShape::WithDivision));
    }
    void cleanup() { m_inst.reset(); }

    void shippedTemplatesAreTheGeneratedOnes()
    {
        // Regenerates both templates and compares them to the files shipped with the installation
        // in their serialized cll form, so any change to the generators must be written back to
        // those files. The same workbook is reused, and each build replaces its contents.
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
        // With no division chosen the query fails at once with a critical message and leaves one
        // sheet with the bare headings.
        QVERIFY(!w.query());
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("请选择待查询行政区划")});
        QCOMPARE(ui->messages.first().kind, MessageKind::Critical);
        // The template shows its headings, never its placeholders.
        QCOMPARE(w.workbook().sheetCount(), 1);
        QVERIFY(w.workbook().cellText(Serial, 5).isEmpty());
        // With no data rows the grand total row sits directly after the headings, at row 6.
        QCOMPARE(w.workbook().cellText(Serial, 6), QStringLiteral("合计"));
        QCOMPARE(placeholderCells(w.workbook()), 0);
    }

    void failedQueryClearsThePlaceholdersAndSaysSo()
    {
        ScopedScriptedInteraction ui;
        SurveyStatisticsWindow w;
        w.setDivisions(QStringLiteral("410100"), QStringLiteral("郑州市"));
        // A successful first fill is needed here, so the failing query below has an old table to
        // clear.
        QVERIFY(w.query());
        QCOMPARE(w.workbook().cellText(UnitName, 7), QStringLiteral("小计"));
        // The linked projects can no longer be read.
        QVERIFY(ExecuteRawSql(QStringLiteral("drop view alldata")));
        // Dropping the view makes the project query fail. The window must then report the error in
        // both a critical message and the status label, mark itself unfilled and show the empty
        // headings.
        QVERIFY(!w.query());
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("立项项目查询无法执行")});
        QCOMPARE(ui->messages.last().kind, MessageKind::Critical);
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("SB_panel1"))->text(), QStringLiteral("立项项目查询无法执行"));
        QVERIFY(!w.isFilled());
        // Neither the earlier table nor a raw template is left to print or export.
        const Workbook &b = w.workbook();
        QCOMPARE(placeholderCells(b), 0);
        QVERIFY(b.cellText(UnitName, 7).isEmpty());
        QCOMPARE(b.cellText(Serial, 6), QStringLiteral("合计"));
        QVERIFY(b.cellText(2, 2).isEmpty()); // the division's name
    }

    // The picker inside the window: ticks and confirm set the divisions; cancelling, or confirming nothing,
    // keeps those chosen before.
    void divisionPickerSetsTheDivisions()
    {
        ScopedScriptedInteraction ui;
        SurveyStatisticsWindow w;
        QLineEdit *shown = w.findChild<QLineEdit *>(QStringLiteral("TXTDWBM"));
        // Scripts one trip through the division picker: the modal handler ticks the given codes,
        // then either rejects or confirms. Any other dialog returns 0 untouched.
        auto pick = [&](const QStringList &codes, bool confirm) {
            ui->modalHandler = [codes, confirm](QObject *dialog) {
                auto *picker = qobject_cast<DivisionPicker *>(dialog);
                if (!picker)
                    return 0;
                auto *tree = picker->findChild<QTreeWidget *>(QStringLiteral("treeMain"));
                for (const QString &code : codes)
                    CodeTree::find(tree, code)->setCheckState(0, Qt::Checked);
                if (!confirm)
                    return int(QDialog::Rejected);
                picker->confirm();
                // confirm may refuse, for example when nothing is ticked, so the dialog's own
                // result is returned rather than Accepted.
                return picker->result();
            };
            w.findChild<QPushButton *>(QStringLiteral("CMDDWBM"))->click();
        };
        pick({QStringLiteral("410100"), QStringLiteral("410200")}, true);
        QCOMPARE(w.divisionCodes(), (QStringList{QStringLiteral("410100"), QStringLiteral("410200")}));
        QCOMPARE(shown->text(), QStringLiteral("郑州市,开封市"));
        // Both a cancelled pick and a confirmed pick with no ticks must leave the earlier choice
        // and its shown names in place.
        pick({QStringLiteral("410000")}, false);
        QCOMPARE(shown->text(), QStringLiteral("郑州市,开封市"));
        pick({}, true);
        QCOMPARE(shown->text(), QStringLiteral("郑州市,开封市"));
        // CmdOk runs the query: two divisions give two sheets, and 龙亭区 is the first unit on the
        // 开封市 sheet.
        w.findChild<QPushButton *>(QStringLiteral("CmdOk"))->click();
        QCOMPARE(w.workbook().sheetCount(), 2);
        QCOMPARE(w.workbook().sheetLabel(1), QStringLiteral("开封市"));
        QCOMPARE(w.workbook().cellText(UnitName, 5, 1), QStringLiteral("龙亭区档案馆"));
    }

    void printAndPreviewTheTable()
    {
        // pdftotext is needed to read back the printed text, so the test is skipped where it is
        // absent.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        ScopedScriptedInteraction ui;
        SurveyStatisticsWindow w;
        w.setDivisions(QStringLiteral("410100"), QStringLiteral("郑州市"));
        QVERIFY(w.query());
        const QString pdf = m_inst->path(QStringLiteral("statistics.pdf"));
        // Printing goes to a PDF file in the installation, so its text and page geometry can be
        // checked.
        w.sheetView()->setPrintToFile(pdf);
        w.findChild<QPushButton *>(QStringLiteral("cmdPrint"))->click();
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("数据已发往打印机处理")});
        QCOMPARE(ui->messages.last().kind, MessageKind::Information);
        // Compatibility forms folded: the text layer may carry Kangxi radicals for some ideographs (二 as ⼆).
        const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                 .normalized(QString::NormalizationForm_KC);
        for (const QString &expected :
             {QStringLiteral("2009年Korvath数量统计表"), QStringLiteral("郑州市"), QStringLiteral("中原区档案馆"),
              QStringLiteral("二七区档案馆"), QStringLiteral("婚姻档案"), QStringLiteral("文书档案"),
              QStringLiteral("小计"), QStringLiteral("合计")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        // No placeholder may reach the printed page.
        QVERIFY(!text.contains(QStringLiteral("【")));
        // Statistics tables print landscape, whatever the settings say.
        const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        // pdfinfo reports the size as width x height, so a width greater than the height means
        // landscape.
        QVERIFY(size.captured(1).toDouble() > size.captured(2).toDouble());
        const int printedPages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
        QVERIFY(printedPages >= 1);

        // The preview shows the pages that print, in landscape, and reports nothing afterwards.
        int previewPages = -1;
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        // The handler calls updatePreview before counting, so the page count reflects the laid-out
        // preview.
        ui->modalHandler = [&](QObject *dialog) {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(dialog);
            if (!preview)
                return 0;
            auto *widget = preview->findChild<QPrintPreviewWidget *>();
            widget->updatePreview();
            previewPages = widget->pageCount();
            orientation = widget->orientation();
            return int(QDialog::Accepted);
        };
        // Messages from printing are cleared, so the check below sees only what the preview
        // reports.
        ui->clear();
        w.findChild<QPushButton *>(QStringLiteral("cmdYL"))->click();
        QCOMPARE(previewPages, printedPages);
        QCOMPARE(orientation, QPageLayout::Landscape);
        QVERIFY(ui->messages.isEmpty());
    }

    void unitWithEveryItemFilteredOutKeepsItsSubtotal()
    {
        ScopedScriptedInteraction ui;
        SurveyStatisticsWindow w;
        w.setDivisions(QStringLiteral("410100"), QStringLiteral("郑州市"));
        // The name filter 文书 matches only 二七区's item 5. 中原区 still gets a subtotal row, with its
        // name in the item column and zero totals, and 管城区 stays out because its item is of 2010.
        w.findChild<QLineEdit *>(QStringLiteral("txtXMMC"))->setText(QStringLiteral("文书"));
        QVERIFY(w.query());
        const Workbook &b = w.workbook();
        // 中原区: no item named 文书, a zero subtotal naming the unit; 二七区: its item and subtotal.
        QCOMPARE(b.cellText(UnitName, 5), QStringLiteral("小计"));
        QCOMPARE(b.cellText(ItemName, 5), QStringLiteral("中原区档案馆"));
        QCOMPARE(b.cellDouble(Total, 5), 0.0);
        QCOMPARE(b.cellText(ItemName, 6), QStringLiteral("文书档案"));
        QCOMPARE(b.cellText(UnitName, 7), QStringLiteral("小计"));
        QCOMPARE(b.cellDouble(Total, 7), 100.0);
        QCOMPARE(b.cellText(Serial, 8), QStringLiteral("合计"));
        QCOMPARE(b.cellDouble(Total, 8), 100.0);
        // The Funds column adds central, provincial and other amounts.
        QCOMPARE(b.cellDouble(Funds, 8), 3.5); // 1 + 2 + 0.5
    }

    void centralDivisionCoversEveryUnitUnderItsName()
    {
        SurveyStatisticsRequest request;
        request.year = QStringLiteral("2009");
        // Code 000000 puts every unit under one sheet: the four items up to 2009 and three unit
        // subtotals fill rows 5 to 11, so 合计 lands on row 12 with 4 × 100 = 400.
        request.divisionCodes = {QStringLiteral("000000")};
        request.divisionNames = {QStringLiteral("中央")};
        Workbook b;
        QVERIFY(FillSurveyStatistics(b, request));
        // The central division gets no level label in the cell where other levels show 市： or 省：.
        QVERIFY(b.cellText(1, 2).isEmpty());
        QCOMPARE(b.cellText(2, 2), QStringLiteral("中央"));
        QCOMPARE(b.cellText(Serial, 12), QStringLiteral("合计"));
        QCOMPARE(b.cellDouble(Total, 12), 400.0);
    }

    void exportFailuresAndNames_data()
    {
        QTest::addColumn<QString>("chosen");  // relative to the installation; "" cancels
        QTest::addColumn<QString>("written"); // the file that must exist afterwards; "" none
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << ""
                                   << ""
                                   << "";
        QTest::newRow("folder missing") << "no/such/folder/表.xlsx"
                                        << ""
                                        << "转出Excel文件失败";
        // Before this row runs, a folder named OUTFILE.xlsx is created, so the export, which
        // appends .xlsx, collides with a directory and must fail.
        QTest::newRow("a folder's name") << "OUTFILE"
                                         << ""
                                         << "转出Excel文件失败";
        // A name ending in .xls is written with .xlsx instead, and nothing is written under the
        // name that was chosen.
        QTest::newRow("xls name gets the xlsx extension") << "OUTFILE/表.xls"
                                                          << "OUTFILE/表.xlsx"
                                                          << "成功转出Excel文件";
    }
    void exportFailuresAndNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QString, message);
        ScopedScriptedInteraction ui;
        SurveyStatisticsWindow w;
        w.setDivisions(QStringLiteral("410100"), QStringLiteral("郑州市"));
        QVERIFY(w.query());
        if (chosen == QLatin1String("OUTFILE"))
            QVERIFY(QDir().mkpath(m_inst->path(chosen + QStringLiteral(".xlsx"))));
        // An empty chosen path queues a null name, which the export treats as a cancelled dialog:
        // it shows no message and returns false.
        ui->fileNames.enqueue(chosen.isEmpty() ? QString() : m_inst->path(chosen));
        QCOMPARE(w.exportExcel(), message == QStringLiteral("成功转出Excel文件"));
        QCOMPARE(ui->lastText(), message);
        // A failure shows a critical message and a success an informational one. A cancel shows
        // neither.
        if (!message.isEmpty())
            QCOMPARE(ui->messages.last().kind, written.isEmpty() ? MessageKind::Critical : MessageKind::Information);
        if (!written.isEmpty()) {
            QVERIFY(!QFile::exists(m_inst->path(chosen)));
            Workbook back;
            // The written file is read back, and the division's name must survive the round trip.
            QCOMPARE(back.importExcel(m_inst->path(written)), 1);
            QCOMPARE(back.cellText(2, 2), QStringLiteral("郑州市"));
        }
    }

    void unitsItemsSubtotalsAndAchievements()
    {
        ScopedScriptedInteraction ui;
        SurveyStatisticsWindow w;
        // The year combo box starts on the session's current year.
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
        // Rows 5 to 9 carry units, items and subtotals in the unit-name column. The grand total on
        // row 10 names itself in the serial column.
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(b.cellText(i < 5 ? UnitName : Serial, 5 + i), names.at(i));
        QCOMPARE(b.cellText(Serial, 5), QStringLiteral("1"));
        QCOMPARE(b.cellText(ItemName, 6), QStringLiteral("婚姻档案"));
        // The serial column shows each item's own serial within its unit, 5 for 二七区's item, not a
        // running count.
        QCOMPARE(b.cellText(Serial, 8), QStringLiteral("5"));

        // Item 1: two approved projects; item 2: none approved.
        QCOMPARE(b.cellDouble(ProjectRescued, 5), 150.0);
        QCOMPARE(b.cellDouble(ProjectCentral, 5), 6.0);
        QCOMPARE(b.cellDouble(ProjectProvincial, 5), 2.0);
        // ProjectFunds is 6 central + 2 provincial + 1 other = 9.
        QCOMPARE(b.cellDouble(ProjectFunds, 5), 9.0);
        // Item 2's projects are unapproved or have no state, so none of their 999 and 888
        // quantities count.
        for (int c :
             {int(ProjectRescued), int(ProjectFunds), int(ProjectCentral), int(ProjectProvincial), int(ProjectOther)})
            QCOMPARE(b.cellDouble(c, 6), 0.0);
        QCOMPARE(b.cellDouble(Rescued, 6), 20.0);
        QCOMPARE(b.cellDouble(Funds, 6), 5.5);

        // Subtotals and the grand total.
        QCOMPARE(b.formula(Total, 7), QStringLiteral("SUM(D5:D6)"));
        // Unit subtotals add their items: central 1 + 3 = 4. The grand total adds the three items
        // of both units: central 1 + 3 + 1 = 5, Total 300.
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

    void yearListHoldsReportableYearsUpToTheCurrentOne()
    {
        // 2007 is listed without its tables, 2010 lies after the current year.
        QVERIFY(test::Exec(QStringLiteral("insert into tblnd(dqnd, valid) values(2007, 0), (2010, 0)")));
        ScopedScriptedInteraction ui;
        SurveyStatisticsWindow w;
        auto *years = w.findChild<QComboBox *>(QStringLiteral("cmbNF"));
        QStringList listed;
        for (int i = 0; i < years->count(); ++i)
            listed << years->itemText(i);
        QCOMPARE(listed, (QStringList{QStringLiteral("2008"), QStringLiteral("2009")}));
        QCOMPARE(years->currentText(), QStringLiteral("2009"));
        // The chosen year bounds the items: 2008 has one item in 郑州市.
        years->setCurrentIndex(0);
        w.setDivisions(QStringLiteral("410100"), QStringLiteral("郑州市"));
        QVERIFY(w.query());
        QCOMPARE(w.workbook().cellText(1, 1), QStringLiteral("2008年Korvath数量统计表"));
        QCOMPARE(w.workbook().cellText(ItemName, 5), QStringLiteral("土地档案"));
        QCOMPARE(w.workbook().cellText(UnitName, 6), QStringLiteral("小计"));
        QCOMPARE(w.workbook().cellText(Serial, 7), QStringLiteral("合计"));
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
        // A quote in the name filter must not break the query: it still opens and simply matches
        // nothing.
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
        // OpenSurveyItems applies only the year, serial and name filters here, since no division
        // is set. Serial 5 is unique to 二七区's item.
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
        // Each division gets its own sheet, labelled with its name and in the order given. The
        // province 410000 gets the 省： label.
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
        // A division without units keeps only the headings: 合计 on row 6, with an empty rather than
        // zero total.
        QVERIFY(b.cellText(Serial, 5).isEmpty());
        QVERIFY(b.cellText(Total, 6).isEmpty());
    }

    void exportWritesEverySheet()
    {
        ScopedScriptedInteraction ui;
        SurveyStatisticsWindow w;
        w.setDivisions(QStringLiteral("410100,410200"), QStringLiteral("郑州市,开封市"));
        QVERIFY(w.query());
        // Two divisions are filled before export, and the file is read back to check the title of
        // the first sheet.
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
        // The queued colour answers the colour dialog, and chooseColour stores it in the main ini
        // as a decimal string.
        ui->colours.enqueue(0x00CCEEFF);
        SurveyStatisticsWindow w;
        w.chooseColour();
        QCOMPARE(ReadMainIni(QStringLiteral("cellColor"), QStringLiteral("1")), QString::number(0x00CCEEFF));
        // The next table paints the surveyed figures in it: blue CC, green EE, red FF.
        w.setDivisions(QStringLiteral("410100"), QStringLiteral("郑州市"));
        QVERIFY(w.query());
        // Row 6 is the first data row of 二七区? No: it is 中原区's second item, whose surveyed Total
        // cell takes the stored colour. The ini value holds red in its low byte, so it is compared
        // with qRgb after reordering.
        QCOMPARE(w.workbook().sheet(0).format(Total, 6).background.value_or(0), qRgb(0xFF, 0xEE, 0xCC));
    }

private:
    // Owns the per-test installation. cleanup resets it so the database is discarded after each
    // test.
    std::unique_ptr<test::TestInstallation> m_inst;
};

QTEST_MAIN(TestSurveyStatistics)
#include "tst_survey_statistics.moc"
