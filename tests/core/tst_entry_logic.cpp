// Entry logic without widgets: the number reader, field checks in order, and the record store on a real table.
#include "core/Database.h"
#include "core/Numbers.h"
#include "core/entry/FieldTable.h"
#include "core/entry/RecordStore.h"
#include "core/entry/RecordValidator.h"
#include "support/TestInstallation.h"

#include <QtTest>

using namespace kv;

namespace {

// A small table with one field of every kind the checks treat differently.
FieldTable sampleTable()
{
    // Field order matters: the validator reports the first fault in this order. Only fields with
    // importMessages set, xmls, je and sl, are checked on import; where importMessages leaves a
    // message out, the entry message is used.
    return {
        {.column = QStringLiteral("xmls"),
         .control = QStringLiteral("TXTXMLS"),
         .caption = QStringLiteral("编号"),
         .kind = FieldKind::Integer,
         .required = true,
         .minimum = -5,
         .maximum = 99,
         .importMessages = FieldMessages{.empty = QStringLiteral("行数据请填写序号")}},
        {.column = QStringLiteral("xmmc"),
         .control = QStringLiteral("TXTXMMC"),
         .caption = QStringLiteral("名称"),
         .required = true,
         .maxLength = 4},
        {.column = QStringLiteral("je"),
         .control = QStringLiteral("TXTJE"),
         .caption = QStringLiteral("金额"),
         .kind = FieldKind::Decimal,
         .required = true,
         .minimum = 1,
         .messages = {.outOfRange = QStringLiteral("金额不能小于1万元")},
         .importMessages = FieldMessages{.notNumber = QStringLiteral("行数据的金额请填写数字")}},
        {.column = QStringLiteral("sl"),
         .control = QStringLiteral("TXTSL"),
         .caption = QStringLiteral("数量"),
         .kind = FieldKind::Integer,
         .importMessages = FieldMessages{}},
        {.column = QStringLiteral("rq"),
         .control = QStringLiteral("TXTRQ"),
         .caption = QStringLiteral("日期"),
         .kind = FieldKind::Date},
    };
}

// Texts that pass every field of sampleTable; sl may stay empty because it is not required.
FieldTexts goodTexts()
{
    return {{QStringLiteral("xmls"), QStringLiteral("7")},
            {QStringLiteral("xmmc"), QStringLiteral("甲乙")},
            {QStringLiteral("je"), QStringLiteral("2.5")},
            {QStringLiteral("sl"), QString()},
            {QStringLiteral("rq"), QStringLiteral("2009-03-01")}};
}

QString surveyRows()
{
    // Joins every survey item as dwbm/qjbh/xmls/xmmc, separated by ';' in key order, so one string
    // comparison checks the whole table.
    return QueryValue(QStringLiteral("select group_concat(dwbm||'/'||qjbh||'/'||xmls||'/'||xmmc, ';') from "
                                     "(select * from tblxm order by dwbm, qjbh, xmls)"),
                      {}, Db::Survey)
        .toString();
}

RecordStore surveyStore()
{
    const FieldTable fields = {
        {.column = QStringLiteral("xmls"), .kind = FieldKind::Integer},
        {.column = QStringLiteral("xmmc")},
        {.column = QStringLiteral("ZYSBJF"), .kind = FieldKind::Decimal},
    };
    // Key columns dwbm, qjbh, xmls; columns() lists the three fields first, then dwbm, qjbh and
    // nd, with xmls kept once.
    return RecordStore::forFields(Db::Survey, QStringLiteral("tblxm"),
                                  {QStringLiteral("dwbm"), QStringLiteral("qjbh"), QStringLiteral("xmls")}, fields,
                                  {QStringLiteral("dwbm"), QStringLiteral("qjbh"), QStringLiteral("nd")});
}

Record item(const QString &unit, const QString &flag, int serial, const QString &name)
{
    // Only key columns and the name are set; nd and the funds stay unset.
    return {{QStringLiteral("dwbm"), unit},
            {QStringLiteral("qjbh"), flag},
            {QStringLiteral("xmls"), serial},
            {QStringLiteral("xmmc"), name}};
}

} // namespace

// Each slot ending in _data supplies rows, and QtTest runs the matching slot once per row.
class EntryLogicTest : public QObject
{
    Q_OBJECT
private slots:
    void decimalParser_data();
    void decimalParser();
    void wholeNumberParser_data();
    void wholeNumberParser();
    void validatorStopsAtTheFirstFault_data();
    void validatorStopsAtTheFirstFault();
    void importMessagesComeFromTheSameTable_data();
    void importMessagesComeFromTheSameTable();
    void ownChecksRunInTheirPlace();
    void storedAndShownValues();
    void storeWritesAndReadsByKeyColumns();
    void storeReportsMissingRowsAndUnknownColumns();
};

void EntryLogicTest::decimalParser_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value");
    // Accepted: an optional sign, digits, and one point with digits on at least one side.
    QTest::newRow("zero") << "0" << true << 0.0;
    QTest::newRow("negative") << "-12" << true << -12.0;
    QTest::newRow("plus sign") << "+3" << true << 3.0;
    QTest::newRow("decimals") << "3.25" << true << 3.25;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("trailing point") << "7." << true << 7.0;
    // Rejected: non-finite words, any exponent, separators, a leading blank, hex, full-width
    // digits, and text whose value would not be finite.
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("NaN") << "NaN" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("-inf") << "-inf" << false << 0.0;
    QTest::newRow("exponent too large") << "1e400" << false << 0.0;
    QTest::newRow("exponent") << "1e5" << false << 0.0;
    QTest::newRow("group separator") << "1,000" << false << 0.0;
    QTest::newRow("decimal comma") << "1,5" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("sign only") << "-" << false << 0.0;
    QTest::newRow("point only") << "." << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("leading blank") << " 1" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
    QTest::newRow("full-width digits") << "１２" << false << 0.0;
    // 400 nines have no finite double, so the text is refused rather than read as infinity.
    QTest::newRow("too many digits to be finite") << QString(400, QLatin1Char('9')) << false << 0.0;
}

void EntryLogicTest::decimalParser()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(double, value);
    const std::optional<double> parsed = ParseDecimal(text);
    QCOMPARE(parsed.has_value(), accepted);
    if (accepted)
        QCOMPARE(*parsed, value);
}

void EntryLogicTest::wholeNumberParser_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("value");
    QTest::newRow("digits") << "12" << true << qint64(12);
    QTest::newRow("negative") << "-5" << true << qint64(-5);
    // The qint64 maximum is accepted, and one more is refused instead of wrapping.
    QTest::newRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
    QTest::newRow("beyond 64 bits") << "9223372036854775808" << false << qint64(0);
    // A point is refused even when the fraction is zero.
    QTest::newRow("with point") << "1.0" << false << qint64(0);
    QTest::newRow("sign only") << "+" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("inf") << "inf" << false << qint64(0);
}

void EntryLogicTest::wholeNumberParser()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(qint64, value);
    const std::optional<qint64> parsed = ParseWholeNumber(text);
    QCOMPARE(parsed.has_value(), accepted);
    if (accepted)
        QCOMPARE(*parsed, value);
}

void EntryLogicTest::validatorStopsAtTheFirstFault_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("failing"); // empty: every field up to the last one passes
    QTest::addColumn<QString>("message");
    // Messages are built from the caption: for 编号 the blank, not-a-number, not-integer and range
    // faults give the texts below, and the range text carries -5 and 99.
    QTest::newRow("serial blank") << "xmls"
                                  << "  "
                                  << "xmls"
                                  << "编号不许空";
    QTest::newRow("serial text") << "xmls"
                                 << "a1"
                                 << "xmls"
                                 << "编号请填写数字";
    // nan fails as not a number, as in ParseDecimal.
    QTest::newRow("serial nan") << "xmls"
                                << "nan"
                                << "xmls"
                                << "编号请填写数字";
    // 1.5 parses as a number but not as a whole one, so the integer message follows the number
    // check.
    QTest::newRow("serial decimal") << "xmls"
                                    << "1.5"
                                    << "xmls"
                                    << "编号请填写整数";
    QTest::newRow("serial too large") << "xmls"
                                      << "100"
                                      << "xmls"
                                      << "编号请填写-5至99之间的整数";
    QTest::newRow("serial too small") << "xmls"
                                      << "-6"
                                      << "xmls"
                                      << "编号请填写-5至99之间的整数";
    // Blanks around 99 are trimmed before the checks and 99 lies inside the inclusive range, so
    // xmls passes and the fault falls to rq.
    QTest::newRow("serial at the limit, blanks around") << "xmls"
                                                        << " 99 "
                                                        << ""
                                                        << "";
    // maxLength counts characters: five characters exceed 4.
    QTest::newRow("name too long") << "xmmc"
                                   << "甲乙丙丁戊"
                                   << "xmmc"
                                   << "名称不能超过4个字";
    QTest::newRow("amount inf") << "je"
                                << "inf"
                                << "je"
                                << "金额请填写数字";
    QTest::newRow("amount 1e400") << "je"
                                  << "1e400"
                                  << "je"
                                  << "金额请填写数字";
    QTest::newRow("amount with group") << "je"
                                       << "1,000"
                                       << "je"
                                       << "金额请填写数字";
    // je's own outOfRange message replaces the range text built from its caption.
    QTest::newRow("amount below minimum") << "je"
                                          << "0.5"
                                          << "je"
                                          << "金额不能小于1万元";
    // An empty optional field passes, so again only rq fails.
    QTest::newRow("optional quantity empty") << "sl"
                                             << ""
                                             << ""
                                             << "";
    QTest::newRow("optional quantity text") << "sl"
                                            << "x"
                                            << "sl"
                                            << "数量请填写数字";
    // A well-formed date that does not exist on the calendar is refused.
    QTest::newRow("date that does not exist") << "rq"
                                              << "2009-02-30"
                                              << "rq"
                                              << "日期请按“年-月-日”填写日期";
}

void EntryLogicTest::validatorStopsAtTheFirstFault()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, failing);
    QFETCH(QString, message);
    const RecordValidator validator(sampleTable());
    FieldTexts texts = goodTexts();
    // A later fault never hides an earlier one: the last field is broken too, and fails only when all before pass.
    texts.set(QStringLiteral("rq"), QStringLiteral("x"));
    // Set after rq, so the date row replaces the 'x'.
    texts.set(column, text);
    const std::optional<ValidationFailure> failure = validator.validate(texts);
    QVERIFY(failure);
    // An empty failing column means the tested field passed, which rq proves by being the one
    // reported.
    if (failing.isEmpty()) {
        QCOMPARE(failure->column, QStringLiteral("rq"));
        return;
    }
    QCOMPARE(failure->column, failing);
    QCOMPARE(failure->message, message);
}

void EntryLogicTest::importMessagesComeFromTheSameTable_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: passes on import
    // xmls blank on import gets the import's own empty message.
    QTest::newRow("import's own message") << "xmls"
                                          << ""
                                          << "行数据请填写序号";
    // The import table gives xmls no integer message, so the entry one is used.
    QTest::newRow("entry message where the import has none") << "xmls"
                                                             << "1.5"
                                                             << "编号请填写整数";
    QTest::newRow("import's number message") << "je"
                                             << "nan"
                                             << "行数据的金额请填写数字";
    // xmmc and rq have no importMessages, so import skips them.
    QTest::newRow("name is not checked on import") << "xmmc"
                                                   << ""
                                                   << "";
    QTest::newRow("date is not checked on import") << "rq"
                                                   << "x"
                                                   << "";
    // sl has importMessages set but empty: it is checked on import with the default entry texts.
    QTest::newRow("checked field with default messages") << "sl"
                                                         << "1.5"
                                                         << "数量请填写整数";
}

void EntryLogicTest::importMessagesComeFromTheSameTable()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    const RecordValidator validator(sampleTable());
    FieldTexts texts = goodTexts();
    texts.set(column, text);
    // The same table is checked with MessageSet::Import.
    const std::optional<ValidationFailure> failure = validator.validate(texts, MessageSet::Import);
    // No failure compares as an empty message.
    QCOMPARE(failure ? failure->message : QString(), message);
}

void EntryLogicTest::ownChecksRunInTheirPlace()
{
    RecordValidator validator(sampleTable());
    QStringList ran;
    // The check attached at xmls records each run in ran and fails only while xmls is '7'.
    validator.addCheck(
        QStringLiteral("xmls"),
        [&ran](const FieldTexts &texts) {
            ran << QStringLiteral("duplicate");
            return texts.text(QStringLiteral("xmls")) == QLatin1String("7") ? QStringLiteral("编号重复") : QString();
        },
        QStringLiteral("xmls"));
    // The check at je always fails, so it reports whenever everything before it passes.
    validator.addCheck(QStringLiteral("je"), [](const FieldTexts &) { return QStringLiteral("最后的检查"); });

    FieldTexts texts = goodTexts();
    texts.set(QStringLiteral("xmmc"), QString()); // a later fault: the own check after xmls comes first
    // xmls '7' trips the duplicate check before xmmc is reached.
    auto failure = validator.validate(texts);
    QVERIFY(failure);
    QCOMPARE(failure->column, QStringLiteral("xmls"));
    QCOMPARE(failure->message, QStringLiteral("编号重复"));

    // xmls '8' clears the duplicate check, so the empty xmmc is the first fault.
    texts.set(QStringLiteral("xmls"), QStringLiteral("8"));
    failure = validator.validate(texts);
    QVERIFY(failure);
    QCOMPARE(failure->message, QStringLiteral("名称不许空"));

    texts = goodTexts();
    texts.set(QStringLiteral("xmls"), QStringLiteral("8"));
    // With every field valid, the always-failing check at je is the first fault.
    failure = validator.validate(texts);
    QVERIFY(failure);
    QCOMPARE(failure->column, QStringLiteral("je"));
    QCOMPARE(failure->message, QStringLiteral("最后的检查"));

    // Checks of the window run only in its own message table.
    ran.clear();
    // Under the import table neither added check runs, and goodTexts passes.
    QVERIFY(!validator.validate(goodTexts(), MessageSet::Import));
    QVERIFY(ran.isEmpty());
}

void EntryLogicTest::storedAndShownValues()
{
    FieldTable table = sampleTable();
    // Removing je's minimum makes 0.5 acceptable.
    table.setMinimum(QStringLiteral("je"), std::nullopt);
    // indexOf matches the column name regardless of case: 'JE' finds je at index 2.
    const int amount = table.indexOf(QStringLiteral("JE"));
    QCOMPARE(amount, 2);
    QCOMPARE(table.fault(amount, QStringLiteral("0.5")), FieldFault::None);
    // storedValue parses the text into the value written to the database: '2.50' becomes 2.5.
    QCOMPARE(table.storedValue(amount, QStringLiteral("2.50")).toDouble(), 2.5);
    // Integer fields store a qint64.
    QCOMPARE(table.storedValue(0, QStringLiteral("-3")).typeId(), QMetaType::LongLong);
    // An empty optional integer stores NULL.
    QVERIFY(table.storedValue(3, QString()).isNull());
    QVERIFY(!table.storedValue(1, QString()).toString().isNull()); // an empty text is stored as "", not NULL

    const FieldTable funds = {{.column = QStringLiteral("zysbjf"), .kind = FieldKind::Decimal, .decimals = 2}};
    // decimals 2 pads 1.5 to '1.50'; a null value shows as an empty text.
    QCOMPARE(funds.shownText(0, 1.5), QStringLiteral("1.50"));
    QCOMPARE(funds.shownText(0, QVariant()), QString());
    // plainText writes no exponent and no trailing zeros: 1e20 comes out as all 21 digits, 1.5 as
    // '1.5'.
    QCOMPARE(FieldTable::plainText(1.5), QStringLiteral("1.5"));
    QCOMPARE(FieldTable::plainText(1e20), QStringLiteral("100000000000000000000"));
    QCOMPARE(FieldTable::plainText(qint64(1200)), QStringLiteral("1200"));
}

void EntryLogicTest::storeWritesAndReadsByKeyColumns()
{
    test::TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    const RecordStore store = surveyStore();
    QCOMPARE(store.columns(), (QStringList{QStringLiteral("xmls"), QStringLiteral("xmmc"), QStringLiteral("ZYSBJF"),
                                           QStringLiteral("dwbm"), QStringLiteral("qjbh"), QStringLiteral("nd")}));
    // Two keys whose joined texts are the same ("A011"): each is its own record.
    QString error;
    // The apostrophe in the name must come back unchanged on load.
    QVERIFY2(store.insert(item(QStringLiteral("A"), QStringLiteral("01"), 1, QStringLiteral("甲'1")), &error),
             qPrintable(error));
    // Key A/0/11 joins to the same text 'A011' as A/01/1.
    QVERIFY(store.insert(item(QStringLiteral("A"), QStringLiteral("0"), 11, QStringLiteral("乙"))));
    const RecordKey first({QStringLiteral("A"), QStringLiteral("01"), 1});
    const RecordKey second({QStringLiteral("A"), QStringLiteral("0"), 11});
    QVERIFY(first != second);
    // Key parts compare by value across types: 1 and '1' are equal.
    QVERIFY(first == RecordKey({QStringLiteral("A"), QStringLiteral("01"), QStringLiteral("1")}));

    Record loaded;
    QVERIFY(store.load(first, &loaded));
    // Record lookups ignore the case of the column name.
    QCOMPARE(loaded.value(QStringLiteral("XMMC")).toString(), QStringLiteral("甲'1"));
    // nd was never set, so it loads as NULL.
    QVERIFY(loaded.value(QStringLiteral("nd")).isNull());
    // keyOf rebuilds the key from the key columns of a loaded record.
    QCOMPARE(store.keyOf(loaded), first);

    // The update moves the record to xmls 12 and sets zysbjf, which matches the ZYSBJF field
    // regardless of case.
    Record change = item(QStringLiteral("A"), QStringLiteral("0"), 12, QStringLiteral("乙（改）"));
    change.set(QStringLiteral("zysbjf"), 1.25);
    QVERIFY(store.update(second, change));
    // qjbh '0' sorts before '01', so the changed row comes first.
    QCOMPARE(surveyRows(), QStringLiteral("A/0/12/乙（改）;A/01/1/甲'1"));
    QCOMPARE(QueryValue(QStringLiteral("select zysbjf from tblxm where xmls=12"), {}, Db::Survey).toDouble(), 1.25);

    QVERIFY(store.exists(RecordKey({QStringLiteral("A"), QStringLiteral("0"), 12})));
    // After the update the old key no longer exists.
    QVERIFY(!store.exists(second));
    QVERIFY(store.remove(first));
    QCOMPARE(surveyRows(), QStringLiteral("A/0/12/乙（改）"));

    QVERIFY(store.insert(item(QStringLiteral("B"), QStringLiteral("0"), 3, QStringLiteral("丙"))));
    QVERIFY(store.insert(item(QStringLiteral("A"), QStringLiteral("0"), 2, QStringLiteral("丁"))));
    QList<Record> rows;
    // Selects dwbm 'A' ordered by xmls; 2 comes before 12, a numeric order, since as text '12'
    // would sort before '2'.
    QVERIFY(store.select({{QStringLiteral("dwbm"), QStringLiteral("A")}}, &rows, {QStringLiteral("xmls")}));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).value(QStringLiteral("xmmc")).toString(), QStringLiteral("丁"));
    QCOMPARE(rows.at(1).value(QStringLiteral("xmls")).toInt(), 12);
}

void EntryLogicTest::storeReportsMissingRowsAndUnknownColumns()
{
    test::TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    const RecordStore store = surveyStore();
    QVERIFY(store.insert(item(QStringLiteral("A"), QStringLiteral("0"), 1, QStringLiteral("甲"))));
    const RecordKey missing({QStringLiteral("A"), QStringLiteral("0"), 2});
    QString error;
    Record loaded;
    // A key with no row fails and sets the error text.
    QVERIFY(!store.load(missing, &loaded, &error));
    QVERIFY(!error.isEmpty());
    // update and remove report false when no row matches the key.
    QVERIFY(!store.update(missing, item(QStringLiteral("A"), QStringLiteral("0"), 2, QStringLiteral("x"))));
    QVERIFY(!store.remove(missing));

    // A column outside the store's list never reaches a statement.
    Record bad = item(QStringLiteral("A"), QStringLiteral("0"), 5, QStringLiteral("乙"));
    // The odd name is neither one of the three fields nor an extra column, so insert returns
    // false.
    bad.set(QStringLiteral("xmmc=xmmc;--"), 1);
    error.clear();
    QVERIFY(!store.insert(bad, &error));
    // The error names the cause with the word 'column'.
    QVERIFY(error.contains(QStringLiteral("column")));
    QList<Record> rows;
    // A filter on mm, a column outside the list, is refused as well.
    QVERIFY(!store.select({{QStringLiteral("mm"), QStringLiteral("1")}}, &rows));
    // Only the first item is left: the refused insert wrote nothing.
    QCOMPARE(surveyRows(), QStringLiteral("A/0/1/甲"));
}

QTEST_GUILESS_MAIN(EntryLogicTest)
#include "tst_entry_logic.moc"
