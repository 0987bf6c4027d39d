// Renders the project-list and budget windows offscreen for a look at them: korvath_list_screens <output folder>
// Writes each window as PNG after a query and prints the filled sheets to PDF.
#include "UnitReportFixture.h"

#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "reports/BudgetSummaryWindow.h"
#include "reports/ProjectListWindow.h"
#include "support/TestInstallation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>

using namespace kv;

namespace {

// Inserts a 2009 project with ZYZJSFZC and ZYSFZC set to '1' and both status columns set to the
// same text. The province, expert and central amounts are bound to sjhdzyjf, ZJHDJF and ZYZZHDJF,
// in that order.
bool addProject(const QString &unit, const QString &kind, int serial, const QString &name, double quantity,
                double province, double expert, double central)
{
    return test::Exec(QStringLiteral("insert into tblxm2009(xmls,qjbh,dwbm,xmmc,sl,sjhdzyjf,ZJHDJF,ZYZZHDJF,"
                                     "ZYZJSFZC,ZYZJSHZT,ZYSFZC,ZYZZSHZT) values(?,?,?,?,?,?,?,?,'1','同意立项','1',"
                                     "'同意立项')"),
                      {serial, kind, unit, name, quantity, province, expert, central});
}

// Shows the window and processes events so the grab has a laid-out, painted window, then writes it
// to file.
void save(QWidget &window, const QString &file)
{
    window.show();
    QApplication::processEvents();
    window.grab().save(file);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // A failed installation or a failed fixture ends the program with 1 before any window is
    // built.
    test::TestInstallation inst;
    if (!inst.ok() || !test::BuildUnitReportFixture())
        return 1;
    // The year and unit are set directly on the shared Session before any window is built.
    Session().CurrentYear = QStringLiteral("2009");
    Session().CurrentUnitCode = QStringLiteral("411001X");
    // Copies each fixture project's sjhdzyjf into ZJHDJF and ZYZZHDJF and sets both flags to '1'.
    // The fixture projects then carry the same flags as the two added below. If any of these
    // statements fails, the program also exits with 1.
    if (!test::Exec(
            QStringLiteral("update tblxm2009 set ZJHDJF=sjhdzyjf, ZYZZHDJF=sjhdzyjf, ZYZJSFZC='1', ZYSFZC='1'")) ||
        !addProject(test::ProjectUnit, QStringLiteral("0"), 3, QStringLiteral("土地登记档案修复与数字化加工"), 860,
                    18.5, 16, 15.25) ||
        !addProject(test::EmptyUnit, QStringLiteral("1"), 1, QStringLiteral("档案库房恒温恒湿改造"), 12000, 45, 40,
                    38.5))
        return 1;
    ScopedScriptedInteraction ui;

    ProjectListWindow lists;
    lists.resize(1100, 700);
    // The codes and names are parallel comma-separated lists, in the same order.
    lists.setChoice(QStringLiteral("410122,410102"), QStringLiteral("中牟县,中原区"));
    lists.findChild<QCheckBox *>(QStringLiteral("ChkZY"))->setChecked(true);
    // The check box and the status choice are set before query(), so the first grab already shows
    // the queried sheet.
    lists.findChild<QComboBox *>(QStringLiteral("CobZT"))->setCurrentText(QStringLiteral("本年度支持项"));
    lists.query();
    save(lists, out + QStringLiteral("/frm_按行政区划统计窗口.png"));
    lists.sheetView()->setPrintToFile(out + QStringLiteral("/分省发文表.pdf"));
    lists.print();

    BudgetSummaryWindow budget;
    budget.resize(900, 760);
    // The budget window is grabbed twice: once before query(), showing the bare template, and once
    // after it is filled.
    save(budget, out + QStringLiteral("/frm_预算汇总发文统计_模板.png"));
    budget.query();
    save(budget, out + QStringLiteral("/frm_预算汇总发文统计.png"));
    budget.sheetView()->setPrintToFile(out + QStringLiteral("/预算汇总发文表.pdf"));
    budget.print();
    std::printf("%s\n", qPrintable(ui->texts().join(u'\n')));
    return 0;
}
