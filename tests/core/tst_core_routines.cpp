// Shared routines that need no installation: dialect translation, recordsets, INI files, codes and passwords.
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Recordset.h"
#include "core/Settings.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;

// Each private slot is run by QTest as one test; a slot named with _data fills the table of rows
// that the slot of the same name without _data then runs once per row.
class CoreRoutinesTest : public QObject
{
    Q_OBJECT
private slots:
    void translateSql_data();
    void translateSql();
    void recordsetFieldsAndFilter();
    void findByFilterAndIndex();
    void iniReadsWholeValuesAndNone();
    void bracketAndNodeTexts_data();
    void bracketAndNodeTexts();
    void divisions_data();
    void divisions();
    void textIdsNeverRepeat();
    void passwordsAreHashed();
};

// Each row pairs a statement in the input dialect with the text TranslateSql must give back. Rows
// whose two sides are equal check that words which only look like dialect keywords, in names,
// values or quotes, are left alone.
void CoreRoutinesTest::translateSql_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("plain statement unchanged") << "select dwbm, dwmc from tbldw where dwbm = ? order by dwbm"
                                               << "select dwbm, dwmc from tbldw where dwbm = ? order by dwbm";
    // "on" appears three times here: as the join keyword, at the end of the value 'Songon' and as
    // the value 'on'. None of them is touched, and the upper-case JOIN keeps its case.
    QTest::newRow("join keeps on in names and values")
        << "select a.xmmc from tblxm2009 a left JOIN tbldw b on a.dwbm=b.dwbm where b.dwmc='Songon' and a.qjfs='on'"
        << "select a.xmmc from tblxm2009 a left JOIN tbldw b on a.dwbm=b.dwbm where b.dwmc='Songon' and a.qjfs='on'";
    // The type argument of CONVERT picks the CAST target whatever its letter case: VARchar(20)
    // gives TEXT. The CONVERT inside SUBSTRING is rewritten as well.
    QTest::newRow("convert and substring")
        << "select * from tbldw b where SUBSTRING(CONVERT(VARchar(20), b.XZQHBM), 1, 2)='41'"
        << "select * from tbldw b where substr(CAST(b.XZQHBM AS TEXT), 1, 2)='41'";
    // Two CONVERTs in one statement are each rewritten with their own type: int gives INTEGER and
    // VARchar(20) gives TEXT.
    QTest::newRow("second convert with another type") << "select CONVERT(int, a), CONVERT(VARchar(20), b) from t"
                                                      << "select CAST(a AS INTEGER), CAST(b AS TEXT) from t";
    QTest::newRow("mid cstr len") << "select mid(xzqhbm,1,4), cstr(xmls), len(dwmc) from t"
                                  << "select substr(xzqhbm,1,4), CAST(xmls AS TEXT), length(dwmc) from t";
    // The argument count decides the form. One argument gives a parenthesised IS NULL test, and
    // two arguments give ifnull with the same arguments.
    QTest::newRow("isnull one and two arguments") << "select * from t where isnull(sfzc) or isnull(a, 0) = 1"
                                                  << "select * from t where (sfzc IS NULL) or ifnull(a, 0) = 1";
    QTest::newRow("delete star") << "delete * from tblxm2009 where dwbm=?"
                                 << "delete from tblxm2009 where dwbm=?";
    // An & outside quotes becomes ||, while the quoted '&' stays as it is.
    QTest::newRow("ampersand concatenation") << "select dwbm & 'x' & '&' from t"
                                             << "select dwbm || 'x' || '&' from t";
    // Neither single- nor double-quoted text is rewritten. This holds even for 'CONVERT(', which
    // has no closing parenthesis inside its quotes.
    QTest::newRow("function names inside quotes untouched") << "select 'mid(a)', \"len\" from t where x='CONVERT('"
                                                            << "select 'mid(a)', \"len\" from t where x='CONVERT('";
    // Calls are rewritten at every depth: mid becomes substr, len becomes length, and the outer
    // cstr wraps the result in CAST(... AS TEXT).
    QTest::newRow("nested") << "select cstr(len(mid(a, 2)))"
                            << "select CAST(length(substr(a, 2)) AS TEXT)";
}

// TranslateSql takes its argument by reference. It returns the translated text and also leaves
// that text in the argument, so both are compared.
void CoreRoutinesTest::translateSql()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QString text = in;
    QCOMPARE(TranslateSql(text), out);
    QCOMPARE(text, out); // changed in place as well
}

void CoreRoutinesTest::recordsetFieldsAndFilter()
{
    // The field names use mixed case, and the third row's sl is a null QVariant.
    Recordset rs({"DWBM", "toqcid", "sl"}, {{"a1", "3", 10}, {"a1", "4", 20}, {"b2", "3", QVariant()}});
    QCOMPARE(rs.recordCount(), 3);
    // Field lookups ignore letter case: "DWBM" is found as dwbm, Dwbm, SL and sl.
    QCOMPARE(rs.fieldIndex("dwbm"), 0);
    QCOMPARE(rs.text("Dwbm"), QString("a1"));
    rs.moveLast();
    QVERIFY(rs.isNull("SL"));
    // A null value reads through text as an empty QString.
    QCOMPARE(rs.text("sl"), QString());
    rs.moveNext();
    // moveNext from the last record leaves the cursor past the end.
    QVERIFY(rs.eof());
    // Conditions joined with and, using = and <>, are understood. Only row 2 (a1, 4, 20) passes
    // both, so one record is left and its sl is 20.
    QVERIFY(rs.setFilter("dwbm='a1' and toqcid <> '3'"));
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.number("sl"), 20.0);
    // A new filter replaces the old one instead of narrowing it. Narrowing the single row left
    // above (sl 20) would give 0, but sl = 10 checked over all three rows finds row 1.
    QVERIFY(rs.setFilter("sl = 10"));
    QCOMPARE(rs.recordCount(), 1);
    QVERIFY(!rs.setFilter("dwbm like 'a%'")); // not understood: refused, records unchanged
    QCOMPARE(rs.recordCount(), 1);
    // An empty filter brings back all three records.
    QVERIFY(rs.setFilter(QString()));
    QCOMPARE(rs.recordCount(), 3);
}

void CoreRoutinesTest::findByFilterAndIndex()
{
    Recordset rs({"dwbm", "toqcid", "sl"}, {{"a1", "3", 10}, {"a1", "4", 20}, {"b2", "3", 30}});
    // FindByFilter moves the cursor to the first matching record without filtering. Here that is
    // row 3, whose sl is 30.
    QVERIFY(FindByFilter(rs, "dwbm='b2' and toqcid='3'"));
    QCOMPARE(rs.number("sl"), 30.0);
    QCOMPARE(rs.recordCount(), 3); // the recordset itself stays unfiltered
    QVERIFY(!FindByFilter(rs, "dwbm='c3' and toqcid='3'"));
    // When nothing matches, the cursor ends past the end.
    QVERIFY(rs.eof());
    // The index maps a key built by indexKey from the listed fields' values to the 0-based
    // positions of the rows holding them. ("a1", "4") is only at position 1.
    const auto index = rs.buildIndex({"dwbm", "toqcid"});
    QCOMPARE(index.value(Recordset::indexKey({"a1", "4"})), QList<int>{1});
    QVERIFY(!index.contains(Recordset::indexKey({"a1", "5"})));
}

void CoreRoutinesTest::iniReadsWholeValuesAndNone()
{
    // The temporary directory is removed when the test ends, together with main.ini.
    QTemporaryDir dir;
    const QString file = dir.filePath("main.ini");
    // The value holds full-width quotes and commas and must come back whole.
    QVERIFY(WriteIni(file, "help", "Help_TB1", "请点击“单位信息”，填写本单位的基本情况。"));
    QVERIFY(WriteIni(file, "agent", "Empty", ""));
    QCOMPARE(ReadIni(file, "help", "Help_TB1"), QString("请点击“单位信息”，填写本单位的基本情况。"));
    // Section and key names are matched without regard to letter case.
    QCOMPARE(ReadIni(file, "HELP", "help_tb1"), QString("请点击“单位信息”，填写本单位的基本情况。"));
    QCOMPARE(ReadIni(file, "help", "Missing"), QString("none"));
    // An empty value reads as "none", just like a missing key or a missing file.
    QCOMPARE(ReadIni(file, "agent", "Empty"), QString("none"));
    QCOMPARE(ReadIni(dir.filePath("absent.ini"), "sys", "SBFlag"), QString("none"));
    // Writing an existing key replaces its value.
    QVERIFY(WriteIni(file, "help", "Help_TB1", "改"));
    QCOMPARE(ReadIni(file, "help", "Help_TB1"), QString("改"));
}

// Each row gives a text and the results expected from BracketCode, BracketName and BracketInner.
// The code is the bracketed part only when the text starts with "[" and has a "]", and otherwise
// it is the whole text. The name is what follows the first "]". The inner text lies between the
// first "[" and the next "]" after it; for example, "a]b[c]d" gives the name "b[c]d" and the inner
// text "c".
void CoreRoutinesTest::bracketAndNodeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("inner");
    QTest::newRow("bracket") << "[410100]郑州市"
                             << "410100"
                             << "郑州市"
                             << "410100";
    QTest::newRow("empty name") << "[7]"
                                << "7"
                                << ""
                                << "7";
    QTest::newRow("no brackets") << "征集"
                                 << "征集"
                                 << "征集"
                                 << "";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
    QTest::newRow("several brackets") << "[01]抢救[02]保护"
                                      << "01"
                                      << "抢救[02]保护"
                                      << "01";
    QTest::newRow("brackets inside") << "修复[03]整理"
                                     << "修复[03]整理"
                                     << "整理"
                                     << "03";
    QTest::newRow("close before open") << "a]b[c]d"
                                       << "a]b[c]d"
                                       << "b[c]d"
                                       << "c";
    QTest::newRow("open without close") << "[12征集"
                                        << "[12征集"
                                        << "[12征集"
                                        << "";
}

void CoreRoutinesTest::bracketAndNodeTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, inner);
    QCOMPARE(BracketCode(text), code);
    QCOMPARE(BracketName(text), name);
    QCOMPARE(BracketInner(text), inner);
    // Rebuilding is checked only for texts that begin with a complete bracket. For "[01]抢救[02]保护"
    // the name keeps the later bracket, so the rebuilt text matches.
    if (text.startsWith('[') && text.contains(']'))
        QCOMPARE(MakeBracketText(code, name), text);
    // NodeTextName reads the name back out of the "code - name" form for every row, including the
    // empty row, where the text is just " - ".
    QCOMPARE(NodeTextName(code + " - " + name), name);
}

// The level and the prefix length follow from the trailing zero pairs: 410000 gives level 1 and
// prefix 2, 410100 gives level 2 and prefix 4, and 410122 gives level 3 and prefix 6.
void CoreRoutinesTest::divisions_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("prefix");
    QTest::newRow("province") << "410000" << 1 << 2;
    QTest::newRow("city") << "410100" << 2 << 4;
    QTest::newRow("county") << "410122" << 3 << 6;
}

void CoreRoutinesTest::divisions()
{
    QFETCH(QString, code);
    QFETCH(int, level);
    QFETCH(int, prefix);
    QCOMPARE(DivisionLevel(code), level);
    QCOMPARE(DivisionPrefixLength(code), prefix);
    // DivisionPrefix returns the leading prefix-length characters: "410100" gives "4101".
    QCOMPARE(DivisionPrefix(code), code.left(prefix));
    // These checks do not depend on the row. A trailing x marks an x unit, and the same digits
    // without it do not.
    QVERIFY(IsXUnit("411001x"));
    QVERIFY(!IsXUnit("411001"));
}

void CoreRoutinesTest::textIdsNeverRepeat()
{
    QSet<QString> seen;
    // Each of the 20000 ids, made in quick succession in one process, must be 18 characters long
    // and unlike every id made before it.
    for (int i = 0; i < 20000; ++i) {
        const QString id = NewTextId();
        QCOMPARE(id.size(), 18);
        QVERIFY2(!seen.contains(id), qPrintable(id));
        seen.insert(id);
    }
}

// The stored form is an Argon2id encoded string. Verification accepts only the same password and
// refuses both a near miss and a stored value that is the plain password itself.
void CoreRoutinesTest::passwordsAreHashed()
{
    const QString hash = HashPassword("888");
    QVERIFY(hash.startsWith("$argon2id$"));
    QVERIFY(!hash.contains("888$") && hash != "888");
    QVERIFY(VerifyPassword(hash, "888"));
    QVERIFY(!VerifyPassword(hash, "889"));
    QVERIFY(!VerifyPassword("888", "888")); // a plain text is never accepted as a stored password
}

// QTEST_MAIN supplies a main that creates the application and runs the slots. The moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(CoreRoutinesTest)
#include "tst_core_routines.moc"
