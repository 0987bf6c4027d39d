// The review windows on the demo installation, driven as the reviewers use them: a provincial expert reviews a
// project of his area and is refused outside it, the central list goes out to Excel and comes back unchanged,
// experts and permissions are maintained, and a unit types in its central approval results.
#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "demo/DemoData.h"
#include "review/CentralApproval.h"
#include "review/CentralApprovalWindow.h"
#include "review/ExpertPermissionWindow.h"
#include "review/ExpertReviewWindow.h"
#include "review/ExpertWindow.h"
#include "review/ReviewDetailWindow.h"
#include "review/ReviewResultsImport.h"
#include "review/ReviewStore.h"
#include "session/LoginService.h"
#include "session/ReportYears.h"
#include "support/WindowDriver.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using kv::test::WindowDriver;

// Every slot shares one demo installation, built once in initTestCase. init() only resets the
// year, the views and the login, so database changes a slot makes are still there for the slots
// after it.
class ReviewWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void provincialExpertReviewsWithinHisArea();
    void centralListRoundTripThroughExcel();
    void expertMaintenance();
    void permissionsSavedTwiceKeepOneRow();
    void centralApprovalGrid();

private:
    // Holds the demo installation for the whole run. QTemporaryDir removes it when the test object
    // is destroyed, after cleanupTestCase has closed the databases.
    QTemporaryDir m_home;
};

void ReviewWindowsTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    QString error;
    // BuildDemoInstallation reports its reason through error, and QVERIFY2 prints that reason when
    // the build fails.
    QVERIFY2(BuildDemoInstallation(m_home.path(), DemoOptions(), &error), qPrintable(error));
    // SetHomeDir comes before RunStartupSequence, so the startup runs on the installation just
    // built in m_home.
    SetHomeDir(m_home.path());
    const StartupResult started = RunStartupSequence({AllDataShape::Plain, false});
    QVERIFY2(started.ok, qPrintable(started.failureMessage));
}

// Runs before each slot. Every slot queries tblxm2009, so the year is reset to 2009 each time. The
// login is cleared so each slot starts logged out and logs in for itself;
// permissionsSavedTwiceKeepOneRow never logs in at all.
void ReviewWindowsTest::init()
{
    SetCurrentYear(QStringLiteral("2009"));
    RebuildProjectViews();
    LoginService::clearLoginValues();
}

void ReviewWindowsTest::cleanupTestCase()
{
    // Closes the databases and releases the single-instance hold before m_home and its files are
    // removed.
    CloseDatabases(true);
    ReleaseSingleInstance();
}

void ReviewWindowsTest::provincialExpertReviewsWithinHisArea()
{
    QVERIFY(LoginService::loginReviewingUser(QStringLiteral("sjzj01"), QStringLiteral("888")).succeeded);
    // The test reads this value below as a comma-separated list of xzqhbm entries for sjzj01.
    const QString permitted =
        QueryValue("select xzqhbm from tblzjqx a, tblzj b where a.zjbm=b.zjbm and b.yhm='sjzj01'").toString();
    // While ui is in scope, messages, questions and modal dialogs go to the scripted interaction
    // rather than to a real screen. ui->lastText() is then the latest message shown.
    ScopedScriptedInteraction ui;
    ExpertReviewWindow window;
    QCOMPARE(window.kind(), ReviewKind::Provincial);
    QVERIFY(window.isFilled());
    const ReviewListLayout layout = window.listLayout();
    QVERIFY(layout.rows > 0);
    // The list holds every project whose unit's xzqhbm starts with '41', not only the units the
    // expert may review. That is why both a permitted row and a refused row can be found below.
    QCOMPARE(layout.rows, QueryValue("select count(*) from tblxm2009 a, tbldw b where a.dwbm=b.dwbm and "
                                     "substr(b.xzqhbm,1,2)='41'")
                              .toInt());

    // A row of a permitted unit and one outside the expert's divisions.
    int inside = -1, outside = -1;
    // Walks the sheet rows, from the first list row through the last one.
    for (int r = layout.firstRow; r < layout.firstRow + layout.rows; ++r) {
        const QString division =
            QueryValue("select xzqhbm from tbldw where dwbm=?", {window.projectAt(r).unitCode}).toString();
        // A unit counts as covered when the first four characters of its xzqhbm, followed by "00",
        // appear in the permitted list. For example, a unit with 410122 maps to 410100, which an
        // entry "410100" covers.
        const bool covered = permitted.split(',').contains(division.left(4) + QStringLiteral("00"));
        // Only the first covered row and the first uncovered row are kept.
        if (covered && inside < 0)
            inside = r;
        if (!covered && outside < 0)
            outside = r;
    }
    // Both kinds of row must exist; otherwise the refusal check and the review check below would
    // have nothing to act on.
    QVERIFY(inside > 0 && outside > 0);

    // A refused row opens no dialog. openReview returns false and shows the permission message
    // instead.
    QVERIFY(!window.openReview(outside));
    QCOMPARE(ui->lastText(), QStringLiteral("当前专家没有权限审核此单位"));

    const ProjectKey project = window.projectAt(inside);
    // Called for each modal dialog that openReview raises. It returns 0 for any dialog other than
    // ReviewDetailWindow, or when either combo box is missing. Otherwise it plays the reviewer's
    // part and returns the dialog's own result.
    ui->modalHandler = [](QObject *dialog) {
        auto *detail = qobject_cast<ReviewDetailWindow *>(dialog);
        if (!detail)
            return 0;
        WindowDriver d(detail);
        QComboBox *state = nullptr, *reason = nullptr;
        if (!d.find(QStringLiteral("CobZT"), &state) || !d.find(QStringLiteral("CobLY"), &reason))
            return 0;
        // findText returns -1 when the text is absent, which would clear the combo. The
        // stored-state check further down would then fail.
        state->setCurrentIndex(state->findText(QStringLiteral("不予立项")));
        reason->setCurrentIndex(0);
        // The three value fields get 5, 4 and 3, which are non-zero on purpose: the amount check
        // further down expects 0.0 after a rejection.
        d.fill({QStringLiteral("TxtValue1"), QStringLiteral("TxtValue2"), QStringLiteral("TxtValue3")},
               {QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("3")});
        detail->confirm();
        return detail->result();
    };
    // With the handler in place, opening the covered row succeeds and the confirmed review is
    // saved.
    QVERIFY(window.openReview(inside));
    // dwbm, qjbh and xmls together pick out the single project that was reviewed.
    const QVariantList key = {project.unitCode, project.qjbh, project.xmls};
    QCOMPARE(QueryValue("select SJZJSHZT from tblxm2009 where dwbm=? and qjbh=? and xmls=?", key).toString(),
             QStringLiteral("不予立项"));
    QCOMPARE(QueryValue("select SFZC from tblxm2009 where dwbm=? and qjbh=? and xmls=?", key).toString(),
             QStringLiteral("0"));
    // Even though 5, 4 and 3 were typed, the three SJHD amounts sum to 0 once the project is
    // marked 不予立项 with SFZC "0".
    QCOMPARE(QueryValue("select SJHDZYJF + SJHDSJJF + SJHDQTJF from tblxm2009 where dwbm=? and qjbh=? and xmls=?", key)
                 .toDouble(),
             0.0);
    // The row shows the result and the colour of a rejected project.
    const Workbook &book = window.workbook();
    // The window updates its own row in place, without reloading: the state column shows the
    // result and the first amount column shows "0.00".
    QCOMPARE(book.cellText(layout.stateColumn, inside, 0), QStringLiteral("不予立项"));
    QCOMPARE(book.cellText(layout.amountColumns.at(0), inside, 0), QStringLiteral("0.00"));
    QVERIFY(book.sheet(0).format(2, inside).background.has_value());
    // Masking with 0xffffff drops the top byte, so only the red, green and blue parts are compared
    // with the colour for SFZC "0".
    QCOMPARE(*book.sheet(0).format(2, inside).background & 0xffffff, ReviewRowColour("0") & 0xffffff);
}

void ReviewWindowsTest::centralListRoundTripThroughExcel()
{
    // Logging in as admin makes the review window open in CentralFinal mode; this is checked
    // further down.
    QVERIFY(LoginService::loginReviewingUser(QStringLiteral("admin"), QStringLiteral("888")).succeeded);
    // Give every second project of the province a final result, some with awkward amounts.
    Recordset projects;
    // The fixed order makes n, and so which projects get a result, the same on every run.
    QVERIFY(OpenRecordset(projects, "select dwbm, qjbh, xmls from tblxm2009 order by dwbm, qjbh, xmls"));
    int n = 0;
    for (projects.moveFirst(); !projects.eof(); projects.moveNext(), ++n) {
        // Odd n is skipped, so only projects 0, 2, 4, … get a final result.
        if (n % 2)
            continue;
        ReviewInput in;
        in.kind = ReviewKind::CentralFinal;
        in.unitCode = projects.text("dwbm");
        in.qjbh = projects.text("qjbh");
        in.xmls = projects.text("xmls");
        // For even n, n % 3 picks the state: n=0 and n=6 give StateRejected, while n=2 and n=4
        // give StateApproved.
        in.state = n % 3 ? StateApproved : StateRejected;
        in.reason = QStringLiteral("理由%1").arg(n);
        // The first amount is left empty. The second is 12345.67 plus 0.01·n at two decimals; n=4
        // gives "12345.71".
        in.amounts = {QString(), QString::number(0.01 * n + 12345.67, 'f', 2)};
        QVERIFY(SaveReview(in));
    }
    // One text per project: the key, then the four ZY result columns. '~' stands for NULL, and the
    // amount goes through printf('%.2f') so that amounts compare as text rather than as
    // floating-point values.
    const QString snapshotSql =
        "select dwbm||'/'||qjbh||'/'||xmls||'/'||ifnull(ZYZZSHZT,'~')||'/'||"
        "ifnull(ZYZZSHYJ,'~')||'/'||ifnull(printf('%.2f',ZYZZHDJF),'~')||'/'||ifnull(ZYSFZC,'~') "
        "as v from tblxm2009 order by dwbm,qjbh,xmls";
    const auto snapshot = [&] {
        QStringList rows;
        Recordset rs;
        OpenRecordset(rs, snapshotSql);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            rows << rs.text("v");
        return rows;
    };
    // The snapshot is taken before the window opens, so it records the saved results alone.
    const QStringList before = snapshot();

    ScopedScriptedInteraction ui;
    ExpertReviewWindow window;
    QCOMPARE(window.kind(), ReviewKind::CentralFinal);
    // The central list has one row per project in tblxm2009, including the half that has no final
    // result.
    QCOMPARE(window.listLayout().rows, int(before.size()));
    const QString file = m_home.path() + QStringLiteral("/OUTFILE/审核结果.xlsx");
    // The export's file dialog takes its answer from this queue, so the file lands under OUTFILE
    // in the test home.
    ui->fileNames.enqueue(file);
    QVERIFY(window.exportReview());
    QCOMPARE(ui->lastText(), QStringLiteral("成功转出Excel文件"));
    // The unit column is hidden in the sheet after the export.
    QVERIFY(window.workbook().sheet(0).isColumnHidden(window.listLayout().unitColumn));

    // Clears all four result columns, so only the import can bring the values back.
    QVERIFY(ExecuteSql("update tblxm2009 set ZYZZSHZT=null, ZYZZSHYJ=null, ZYZZHDJF=null, ZYSFZC=null"));
    const ReviewImportResult result = ImportReviewResultsFile(file, "2009");
    QVERIFY2(result.ok, qPrintable(result.message));
    // Every exported row must match a project and be written back; none may be unmatched or
    // refused.
    QCOMPARE(result.updated, int(before.size()));
    QCOMPARE(result.notFound, 0);
    QCOMPARE(result.refused, 0);
    // Empty texts come back as '' instead of NULL: compare them as the same "not reviewed".
    QStringList after = snapshot();
    QStringList expected = before;
    for (QStringList *rows : {&after, &expected}) {
        for (QString &row : *rows) {
            QStringList parts = row.split('/');
            // Index 3 onward holds the four result fields after dwbm, qjbh and xmls. Only these
            // fields are normalised.
            for (int i = 3; i < parts.size(); ++i) {
                if (parts[i].isEmpty())
                    parts[i] = QStringLiteral("~");
            }
            row = parts.join('/');
        }
    }
    QCOMPARE(after, expected);
}

void ReviewWindowsTest::expertMaintenance()
{
    // Experts are maintained under unit 410000X.
    QVERIFY(LoginService::loginUnit(QStringLiteral("410000X"), QStringLiteral("888")).succeeded);
    ScopedScriptedInteraction ui;
    ExpertWindow window;
    WindowDriver d(&window);
    // The order of these field names matches the order of the values filled below.
    const QStringList fields = {"TXTXM", "TXTLXDH", "TXTZWJB", "TXTGZDW", "TXTYHM", "TXTZB"};

    window.add();
    // sjzj01 already belongs to an expert, so the first save is refused for the user name.
    DRIVE(d, fill(fields, {"新专家", "0371-1", "馆员", "某馆", "sjzj01", "1"}));
    QVERIFY(!window.save());
    QCOMPARE(ui->lastText(), QStringLiteral("该用户名已被使用，请更换一个"));
    // Next, TXTZB gets a non-digit and the user name becomes a free one, so the save fails on
    // TXTZB alone.
    DRIVE(d, fill(QStringLiteral("TXTZB"), QStringLiteral("一")));
    DRIVE(d, fill(QStringLiteral("TXTYHM"), QStringLiteral("xinzj")));
    QVERIFY(!window.save());
    QCOMPARE(ui->lastText(), QStringLiteral("组别请填写数字"));
    DRIVE(d, fill(QStringLiteral("TXTZB"), QStringLiteral("2")));
    // With a digit in TXTZB and a password set, the save succeeds.
    DRIVE(d, fill(QStringLiteral("TXTMM"), QStringLiteral("secret")));
    QVERIFY(window.save());
    const QVariant code = QueryValue("select zjbm from tblzj where yhm='xinzj'");
    QVERIFY(!code.isNull());
    const QString hash = QueryValue("select mm from tblzj where zjbm=?", {code}).toString();
    // The stored mm is not the typed text, yet VerifyPassword accepts "secret" against it.
    QVERIFY(hash != QStringLiteral("secret"));
    QVERIFY(VerifyPassword(hash, QStringLiteral("secret")));

    // A change keeps its own user name and, with an empty password field, the stored hash; another expert's
    // user name is refused.
    window.exit();
    // A fresh window checks what was stored, rather than what the first window still holds in
    // memory.
    ExpertWindow again;
    WindowDriver d2(&again);
    QVERIFY(again.selectRecord(RecordKey({code})));
    // qWait(0) handles pending events before the fields are read.
    QTest::qWait(0);
    QString shownPassword;
    DRIVE(d2, text(QStringLiteral("TXTMM"), &shownPassword));
    QVERIFY(shownPassword.isEmpty());
    again.modify();
    DRIVE(d2, fill(QStringLiteral("TXTLXDH"), QStringLiteral("0371-2")));
    QVERIFY(again.save());
    // Saving with the password field left empty keeps the earlier hash and changes only lxdh.
    QCOMPARE(QueryValue("select mm from tblzj where zjbm=?", {code}).toString(), hash);
    QCOMPARE(QueryValue("select lxdh from tblzj where zjbm=?", {code}).toString(), QStringLiteral("0371-2"));
    again.modify();
    // zyzj01 is another expert's user name and is refused. Putting back the expert's own name,
    // xinzj, is accepted.
    DRIVE(d2, fill(QStringLiteral("TXTYHM"), QStringLiteral("zyzj01")));
    QVERIFY(!again.save());
    QCOMPARE(ui->lastText(), QStringLiteral("该用户名已被使用，请更换一个"));
    DRIVE(d2, fill(QStringLiteral("TXTYHM"), QStringLiteral("xinzj")));
    QVERIFY(again.save());

    // A tblzjqx row is added so that the check after removal shows it is deleted along with the
    // expert.
    QVERIFY(ExecuteSql("insert into tblzjqx(zjbm,xzqhbm) values(?, '410100')", {code}));
    // This answer is for the delete confirmation question.
    ui->answers.enqueue(true);
    QVERIFY(again.remove());
    QCOMPARE(ui->questionsAsked.last(), QStringLiteral("确认要删除该专家？"));
    QCOMPARE(ui->lastText(), QStringLiteral("删除专家成功"));
    QCOMPARE(QueryValue("select count(*) from tblzj where zjbm=?", {code}).toInt(), 0);
    QCOMPARE(QueryValue("select count(*) from tblzjqx where zjbm=?", {code}).toInt(), 0);
}

void ReviewWindowsTest::permissionsSavedTwiceKeepOneRow()
{
    ScopedScriptedInteraction ui;
    ExpertPermissionWindow window;
    WindowDriver d(&window);
    // Saving with no expert selected is refused before anything else.
    QVERIFY(!window.save());
    QCOMPARE(ui->lastText(), QStringLiteral("请先选择专家"));
    QVERIFY(window.selectExpert(QStringLiteral("2")));
    QString shown;
    DRIVE(d, text(QStringLiteral("TXTXZQH"), &shown));
    // Selecting expert 2 fills TXTXZQH with the stored xzqhbm.
    QCOMPARE(shown, QueryValue("select xzqhbm from tblzjqx where zjbm=2").toString());
    DRIVE(d, fill(QStringLiteral("TXTXZQH"), QString()));
    QVERIFY(!window.save());
    QCOMPARE(ui->lastText(), QStringLiteral("行政区划不许空"));
    // The second save replaces the first rather than adding a row: the count stays 1 and holds the
    // later list.
    for (const QString &divisions : {QStringLiteral("410100"), QStringLiteral("410100,410300")}) {
        DRIVE(d, fill(QStringLiteral("TXTXZQH"), divisions));
        QVERIFY(window.save());
        QCOMPARE(ui->lastText(), QStringLiteral("信息保存成功"));
    }
    QCOMPARE(QueryValue("select count(*) from tblzjqx where zjbm=2").toInt(), 1);
    QCOMPARE(QueryValue("select xzqhbm from tblzjqx where zjbm=2").toString(), QStringLiteral("410100,410300"));
}

void ReviewWindowsTest::centralApprovalGrid()
{
    QVERIFY(LoginService::loginUnit(QStringLiteral("410122X"), QStringLiteral("888")).succeeded);
    ScopedScriptedInteraction ui;
    CentralApprovalWindow window;
    // invokeMethod finds these methods by name through the meta-object and returns false if none
    // matches. QVERIFY therefore also checks that they are invokable.
    QVERIFY(QMetaObject::invokeMethod(&window, "setTitleCaption", Q_ARG(QString, QStringLiteral("维护中央审批结果"))));
    QVERIFY(QMetaObject::invokeMethod(&window, "setTitleCllName", Q_ARG(QString, CentralApprovalTemplate)));
    QCOMPARE(window.windowTitle(), QStringLiteral("维护中央审批结果"));
    QVERIFY(!window.loadUnit(QStringLiteral("411001X"))); // locked unless unlocked
    // This unit loads and must have at least one project row.
    QVERIFY(window.loadUnit(QStringLiteral("410122001")));
    QVERIFY(window.projectRows() > 0);
    auto *grid = window.findChild<SheetView *>(QStringLiteral("cellMain"));
    QVERIFY(grid);
    // The amount and state cells of row 2 on sheet 0 must accept input.
    QVERIFY(grid->isCellEditable(CaAmount, 2, 0));
    QVERIFY(grid->isCellEditable(CaState, 2, 0));
    Workbook &book = window.workbook();
    const QString serial = book.cellText(CaSerial, 2, 0);
    const QString qjbh = book.cellText(CaQjbh, 2, 0);
    // An amount with twelve digits before the point is refused, and the save shows the too-long
    // message.
    book.setCellText(CaAmount, 2, 0, QStringLiteral("123456789012.25"));
    QVERIFY(!window.save());
    QCOMPARE(ui->lastText(), QStringLiteral("中央最终核定数超长"));
    book.setCellText(CaAmount, 2, 0, QStringLiteral("8.25"));
    // The "[n]" prefix is dropped on saving: "[2]同意调整后立项" is stored as "同意调整后立项".
    book.setCellText(CaState, 2, 0, QStringLiteral("[2]同意调整后立项"));
    book.setCellText(CaReason, 2, 0, QStringLiteral("[3]抢救数量核减后立项"));
    QVERIFY(window.save());
    QCOMPARE(ui->lastText(), QStringLiteral("执行完成！"));
    // The serial cell supplies xmls and the qjbh cell supplies qjbh for the lookup.
    const QVariantList key = {QStringLiteral("410122001"), qjbh, serial};
    QCOMPARE(QueryValue("select ZYZZSHZT from tblxm2009 where dwbm=? and qjbh=? and xmls=?", key).toString(),
             QStringLiteral("同意调整后立项"));
    QCOMPARE(QueryValue("select ZYZZSHYJ from tblxm2009 where dwbm=? and qjbh=? and xmls=?", key).toString(),
             QStringLiteral("抢救数量核减后立项"));
    QCOMPARE(QueryValue("select ZYZZHDJF from tblxm2009 where dwbm=? and qjbh=? and xmls=?", key).toDouble(), 8.25);
    // For this state, ZYSFZC is stored as "1".
    QCOMPARE(QueryValue("select ZYSFZC from tblxm2009 where dwbm=? and qjbh=? and xmls=?", key).toString(),
             QStringLiteral("1"));
}

QTEST_MAIN(ReviewWindowsTest)
#include "tst_review_windows.moc"
