// Survey entry: add, modify, delete, validation, serial range, duplicate check, Excel export and import.
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "support/TestInstallation.h"
#include "survey/SurveyEntryWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace kv;

namespace {

const QString kUnit = QStringLiteral("410101");

QLineEdit *field(QWidget *w, const QString &name)
{
    return w->findChild<QLineEdit *>(name);
}

void fill(QWidget *w, const QStringList &values)
{
    static const QStringList names = {
        QStringLiteral("TXTXMLS"),   QStringLiteral("TXTXMMC"),   QStringLiteral("TXTDAZL"),
        QStringLiteral("TXTYNQJSL"), QStringLiteral("TXTYIQJSL"), QStringLiteral("TXTDQJSL"),
        QStringLiteral("TXTZYSBJF"), QStringLiteral("TXTSJSBJF"), QStringLiteral("TXTQTJF")};
    for (int i = 0; i < names.size(); ++i)
        field(w, names.at(i))->setText(values.value(i));
}

const QStringList kGood = {QStringLiteral("7"),    QStringLiteral("民国时期土地档案"),
                           QStringLiteral("1200"), QStringLiteral("800"),
                           QStringLiteral("300"),  QStringLiteral("500"),
                           QStringLiteral("12.5"), QStringLiteral("3"),
                           QStringLiteral("0.75")};

bool addItem(int serial, const QString &name, const QString &unit = kUnit)
{
    return test::Exec(QStringLiteral("insert into tblxm(xmls,qjbh,dwbm,xmmc,DAZL,YNQJSL,YIQJSL,DQJSL,ZYSBJF,SJSBJF,"
                                     "QTJF,nd) values(?,'0',?,?,100,50,20,30,1.5,2,0,2008)"),
                      {serial, unit, name}, true);
}

QString items(const QString &unit = kUnit)
{
    return QueryValue(QStringLiteral("select group_concat(xmls||':'||xmmc, ';') from (select * from tblxm "
                                     "where dwbm=? order by xmls)"),
                      {unit}, Db::Survey)
        .toString();
}

QTreeWidgetItem *node(SurveyEntryWindow &w, int serial)
{
    QTreeWidgetItem *root = w.findChild<QTreeWidget *>(QStringLiteral("TreeMain"))->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->toolTip(0).endsWith(QString::number(serial)))
            return root->child(i);
    return nullptr;
}

void clickNode(SurveyEntryWindow &w, QTreeWidgetItem *item)
{
    w.findChild<QTreeWidget *>(QStringLiteral("TreeMain"))->setCurrentItem(item);
    w.selectNode(item);
}

// Writes a workbook with the exchange sheet's layout (headings in rows 1-2, items from row 3) to an .xlsx file.
QString writeExchangeFile(const QString &folder, const QList<QStringList> &rows)
{
    Workbook book;
    book.setColumnCount(10, 0);
    book.setRowCount(3 + int(rows.size()), 0);
    book.setCellText(1, 1, 0, QStringLiteral("项目编码"));
    book.setCellText(3, 2, 0, QStringLiteral("总量"));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            book.setCellText(c + 1, 3 + r, 0, rows.at(r).at(c));
    const QString path = folder + QStringLiteral("/items.xlsx");
    return book.exportExcel(path) == 1 ? path : QString();
}

} // namespace

class TestSurveyEntry : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_inst.reset(new test::TestInstallation);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        Session().CurrentUnitCode = kUnit;
        Session().CurrentYear = QStringLiteral("2009");
    }
    void cleanup() { m_inst.reset(); }

    void addSavesAndStaysReadyForTheNextItem()
    {
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Korvath清查录入"));
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("CMDBC"))->isEnabled());
        w.add();
        fill(&w, kGood);
        QVERIFY(w.save());
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("信息保存成功")});
        QCOMPARE(QueryValue(QStringLiteral("select xmmc||'|'||dazl||'|'||zysbjf||'|'||qtjf||'|'||nd||'|'||qjbh "
                                           "from tblxm where dwbm=? and xmls=7"),
                            {kUnit}, Db::Survey)
                     .toString(),
                 QStringLiteral("民国时期土地档案|1200|12.5|0.75|2009|0"));
        QVERIFY(w.AddMode());
        QVERIFY(field(&w, QStringLiteral("TXTXMLS"))->text().isEmpty());
        QVERIFY(!field(&w, QStringLiteral("TXTXMLS"))->isReadOnly());
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("CMDBC"))->isEnabled());
        QVERIFY(node(w, 7));
    }

    void validationStopsAtTheFirstFault_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("serial empty") << 0 << " "
                                      << "项目流水不许空"
                                      << "TXTXMLS";
        QTest::newRow("serial text") << 0 << "a1"
                                     << "项目流水请填写数字"
                                     << "TXTXMLS";
        QTest::newRow("serial too big") << 0 << "32768"
                                        << "项目流水请填写-32768至32767之间的整数"
                                        << "TXTXMLS";
        QTest::newRow("serial too small") << 0 << "-32769"
                                          << "项目流水请填写-32768至32767之间的整数"
                                          << "TXTXMLS";
        QTest::newRow("name empty") << 1 << ""
                                    << "项目名称不许空"
                                    << "TXTXMMC";
        QTest::newRow("total empty") << 2 << ""
                                     << "档案总量不许空"
                                     << "TXTDAZL";
        QTest::newRow("should text") << 3 << "x"
                                     << "应抢救数量请填写数字"
                                     << "TXTYNQJSL";
        QTest::newRow("rescued empty") << 4 << ""
                                       << "已抢救数量不许空"
                                       << "TXTYIQJSL";
        QTest::newRow("to rescue text") << 5 << "-"
                                        << "待抢救数量请填写数字"
                                        << "TXTDQJSL";
        QTest::newRow("central empty") << 6 << ""
                                       << "已投入资金（中央）不许空"
                                       << "TXTZYSBJF";
        QTest::newRow("provincial text") << 7 << "1..2"
                                         << "已投入资金（省级）请填写数字"
                                         << "TXTSJSBJF";
        QTest::newRow("other empty") << 8 << ""
                                     << "已投入资金（其他）不许空"
                                     << "TXTQTJF";
    }
    void validationStopsAtTheFirstFault()
    {
        QFETCH(int, index);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.add();
        QStringList values = kGood;
        values[index] = value;
        fill(&w, values);
        QVERIFY(!w.save());
        QCOMPARE(ui->texts(), QStringList{message});
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(items().isEmpty());
    }

    void duplicateCheckOnlyWhenTheSerialChanges()
    {
        QVERIFY(addItem(1, QStringLiteral("甲")));
        QVERIFY(addItem(2, QStringLiteral("乙")));
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        clickNode(w, node(w, 1));
        QCOMPARE(w.LoadedSerial(), 1);
        QCOMPARE(field(&w, QStringLiteral("TXTZYSBJF"))->text(), QStringLiteral("1.50"));
        w.modify();
        field(&w, QStringLiteral("TXTXMMC"))->setText(QStringLiteral("甲（改）"));
        QVERIFY(w.save());
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("信息保存成功")});
        QCOMPARE(items(), QStringLiteral("1:甲（改）;2:乙"));

        ui->clear();
        w.modify();
        field(&w, QStringLiteral("TXTXMLS"))->setText(QStringLiteral("2"));
        QVERIFY(!w.save());
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("项目编号重复,请重新填写")});
        field(&w, QStringLiteral("TXTXMLS"))->setText(QStringLiteral("5"));
        QVERIFY(w.save());
        QCOMPARE(items(), QStringLiteral("2:乙;5:甲（改）"));
        // Another unit's item with the same serial is no conflict, and stays as it is.
        QVERIFY(addItem(9, QStringLiteral("别单位"), QStringLiteral("410102")));
        w.modify();
        field(&w, QStringLiteral("TXTXMLS"))->setText(QStringLiteral("9"));
        QVERIFY(w.save());
        QCOMPARE(items(QStringLiteral("410102")), QStringLiteral("9:别单位"));
    }

    void clickWhileAddingOffersToSave()
    {
        QVERIFY(addItem(1, QStringLiteral("甲")));
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        w.add();
        fill(&w, kGood);
        ui->answers.enqueue(true);
        clickNode(w, node(w, 1));
        QCOMPARE(ui->questionsAsked, QStringList{QStringLiteral("现在处于增加状态是否要保存已填写内容？")});
        QCOMPARE(items(), QStringLiteral("1:甲;7:民国时期土地档案"));
        QVERIFY(!w.AddMode());
        QCOMPARE(field(&w, QStringLiteral("TXTXMMC"))->text(), QStringLiteral("甲"));
    }

    void deleteAsksAndRemovesTheItem()
    {
        QVERIFY(addItem(1, QStringLiteral("甲")));
        QVERIFY(addItem(2, QStringLiteral("乙")));
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        clickNode(w, node(w, 1));
        w.remove(); // answered No
        QCOMPARE(items(), QStringLiteral("1:甲;2:乙"));
        ui->answers.enqueue(true);
        clickNode(w, node(w, 1));
        w.remove();
        QCOMPARE(ui->questionsAsked.last(), QStringLiteral("确认要删除该项目？"));
        QCOMPARE(ui->lastText(), QStringLiteral("删除项目成功"));
        QCOMPARE(items(), QStringLiteral("2:乙"));
        QVERIFY(!node(w, 1));
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("CMDSC"))->isEnabled());
    }

    void excelExportThenImportRoundTrips()
    {
        QVERIFY(addItem(3, QStringLiteral("甲")));
        QVERIFY(addItem(4, QStringLiteral("乙")));
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        const QString path = m_inst->path(QStringLiteral("OUTFILE/out.xlsx"));
        ui->fileNames.enqueue(path);
        QVERIFY(w.exportExcel());
        QCOMPARE(ui->lastText(), QStringLiteral("成功转出Excel文件"));

        Workbook book;
        QCOMPARE(book.importExcel(path), 1);
        QCOMPARE(book.cellText(1, 1), QStringLiteral("项目编码"));
        QCOMPARE(book.cellText(1, 3), QStringLiteral("3"));
        QCOMPARE(book.cellText(2, 4), QStringLiteral("乙"));
        QCOMPARE(book.cellText(7, 3), QStringLiteral("1.5"));

        QVERIFY(test::Exec(QStringLiteral("delete from tblxm"), {}, true));
        ui->fileNames.enqueue(path);
        ui->answers.enqueue(true);
        QVERIFY(w.importExcel());
        QCOMPARE(ui->lastText(), QStringLiteral("成功转入Excel文件数据"));
        QCOMPARE(items(), QStringLiteral("3:甲;4:乙"));
        QVERIFY(node(w, 4));
    }

    void importTakesHyphenatedSerialsAndEmptyNames()
    {
        QVERIFY(addItem(1, QStringLiteral("旧项目")));
        const QString path = writeExchangeFile(
            m_inst->home(),
            {
                {QStringLiteral("1-2"), QStringLiteral("新项目"), QStringLiteral("10"), QStringLiteral("5"),
                 QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1.25"), QStringLiteral("0"),
                 QStringLiteral("0")},
                {QStringLiteral("13"), QString(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"),
                 QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")},
            });
        QVERIFY(!path.isEmpty());
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        ui->fileNames.enqueue(path);
        ui->answers.enqueue(true);
        QVERIFY(w.importExcel());
        QCOMPARE(ui->questionsAsked, QStringList{QStringLiteral("转入Excel数据将覆盖原始数据,是否继续?")});
        QCOMPARE(items(), QStringLiteral("12:新项目;13:"));
        QCOMPARE(
            QueryValue(QStringLiteral("select count(*) from tblxm where xmls=13 and xmmc=''"), {}, Db::Survey).toInt(),
            1);
    }

    void failingImportLeavesEveryItemUntouched_data()
    {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("message");
        const QStringList good = {QStringLiteral("5"), QStringLiteral("x"), QStringLiteral("1"),
                                  QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                                  QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")};
        auto with = [&good](int column, const QString &value) {
            QStringList row = good;
            row[column] = value;
            return row;
        };
        QTest::newRow("serial empty") << with(0, QString()) << "Excel导入文件中第3行数据请填写序号";
        QTest::newRow("serial decimal") << with(0, QStringLiteral("1.5")) << "Excel导入文件中第3行数据的序号请填写整数";
        QTest::newRow("serial out of range")
            << with(0, QStringLiteral("40000")) << "Excel导入文件中第3行数据的序号请填写-32768至32767之间的整数";
        QTest::newRow("total decimal") << with(2, QStringLiteral("2.5"))
                                       << "Excel导入文件中第3行数据的（档案数量）总量请填写整数";
        QTest::newRow("to rescue text") << with(5, QStringLiteral("多"))
                                        << "Excel导入文件中第3行数据的（档案数量）待抢救请填写数字";
        QTest::newRow("provincial empty")
            << with(7, QString()) << "Excel导入文件中第3行数据的(已投入资金)省级财政不许空";
        QTest::newRow("provincial text") << with(7, QStringLiteral("a"))
                                         << "Excel导入文件中第3行数据的（已投入资金)省级财政请填写数字";
    }
    void failingImportLeavesEveryItemUntouched()
    {
        QFETCH(QStringList, row);
        QFETCH(QString, message);
        QVERIFY(addItem(1, QStringLiteral("甲")));
        QVERIFY(addItem(2, QStringLiteral("乙")));
        const QStringList good = {QStringLiteral("6"), QStringLiteral("y"), QStringLiteral("1"),
                                  QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                                  QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")};
        const QString path = writeExchangeFile(m_inst->home(), {row, good});
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        ui->fileNames.enqueue(path);
        ui->answers.enqueue(true);
        QVERIFY(!w.importExcel());
        QCOMPARE(ui->lastText(), message);
        QCOMPARE(items(), QStringLiteral("1:甲;2:乙"));
    }

    void importRefusesAnUnreadableFile()
    {
        QVERIFY(addItem(1, QStringLiteral("甲")));
        QFile bad(m_inst->path(QStringLiteral("bad.xlsx")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a workbook");
        bad.close();
        ScopedScriptedInteraction ui;
        SurveyEntryWindow w;
        ui->fileNames.enqueue(bad.fileName());
        ui->answers.enqueue(true);
        QVERIFY(!w.importExcel());
        QCOMPARE(ui->lastText(), QStringLiteral("转入Excel文件失败"));
        QCOMPARE(items(), QStringLiteral("1:甲"));
    }

private:
    std::unique_ptr<test::TestInstallation> m_inst;
};

QTEST_MAIN(TestSurveyEntry)
#include "tst_survey_entry.moc"
