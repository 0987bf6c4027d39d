// Renders the management path's windows offscreen on the demo installation for a visual check:
// korvath_management_screens <output folder>
#include "core/Database.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "demo/DemoData.h"
#include "session/LoginService.h"
#include "session/ManagementLoginWindow.h"
#include "session/ManagementMainWindow.h"
#include "session/PasswordWindow.h"
#include "session/YearsWindow.h"

#include <QApplication>
#include <QTemporaryDir>

using namespace kv;

namespace {

void save(QWidget &window, const QString &file)
{
    window.show();
    QApplication::processEvents();
    window.grab().save(file);
}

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

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QTemporaryDir home;
    QString error;
    if (!BuildDemoInstallation(home.path(), DemoOptions(), &error))
        return 1;
    SetHomeDir(home.path());
    WriteMainIni(QStringLiteral("agent"), QStringLiteral("AgentEnable"), QStringLiteral("false"));
    if (!RunStartupSequence({AllDataShape::Plain, false}).ok)
        return 1;
    RegisterManagementWindows();
    {
        ManagementLoginWindow login;
        login.prepare();
        save(login, out + QStringLiteral("/login.png"));
    }
    mainWindowOf(out, QStringLiteral("filling"), true, QStringLiteral("410122001"));
    mainWindowOf(out, QStringLiteral("city"), true, QStringLiteral("410100X"));
    mainWindowOf(out, QStringLiteral("central"), true, QStringLiteral("411001X"));
    mainWindowOf(out, QStringLiteral("expert"), false, QStringLiteral("sjzj01"));
    {
        YearsWindow years;
        save(years, out + QStringLiteral("/years.png"));
        AddYearWindow add;
        save(add, out + QStringLiteral("/add-year.png"));
        PasswordWindow password;
        save(password, out + QStringLiteral("/password.png"));
    }
    CloseDatabases(true);
    ReleaseSingleInstance();
    return 0;
}
