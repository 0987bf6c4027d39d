// The 2006 conversion: the cell-by-cell report sheets of the 2006 reporting tool become projects, notes and
// reasons of the 2006 tables; the run is one transaction, and the Access reader refuses files it cannot read.
#include "core/Database.h"
#include "core/Interaction.h"
#include "exchange/ConvertWindow.h"
#include "exchange/Converter2006.h"
#include "exchange/Legacy2006Source.h"
#include "exchange/MdbLegacy2006Source.h"
#include "support/TestInstallation.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace kv;
using namespace kv::test;

namespace {

// The four tables held in memory.
class FixtureSource : public Legacy2006Source
{
public:
    // Each reader method copies its field out and returns true, except memos. That lets a test
    // make the source fail at its fourth table, with errorString then giving the text.
    QStringList unitRows;
    QList<Legacy2006UnitInfo> infoRows;
    QList<Legacy2006Cell> cellRows;
    QList<Legacy2006Memo> memoRows;
    bool memosReadable = true;

    bool units(QStringList &out) override
    {
        out = unitRows;
        return true;
    }
    bool unitInfos(QList<Legacy2006UnitInfo> &out) override
    {
        out = infoRows;
        return true;
    }
    bool cells(QList<Legacy2006Cell> &out) override
    {
        out = cellRows;
        return true;
    }
    bool memos(QList<Legacy2006Memo> &out) override
    {
        out = memoRows;
        return memosReadable;
    }
    QString errorString() const override { return memosReadable ? QString() : QStringLiteral("表 reportmemo 读不出"); }

    // Cells with string values go into the text slot and every other value into the number slot,
    // with the other slot left null, as in the Access table.
    void cell(const QString &unit, int sheet, int row, int col, const QVariant &value)
    {
        const bool isText = value.typeId() == QMetaType::QString;
        cellRows << Legacy2006Cell{unit, sheet, isText ? QVariant() : value, isText ? value : QVariant(), row, col};
    }
};

// Two units (the first listed twice), the first with a date, a reason, two rescue rows out of order (one naming
// a memo, one naming none) and a protection row; the second without a date, with a reason and one rescue row.
FixtureSource Fixture()
{
    FixtureSource s;
    // U1 is listed twice and after U2. The expected output still holds one set of U1 rows.
    s.unitRows = {QStringLiteral("U2"), QStringLiteral("U1"), QStringLiteral("U1")};
    // Only U1 has an application date. U2's projects and reason therefore get 0 in sqsj.
    s.infoRows = {{QStringLiteral("U1"), QStringLiteral("2006-10-15 00:00:00")}};
    const QString u1 = QStringLiteral("U1"), u2 = QStringLiteral("U2");
    // Rows 4 and 7 on sheet 2 become U1 projects 1 and 2 in row order, whatever the order in which
    // the cells were added. For row 7, col 5 is 10 and col 6 is 3, which counts half, so sl =
    // 11.5. Col 19 gives sszq 2, cols 8, 9 and 10 give 1.5, 2 and 0.25, and col 4 gives the
    // summary.
    s.cell(u1, 1, 1, 1, 5.0);
    s.cell(u1, 2, 7, 20, QStringLiteral("M7"));
    s.cell(u1, 2, 7, 6, 3.0); // counts half, after colpos 5 whatever the stored order
    s.cell(u1, 2, 7, 5, 10.0);
    s.cell(u1, 2, 7, 2, QStringLiteral("古籍修复"));
    s.cell(u1, 2, 7, 3, QStringLiteral("修复"));
    s.cell(u1, 2, 7, 4, QStringLiteral("简介A"));
    s.cell(u1, 2, 7, 8, 1.5);
    s.cell(u1, 2, 7, 9, 2.0);
    s.cell(u1, 2, 7, 10, 0.25);
    s.cell(u1, 2, 7, 19, 2.0);
    // Row 4 names memo "NOPE", which no memo row has. No note is linked, yet the project still
    // gets its own note code. Its quantity is col 6 alone: 4 halved is 2.
    s.cell(u1, 2, 4, 2, QStringLiteral("档案抢救"));
    s.cell(u1, 2, 4, 6, 4.0);
    s.cell(u1, 2, 4, 20, QStringLiteral("NOPE"));
    // The sheet 3 row becomes a qjbh 1 project. Col 5 goes to tckmj (120.5) and col 6 to zjsb (3),
    // and its sl stays null.
    s.cell(u1, 3, 2, 2, QStringLiteral("库房改造"));
    s.cell(u1, 3, 2, 3, QStringLiteral("不属于保护项目"));
    s.cell(u1, 3, 2, 5, 120.5);
    s.cell(u1, 3, 2, 6, 3.0);
    s.cell(u1, 3, 2, 8, 10.0);
    s.cell(u1, 3, 2, 9, 5.0);
    s.cell(u1, 3, 2, 10, 1.0);
    s.cell(u1, 3, 2, 19, 3.0);
    s.cell(u2, 1, 1, 1, 1.0);
    s.cell(u2, 2, 1, 2, QStringLiteral("U2项目"));
    s.cell(u2, 2, 1, 5, 1.0);
    // Only the sheet 1 memos of listed units become reasons. The M7 memo on sheet 2 becomes the
    // work-content note of the project naming it. The other sheet 2 memo becomes neither.
    s.memoRows = {{u1, 1, QStringLiteral("19800220"), QStringLiteral("U1理由")},
                  {u1, 2, QStringLiteral("M7"), QStringLiteral("工作内容七")},
                  {u1, 2, QStringLiteral("19800220"), QStringLiteral("不是理由：不在单位表")},
                  {u2, 1, QStringLiteral("19800220"), QStringLiteral("U2理由")}};
    return s;
}

// Each result row becomes its columns joined by '|', with nulls shown as ∅. A failed query returns
// a single "failed:" row, so comparisons fail and show the SQL.
QStringList Rows(const QString &sql)
{
    QStringList rows;
    QSqlQuery q(Connection(Db::Main));
    if (!q.exec(sql))
        return {QStringLiteral("failed: ") + sql};
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("∅") : q.value(i).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Only the length of the work-content code is compared, 18 in every row, not its value.
const QString ProjectsSql = QStringLiteral(
    "select xmls, qjbh, dwbm, xmmc, sqsj, sszq, qjfs, sl, tckmj, zjsb, zysbjf, sjsbjf, qtjf, qjgznrjj, length(qjgznr) "
    "from tblxm2006 order by dwbm, qjbh, xmls");
// U9's old project is absent: the 2006 projects are replaced as a whole.
const QStringList ExpectedProjects = {
    QStringLiteral("1|0|U1|档案抢救|20061015|0||2|∅|∅|0|0|0||18"),
    QStringLiteral("2|0|U1|古籍修复|20061015|2|修复|11.5|∅|∅|1.5|2|0.25|简介A|18"),
    QStringLiteral("1|1|U1|库房改造|20061015|3|∅|∅|120.5|3|10|5|1||18"),
    QStringLiteral("1|0|U2|U2项目|0|0||1|∅|∅|0|0|0||18"),
};
// Work-content notes reached from the projects, and reasons with their notes.
const QString ProjectNotesSql = QStringLiteral("select x.dwbm, x.xmls, b.bz from tblxm2006 x join tblbz2006 b on "
                                               "b.bm = x.qjgznr and b.dwbm = x.dwbm order by 1, 2");
// The left join keeps U9's reason, which has no note, so it shows ∅.
const QString ReasonsSql = QStringLiteral("select l.dwbm, l.sqsj, b.bz from tblly2006 l left join tblbz2006 b on "
                                          "b.bm = l.gznr and b.dwbm = l.dwbm order by 1");
const QStringList ExpectedReasons = {QStringLiteral("U1|20061015|U1理由"), QStringLiteral("U2|0|U2理由"),
                                     QStringLiteral("U9|20060101|∅")};

// A snapshot of every table the conversion writes, used to prove that reruns and failed runs leave
// them as they were.
QStringList State()
{
    return Rows(ProjectsSql) + Rows(ProjectNotesSql) + Rows(ReasonsSql) +
           Rows(QStringLiteral("select count(*), count(distinct bm) from tblbz2006"));
}

} // namespace

class TestConvert2006 : public QObject
{
    Q_OBJECT

private slots:
    void applicationDate_data();
    void applicationDate();
    void conversion();
    void window();
    void accessReaderRefuses_data();
    void accessReaderRefuses();
};

void TestConvert2006::applicationDate_data()
{
    // Date text in either separator form and QDate values become yyyymmdd numbers. Null, empty or
    // unparseable values become 0.
    QTest::addColumn<QVariant>("param4");
    QTest::addColumn<qint64>("number");
    QTest::newRow("date and time text") << QVariant(QStringLiteral("2006-10-15 00:00:00")) << qint64(20061015);
    QTest::newRow("date") << QVariant(QDate(2006, 1, 2)) << qint64(20060102);
    QTest::newRow("slashes") << QVariant(QStringLiteral("2006/3/9")) << qint64(20060309);
    QTest::newRow("null") << QVariant() << qint64(0);
    QTest::newRow("empty") << QVariant(QString()) << qint64(0);
    QTest::newRow("not a date") << QVariant(QStringLiteral("待定")) << qint64(0);
}

void TestConvert2006::applicationDate()
{
    QFETCH(QVariant, param4);
    QFETCH(qint64, number);
    QCOMPARE(Converter2006::applicationDateNumber(param4), number);
}

void TestConvert2006::conversion()
{
    // The installation holds the 2006 and 2009 years, so the 2006 tables exist.
    TestInstallation inst({QStringLiteral("2006"), QStringLiteral("2009")});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    // What the target held: a project of another unit (the 2006 projects are replaced as a whole), an older
    // reason of U1 (replaced) and the reason of a unit the source does not hold (kept).
    QVERIFY(Exec(QStringLiteral("insert into tblxm2006 (xmls, qjbh, dwbm, xmmc) values (1, '0', 'U9', '旧')")));
    // The three columns are the unit, the note code and the date. U9's row has no matching note in
    // tblbz2006.
    QVERIFY(Exec(QStringLiteral("insert into tblly2006 values ('U1', 5, '20050101'), ('U9', 6, '20060101')")));

    FixtureSource source = Fixture();
    Conversion2006Outcome outcome = Converter2006(Connection(Db::Main)).run(source);
    QCOMPARE(outcome.status, Conversion2006Outcome::Completed);
    QCOMPARE(Rows(ProjectsSql), ExpectedProjects);
    QCOMPARE(Rows(ProjectNotesSql), QStringList{QStringLiteral("U1|2|工作内容七")});
    QCOMPARE(Rows(ReasonsSql), ExpectedReasons);
    // Three notes (two reasons and one work content), every code its own.
    QCOMPARE(Rows(QStringLiteral("select count(*), count(distinct bm) from tblbz2006")), QStringList{"3|3"});
    // Four distinct codes for four projects: the two rows without a memo also get a code of their
    // own.
    QCOMPARE(Rows(QStringLiteral("select count(distinct qjgznr) from tblxm2006")), QStringList{"4"});

    // A second run leaves one copy.
    const QStringList once = State();
    outcome = Converter2006(Connection(Db::Main)).run(source);
    QCOMPARE(outcome.status, Conversion2006Outcome::Completed);
    QCOMPARE(State(), once);

    // A run that fails part-way, or cannot read its source, changes nothing.
    QVERIFY(Exec(QStringLiteral("create trigger refuse before insert on tblxm2006 when new.xmmc = '库房改造' "
                                "begin select raise(abort, 'refused'); end")));
    outcome = Converter2006(Connection(Db::Main)).run(source);
    QCOMPARE(outcome.status, Conversion2006Outcome::Failed);
    QVERIFY2(outcome.error.contains(QStringLiteral("refused")), qPrintable(outcome.error));
    QCOMPARE(State(), once);
    QVERIFY(Exec(QStringLiteral("drop trigger refuse")));
    // The source fails at its memo table. The outcome passes the source's error text through
    // unchanged.
    source.memosReadable = false;
    outcome = Converter2006(Connection(Db::Main)).run(source);
    QCOMPARE(outcome.status, Conversion2006Outcome::Failed);
    QCOMPARE(outcome.error, QStringLiteral("表 reportmemo 读不出"));
    QCOMPARE(State(), once);
}

void TestConvert2006::window()
{
    TestInstallation inst({QStringLiteral("2006"), QStringLiteral("2009")});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    const QString sourceFile = inst.path(QStringLiteral("cr.mdb"));
    // A one-byte file is enough because the factory below ignores the path and returns the
    // fixture.
    QFile f(sourceFile);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("x") == 1);
    f.close();

    ConvertWindow win;
    QCOMPARE(win.objectName(), QStringLiteral("frm_Convert"));
    QCOMPARE(win.windowTitle(), QStringLiteral("收集2006年数据"));
    win.setSourceFactory([](const QString &, QString *) { return std::make_unique<FixtureSource>(Fixture()); });
    auto *text1 = win.findChild<QLineEdit *>(QStringLiteral("Text1"));
    auto *text2 = win.findChild<QLineEdit *>(QStringLiteral("Text2"));
    auto *collect = win.findChild<QPushButton *>(QStringLiteral("Command1"));
    // The target box starts with the installation's main database.
    QCOMPARE(text2->text(), inst.path(QStringLiteral("db/da.db")));

    struct Step
    {
        QString source, target;
        QList<bool> answers;
        QStringList texts; // questions and messages, in order
        int projects;
    };
    const QString ask = QStringLiteral("您确定将2006年的数据收集吗？");
    // The steps run in order: a missing source, then a missing target, each with no question
    // asked. Then a declined question, which leaves 0 projects. Then an accepted one, which
    // converts the 4 projects.
    const QList<Step> steps = {
        {inst.path(QStringLiteral("none.mdb")), MainDatabasePath(), {}, {"2006年数据库文件不存在,请重新选择"}, 0},
        {sourceFile, inst.path(QStringLiteral("db/none.db")), {}, {"新数据库文件不存在,请重新选择"}, 0},
        {sourceFile, MainDatabasePath(), {false}, {ask}, 0},
        {sourceFile, MainDatabasePath(), {true}, {ask, "收集完成"}, 4},
    };
    for (const Step &step : steps) {
        ScopedScriptedInteraction ui;
        ui->answers.append(step.answers);
        text1->setText(step.source);
        text2->setText(step.target);
        collect->click();
        QCOMPARE(ui->texts(), step.texts);
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from tblxm2006")).toInt(), step.projects);
        // Whenever a question was asked, the first message carries the collection title.
        if (!step.answers.isEmpty())
            QCOMPARE(ui->messages.first().title, QStringLiteral("2006数据收集"));
    }
    QCOMPARE(Rows(ProjectsSql), ExpectedProjects);

    // A target without the 2006 tables.
    QVERIFY(Exec(QStringLiteral("drop table tblxm2006")));
    ScopedScriptedInteraction ui;
    ui->answers.enqueue(true);
    text2->setText(MainDatabasePath());
    collect->click();
    QCOMPARE(ui->texts(), (QStringList{ask, QStringLiteral("请先建2006年度再做收集")}));
    QCOMPARE(ui->messages.last().kind, MessageKind::Critical);
}

void TestConvert2006::accessReaderRefuses_data()
{
    // Each row's file content comes with the exact opening error expected. An empty error means
    // the file may open and only reading its tables must fail.
    QTest::addColumn<QByteArray>("content"); // "-" for no file at all
    QTest::addColumn<QString>("error");
    // 8192 bytes: a header is written over the start, and the rest is filler.
    QByteArray garbage(8192, '\x5a');
    garbage.replace(0, 4, QByteArray("\0\1\0\0", 4));
    garbage.replace(4, 16, QByteArray("Standard Jet DB\0", 16));
    QTest::newRow("missing") << QByteArray("-") << QStringLiteral("文件不存在：");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("文件为空：");
    QTest::newRow("text") << QByteArray("unitid,param4\n1,2006-10-15\n") << QStringLiteral("不是Access数据库文件：");
    QTest::newRow("SQLite") << QByteArray("SQLite format 3\0 and more", 25) << QStringLiteral("不是Access数据库文件：");
    QTest::newRow("Access header, garbage after it") << garbage << QString();
}

void TestConvert2006::accessReaderRefuses()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cr.mdb"));
    // For the "-" row no file is written, which gives the missing-file case.
    if (content != "-") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
    }
    MdbLegacy2006Source source(path);
    QStringList units;
    // Either the file is refused on opening, or its tables cannot be read: never a unit list.
    const bool opened = source.open();
    // When an error is expected, opening fails and the message is that error followed by the path.
    if (!error.isEmpty()) {
        QVERIFY(!opened);
        QCOMPARE(source.errorString(), error + path);
    }
    // In every row the unit read fails, leaves the list empty and sets an error.
    QVERIFY(!source.units(units));
    QVERIFY(units.isEmpty());
    QVERIFY(!source.errorString().isEmpty());
}

QTEST_MAIN(TestConvert2006)
#include "tst_convert2006.moc"
