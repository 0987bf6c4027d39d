// Renders the management path's windows offscreen on the demo installation for a visual check:
// korvath_management_screens <output folder>
#include "core/Database.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "demo/DemoData.h"
#include "reports/ControlNumberWindow.h"
#include "reports/ProcessStatisticsWindow.h"
#include "reports/ProjectListWindow.h"
#include "reports/RepeatedProjectWindow.h"
#include "session/LoginService.h"
#include "session/ManagementLoginWindow.h"
#include "session/ManagementMainWindow.h"
#include "session/PasswordWindow.h"
#include "session/YearsWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>

using namespace kv;

namespace {

// processEvents lets the shown window lay itself out and paint before grab() renders it. The
// picture is then written under the given file name.
void save(QWidget &window, const QString &file)
{
    window.show();
    QApplication::processEvents();
    window.grab().save(file);
}

// Logs in as a unit or as a reviewing user, with password 888, and captures the main window that
// this login gives. A failed login just returns, so that picture is missing and no error is
// reported.
void mainWindowOf(const QString &out, const QString &name, bool unit, const QString &code)
{
    const LoginOutcome outcome = unit ? LoginService::loginUnit(code, QStringLiteral("888"))
                                      : LoginService::loginReviewingUser(code, QStringLiteral("888"));
    if (!outcome.succeeded)
        return;
    ManagementMainWindow window;
    window.resize(1024, 720);
    save(window, out + QStringLiteral("/main-") + name + QStringLiteral(".png"));
}

// The province's statistics windows on the demo's data: its cities, the years' process tables, the lists.
void statisticsOf(const QString &out)
{
    // The statistics windows are opened under the province unit. If that login fails, none of them
    // are captured.
    if (!LoginService::loginUnit(QStringLiteral("410000X"), QStringLiteral("888")).succeeded)
        return;
    // Codes and names correspond by position in the two comma-separated lists.
    const QString cities = QStringLiteral("410100,410200,410300");
    const QString names = QStringLiteral("郑州市,开封市,洛阳市");
    // Each caption is both the window title and the name of the PNG file; each template name is
    // the .cll file for that table.
    for (const auto &[caption, templateName] :
         {std::pair{QStringLiteral("过程汇总表"), QStringLiteral("过程汇总.cll")},
          std::pair{QStringLiteral("过程统计表"), QStringLiteral("过程统计表.cll")}}) {
        ProcessStatisticsWindow window;
        window.resize(1280, 720);
        window.setTitleCaption(caption);
        window.setTitleCllName(templateName);
        window.setChoice(cities, names);
        window.query();
        save(window, out + QStringLiteral("/") + caption + QStringLiteral(".png"));
    }
    {
        ProjectListWindow window;
        window.resize(1280, 720);
        window.setChoice(cities, names);
        // Ticks ChkZY and picks the second entry of CobZT before querying.
        window.findChild<QCheckBox *>(QStringLiteral("ChkZY"))->setChecked(true);
        window.findChild<QComboBox *>(QStringLiteral("CobZT"))->setCurrentIndex(1);
        window.query();
        save(window, out + QStringLiteral("/分省发文表.png"));
    }
    // These two windows are captured as they open, without a query.
    ControlNumberWindow numbers;
    numbers.resize(1024, 640);
    save(numbers, out + QStringLiteral("/控制数.png"));
    RepeatedProjectWindow repeats;
    repeats.resize(1280, 720);
    save(repeats, out + QStringLiteral("/重复项目统计.png"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Sets one CJK font for the whole application before any window is created.
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    // Pictures are written to the first argument, or to the current folder when no argument is
    // given.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QTemporaryDir home;
    QString error;
    if (!BuildDemoInstallation(home.path(), DemoOptions(), &error))
        return 1;
    SetHomeDir(home.path());
    // Written after SetHomeDir, so it goes into the new home's main.ini before the startup
    // sequence runs.
    WriteMainIni(QStringLiteral("agent"), QStringLiteral("AgentEnable"), QStringLiteral("false"));
    if (!RunStartupSequence({AllDataShape::Plain, false}).ok)
        return 1;
    // Registered before any management window is created.
    RegisterManagementWindows();
    {
        ManagementLoginWindow login;
        login.prepare();
        save(login, out + QStringLiteral("/login.png"));
    }
    // Four logins, one for each main-window variant: a filling unit, a city, a central unit and an
    // expert.
    mainWindowOf(out, QStringLiteral("filling"), true, QStringLiteral("410122001"));
    mainWindowOf(out, QStringLiteral("city"), true, QStringLiteral("410100X"));
    mainWindowOf(out, QStringLiteral("central"), true, QStringLiteral("411001X"));
    mainWindowOf(out, QStringLiteral("expert"), false, QStringLiteral("sjzj01"));
    statisticsOf(out);
    {
        YearsWindow years;
        save(years, out + QStringLiteral("/years.png"));
        AddYearWindow add;
        save(add, out + QStringLiteral("/add-year.png"));
        PasswordWindow password;
        save(password, out + QStringLiteral("/password.png"));
    }
    // Closes the databases and releases the single-instance hold before home is removed.
    CloseDatabases(true);
    ReleaseSingleInstance();
    return 0;
}
