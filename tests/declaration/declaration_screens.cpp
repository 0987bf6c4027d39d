// Renders the unit registry, the code tables and the declaration's text windows offscreen on the demo
// installation for a visual check: korvath_declaration_screens <output folder>
#include "core/Database.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "declaration/CodeTableWindow.h"
#include "declaration/OpinionWindow.h"
#include "declaration/OtherChangeWindow.h"
#include "declaration/ReasonWindow.h"
#include "declaration/RescueMethodPicker.h"
#include "declaration/WorkContentEditor.h"
#include "demo/DemoData.h"
#include "session/LoginService.h"
#include "units/UnitRegistryWindow.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace kv;

namespace {

// Shows the window and processes pending events so it is laid out and painted, then saves a grab
// of it as an image file.
void save(QWidget &window, const QString &file)
{
    window.show();
    QApplication::processEvents();
    window.grab().save(file);
}

void selectSecondNode(QWidget &window)
{
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("TreeMain"));
    QTreeWidgetItem *root = tree->topLevelItem(0);
    // Picks the second child of the first top-level item, or that child's first child when it has
    // any. With fewer than two children under the root, nothing is selected.
    if (root->childCount() > 1)
        tree->setCurrentItem(root->child(1)->childCount() ? root->child(1)->child(0) : root->child(1));
    QApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    // The output folder is the first argument, or the current folder when none is given.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QTemporaryDir home;
    QString error;
    // The demo installation is built in a temporary folder that is removed when the program ends.
    // The exit code is 1 on failure, as for each later step.
    if (!BuildDemoInstallation(home.path(), DemoOptions(), &error))
        return 1;
    SetHomeDir(home.path());
    // Written before startup so the AgentEnable key in the agent section is already false when
    // startup reads main.ini.
    WriteMainIni(QStringLiteral("agent"), QStringLiteral("AgentEnable"), QStringLiteral("false"));
    if (!RunStartupSequence({AllDataShape::Plain, false}).ok)
        return 1;
    const QString unit = QStringLiteral("410122001");
    // Logs in as the unit whose projects the later windows show.
    if (!LoginService::loginUnit(unit, QStringLiteral("888")).succeeded)
        return 1;

    Session().UnlockFlag = 1;
    {
        UnitRegistryWindow window;
        save(window, out + QStringLiteral("/unit-registry.png"));
    }
    const QList<std::pair<CodeTableKind, QString>> tables = {{CodeTableKind::RescueMethods, QStringLiteral("methods")},
                                                             {CodeTableKind::ReviewStates, QStringLiteral("states")},
                                                             {CodeTableKind::ReviewReasons, QStringLiteral("reasons")}};
    // One image per code table, saved as code-<name>.png after selecting a node of its tree.
    for (const auto &[kind, name] : tables) {
        CodeTableWindow window(kind);
        window.show();
        selectSecondNode(window);
        save(window, out + QStringLiteral("/code-") + name + QStringLiteral(".png"));
    }
    {
        RescueMethodPicker picker;
        picker.setSelection(QStringLiteral("修裱、数字化"));
        save(picker, out + QStringLiteral("/method-picker.png"));
    }
    const QString project = YearTable(QStringLiteral("tblxm"), Session().CurrentYear);
    // The smallest serial among this unit's projects with qjbh '0' in the current year's project
    // table. The same project is used by both windows below.
    const qint64 serial =
        QueryValue(QStringLiteral("select min(xmls) from %1 where dwbm=? and qjbh='0'").arg(project), {unit})
            .toLongLong();
    {
        OtherChangeWindow window;
        window.setProject(unit, QStringLiteral("0"), serial);
        save(window, out + QStringLiteral("/other-change.png"));
    }
    {
        ReasonWindow window;
        save(window, out + QStringLiteral("/reason.png"));
    }
    {
        WorkContentEditor editor;
        // The editor is filled with that project's qjgznr value before it is captured.
        editor.setBM(
            QueryValue(QStringLiteral("select qjgznr from %1 where dwbm=? and qjbh='0' and xmls=?").arg(project),
                       {unit, serial})
                .toString());
        save(editor, out + QStringLiteral("/work-content.png"));
    }
    for (OpinionKind kind : {OpinionKind::Archive, OpinionKind::Finance}) {
        OpinionWindow window(kind);
        save(window, out + (kind == OpinionKind::Archive ? QStringLiteral("/opinion-archive.png")
                                                         : QStringLiteral("/opinion-finance.png")));
    }
    return 0;
}
