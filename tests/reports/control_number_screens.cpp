// Renders the control-number and repeated-project windows offscreen for a look at them, with their tables as
// PDF: korvath_control_number_screens <output folder>
#include "component/SheetView.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "reports/ControlNumberWindow.h"
#include "reports/ControlNumbers.h"
#include "reports/RepeatedProjectWindow.h"
#include "reports/RepeatedProjects.h"
#include "session/ReportYears.h"
#include "support/Fixtures.h"
#include "support/TestInstallation.h"
#include "units/CodeTree.h"

#include <QApplication>
#include <QTreeWidget>

using namespace kv;

namespace {

// Looks the tree up by object name and selects the node for code. It scrolls the node into view
// first so the grab shows it. If CodeTree::find returns no node, the selection stays as it was.
void choose(QWidget &window, const QString &treeName, const QString &code)
{
    auto *tree = window.findChild<QTreeWidget *>(treeName);
    if (QTreeWidgetItem *node = CodeTree::find(tree, code)) {
        tree->scrollToItem(node);
        tree->setCurrentItem(node);
    }
}

// Processing pending events after show() lets layout and painting finish before grab() takes the
// picture. The picture is written to out/name.png.
void shoot(QWidget &window, const QString &out, const QString &name)
{
    window.show();
    QApplication::processEvents();
    window.grab().save(out + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // The installation starts with 2006 only. 2007 to 2009 are added through AddReportYear, and
    // 2009 is made current before any record is written.
    test::TestInstallation inst({QStringLiteral("2006")});
    if (!inst.ok())
        return 1;
    for (const char *year : {"2007", "2008", "2009"})
        AddReportYear(QString::fromLatin1(year));
    SwitchReportYear(QStringLiteral("2009"));
    test::UnitRecord(QStringLiteral("410100X"), QStringLiteral("郑州市档案局"))
        .division(QStringLiteral("410100"))
        .upper("0")
        .insert();
    const QString unit = QStringLiteral("410122001");
    // The archive's upper unit is the city office inserted just above, and its division is the
    // county code 410122.
    test::UnitRecord(unit, QStringLiteral("中牟县档案馆")).division(QStringLiteral("410122")).upper("410100X").insert();
    // The same two projects, serials 1 and 12, are written for 2006, 2008 and 2009, and 2007 is
    // left without them. This gives the repeated-project window earlier years to list for this
    // unit.
    for (const char *year : {"2006", "2008", "2009"})
        for (int serial : {1, 12})
            test::ProjectRecord(QString::fromLatin1(year), unit, serial)
                .name(QStringLiteral("明清档案抢救修复及数字化项目"))
                .amounts(12.5, 3, 1.25)
                .approved(2, 1)
                .finalAmount(10)
                .set(QStringLiteral("sqsj"), QStringLiteral("2009-03-01"))
                .insert();
    // Each entry is a division code, an empty second field, the control number and the ratio. The
    // numbers cover the province, the city and the county.
    ControlNumberStore(QStringLiteral("2009"))
        .saveAll({{QStringLiteral("410000"), {}, 1500, 0.8},
                  {QStringLiteral("410100"), {}, 320.5, 0.75},
                  {QStringLiteral("410122"), {}, 45, 1}});
    // This collects the texts the windows would show. They are printed together at the end instead
    // of opening dialogs.
    ScopedScriptedInteraction ui;
    {
        // Each window lives in its own block, so it is destroyed before the next one is built.
        ControlNumberWindow window;
        window.resize(960, 620);
        choose(window, QStringLiteral("treeMain"), QStringLiteral("410100"));
        shoot(window, out, QStringLiteral("frm_控制数维护"));
        // The print goes to this PDF file rather than a printer.
        window.sheetView()->setPrintToFile(out + QStringLiteral("/控制数.pdf"));
        window.print();
    }
    {
        RepeatedProjectWindow window;
        window.resize(1180, 720);
        choose(window, QStringLiteral("TreeDW"), unit);
        // The earlier records of the first list row are opened before the grab, so the picture
        // includes them.
        window.showEarlierRecords(RepeatedProjects::firstListRow());
        shoot(window, out, QStringLiteral("frm_重复项目统计"));
        window.sheetView()->setPrintToFile(out + QStringLiteral("/重复项目列表.pdf"));
        window.print();
    }
    std::printf("%s\n", qPrintable(ui->texts().join(u'\n')));
    return 0;
}
