// Renders the review window for a provincial expert and for the administrator into PNG files:
// korvath_review_screens <folder>
#include "core/Database.h"
#include "core/Schema.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "demo/DemoData.h"
#include "review/ExpertReviewWindow.h"
#include "session/LoginService.h"
#include "session/ReportYears.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

bool shoot(const QString &user, const QString &file)
{
    // A failed login returns false, so the && in main skips the administrator's picture after a
    // provincial failure.
    if (!kv::LoginService::loginReviewingUser(user, QString::fromLatin1(kv::kDemoPassword)).succeeded)
        return false;
    kv::ExpertReviewWindow window;
    window.resize(1280, 800);
    window.show();
    // The short waits let the window lay itself out and fill its list before the layout is read or
    // the window grabbed.
    QTest::qWait(50);
    const kv::ReviewListLayout &layout = window.listLayout();
    // Details are opened only when the list has at least one row.
    if (layout.rows > 0)
        window.showDetails(layout.firstRow + 1);
    QTest::qWait(50);
    return window.grab().save(file);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Creates the output folder, with its parents, when it is missing.
    QDir().mkpath(folder);
    // The demo installation lives in a temporary directory that is removed when main returns.
    QTemporaryDir home;
    QString error;
    if (!kv::BuildDemoInstallation(home.path(), kv::DemoOptions(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    kv::SetHomeDir(home.path());
    // Exit 1 if the startup sequence over the demo home fails.
    if (!kv::RunStartupSequence({kv::AllDataShape::Plain, false}).ok)
        return 1;
    kv::SetCurrentYear(QStringLiteral("2009"));
    // Year 2009 is set and the project views rebuilt before either login, so both pictures are
    // taken against that year.
    kv::RebuildProjectViews();
    const bool ok = shoot(QStringLiteral("sjzj01"), folder + QStringLiteral("/review_provincial.png")) &&
                    shoot(QStringLiteral("admin"), folder + QStringLiteral("/review_admin.png"));
    // Databases are closed and the single instance released whether or not the pictures succeeded.
    kv::CloseDatabases(true);
    kv::ReleaseSingleInstance();
    return ok ? 0 : 1;
}
