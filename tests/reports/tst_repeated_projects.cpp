// Repeated projects on an installation whose years were added by the program: a project declared in 2006, 2008
// and again in 2009 (2007 exists without it) lists once above and twice below even when the yearly records are
// identical; kinds keep projects apart; both tables start empty for every unit; a missing year is skipped.
#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "reports/ControlNumberTemplates.h"
#include "reports/RepeatedProjectWindow.h"
#include "reports/RepeatedProjects.h"
#include "session/ReportYears.h"
#include "support/Fixtures.h"
#include "support/TestInstallation.h"
#include "units/CodeTree.h"

#include <QTest>
#include <QTreeWidget>

using namespace kv;

namespace {

const QString Office = QStringLiteral("410100X");
const QString Unit = QStringLiteral("410122001");  // nine characters
const QString Quiet = QStringLiteral("410122002"); // declares only this year

bool addProject(const QString &year, const QString &unit, int serial, const QString &kind = QStringLiteral("0"))
{
    return test::ProjectRecord(year, unit, serial, kind)
        .name(QStringLiteral("民国档案修复"))
        .amounts(12.5, 3, QVariant())
        .finalAmount(10)
        .set(QStringLiteral("sqsj"), QStringLiteral("2009-03-01"))
        .insert();
}

// The rows of a filled list: key, unit name, project name, kind name, applied central amount, other amount
// and year, separated by "|".
QStringList listed(const Workbook &book)
{
    namespace L = RepeatedProjectLayout;
    QStringList rows;
    for (int r = RepeatedProjects::firstListRow(); r < book.rowCount(0); ++r)
        rows << QStringList{book.cellText(L::KeyColumn, r, 0),          book.cellText(L::UnitNameColumn, r, 0),
                            book.cellText(L::UnitNameColumn + 1, r, 0), book.cellText(L::UnitNameColumn + 3, r, 0),
                            book.cellText(L::FirstAmountColumn, r, 0),  book.cellText(L::FirstAmountColumn + 2, r, 0),
                            book.cellText(L::YearColumn, r, 0)}
                    .join(u'|');
    return rows;
}

bool chooseUnit(RepeatedProjectWindow &window, const QString &code)
{
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("TreeDW"));
    QTreeWidgetItem *node = tree ? CodeTree::find(tree, code) : nullptr;
    if (!node)
        return false;
    tree->setCurrentItem(node);
    return true;
}

Workbook &lower(RepeatedProjectWindow &window)
{
    return *window.findChild<SheetView *>(QStringLiteral("Cell2"))->workbook();
}

} // namespace

class TestRepeatedProjects : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_inst.reset();
        m_inst.reset(new test::TestInstallation({QStringLiteral("2006")}));
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        for (const char *year : {"2007", "2008", "2009"})
            QVERIFY(AddReportYear(QString::fromLatin1(year)));
        QVERIFY(SwitchReportYear(QStringLiteral("2009")));
        QVERIFY(test::UnitRecord(Office, QStringLiteral("郑州市档案局"))
                    .division(QStringLiteral("410100"))
                    .upper("0")
                    .insert());
        QVERIFY(test::UnitRecord(Unit, QStringLiteral("中牟县档案馆"))
                    .division(QStringLiteral("410122"))
                    .upper(Office)
                    .insert());
        QVERIFY(test::UnitRecord(Quiet, QStringLiteral("中牟县城建档案馆"))
                    .division(QStringLiteral("410122"))
                    .upper(Office)
                    .insert());
        for (const char *year : {"2006", "2008", "2009"})
            QVERIFY(addProject(QString::fromLatin1(year), Unit, 1));
        QVERIFY(addProject(QStringLiteral("2007"), Unit, 5)); // 2007 holds another project only
        QVERIFY(addProject(QStringLiteral("2009"), Unit, 2)); // new this year
        // Same serial, other kind: not the same project.
        QVERIFY(addProject(QStringLiteral("2008"), Unit, 3, QStringLiteral("0")));
        QVERIFY(addProject(QStringLiteral("2009"), Unit, 3, QStringLiteral("1")));
        QVERIFY(addProject(QStringLiteral("2009"), Quiet, 1));
    }

    void onceAboveTwiceBelow()
    {
        ScopedScriptedInteraction ui;
        RepeatedProjectWindow window;
        QVERIFY(chooseUnit(window, Unit));
        const QString row = QStringLiteral("410122001-0-1|中牟县档案馆|民国档案修复|抢救项目|12.50||%1");
        QCOMPARE(listed(window.workbook()), QStringList{row.arg(QStringLiteral("2009"))});
        QCOMPARE(listed(lower(window)), QStringList());
        window.showEarlierRecords(RepeatedProjects::firstListRow());
        QCOMPARE(listed(lower(window)),
                 (QStringList{row.arg(QStringLiteral("2006")), row.arg(QStringLiteral("2008"))}));
        QVERIFY(ui->texts().isEmpty());
    }

    // Choosing another unit empties both tables; choosing the first again lists it once more, not twice.
    void everyChoiceRefills()
    {
        ScopedScriptedInteraction ui;
        RepeatedProjectWindow window;
        QVERIFY(chooseUnit(window, Unit));
        window.showEarlierRecords(RepeatedProjects::firstListRow());
        QVERIFY(chooseUnit(window, Quiet));
        QCOMPARE(listed(window.workbook()), QStringList());
        QCOMPARE(listed(lower(window)), QStringList());
        QVERIFY(chooseUnit(window, Unit));
        QCOMPARE(listed(window.workbook()).size(), 1);
        QVERIFY(window.workbook().sheet(0).isRowHidden(RepeatedProjectLayout::ModelRow));
    }

    // Every unit is in the tree, below its upper unit: offices and the units that declare.
    void treeListsEveryUnit()
    {
        RepeatedProjectWindow window;
        auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("TreeDW"));
        QVERIFY(tree);
        QTreeWidgetItem *office = CodeTree::find(tree, Office);
        QVERIFY(office);
        QCOMPARE(office->childCount(), 2);
        QCOMPARE(office->child(0)->text(0), QStringLiteral("410122001 - 中牟县档案馆"));
    }

    // Years without their project table are not read; the report year 2006 has no earlier year at all.
    void yearsRead()
    {
        QCOMPARE(RepeatedProjects::earlierYears(QStringLiteral("2009")),
                 (QStringList{QStringLiteral("2006"), QStringLiteral("2007"), QStringLiteral("2008")}));
        QVERIFY(test::Exec(QStringLiteral("drop table tblxm2006")));
        QCOMPARE(RepeatedProjects::earlierYears(QStringLiteral("2009")),
                 (QStringList{QStringLiteral("2007"), QStringLiteral("2008")}));
        QList<RepeatedProjectRow> rows;
        QVERIFY(RepeatedProjects::repeatedProjects(Unit, QStringLiteral("2009"), &rows));
        QCOMPARE(rows.size(), 1);
        QVERIFY(RepeatedProjects::earlierRecords(Unit, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2009"),
                                                 &rows));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().year, QStringLiteral("2008"));

        QVERIFY(SwitchReportYear(QStringLiteral("2006")));
        QVERIFY(RepeatedProjects::earlierYears(QStringLiteral("2006")).isEmpty());
        RepeatedProjectWindow window;
        QVERIFY(chooseUnit(window, Unit));
        QCOMPARE(listed(window.workbook()), QStringList());
    }

private:
    std::unique_ptr<test::TestInstallation> m_inst;
};

QTEST_MAIN(TestRepeatedProjects)
#include "tst_repeated_projects.moc"
