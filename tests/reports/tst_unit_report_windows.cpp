// The unit table windows, the summaries and frm_打印: year lists, double-clicks that open editors by name, the
// batch over an office's area with its closing counts, previews answered No, and the one-PDF output.
#include "UnitReportFixture.h"

#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "reports/BatchPrintWindow.h"
#include "reports/SummaryReportWindow.h"
#include "reports/UnitReportWindow.h"
#include "support/TestInstallation.h"
#include "widgets/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace kv;

namespace {

// Runs a command-line tool and returns its standard output decoded as UTF-8, waiting up to 60
// seconds. A tool that fails or times out yields whatever it wrote, often nothing, so the later
// text checks fail rather than this call.
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Collects the items of a combo box in display order, so a whole list can be compared at once.
QStringList comboTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The row of a project in a filled detail table.
int rowOf(const Workbook &book, const QString &number)
{
    // Column 1 holds the project numbers. The search starts at row 1 and returns -1 when no row
    // matches, which callers check with row > 0.
    for (int r = 1; r < book.rowCount(0); ++r)
        if (book.cellText(1, r, 0) == number)
            return r;
    return -1;
}

} // namespace

class TestUnitReportWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The rescue entry window stands in for the one of the declaration; the protection one stays unregistered.
        RegisterWindow(QStringLiteral("frm_抢救项目填报"), [](QWidget *parent) -> QDialog * {
            auto *window = new QDialog(parent);
            window->setObjectName(QStringLiteral("frm_抢救项目填报"));
            return window;
        });
    }

    void init()
    {
        // Resetting to null first destroys the previous test's installation before the next one is
        // created, so the two never exist together.
        m_inst.reset();
        m_inst.reset(new test::TestInstallation);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        // Every test starts from this session: year 2009, the project unit logged in, an
        // application date set and SBFlag off. Tests that need another office change it
        // afterwards.
        Session().CurrentYear = QStringLiteral("2009");
        Session().CurrentUnitCode = test::ProjectUnit;
        Session().CurrentUnitName = QStringLiteral("中牟县档案馆");
        Session().ApplicationDate = QStringLiteral("20090315");
        Session().SBFlag = false;
        QVERIFY(test::BuildUnitReportFixture());
    }

    void yearListHoldsOnlyYearsWithTables()
    {
        // Year 2007 is added to the year table but has no tables, so it does not appear. The list
        // shows 2008 and 2009 and selects the current year.
        QVERIFY(test::Exec(QStringLiteral("insert into tblnd(dqnd) values('2007')")));
        ScopedScriptedInteraction ui;
        UnitReportWindow window(UnitTable::RescueDetail);
        auto *years = window.findChild<QComboBox *>(QStringLiteral("comYear"));
        QVERIFY(years);
        QCOMPARE(comboTexts(years), (QStringList{QStringLiteral("2008"), QStringLiteral("2009")}));
        QCOMPARE(years->currentText(), QStringLiteral("2009"));
        QCOMPARE(window.objectName(), QStringLiteral("frm_抢救明细项目表"));
        // Constructing the window fills the table without any query call and without a message.
        QVERIFY(window.isFilled());
        QVERIFY(ui->messages.isEmpty());
    }

    // Which double-clicks open the rescue entry window, by year, unit and application date.
    void doubleClickOnAProject_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("loggedIn");
        QTest::addColumn<QString>("applicationDate");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("message");
        QTest::newRow("current year, own unit") << "2009" << test::ProjectUnit << "20090315" << true << QString();
        QTest::newRow("past year") << "2008" << test::ProjectUnit << "20090315" << false << QString();
        QTest::newRow("another unit's table") << "2009" << test::CityOffice << "20090315" << false << QString();
        QTest::newRow("no reason this year")
            << "2009" << test::ProjectUnit << "" << false << QStringLiteral("请先填写本年度项目申请理由");
    }
    void doubleClickOnAProject()
    {
        QFETCH(QString, year);
        QFETCH(QString, loggedIn);
        QFETCH(QString, applicationDate);
        QFETCH(bool, opened);
        QFETCH(QString, message);
        // A 2008 project of the same unit gives the past year a row with the same number,
        // ProjectUnit-0-1, so each data row finds a row to click.
        QVERIFY(test::AddReportProject(QStringLiteral("2008"), test::ProjectUnit, QStringLiteral("0"), 1,
                                       QStringLiteral("去年的项目"), 10, 1, 1, 1));
        ScopedScriptedInteraction ui;
        QStringList shown;
        // Each modal window is recorded by its object name and closed at once with result 0. The
        // test thus sees which editor opened without blocking.
        ui->modalHandler = [&shown](QObject *window) {
            shown << window->objectName();
            return 0;
        };
        UnitReportWindow window(UnitTable::RescueDetail);
        window.setUnit(test::ProjectUnit);
        auto *years = window.findChild<QComboBox *>(QStringLiteral("comYear"));
        years->setCurrentIndex(years->findText(year));
        QVERIFY(window.query());
        // The session changes only after the query, so the double-click is judged on the logged-in
        // unit and application date at click time, not at fill time.
        Session().CurrentUnitCode = loggedIn;
        Session().ApplicationDate = applicationDate;
        const int row = rowOf(window.workbook(), test::ProjectUnit + QStringLiteral("-0-1"));
        QVERIFY(row > 0);
        // Column 2 of a project row opens the entry window only for the current year, the
        // logged-in unit's own table and a set application date. An empty date also leaves a
        // message; the other refusals leave none.
        QCOMPARE(window.openEditorAt(2, row), opened);
        QCOMPARE(shown, opened ? QStringList{QStringLiteral("frm_抢救项目填报")} : QStringList());
        QCOMPARE(ui->lastText(), message);
        // Headings lead nowhere.
        QVERIFY(!window.openEditorAt(2, 3));
    }

    void doubleClickWithoutARegisteredEditorOpensNothing()
    {
        ScopedScriptedInteraction ui;
        UnitReportWindow window(UnitTable::ProtectionDetail);
        const int row = rowOf(window.workbook(), test::ProjectUnit + QStringLiteral("-1-1"));
        // editorFor still names the protection entry window. No factory is registered under that
        // name, so nothing opens and no message is shown.
        QCOMPARE(window.editorFor(2, row), QStringLiteral("frm_保护项目填报"));
        QVERIFY(!window.openEditorAt(2, row));
        QVERIFY(ui->messages.isEmpty());
    }

    void summaryWindowsSummariseTheLoggedInOffice()
    {
        // The city office is logged in and the summary is built for it. Cell (2,2) holds the area
        // name indented by eight spaces, and cell (6,2) holds the office's name.
        Session().CurrentUnitCode = test::CityOffice;
        ScopedScriptedInteraction ui;
        SummaryReportWindow window(UnitTable::CitySummary);
        QCOMPARE(window.objectName(), QStringLiteral("frm_市级转报汇总表"));
        QCOMPARE(window.windowTitle(), QStringLiteral("市级转报汇总表"));
        QCOMPARE(window.workbook().cellText(2, 2, 0), QStringLiteral("        郑州市"));
        QCOMPARE(window.workbook().cellText(6, 2, 0), QStringLiteral("郑州市档案局"));
    }

    void batchRefusals_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("message");
        QTest::newRow("no unit") << QString() << 0 << QStringLiteral("请选择要预览的单位！");
        QTest::newRow("administrator") << QStringLiteral("411001X") << 0 << QStringLiteral("请选择要预览的单位！");
        QTest::newRow("no item") << test::ProjectUnit << -1 << QStringLiteral("请选择打印项");
    }
    void batchRefusals()
    {
        QFETCH(QString, unit);
        QFETCH(int, item);
        QFETCH(QString, message);
        ScopedScriptedInteraction ui;
        BatchPrintWindow batch;
        batch.setUnit(unit);
        batch.findChild<QComboBox *>(QStringLiteral("COMDYX"))->setCurrentIndex(item);
        // Each refusal shows exactly one warning, and run returns false. Item -1 leaves the
        // print-item combo with no selection.
        QVERIFY(!batch.run(BatchPrintWindow::Mode::Preview));
        QCOMPARE(ui->messages.size(), 1);
        QCOMPARE(ui->messages.first().kind, MessageKind::Warning);
        QCOMPARE(ui->lastText(), message);
    }

    // "全部" in preview: the cover, then No to the question, and no further table of the unit.
    void previewAnsweredNoAfterTheCover()
    {
        ScopedScriptedInteraction ui;
        int previews = 0;
        // Only print preview dialogs are counted, and each modal window closes with 0. The one
        // queued false answers the continue question, so the cover is the only preview.
        ui->modalHandler = [&previews](QObject *window) {
            previews += qobject_cast<QPrintPreviewDialog *>(window) ? 1 : 0;
            return 0;
        };
        ui->answers.enqueue(false);
        BatchPrintWindow batch;
        batch.setUnit(test::ProjectUnit);
        QVERIFY(batch.run(BatchPrintWindow::Mode::Preview));
        QCOMPARE(previews, 1);
        QCOMPARE(ui->questionsAsked, QStringList{QStringLiteral("是否继续预览？")});
    }

    // A city office over its area: itself, the county office and two units, one of them without projects.
    void batchOfACityOfficeIntoOnePdf()
    {
        // The test is skipped when either poppler tool is missing, because both the text and the
        // bookmarks are read from the PDF.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdftohtml")).isEmpty())
            QSKIP("poppler-utils are not installed");
        Session().CurrentUnitCode = test::CityOffice;
        ScopedScriptedInteraction ui;
        const QString pdf = m_inst->path(QStringLiteral("OUTFILE/郑州.pdf"));
        // The queued true accepts the confirmation about four units. The queued file name answers
        // the save dialog with a PDF path inside the installation.
        ui->answers.enqueue(true);
        ui->fileNames.enqueue(pdf);
        BatchPrintWindow batch;
        batch.setUnit(test::CityOffice);
        batch.findChild<QCheckBox *>(QStringLiteral("ChePrintAll"))->setChecked(true);
        QVERIFY(batch.run(BatchPrintWindow::Mode::Pdf));
        QCOMPARE(ui->questionsAsked.value(0),
                 QStringLiteral("您目前正要转出4个单位的相关报表。\n提醒：一次转出多个单位的记录可能会很长时间."
                                "您是否继续转出?"));
        // The closing count must add up: 4 units, 1 empty report and 3 exported.
        QCOMPARE(ui->lastText(),
                 QStringLiteral("结果汇总：共有 4 张单位相关报表,其中有 1 张为空报表.其余的 3 张已进行转出处理"));

        // Some characters come out of the PDF as their Kangxi radical twins (⼩ for 小): compare compatibly.
        const QString text =
            runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).normalized(QString::NormalizationForm_KC);
        for (const QString &name :
             {QStringLiteral("郑州市档案局"), QStringLiteral("中牟县档案局"), QStringLiteral("中牟县档案馆小计"),
              QStringLiteral("Korvath抢救和保护补助费项目"), QStringLiteral("Korvath保护明细项目表"),
              QStringLiteral("申请单位和项目基本情况表")})
            QVERIFY2(text.contains(name), qPrintable(name));
        QVERIFY(!text.contains(QStringLiteral("中原区档案馆"))); // no projects: an empty report
        QVERIFY(!text.contains(test::OtherPlanUnit));            // another city: none of its project numbers
        QVERIFY(!text.contains(u'【'));
        // One bookmark per unit, in the batch's order, each on the unit's first page.
        const QString xml = runTool(QStringLiteral("pdftohtml"),
                                    {QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-stdout"), pdf});
        // Each bookmark item in the pdftohtml XML gives its page and title. They are joined as
        // title@page so that order, title and page are checked together.
        const QRegularExpression item(QStringLiteral("<item page=\"(\\d+)\">([^<]*)</item>"));
        QStringList marks;
        for (auto it = item.globalMatch(xml); it.hasNext();) {
            const auto m = it.next();
            marks << m.captured(2) + u'@' + m.captured(1);
        }
        // The city summary and the county summary take one landscape page each; the unit's five tables follow.
        QCOMPARE(marks, (QStringList{QStringLiteral("郑州市档案局（410100X）@1"),
                                     QStringLiteral("中牟县档案馆（410122001）@2"),
                                     QStringLiteral("中牟县档案局（410122X）@7")}));
    }

private:
    // Each test gets its own installation, rebuilt in init.
    std::unique_ptr<test::TestInstallation> m_inst;
};

QTEST_MAIN(TestUnitReportWindows)
#include "tst_unit_report_windows.moc"
