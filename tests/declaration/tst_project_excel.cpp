// Excel exchange of project lists and of the unit profile: export and import give back the same projects, texts
// and amounts; every row message of the import in its order; an import that fails anywhere leaves the unit's
// previous data; project numbers with and without separators; the profile import; the shipped templates.
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "declaration/ProjectExcel.h"
#include "declaration/ProjectListTemplates.h"
#include "support/TestInstallation.h"

#include <QDate>
#include <QTest>

using namespace kv;

namespace {

// Unit and year are passed explicitly to every ProjectExcel call, besides being set in the
// session.
const QString kUnit = QStringLiteral("410122001");
const QString kYear = QStringLiteral("2009");

// Reads the first column of the first row of a query, with positional bindings.
QVariant value(const QString &sql, const QVariantList &values = {})
{
    return QueryValue(sql, values);
}

// A unit's projects of one kind with their full texts, one line per project in serial order. The approved
// amounts are in it: they start equal to the applied ones.
QString projects(const QString &flag)
{
    // The left join keeps projects without a text and marks them '-'. Joining on both bm and dwbm
    // counts only the unit's own text. No matching rows give a null result, read as an empty
    // string.
    return value(
               QStringLiteral(
                   "select group_concat(line, char(10)) from (select p.xmls||'|'||p.xmmc||'|'||coalesce(p.qjfs,'')||'|'"
                   "||p.sl||'|'||coalesce(p.tckmj,'-')||'|'||coalesce(p.zjsb,'-')||'|'||p.zysbjf||'|'||p.sjsbjf||'|'"
                   "||p.qtjf||'|'||p.sjhdzyjf||'|'||p.sjhdsjjf||'|'||p.sjhdqtjf||'|'||coalesce(p.sszq,'-')||'|'"
                   "||coalesce(p.qjgznrjj,'')||'|'||coalesce(b.bz,'-') as line from tblxm2009 p left join tblbz2009 b "
                   "on b.bm=p.qjgznr and b.dwbm=p.dwbm where p.dwbm=? and p.qjbh=? order by p.xmls)"),
               {kUnit, flag})
        .toString();
}

// Counts text rows of every unit and kind, including texts no project points to.
int texts()
{
    return value(QStringLiteral("select count(*) from tblbz2009")).toInt();
}

// Applied amounts are written twice, once more as the approved ones. The text row is inserted only
// for a non-empty fullText and only after the project insert succeeded. Projects 11 and 7
// therefore point to no text.
bool addProject(const QString &flag, int serial, const QString &name, const QString &method, int quantity,
                const QVariant &area, const QVariant &fittings, double central, double provincial, double other,
                const QVariant &period, const QString &shortText, qint64 textId, const QString &fullText)
{
    return test::Exec(QStringLiteral("insert into tblxm2009(xmls,qjbh,dwbm,xmmc,qjfs,sl,tckmj,zjsb,zysbjf,sjsbjf,qtjf,"
                                     "sjhdzyjf,sjhdsjjf,sjhdqtjf,sszq,qjgznrjj,qjgznr,sqsj,toqcid) "
                                     "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'20090310','')"),
                      {serial, flag, kUnit, name, method, quantity, area, fittings, central, provincial, other, central,
                       provincial, other, period, shortText, textId}) &&
           (fullText.isEmpty() ||
            test::Exec(QStringLiteral("insert into tblbz2009(bm,dwbm,bz) values(?,?,?)"), {textId, kUnit, fullText}));
}

// Writes a workbook laid out as the detail tables: headings above row 7, the rows from row 7, a closing note.
QString writeList(const QString &folder, const QList<QStringList> &rows, int columns)
{
    // Cells are addressed as column, row, sheet, and index 0 is left unused. With two rows, data
    // goes in rows 7 and 8, the closing note in row 9 and the row count is 10. Column count
    // columns+1 lets column `columns` exist.
    Workbook book;
    book.setColumnCount(columns + 1, 0);
    book.setRowCount(7 + int(rows.size()) + 1, 0);
    book.setCellText(1, 3, 0, QStringLiteral("项目编号"));
    for (int c = 1; c <= columns; ++c)
        book.setCellText(c, 5, 0, QStringLiteral("栏%1").arg(c)); // the last column is known by its heading
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            book.setCellText(c + 1, 7 + r, 0, rows.at(r).at(c));
    book.setCellText(1, 7 + int(rows.size()), 0, QStringLiteral("填表人："));
    const QString path = folder + QStringLiteral("/list.xlsx");
    // An empty path means the export did not return 1; rowMessages checks for that.
    return book.exportExcel(path) == 1 ? path : QString();
}

// A good rescue row: number, name, method, short text, quantity, total, central, provincial, other, period, text.
QStringList rescueRow(const QString &number = QStringLiteral("410122001-0-1"))
{
    // The eleven cells match the eleven rescue columns. The total 13 is the sum of 10, 2 and 1,
    // and the number has the exported unit-flag-serial form.
    return {number,
            QStringLiteral("新项目"),
            QStringLiteral("修裱"),
            QStringLiteral("简述"),
            QStringLiteral("50"),
            QStringLiteral("13"),
            QStringLiteral("10"),
            QStringLiteral("2"),
            QStringLiteral("1"),
            QStringLiteral("6"),
            QStringLiteral("全文")};
}

// A good protection row: number, name, capacity, area, fittings, total, three amounts, period, short text, text.
QStringList protectionRow(const QString &number = QStringLiteral("410122001-1-1"))
{
    // The twelve cells match the twelve protection columns, with the same 10/2/1 amounts summing
    // to 13.
    return {number,
            QStringLiteral("新保护项目"),
            QStringLiteral("300"),
            QStringLiteral("60"),
            QStringLiteral("8"),
            QStringLiteral("13"),
            QStringLiteral("10"),
            QStringLiteral("2"),
            QStringLiteral("1"),
            QStringLiteral("12"),
            QStringLiteral("简述"),
            QStringLiteral("全文")};
}

// column is 1-based like the sheet columns, so changed(rescueRow(), 5, "") blanks the quantity.
QStringList changed(QStringList row, int column, const QString &text)
{
    row[column - 1] = text;
    return row;
}

} // namespace

class TestProjectExcel : public QObject
{
    Q_OBJECT
private slots:
    // Only the central amount has a minimum, 5. The two rescue projects are 3 and 11, and the two
    // protection projects are 2 and 7. Only projects 3 and 2 have full texts, so texts() starts at
    // 2, and project 7 has no store area.
    void init()
    {
        m_inst.reset(new test::TestInstallation);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        Session().CurrentUnitCode = kUnit;
        Session().CurrentYear = kYear;
        Session().ApplicationDate = QStringLiteral("20090310");
        Session().AmountLimits = {5, 0, 0};
        QVERIFY(addProject("0", 3, "婚姻档案修复", "修裱", 120, {}, {}, 12.5, 2, 0.75, 6, "修复破损案卷",
                           200903100000000001LL, "第一步清点\n第二步修裱"));
        QVERIFY(
            addProject("0", 11, "档案征集", "征集", 30, {}, {}, 8, 0, 0, 12, "征集散存档案", 200903100000000002LL, ""));
        QVERIFY(addProject("1", 2, "特藏库建设", "", 5000, 300, 20, 50, 10, 5.5, 12, "新建特藏库", 200903100000000003LL,
                           "库房全文"));
        QVERIFY(addProject("1", 7, "购置密集架", "", 800, {}, 40, 9, 1, 0, 3, "", 200903100000000004LL, ""));
    }
    void cleanup() { m_inst.reset(); }

    // For rescue, project 3's old text is replaced by its imported copy, so the count stays at 2.
    void exportThenImportGivesTheSameProjects_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("textsAfter");
        QTest::newRow("rescue") << int(ProjectKind::Rescue) << 2;
        // The old protection text stays beside the new one.
        QTest::newRow("protection") << int(ProjectKind::Protection) << 3;
    }
    // The same projects, amounts and texts must come back after a round trip. The project string
    // includes the approved amounts, which the import must set equal to the applied ones again.
    void exportThenImportGivesTheSameProjects()
    {
        QFETCH(int, kind);
        QFETCH(int, textsAfter);
        const auto k = ProjectKind(kind);
        const QString flag = ProjectExcel::flag(k);
        const QString before = projects(flag);
        QCOMPARE(value(QStringLiteral("select count(*) from tblxm2009 where qjbh=?"), {flag}).toInt(), 2);
        const QString path = m_inst->path(QStringLiteral("OUTFILE/list.xlsx"));
        Workbook book;
        QVERIFY(ProjectExcel::exportList(book, k, kUnit, kYear, path));
        QString message;
        Workbook reader;
        QVERIFY2(ProjectExcel::importList(reader, k, path, kUnit, kYear, &message), qPrintable(message));
        QCOMPARE(projects(flag), before);
        QCOMPARE(texts(), textsAfter);
        // Every imported project has a text identifier of its own.
        QCOMPARE(value(QStringLiteral("select count(distinct qjgznr) from tblxm2009 where qjbh=?"), {flag}).toInt(), 2);
    }

    // Every message names the row, starting at sheet row 7, and only the first fault is reported.
    // In "fault in a later row" the good first row is still not saved, as rowMessages checks.
    void rowMessages_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("message");
        const int rescue = int(ProjectKind::Rescue);
        const int protection = int(ProjectKind::Protection);
        const QString at7 = QStringLiteral("Excel导入文件中第7行");
        const auto row = [&](const char *name, int kind, const QList<QStringList> &rows, const char *text) {
            QTest::newRow(name) << kind << rows << at7 + QString::fromUtf8(text);
        };
        row("number empty", rescue, {changed(rescueRow(), 1, "")}, "数据请填写项目流水号");
        row("number not a number", rescue, {changed(rescueRow(), 1, "410122001-0-三")}, "数据的项目流水号请填写数字");
        // A number with no separators is read as a bare serial, so 3.5 fails as a non-integer.
        row("number with decimals", rescue, {changed(rescueRow(), 1, "3.5")}, "数据的项目流水号请填写整数");
        row("quantity empty", rescue, {changed(rescueRow(), 5, "")}, "数据的抢救数量不许空");
        row("quantity not a number", rescue, {changed(rescueRow(), 5, "五十")}, "数据的抢救数量请填写数字");
        row("quantity with decimals", rescue, {changed(rescueRow(), 5, "5.5")}, "数据的抢救数量请填写整数");
        row("period empty", rescue, {changed(rescueRow(), 10, "")}, "数据的实施周期不许空");
        row("period not a number", rescue, {changed(rescueRow(), 10, "半年")}, "数据的实施周期请填写数字");
        row("period with decimals", rescue, {changed(rescueRow(), 10, "6.5")}, "数据的实施周期请填写整数");
        row("central empty", rescue, {changed(rescueRow(), 7, "")}, "数据的申请经费中央财政不许空");
        row("central not a number", rescue, {changed(rescueRow(), 7, "十")}, "数据的申请经费中央财政请填写数字");
        row("central below its minimum", rescue, {changed(rescueRow(), 7, "4.5")},
            "数据的申请经费中央财政不能小于5万元");
        row("capacity empty", protection, {changed(protectionRow(), 3, "")}, "数据的净增保护容量不许空");
        row("capacity not a number", protection, {changed(protectionRow(), 3, "多")}, "数据的净增保护容量请填写数字");
        row("capacity with decimals", protection, {changed(protectionRow(), 3, "1.5")}, "数据的净增保护容量请填写整数");
        row("area not a number", protection, {changed(protectionRow(), 4, "大")}, "数据的建造特长库面积请填写数字");
        row("area with decimals", protection, {changed(protectionRow(), 4, "60.5")}, "数据的建造特长库面积请填写整数");
        row("fittings empty", protection, {changed(protectionRow(), 5, "")}, "数据的购置装具或设备不许空");
        row("fittings not a number", protection, {changed(protectionRow(), 5, "几")}, "数据的购置装具或设备请填写数字");
        row("fittings with decimals", protection, {changed(protectionRow(), 5, "2.5")},
            "数据的购置装具或设备请填写整数");
        row("protection central below its minimum", protection, {changed(protectionRow(), 7, "1")},
            "数据的申请经费中央财政不能小于5万元");
        // The second row uses the bare serial "2" and a non-numeric central amount, so the message
        // names row 8.
        QTest::newRow("fault in a later row")
            << rescue << QList<QStringList>{rescueRow(), changed(rescueRow("2"), 7, "x")}
            << QStringLiteral("Excel导入文件中第8行数据的申请经费中央财政请填写数字");
        // Faults without a row message of their own fail the import as a whole.
        QTest::newRow("serial repeated") << rescue
                                         << QList<QStringList>{rescueRow(QStringLiteral("5")),
                                                               rescueRow(QStringLiteral("410122001-0-5"))}
                                         << QString();
        QTest::newRow("provincial not a number")
            << rescue << QList<QStringList>{changed(rescueRow(), 8, "二")} << QString();
        QTest::newRow("other not a number")
            << protection << QList<QStringList>{changed(protectionRow(), 9, "一")} << QString();
    }
    // Both kinds and the text count are taken before the import and compared after it. A failed
    // rescue import must leave rescue and protection data, and all texts, as they were.
    void rowMessages()
    {
        QFETCH(int, kind);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, message);
        const auto k = ProjectKind(kind);
        const QString rescueBefore = projects(QStringLiteral("0"));
        const QString protectionBefore = projects(QStringLiteral("1"));
        const int textsBefore = texts();
        const QString path = writeList(m_inst->home(), rows, k == ProjectKind::Rescue ? 11 : 12);
        QVERIFY(!path.isEmpty());
        Workbook book;
        QString shown;
        QVERIFY(!ProjectExcel::importList(book, k, path, kUnit, kYear, &shown));
        QCOMPARE(shown, message);
        QCOMPARE(projects(QStringLiteral("0")), rescueBefore);
        QCOMPARE(projects(QStringLiteral("1")), protectionBefore);
        QCOMPARE(texts(), textsBefore);
    }

    // The last row reads the whole number as the serial. "410122001012" is unit 410122001, flag 0
    // and serial 12.
    void projectNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("serial");
        QTest::newRow("exported form") << "410122001-0-3" << 3;
        QTest::newRow("serial with two digits") << "410122001-0-15" << 15;
        QTest::newRow("unit and flag without separators") << "410122001012" << 12;
        QTest::newRow("serial alone") << "42" << 42;
    }
    void projectNumbers()
    {
        QFETCH(QString, number);
        QFETCH(int, serial);
        // A row without a name is skipped, however full its other cells are.
        const QString path =
            writeList(m_inst->home(), {rescueRow(number), changed(rescueRow(QStringLiteral("x")), 2, "")}, 11);
        Workbook book;
        QString message;
        QVERIFY2(ProjectExcel::importList(book, ProjectKind::Rescue, path, kUnit, kYear, &message),
                 qPrintable(message));
        QCOMPARE(value(QStringLiteral("select group_concat(xmls||'|'||sqsj) from tblxm2009 where qjbh='0'")).toString(),
                 QString::number(serial) + QStringLiteral("|20090310"));
        // The rescue texts of the replaced projects are gone; the new project's text is there.
        QCOMPARE(value(QStringLiteral("select group_concat(bz) from tblbz2009 b join tblxm2009 p on p.qjgznr=b.bm "
                                      "where p.qjbh='0'"))
                     .toString(),
                 QStringLiteral("全文"));
        // What remains is project 2's protection text plus the new project's text; project 3's
        // rescue text is gone.
        QCOMPARE(texts(), 2);
    }

    // An empty ApplicationDate means no application reason for the year. The import stops before
    // asking for a file, so the queued file name stays unused and the data is untouched.
    void importFromAnyWindowNeedsTheReason()
    {
        Session().ApplicationDate.clear();
        const QString before = projects(QStringLiteral("0"));
        ScopedScriptedInteraction ui;
        ui->fileNames.enqueue(writeList(m_inst->home(), {rescueRow()}, 11));
        ui->answers.enqueue(true);
        Workbook book;
        QCOMPARE(ProjectExcel::runImport(book, ProjectKind::Rescue), ExcelOutcome::NotRun);
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("请先填写本年度项目申请理由")});
        QCOMPARE(ui->fileNames.size(), 1); // no file was asked for
        QCOMPARE(projects(QStringLiteral("0")), before);
    }

    // A successful import asks the overwrite question once and ends with the success message.
    void importMessages()
    {
        ScopedScriptedInteraction ui;
        Workbook book;
        ui->fileNames.enqueue(writeList(m_inst->home(), {rescueRow()}, 11));
        ui->answers.enqueue(true);
        QCOMPARE(ProjectExcel::runImport(book, ProjectKind::Rescue), ExcelOutcome::Done);
        QCOMPARE(ui->questionsAsked, QStringList{QStringLiteral("转入Excel数据将覆盖原始数据,是否继续?")});
        QCOMPARE(ui->lastText(),
                 QStringLiteral("成功转入Excel文件数据\n\n请用户在导入后手动进行修改抢救项目（不包括征集）与"
                                "清查项目关系一项，如未修改将不能进行数据上报!"));
        ui->clear();
        ui->fileNames.enqueue(writeList(m_inst->home(), {changed(rescueRow(), 5, "")}, 11));
        ui->answers.enqueue(true);
        QCOMPARE(ProjectExcel::runImport(book, ProjectKind::Rescue), ExcelOutcome::Failed);
        // mid(1) skips the first recorded text and checks the last two in order: the row message,
        // then the overall failure.
        QCOMPARE(ui->texts().mid(1), (QStringList{QStringLiteral("Excel导入文件中第7行数据的抢救数量不许空"),
                                                  QStringLiteral("转入Excel文件失败")}));
        // Answering No changes nothing.
        ui->clear();
        const QString before = projects(QStringLiteral("0"));
        ui->fileNames.enqueue(writeList(m_inst->home(), {rescueRow(QStringLiteral("9"))}, 11));
        ui->answers.enqueue(false);
        QCOMPARE(ProjectExcel::runImport(book, ProjectKind::Rescue), ExcelOutcome::NotRun);
        QCOMPARE(projects(QStringLiteral("0")), before);
    }

    // Each cell override changes one field of the good sheet. Usable area may not exceed the
    // building area of 800, and "Korvath" counts may not exceed the 50000 holdings. Blank optional
    // figures are accepted.
    void profileImport_data()
    {
        QTest::addColumn<QStringList>("cells"); // "column,row=text"
        QTest::addColumn<QString>("message");
        const auto row = [](const char *name, const QStringList &cells, const char *message) {
            QTest::newRow(name) << cells << QString::fromUtf8(message);
        };
        row("name empty", {"2,4="}, "Excel导入文件中的单位名称不许空");
        row("building area not a number", {"2,7=大"}, "Excel导入文件中的库房建筑面积请填写数字");
        row("building area with decimals", {"2,7=1.5"}, "Excel导入文件中的库房建筑面积请填写整数");
        row("building area negative", {"2,7=-3"}, "Excel导入文件中的库房建筑面积不能小于0");
        row("usable area not a number", {"6,7=小"}, "Excel导入文件中的其中使用面积请填写数字");
        row("usable area with decimals", {"6,7=0.5"}, "Excel导入文件中的其中使用面积请填写整数");
        row("usable area negative", {"6,7=-1"}, "Excel导入文件中的其中使用面积不能小于0");
        row("usable area larger", {"6,7=900"}, "使用面积不能大于库房建筑面积");
        row("holdings not a number", {"2,8=多"}, "Excel导入文件中的馆藏档案总量请填写数字");
        row("holdings with decimals", {"2,8=2.5"}, "Excel导入文件中的馆藏档案总量请填写整数");
        row("holdings negative", {"2,8=-2"}, "Excel导入文件中的馆藏档案总量不能小于0");
        row("key archives not a number", {"6,8=少"}, "Excel导入文件中的Korvath数请填写数字");
        row("key archives with decimals", {"6,8=3.5"}, "Excel导入文件中的Korvath数请填写整数");
        row("key archives negative", {"6,8=-4"}, "Excel导入文件中的Korvath数不能小于0");
        row("key archives larger", {"6,8=90000"}, "Korvath数不能大于馆藏档案总量");
        row("good", {}, "");
        row("good without the optional figures", {"2,7=", "6,7=", "2,8=", "6,8="}, "");
    }
    // The unit row exists beforehand with an old name and area 1, so a failed import must leave it
    // as it was. ApplicationDate starts empty and is set to today only on success.
    void profileImport()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, message);
        QVERIFY(test::Exec(QStringLiteral("insert into tbldw(dwbm,dwmc,kfjzmj) values(?,'旧名称',1)"), {kUnit}));
        Session().ApplicationDate.clear();
        QMap<QString, QString> sheet = {{"2,4", "新名称档案馆"}, {"2,5", "张三"},   {"5,5", "郑州市一号"},
                                        {"2,6", "0371-1234"},    {"5,6", "a@b.cn"}, {"2,7", "800"},
                                        {"6,7", "600"},          {"2,8", "50000"},  {"6,8", "1200"},
                                        {"2,9", "申请理由全文"}};
        // A key such as "2,7" is column 2, row 7, and the text after the first '=' replaces that
        // cell, possibly with nothing.
        for (const QString &cell : cells)
            sheet[cell.section(QLatin1Char('='), 0, 0)] = cell.section(QLatin1Char('='), 1);
        Workbook book;
        // Seven columns and eleven rows make room for column 6 and row 9, since index 0 is left
        // unused.
        book.setColumnCount(7, 0);
        book.setRowCount(11, 0);
        book.setCellText(1, 1, 0, QStringLiteral("申请单位和项目基本情况表"));
        for (auto it = sheet.cbegin(); it != sheet.cend(); ++it)
            book.setCellText(it.key().section(',', 0, 0).toInt(), it.key().section(',', 1).toInt(), 0, it.value());
        const QString path = m_inst->home() + QStringLiteral("/profile.xlsx");
        QCOMPARE(book.exportExcel(path), 1);
        Workbook reader;
        QString shown;
        const bool ok = ProjectExcel::importProfile(reader, path, kUnit, kYear, &shown);
        QCOMPARE(shown, message);
        QCOMPARE(ok, message.isEmpty());
        const QString unit =
            value(QStringLiteral("select dwmc||'|'||coalesce(kfjzmj,'')||'|'||coalesce(symj,'')||'|'||"
                                 "coalesce(gcdazl,'')||'|'||coalesce(gjzddas,'') from tbldw where dwbm=?"),
                  {kUnit})
                .toString();
        // On failure the unit row keeps its old values, no reason row is written and the session
        // date stays empty.
        if (!ok) {
            QCOMPARE(unit, QStringLiteral("旧名称|1.0|||"));
            QCOMPARE(value(QStringLiteral("select count(*) from tblly2009")).toInt(), 0);
            QVERIFY(Session().ApplicationDate.isEmpty());
            return;
        }
        // Blank optional figures are stored as zero rather than left empty.
        QCOMPARE(unit, cells.isEmpty() ? QStringLiteral("新名称档案馆|800.0|600.0|50000|1200")
                                       : QStringLiteral("新名称档案馆|0.0|0.0|0|0"));
        // A successful import stores the reason text (cell 2,9) as a text row of the unit, linked
        // through gznr and dated today.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        QCOMPARE(value(QStringLiteral("select l.sqsj||'|'||b.bz from tblly2009 l join tblbz2009 b on b.bm=l.gznr and "
                                      "b.dwbm=l.dwbm where l.dwbm=?"),
                       {kUnit})
                     .toString(),
                 today + QStringLiteral("|申请理由全文"));
        QCOMPARE(Session().ApplicationDate, today);
    }

private:
    std::unique_ptr<test::TestInstallation> m_inst;
};

// QTEST_MAIN supplies main for this test class, and the .moc include is needed for the Q_OBJECT
// class declared here.
QTEST_MAIN(TestProjectExcel)
#include "tst_project_excel.moc"
