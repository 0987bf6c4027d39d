// Renders the survey windows offscreen for a visual check: korvath_survey_screens <output folder>
#include "component/PrintSettings.h"
#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Helpers.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "support/Fixtures.h"
#include "support/TestInstallation.h"
#include "survey/SurveyEntryWindow.h"
#include "survey/SurveyLoginWindow.h"
#include "survey/SurveyMainWindow.h"
#include "survey/SurveyStartupWindow.h"
#include "survey/SurveyStatisticsWindow.h"
#include "widgets/AboutWindow.h"
#include "widgets/ScreenFitting.h"

#include <QApplication>
#include <QTreeWidget>

using namespace kv;

// Builds a temporary installation with three units, each given four survey items and one project,
// then builds the views and sets the current unit. It then opens the survey windows one after
// another (startup, login, main, about, entry, statistics) and saves a grab of each as a PNG in
// the output folder. Last, it exports the statistics sheet to a landscape PDF. All records are
// inserted and the views built before any window is created. It returns 1 without writing anything
// if the installation cannot be made.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    InstallScreenFitting(); // as the program does: every window fits the screen it opens on
    // With no argument, the images go to the current working folder.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // The default years are 2008 and 2009, and the installation is opened, so it becomes the
    // program's home with both connections open.
    test::TestInstallation inst;
    if (!inst.ok())
        return 1;
    // Each entry packs unit code, unit name and division code, separated by '|'; the split on the
    // next lines takes them apart in that order.
    const QStringList units = {QStringLiteral("410102A|中原区档案馆|410102"),
                               QStringLiteral("410103A|二七区档案馆|410103"),
                               QStringLiteral("410105A|金水区档案馆|410105")};
    for (const QString &u : units) {
        const QStringList p = u.split(QLatin1Char('|'));
        test::UnitRecord(p[0], p[1]).division(p[2]).upper(QStringLiteral("0")).password(QStringLiteral("123")).insert();
        const QStringList items = {QStringLiteral("民国时期地籍档案"), QStringLiteral("建国初期婚姻登记档案"),
                                   QStringLiteral("重大活动照片档案"), QStringLiteral("老旧录音录像档案")};
        // Counts and amounts scale with the serial: item 2, for example, gets counts 2400, 1600,
        // 600 and 1000 and amounts 25, 6 and 1.5.
        for (int i = 1; i <= 4; ++i)
            test::SurveyItemRecord(p[0], i)
                .name(items[i - 1])
                .counts(1200 * i, 800 * i, 300 * i, 500 * i)
                .amounts(12.5 * i, 3.0 * i, 0.75 * i)
                .year(2009)
                .insert();
        // Each unit gets one 2009 project, numbered 1, tied to survey item "2".
        test::ProjectRecord(QStringLiteral("2009"), p[0], 1)
            .name(QStringLiteral("修复项目"))
            .method(QStringLiteral("修复"))
            .quantity(260)
            .approved(4, 1.5)
            .finalAmount(20)
            .finalState(QStringLiteral("同意立项"))
            .surveyItem(QStringLiteral("2"))
            .insert();
    }
    // Runs once, after the inserts for all three units.
    BuildViews(AllDataShape::WithDivision);
    Session().CurrentUnitCode = QStringLiteral("410102A");
    Session().CurrentUnitName = QStringLiteral("中原区档案馆");

    SurveyStartupWindow splash;
    splash.grab().save(out + QStringLiteral("/splash.png"));
    SetUserSetting(QStringLiteral("UNITID"), QStringLiteral("410102A"));
    SurveyLoginWindow login(false, false);
    login.show();
    login.grab().save(out + QStringLiteral("/login.png"));
    SurveyMainWindow main;
    // A fixed size keeps the main window's grab the same from run to run.
    main.resize(1000, 680);
    main.show();
    QApplication::processEvents();
    main.grab().save(out + QStringLiteral("/main.png"));
    std::unique_ptr<AboutWindow> aboutBox(NewSurveyAboutWindow());
    AboutWindow &about = *aboutBox;
    about.show();
    about.grab().save(out + QStringLiteral("/about.png"));
    SurveyEntryWindow entry;
    entry.show();
    auto *tree = entry.findChild<QTreeWidget *>(QStringLiteral("TreeMain"));
    // Makes the second child of the first top-level node current before the grab.
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    QApplication::processEvents();
    entry.grab().save(out + QStringLiteral("/entry.png"));
    SurveyStatisticsWindow stats;
    // Division codes and names are given as two comma-separated lists of the same length.
    stats.setDivisions(QStringLiteral("410100,410000"), QStringLiteral("郑州市,河南省"));
    stats.show();
    stats.query();
    QApplication::processEvents();
    stats.grab().save(out + QStringLiteral("/statistics.png"));
    ApplySettings(*stats.sheetView());
    stats.sheetView()->printSetup().orientation = PrintSetup::Landscape; // as the preview prints it
    stats.sheetView()->exportPdf(out + QStringLiteral("/statistics.pdf"), 0);
    return 0;
}
