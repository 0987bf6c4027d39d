// Packages level to level: writing, reading, merging, the upload and collection windows and their checks.
#include "ExchangeFixture.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "exchange/CollectionWindow.h"
#include "exchange/Collector.h"
#include "exchange/PackageArchive.h"
#include "exchange/PackageLayout.h"
#include "exchange/PackageMerger.h"
#include "exchange/PackageWriter.h"
#include "exchange/ReportUpwardWindow.h"
#include "exchange/SurveyCollectionWindow.h"
#include "exchange/SurveyUploadWindow.h"
#include "exchange/UploadChecks.h"
#include "support/TestInstallation.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <optional>

#include <zip.h>

using namespace kv;
using namespace kv::test;

namespace {

// The year that every helper and test works in. Year tables carry it as a suffix, as in tblxm2009,
// and the collection window's year box is expected to show it.
const QString Year = QStringLiteral("2009");

// Sets the session values that the windows and checks read: unit code, unit name and year. SBFlag
// is reset to false on each call, so a test that needs it on must set it after logging in, as the
// survey upload part of failedQueryWritesNoPackage does.
void login(const QString &unit, const QString &name = QStringLiteral("测试单位"))
{
    Session().CurrentUnitCode = unit;
    Session().CurrentUnitName = name;
    Session().CurrentYear = Year;
    Session().SBFlag = false;
}

// Hides the fixture's Snapshot so that each call passes only the units; the year is always Year.
// Two equal snapshots taken around a collection show that no row of those units changed.
QMap<QString, QStringList> Snapshot(const QStringList &units)
{
    return kv::test::Snapshot(units, Year);
}

// Collects `paths` at the office `receiver`, answering the error question with `answer`.
CollectionOutcome Collect(const QString &receiver, const QStringList &paths, PackageKind kind = PackageKind::Upward,
                          bool answer = false, int *questions = nullptr)
{
    // The callback answers the question the collector asks when a package holds row errors. It
    // counts each call into `questions` when that pointer is given and returns the fixed `answer`.
    // False therefore refuses the erroneous file, and true lets its valid rows through.
    return Collector(kind, receiver).run(paths, Year, [answer, questions](const QString &) {
        if (questions)
            ++*questions;
        return answer;
    });
}

// Pulls one member out of a package and parses it as a workbook. An archive error goes to qWarning
// before returning false, so a failed QVERIFY still shows the cause in the log.
bool ReadBook(const QString &path, Workbook &book, const QString &member = PackageLayout::upwardMember())
{
    QByteArray bytes;
    QString error;
    if (!PackageArchive::read(path, member, &bytes, &error)) {
        qWarning() << error;
        return false;
    }
    return book.fromCll(bytes);
}

// The inverse of ReadBook: serialises the book with toCll and writes it as the single named member
// at `path`. Tests use it to store a book they damaged by hand.
bool SaveBook(const Workbook &book, const QString &path, const QString &member = PackageLayout::upwardMember())
{
    QString error;
    return PackageArchive::write(path, member, book.toCll(), &error);
}

// Fills `book` with CityUnit-style upward content for `unit` and Year with the SB filter off, and
// saves nothing. A test can then change cells before calling SaveBook.
bool UpwardBook(const QString &unit, Workbook &book)
{
    PackageWriter writer(book);
    return writer.buildUpward(unit, Year, false);
}

// Writes a raw zip with the given members (name → bytes); `symlink` marks the first member as a link.
bool WriteZip(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &members, bool symlink = false)
{
    int err = 0;
    // ZIP_TRUNCATE makes the archive start empty even when a file already exists at `path`.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    // libzip reads buffer sources only when zip_close writes the archive, and a freep of 0 leaves
    // the bytes owned here. So every member's bytes are kept in this list until the close at the
    // end.
    QList<QByteArray> keep;
    for (int i = 0; i < members.size(); ++i) {
        keep << members.at(i).second;
        zip_source_t *s = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        // Names are stored exactly as given, so names such as "../../ws.cll" or "/tmp/ws.cll"
        // reach the archive unchanged, which the malformed-package rows rely on.
        const zip_int64_t idx = zip_file_add(z, members.at(i).first.constData(), s, ZIP_FL_ENC_UTF_8);
        if (idx < 0)
            return false;
        // Zip archives made on Unix keep the file type and mode in the upper 16 bits of the
        // external attributes. This value gives the first member a link type, and its bytes then
        // read as the link target.
        if (symlink && i == 0)
            zip_file_set_external_attributes(z, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX, zip_uint32_t(0120777) << 16);
    }
    // The archive is written to disk only here; a nonzero result means the file is not usable.
    return zip_close(z) == 0;
}

// KORVATH_SCREENSHOTS=<folder> keeps a picture of a window for a look.
void SaveScreenshot(QWidget &window, const QString &name)
{
    // Without the variable this does nothing, so no test outcome depends on it. The format follows
    // the suffix of `name`, which is always ".png" at the call sites.
    if (qEnvironmentVariableIsSet("KORVATH_SCREENSHOTS"))
        window.grab().save(QDir(qEnvironmentVariable("KORVATH_SCREENSHOTS")).filePath(name));
}

// Recurses and includes hidden and system files, then sorts the result. Two listings taken before
// and after an action are therefore equal only if no file was added, removed or left behind.
QStringList FilesUnder(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

} // namespace

// Qt Test case. Each private slot is one test, and a slot ending in _data supplies the rows for
// the slot of the same name. Every test builds its own TestInstallation, so databases and folders
// do not carry over from one test to the next.
class TestExchange : public QObject
{
    Q_OBJECT

private slots:
    void roundTripThroughTheLevels();
    void packageLayout();
    void streamedPackageIsTheBuiltOne_data();
    void streamedPackageIsTheBuiltOne();
    void cellValue_data();
    void cellValue();
    void valuesAsStored();
    void olderLayouts_data();
    void olderLayouts();
    void secondPackageAnsweredNo();
    void errorsPassAfterYes();
    void unknownYearRefused();
    void malformedPackages_data();
    void malformedPackages();
    void sbFlagLeavesOutRejectedProjects();
    void surveyLinkCheck();
    void surveyLinkRuleOf2009();
    void uploadPathChecks_data();
    void uploadPathChecks();
    void controlNumberBlocksReporting();
    void failedQueryWritesNoPackage();
    void collectionWindow();
    void collectionWindowShowsPackageFolder();
    void surveyRoundTrip();
};

void TestExchange::roundTripThroughTheLevels()
{
    // Outlives the three installation blocks below and carries each package from one level to the
    // next.
    QTemporaryDir transfer;
    // These are filled inside one block and compared inside the next, after the installation they
    // came from is gone.
    QMap<QString, QStringList> unitRows;
    QMap<QString, QStringList> cityRows;
    QStringList cityUnitRows;
    // Includes City so that its own tbldw row is compared too. `below` leaves City out because the
    // province keeps its own year rows for the city.
    const QStringList cityUnits = {City, CityUnit, County, CountyUnitA, CountyUnitB};
    const QStringList below = {CityUnit, County, CountyUnitA, CountyUnitB};
    // A filling unit directly under the city reports.
    {
        // The 2008 project gets link "7", a value the city's merge has to take over into its
        // existing 2008 row.
        TestInstallation inst({QStringLiteral("2008"), Year});
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(InsertHierarchy());
        QVERIFY(InsertUnitData(Year, CityUnit, 3, QStringLiteral("新")));
        QVERIFY(InsertProject(QStringLiteral("2008"), CityUnit, 1, QStringLiteral("0"), QStringLiteral("7")));
        unitRows = Snapshot({CityUnit});
        // CityUnit's 3 fresh project rows must all be in the snapshot before the package is
        // written.
        QCOMPARE(unitRows.value(YearTable(QStringLiteral("tblxm"), Year)).size(), 3);
        QVERIFY(WriteUpwardPackage(CityUnit, Year, transfer.filePath(QStringLiteral("unit.ws"))));
    }
    // The city collects it over older rows of that unit; then the city reports as an X unit.
    {
        TestInstallation inst({QStringLiteral("2008"), Year});
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(InsertHierarchy());
        // The city holds 5 older project rows under the unit's code, which the package must
        // replace. Rows of every other unit are added so that their survival can be checked.
        QVERIFY(InsertUnitData(Year, CityUnit, 5, QStringLiteral("旧")));
        QVERIFY(InsertUnitData(Year, County, 1, QStringLiteral("县")));
        QVERIFY(InsertUnitData(Year, CountyUnitA, 2, QStringLiteral("甲")));
        QVERIFY(InsertUnitData(Year, CountyUnitB, 1, QStringLiteral("乙")));
        QVERIFY(InsertUnitData(Year, City, 2, QStringLiteral("市本级")));
        // The same 2008 project exists at the city with a NULL link. The merge must update this
        // row to "7" and must not add a second one.
        QVERIFY(InsertProject(QStringLiteral("2008"), CityUnit, 1, QStringLiteral("0"), QVariant()));
        const auto othersBefore = Snapshot({County, CountyUnitA, CountyUnitB, City, OtherUnit});

        const CollectionOutcome outcome = Collect(City, {transfer.filePath(QStringLiteral("unit.ws"))});
        QCOMPARE(outcome.status, CollectionOutcome::Completed);
        QCOMPARE(Snapshot({CityUnit}), unitRows);
        QCOMPARE(Snapshot({County, CountyUnitA, CountyUnitB, City, OtherUnit}), othersBefore);
        QCOMPARE(QueryValue(QStringLiteral("select toqcid from tblxm2008 where dwbm = ? and xmls = 1"), {CityUnit})
                     .toString(),
                 QStringLiteral("7"));
        const FileMergeResult &file = outcome.files.first();
        QCOMPARE(file.unitCode, CityUnit);
        // Table indexes follow the sheet order that packageLayout checks: 1 is the project sheet
        // and 6 the 2008 history sheet. The 5 old rows go, the 3 new ones come in, and the single
        // 2008 row is updated in place.
        QCOMPARE(file.tables.at(1).deleted, 5);
        QCOMPARE(file.tables.at(1).inserted, 3);
        QCOMPARE(file.tables.at(6).updated, 1);

        // These are taken after the merge, so they include the unit's new rows that the city's own
        // package must now carry upward.
        cityRows = Snapshot(below);
        cityUnitRows = Rows(QStringLiteral("tbldw"), cityUnits);
        QVERIFY(WriteUpwardPackage(City, Year, transfer.filePath(QStringLiteral("city.ws"))));
    }
    // The province collects the city's package: every unit below the city arrives complete.
    {
        TestInstallation inst({QStringLiteral("2008"), Year});
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(InsertHierarchy());
        // The province starts with a stale name for unit B, stale rows for unit A and its own copy
        // of City's rows. Only the units below the city should be replaced.
        QVERIFY(Exec(QStringLiteral("update tbldw set dwmc = '旧名称' where dwbm = ?"), {CountyUnitB}));
        QVERIFY(InsertUnitData(Year, CountyUnitA, 4, QStringLiteral("过时")));
        QVERIFY(InsertUnitData(Year, City, 1, QStringLiteral("省里的市本级")));
        QVERIFY(InsertUnitData(Year, OtherUnit, 2, QStringLiteral("开封")));
        const auto ownBefore = Snapshot({City});
        const auto othersBefore = Snapshot({OtherCity, OtherUnit, Province});

        const CollectionOutcome outcome = Collect(Province, {transfer.filePath(QStringLiteral("city.ws"))});
        QCOMPARE(outcome.status, CollectionOutcome::Completed);
        QCOMPARE(outcome.files.first().unitCode, City);
        // Every table holds exactly the city's rows for the units below it, and the city's own unit row.
        QCOMPARE(Snapshot(below), cityRows);
        QCOMPARE(Rows(QStringLiteral("tbldw"), cityUnits), cityUnitRows);
        // The X unit's own projects and the other city are untouched.
        const auto ownAfter = Snapshot({City});
        // tbldw is skipped because City's unit row is replaced from the package, while City's rows
        // in every other year table must stay as the province had them.
        for (const QString &t : YearTables(Year))
            if (t != QLatin1String("tbldw"))
                QCOMPARE(ownAfter.value(t), ownBefore.value(t));
        QCOMPARE(Snapshot({OtherCity, OtherUnit, Province}), othersBefore);
    }
}

void TestExchange::streamedPackageIsTheBuiltOne_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("survey");
    // The quoted text must appear in the member bytes. This shows that each build really holds
    // that unit's data, including a unit with no data rows.
    QTest::addColumn<QString>("content"); // a text the package must carry
    QTest::newRow("county office, two levels below") << County << false << QStringLiteral("\"410102002\"");
    QTest::newRow("filling unit") << CountyUnitA << false << QStringLiteral("\"410102001\"");
    QTest::newRow("unit without rows") << OtherUnit << false << QStringLiteral("\"410200001\"");
    QTest::newRow("survey items of an office") << City << true << QStringLiteral("\"清查项目项1\"");
}

void TestExchange::streamedPackageIsTheBuiltOne()
{
    QFETCH(QString, unit);
    QFETCH(bool, survey);
    QFETCH(QString, content);
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(InsertHierarchy());
    QVERIFY(InsertUnitData(Year, CountyUnitA, 3, QStringLiteral("甲")));
    QVERIFY(InsertUnitData(Year, CountyUnitB, 2, QStringLiteral("乙")));
    QVERIFY(InsertUnitData(Year, County, 1, QStringLiteral("县")));
    QVERIFY(InsertProject(QStringLiteral("2008"), CountyUnitA, 1, QStringLiteral("0"), QStringLiteral("7")));
    // One survey item has year 2008 and one has NULL, so the survey row covers both.
    QVERIFY(InsertSurveyItem(CityUnit, 1, QStringLiteral("项"), 2008));
    QVERIFY(InsertSurveyItem(CountyUnitA, 2, QStringLiteral("项"), QVariant()));
    const QString member = survey ? PackageLayout::surveyMember() : PackageLayout::upwardMember();
    QTemporaryDir dir;
    // bytes[false] receives the built member and bytes[true] the streamed one, since a bool used
    // as an index becomes 0 or 1.
    QByteArray bytes[2];
    for (const bool streaming : {false, true}) {
        Workbook book;
        PackageWriter writer(book);
        // Only the way save produces the file differs between the two passes. The database and the
        // build call are the same, so the members must match byte for byte.
        writer.setStreaming(streaming);
        const QString path = dir.filePath(streaming ? QStringLiteral("streamed") : QStringLiteral("built"));
        QVERIFY(survey ? writer.buildSurvey(unit) : writer.buildUpward(unit, Year, false));
        QVERIFY2(writer.save(path, member), qPrintable(writer.errorString()));
        QString error;
        QVERIFY2(PackageArchive::read(path, member, &bytes[streaming], &error), qPrintable(error));
    }
    QCOMPARE(bytes[1], bytes[0]);
    QVERIFY(bytes[0].contains(content.toUtf8()));
    // Nothing is left beside the package.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"built", "streamed"}));
}

void TestExchange::packageLayout()
{
    TestInstallation inst({QStringLiteral("2008"), Year});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(InsertHierarchy());
    // Project rows below the city: 3 for CityUnit, 1 for County, 2 for CountyUnitA and 1 for
    // CountyUnitB. City also has 1 row of its own, which must stay out of the package.
    QVERIFY(InsertUnitData(Year, CityUnit, 3, QStringLiteral("a")));
    QVERIFY(InsertUnitData(Year, County, 1, QStringLiteral("b")));
    QVERIFY(InsertUnitData(Year, CountyUnitA, 2, QStringLiteral("c")));
    QVERIFY(InsertUnitData(Year, CountyUnitB, 1, QStringLiteral("d")));
    QVERIFY(InsertUnitData(Year, City, 1, QStringLiteral("own")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("city.ws"));
    QVERIFY(WriteUpwardPackage(City, Year, path));

    // One member without folder names.
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    QVERIFY(z);
    // Exactly one entry, and its name has no folder part.
    QCOMPARE(zip_get_num_entries(z, 0), zip_int64_t(1));
    QCOMPARE(QString::fromUtf8(zip_get_name(z, 0, 0)), QStringLiteral("ws.cll"));
    zip_discard(z);

    Workbook book;
    QVERIFY(ReadBook(path, book));
    // Seven sheets, in the order of `labels`. The last one is the 2008 history sheet because the
    // installation has 2008 tables.
    QCOMPARE(book.sheetCount(), 7);
    const QStringList labels = {QStringLiteral("单位信息"),         QStringLiteral("项目表"),
                                QStringLiteral("申请理由"),         QStringLiteral("同级档案审核意见"),
                                QStringLiteral("同级财政审核意见"), QStringLiteral("备注表"),
                                QStringLiteral("2008年历史信息")};
    // cellText and cellNote take column, row and sheet. The note of cell (0,0) on every sheet
    // carries the reporting unit's code, and only sheet 0 holds the year as text.
    for (int i = 0; i < labels.size(); ++i) {
        QCOMPARE(book.sheetLabel(i), labels.at(i));
        QCOMPARE(book.cellNote(0, 0, i), City);
    }
    QCOMPARE(book.cellText(0, 0, 0), Year);
    // The unit sheet: the office itself and the units directly below first, then two levels below.
    QCOMPARE(book.rowCount(0), 6);
    QCOMPARE(book.cellText(1, 1, 0), CityUnit);
    QCOMPARE(book.cellText(1, 2, 0), City);
    QCOMPARE(book.cellText(1, 3, 0), County);
    QCOMPARE(book.cellText(1, 4, 0), CountyUnitA);
    // Projects: 31 columns with their type codes; rows numbered on across the two queries; the X unit's own
    // projects are not in the package.
    QCOMPARE(book.columnCount(1), 32);
    QCOMPARE(book.cellNote(1, 0, 1), QStringLiteral("3"));
    QCOMPARE(book.cellNote(2, 0, 1), QStringLiteral("202"));
    QCOMPARE(book.cellNote(11, 0, 1), QStringLiteral("131"));
    QCOMPARE(book.cellNote(31, 0, 1), QStringLiteral("202"));
    // The note table's text (bm, dwbm, bz) travels as a memo.
    const int notes = int(labels.indexOf(QStringLiteral("备注表")));
    QCOMPARE(book.cellNote(2, 0, notes), QStringLiteral("202"));
    QCOMPARE(book.cellNote(3, 0, notes), QStringLiteral("203"));
    // 3 + 1 + 2 + 1 = 7 project rows, so rowCount is 8 with the header row. City's own project is
    // absent.
    const QStringList order = {CityUnit, CityUnit, CityUnit, County, CountyUnitA, CountyUnitA, CountyUnitB};
    QCOMPARE(book.rowCount(1), order.size() + 1);
    for (int r = 1; r <= order.size(); ++r)
        QCOMPARE(book.cellText(3, r, 1), order.at(r - 1));
    // Column 1 of the second row reads "2".
    QCOMPARE(book.cellText(1, 2, 1), QStringLiteral("2"));
    QCOMPARE(book.cellText(9, 1, 1), QStringLiteral("<Null>")); // tckmj
    QCOMPARE(book.cellText(11, 1, 1), QStringLiteral("1.25"));  // zysbjf
    QCOMPARE(book.cellText(30, 1, 1), QString());               // an empty text is not NULL
    // An empty table keeps only its header cells.
    QCOMPARE(book.rowCount(6), 2);
    QCOMPARE(book.cellText(1, 1, 6), QString());

    // A survey package: one sheet "项目表" with the unit's items.
    QVERIFY(InsertSurveyItem(CityUnit, 1, QStringLiteral("x")));
    QVERIFY(InsertSurveyItem(CityUnit, 2, QStringLiteral("x")));
    QVERIFY(WriteSurveyPackage(CityUnit, dir.filePath(QStringLiteral("unit.wz"))));
    Workbook items;
    QVERIFY(ReadBook(dir.filePath(QStringLiteral("unit.wz")), items, PackageLayout::surveyMember()));
    QCOMPARE(items.sheetCount(), 1);
    QCOMPARE(items.sheetLabel(0), QStringLiteral("项目表"));
    // The survey sheet carries the unit code in the note as well, but its cell text stays empty,
    // unlike the year in the upward package.
    QCOMPARE(items.cellNote(0, 0, 0), CityUnit);
    QCOMPARE(items.cellText(0, 0, 0), QString());
    QCOMPARE(items.columnCount(0), 13);
    // 3 rows are the header plus the 2 items; the last of the 13 columns is typed "3".
    QCOMPARE(items.rowCount(0), 3);
    QCOMPARE(items.cellNote(12, 0, 0), QStringLiteral("3"));
}

void TestExchange::cellValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("expected");
    // Blanks around it and any letter case still give NULL. The same holds in a numeric column on
    // the next row.
    QTest::newRow("null any case") << QStringLiteral(" <null> ") << QStringLiteral("202") << QVariant();
    QTest::newRow("null numeric") << QStringLiteral("<NULL>") << QStringLiteral("3") << QVariant();
    // By these row names type code "3" is an integer column. "42" becomes a qint64, yet "12.5"
    // stays the double 12.5 rather than being cut to 12.
    QTest::newRow("integer") << QStringLiteral("42") << QStringLiteral("3") << QVariant(qint64(42));
    QTest::newRow("fraction in integer column") << QStringLiteral("12.5") << QStringLiteral("3") << QVariant(12.5);
    QTest::newRow("numeric") << QStringLiteral("0.1") << QStringLiteral("131") << QVariant(0.1);
    // Text that does not parse in a numeric column gives the integer 0, not NULL and not a double.
    // cellValue also compares the type, so qint64(0) and 0.0 count as different.
    QTest::newRow("text in numeric") << QStringLiteral("abc") << QStringLiteral("131") << QVariant(qint64(0));
    QTest::newRow("signed exponent") << QStringLiteral("+1.5e3") << QStringLiteral("131") << QVariant(1500.0);
    QTest::newRow("integer with blanks") << QStringLiteral(" -7 ") << QStringLiteral("3") << QVariant(qint64(-7));
    // Twenty nines exceed the qint64 maximum of about 9.22e18, so the value falls back to the
    // double 1e20.
    QTest::newRow("beyond 64 bits") << QStringLiteral("99999999999999999999") << QStringLiteral("3") << QVariant(1e20);
    // Infinity, group separators, full-width digits, empty text, an embedded apostrophe and a
    // doubled sign all yield integer 0 rather than NULL.
    QTest::newRow("infinity is no number") << QStringLiteral("inf") << QStringLiteral("131") << QVariant(qint64(0));
    QTest::newRow("group separator") << QStringLiteral("1,500") << QStringLiteral("131") << QVariant(qint64(0));
    QTest::newRow("full-width digits") << QStringLiteral("１２") << QStringLiteral("3") << QVariant(qint64(0));
    QTest::newRow("empty numeric") << QString() << QStringLiteral("3") << QVariant(qint64(0));
    QTest::newRow("apostrophe in numeric") << QStringLiteral("1'2") << QStringLiteral("3") << QVariant(qint64(0));
    // Every ASCII apostrophe becomes the full-width U+FF07, so "O'Brien's" gets two replacements.
    // SQL-like text keeps its wording and only its apostrophe is replaced.
    QTest::newRow("apostrophe") << QStringLiteral("O'Brien's") << QStringLiteral("202")
                                << QVariant(QStringLiteral("O＇Brien＇s"));
    QTest::newRow("trimmed text") << QStringLiteral("  档案 ") << QStringLiteral("203")
                                  << QVariant(QStringLiteral("档案"));
    QTest::newRow("injection stays text") << QStringLiteral("x'); drop table tbldw; --") << QStringLiteral("202")
                                          << QVariant(QStringLiteral("x＇); drop table tbldw; --"));
    // All 17 significant digits survive, so the double equals the literal exactly.
    QTest::newRow("many decimals") << QStringLiteral("0.30000000000000004") << QStringLiteral("131")
                                   << QVariant(0.30000000000000004);
    // In a "131" column a whole number is still a double 12.0. The column type decides, not the
    // shape of the text, as the "42" row shows for type "3".
    QTest::newRow("whole number in a numeric column")
        << QStringLiteral("12") << QStringLiteral("131") << QVariant(12.0);
    // A value with a fraction part in an integer column stays a double, here 9e15.
    QTest::newRow("large whole number as a fraction")
        << QStringLiteral("9000000000000000.0") << QStringLiteral("3") << QVariant(9e15);
    // In a text column empty input gives an empty string that is not NULL.
    QTest::newRow("empty text stays text") << QString() << QStringLiteral("202") << QVariant(QStringLiteral(""));
    // Trimming covers U+3000, U+00A0, tab and U+2003, for text and numbers alike.
    QTest::newRow("ideographic and no-break blanks")
        << QStringLiteral("\u3000档案\u00a0\t") << QStringLiteral("202") << QVariant(QStringLiteral("档案"));
    QTest::newRow("blanks around a number")
        << QStringLiteral("\u3000 3.5\u2003") << QStringLiteral("131") << QVariant(3.5);
    QTest::newRow("null inside blanks of other kinds")
        << QStringLiteral("\u3000<nUlL>\u00a0") << QStringLiteral("131") << QVariant();
    // "<null>" counts only when it is the whole trimmed text; with a suffix it stays plain text.
    QTest::newRow("null followed by text")
        << QStringLiteral("<null>x") << QStringLiteral("202") << QVariant(QStringLiteral("<null>x"));
    QTest::newRow("two plus signs") << QStringLiteral("++1") << QStringLiteral("3") << QVariant(qint64(0));
    // 300 characters plus an apostrophe come back whole, with only the apostrophe replaced, so no
    // length limit cuts a note of this size.
    QTest::newRow("long note") << QString(300, QChar(0x6863)) + QStringLiteral("'") << QStringLiteral("202")
                               << QVariant(QString(300, QChar(0x6863)) + QStringLiteral("＇"));
}

// Each row runs through both entry points, so the text path and the byte path that a collection
// uses must agree.
void TestExchange::cellValue()
{
    QFETCH(QString, text);
    QFETCH(QString, type);
    QFETCH(QVariant, expected);
    // From the text, and from its bytes as a collection reads them from a package.
    for (const QVariant &value :
         {PackageMerger::cellValue(text, type), PackageMerger::cellValueFromBytes(text.toUtf8(), type)}) {
        // Nullness is compared first, because two null QVariants of different types would
        // otherwise fail the type comparison.
        QCOMPARE(value.isNull(), expected.isNull());
        if (!expected.isNull()) {
            QCOMPARE(value.typeId(), expected.typeId());
            QCOMPARE(value, expected);
        }
    }
}

void TestExchange::valuesAsStored()
{
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(InsertHierarchy());
    QVERIFY(InsertUnitData(Year, CityUnit, 2, QStringLiteral("a")));
    Workbook book;
    QVERIFY(UpwardBook(CityUnit, book));
    book.setCellText(4, 1, 1, QStringLiteral("O'Brien的项目")); // xmmc
    book.setCellText(8, 1, 1, QStringLiteral("三百"));          // sl, an integer column
    book.setCellText(11, 1, 1, QStringLiteral("<null>"));       // zysbjf
    book.setCellText(3, 1, 2, QStringLiteral(" ") + CityUnit);  // the unit code of the reason, padded
    QTemporaryDir dir;
    QVERIFY(SaveBook(book, dir.filePath(QStringLiteral("a.ws"))));
    // Clearing the table first means the row read back can only come from the package.
    QVERIFY(Exec(QStringLiteral("delete from tblxm2009")));
    QCOMPARE(Collect(City, {dir.filePath(QStringLiteral("a.ws"))}).status, CollectionOutcome::Completed);
    Recordset rs;
    QVERIFY(OpenRecordset(rs, QStringLiteral("select * from tblxm2009 where dwbm = ? and xmls = 1"), {CityUnit}));
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text(QStringLiteral("xmmc")), QStringLiteral("O＇Brien的项目"));
    // "三百" is not a number in an integer column, so 0 is stored rather than a refusal.
    QCOMPARE(rs.value(QStringLiteral("sl")), QVariant(qint64(0)));
    QVERIFY(rs.isNull(QStringLiteral("zysbjf")));
    // sjsbjf was not edited, so the fixture's 0.625 shows that the other cells travel unchanged.
    QCOMPARE(rs.value(QStringLiteral("sjsbjf")).toDouble(), 0.625);
    // The padded unit code on the reason sheet still counts as CityUnit, so exactly one reason row
    // is stored under it.
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from tblly2009 where dwbm = ?"), {CityUnit}).toInt(), 1);
}

void TestExchange::olderLayouts_data()
{
    QTest::addColumn<QList<int>>("columns"); // source columns kept, in order
    QTest::addColumn<QList<int>>("nulls");   // receiving columns (1-based) that stay NULL
    // The 30-column layout keeps source columns 1 to 30 and lacks only the 31st.
    QList<int> all30;
    for (int j = 1; j <= 30; ++j)
        all30 << j;
    // The 27-column layout also drops source columns 9, 10 and 16.
    QList<int> old27;
    for (int j = 1; j <= 30; ++j)
        if (j != 9 && j != 10 && j != 16)
            old27 << j;
    QTest::newRow("30 columns") << all30 << QList<int>{31};
    QTest::newRow("27 columns") << old27 << QList<int>{9, 10, 16, 31};
}

void TestExchange::olderLayouts()
{
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, nulls);
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(InsertHierarchy());
    QVERIFY(InsertUnitData(Year, CityUnit, 2, QStringLiteral("a")));
    // Gives these three columns values in every source row. tckmj is column 9 by packageLayout's
    // check, so a NULL after the merge can only come from the missing column.
    QVERIFY(Exec(QStringLiteral("update tblxm2009 set tckmj = 5, zjsb = 6, sjhdqtjf = 7")));
    const QStringList source = Rows(QStringLiteral("tblxm2009"), {CityUnit});
    Workbook book;
    QVERIFY(UpwardBook(CityUnit, book));
    Workbook old;
    // Round-tripping through toCll gives `old` its own copy of every sheet, which is then
    // rewritten column by column.
    QVERIFY(old.fromCll(book.toCll()));
    // Starting at row 0 moves each column's type-code note along with it. In the 27 case k = 8
    // copies source column 11 into column 9.
    for (int r = 0; r < book.rowCount(1); ++r)
        for (int k = 0; k < columns.size(); ++k) {
            old.setCellText(k + 1, r, 1, book.cellText(columns.at(k), r, 1));
            old.setCellNote(k + 1, r, 1, book.cellNote(columns.at(k), r, 1));
        }
    // Cutting to n + 1 columns drops the leftover tail, so the 27 case ends with 28 columns.
    old.setColumnCount(int(columns.size()) + 1, 1);
    QTemporaryDir dir;
    QVERIFY(SaveBook(old, dir.filePath(QStringLiteral("old.ws"))));
    QCOMPARE(Collect(City, {dir.filePath(QStringLiteral("old.ws"))}).status, CollectionOutcome::Completed);
    const QStringList stored = Rows(QStringLiteral("tblxm2009"), {CityUnit});
    QCOMPARE(stored.size(), source.size());
    for (int i = 0; i < stored.size(); ++i) {
        // Rows joins the fields with '|' and shows NULL as ∅. `nulls` is 1-based, hence c - 1.
        QStringList expected = source.at(i).split(QLatin1Char('|'));
        for (int c : nulls)
            expected[c - 1] = QStringLiteral("∅");
        QCOMPARE(stored.at(i), expected.join(QLatin1Char('|')));
    }

    // A survey sheet without nd: the items are stored with nd 2007.
    QVERIFY(InsertSurveyItem(CityUnit, 1, QStringLiteral("x"), 2009));
    Workbook items;
    PackageWriter writer(items);
    QVERIFY(writer.buildSurvey(CityUnit));
    // Dropping from 13 to 12 columns removes the last one.
    items.setColumnCount(12, 0);
    QVERIFY(SaveBook(items, dir.filePath(QStringLiteral("old.wz")), PackageLayout::surveyMember()));
    QCOMPARE(Collect(City, {dir.filePath(QStringLiteral("old.wz"))}, PackageKind::Survey).status,
             CollectionOutcome::Completed);
    // The item was inserted with nd 2009, so 2007 here can only come from the default applied to a
    // sheet without that column.
    QCOMPARE(QueryValue(QStringLiteral("select nd from tblxm where dwbm = ?"), {CityUnit}, Db::Survey).toInt(), 2007);
}

void TestExchange::secondPackageAnsweredNo()
{
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(InsertHierarchy());
    QVERIFY(InsertUnitData(Year, CountyUnitA, 2, QStringLiteral("新甲")));
    QVERIFY(InsertUnitData(Year, CountyUnitB, 3, QStringLiteral("新乙")));
    QTemporaryDir dir;
    // Unit A's package is valid; unit B's, built next, gets one broken row.
    QVERIFY(WriteUpwardPackage(CountyUnitA, Year, dir.filePath(QStringLiteral("1a.ws"))));
    Workbook book;
    QVERIFY(UpwardBook(CountyUnitB, book));
    // Column 2 of project row 3 set to NULL; the expected question below names this very cell.
    book.setCellText(2, 3, 1, QStringLiteral("<Null>")); // qjbh may not be NULL: the last project fails
    QVERIFY(SaveBook(book, dir.filePath(QStringLiteral("2b.ws"))));
    // Taken before the tables are cleared, this is what A must look like again after the
    // collection.
    const auto newA = Snapshot({CountyUnitA});
    // The receiver holds older data of both units.
    for (const QString &t : YearTables(Year))
        if (t != QLatin1String("tbldw"))
            QVERIFY(Exec(QStringLiteral("delete from ") + t));
    // The receiver gets one old row each, so a refused merge shows up as B keeping its one old
    // row.
    QVERIFY(InsertUnitData(Year, CountyUnitA, 1, QStringLiteral("旧甲")));
    QVERIFY(InsertUnitData(Year, CountyUnitB, 1, QStringLiteral("旧乙")));
    const auto oldB = Snapshot({CountyUnitB});

    ScopedScriptedInteraction ui;
    // One answer is queued for the single question expected.
    ui->answers.enqueue(false);
    login(City);
    CollectionWindow win;
    // With No, 1a.ws is expected merged and 2b.ws left out. A ends with its new rows and B keeps
    // its old one.
    win.setFolder(dir.path());
    win.findChild<QPushButton *>(QStringLiteral("cmdSelectAll"))->click();
    win.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    // The question names the file, the sheet, the row and the cause.
    QCOMPARE(ui->questionsAsked,
             QStringList{QStringLiteral("待收集的上报文件存在错误，是否继续？\n\n文件“2b.ws”工作表“项目表”"
                                        "第3行：必填的列qjbh为空")});
    QCOMPARE(ui->lastText(), QStringLiteral("收集失败"));
    QCOMPARE(ui->messages.last().kind, MessageKind::Critical);
    QCOMPARE(win.statusText(), QStringLiteral("失败"));
    QCOMPARE(Snapshot({CountyUnitA}), newA);
    QCOMPARE(Snapshot({CountyUnitB}), oldB);
    // The file refused is the last one in the outcome, and its merged flag is false.
    QVERIFY(!win.lastOutcome().files.last().merged);
}

void TestExchange::errorsPassAfterYes()
{
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(InsertHierarchy());
    QVERIFY(InsertUnitData(Year, CountyUnitA, 3, QStringLiteral("甲")));
    QVERIFY(InsertUnitData(Year, CountyUnitB, 3, QStringLiteral("乙")));
    QTemporaryDir dir;
    for (const QString &unit : {CountyUnitA, CountyUnitB}) {
        Workbook book;
        QVERIFY(UpwardBook(unit, book));
        // Column 2 of the first project row is NULL in both packages.
        book.setCellText(2, 1, 1, QStringLiteral("<Null>"));
        QVERIFY(SaveBook(book, dir.filePath(unit + QStringLiteral(".ws"))));
    }
    int questions = 0;
    const CollectionOutcome outcome = Collect(
        City, {dir.filePath(CountyUnitA + QStringLiteral(".ws")), dir.filePath(CountyUnitB + QStringLiteral(".ws"))},
        PackageKind::Upward, true, &questions);
    QCOMPARE(outcome.status, CollectionOutcome::Completed);
    // Two erroneous files, yet only one question is asked.
    QCOMPARE(questions, 1);
    for (const FileMergeResult &file : outcome.files) {
        QVERIFY(file.merged);
        // Per file: 3 old rows deleted, 2 valid rows inserted and 1 row skipped for the NULL.
        QCOMPARE(file.tables.at(1).deleted, 3);
        QCOMPARE(file.tables.at(1).inserted, 2);
        QCOMPARE(file.tables.at(1).skipped, 1);
    }
    // 2 rows from each of the two files.
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from tblxm2009")).toInt(), 4);
}

void TestExchange::unknownYearRefused()
{
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(InsertHierarchy());
    QVERIFY(InsertUnitData(Year, CityUnit, 2, QStringLiteral("a")));
    Workbook book;
    QVERIFY(UpwardBook(CityUnit, book));
    // No 2012 tables exist in this installation.
    book.setCellText(0, 0, 0, QStringLiteral("2012"));
    QTemporaryDir dir;
    QVERIFY(SaveBook(book, dir.filePath(QStringLiteral("a.ws"))));
    QVERIFY(Exec(QStringLiteral("delete from tblxm2009")));
    // The digest covers all 2009 tables and must not change when the collection is refused.
    const QString before = Digest(YearTables(Year));
    ScopedScriptedInteraction ui;
    login(City);
    CollectionWindow win;
    // The window is shown first so that its closing on refusal can be observed.
    win.show();
    win.setFolder(dir.path());
    win.findChild<QPushButton *>(QStringLiteral("cmdSelectAll"))->click();
    win.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    QCOMPARE(ui->texts(), QStringList{QStringLiteral("请先建2012年度再做收集")});
    QVERIFY(!win.isVisible());
    QCOMPARE(Digest(YearTables(Year)), before);
}

void TestExchange::malformedPackages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("zip-slip name") << QStringLiteral("slip") << QStringLiteral("不安全的文件名");
    QTest::newRow("absolute path") << QStringLiteral("absolute") << QStringLiteral("不安全的文件名");
    QTest::newRow("symlink member") << QStringLiteral("symlink") << QStringLiteral("链接");
    QTest::newRow("two members") << QStringLiteral("two") << QStringLiteral("多余的文件");
    QTest::newRow("bomb") << QStringLiteral("bomb") << QStringLiteral("过大");
    QTest::newRow("truncated archive") << QStringLiteral("truncated") << QStringLiteral("不是有效的压缩文件");
    QTest::newRow("not an archive") << QStringLiteral("text") << QStringLiteral("不是有效的压缩文件");
    QTest::newRow("other member name") << QStringLiteral("name") << QStringLiteral("没有ws.cll");
    QTest::newRow("not a workbook") << QStringLiteral("junk") << QStringLiteral("无法读取");
    QTest::newRow("missing sheets") << QStringLiteral("sheets") << QStringLiteral("工作表不全");
    QTest::newRow("wrong sheet label") << QStringLiteral("label") << QStringLiteral("应为“项目表”");
    QTest::newRow("wrong column count") << QStringLiteral("columns") << QStringLiteral("列，应为31列");
    QTest::newRow("text type in a number column") << QStringLiteral("types") << QStringLiteral("数据类型不对");
    QTest::newRow("unknown type code") << QStringLiteral("typecode") << QStringLiteral("数据类型不对");
    QTest::newRow("row of another unit") << QStringLiteral("scope") << QStringLiteral("不属于单位");
    QTest::newRow("project twice") << QStringLiteral("duplicate")
                                   << QStringLiteral("工作表“项目表”第2行与第1行重复（410100001，0，1）");
    QTest::newRow("project twice, once within blanks")
        << QStringLiteral("duplicate-blanks") << QStringLiteral("工作表“项目表”第2行与第1行重复（410100001，0，1）");
    QTest::newRow("hostile unit code") << QStringLiteral("code") << QStringLiteral("单位编码与上报单位不符");
    QTest::newRow("hostile year") << QStringLiteral("year") << QStringLiteral("年度无效");
}

void TestExchange::malformedPackages()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(InsertHierarchy());
    QVERIFY(InsertUnitData(Year, CityUnit, 2, QStringLiteral("a")));
    Workbook book;
    QVERIFY(UpwardBook(CityUnit, book));
    // Added after the book is built, so the package holds only CityUnit's rows and the scope row
    // can point at a unit that exists.
    QVERIFY(InsertUnitData(Year, OtherUnit, 1, QStringLiteral("b")));
    const QByteArray cll = book.toCll();
    QTemporaryDir dir;
    // A folder of its own, so the window lists only bad.ws.
    const QString folder = dir.filePath(QStringLiteral("in"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/bad.ws");
    // Set only in the bomb case, and it stays in scope until the test ends, across the collection.
    std::optional<PackageArchive::MemberSizeLimitForTest> sizeLimit;
    if (kind == QLatin1String("slip")) {
        QVERIFY(WriteZip(path, {{"../../ws.cll", cll}}));
    } else if (kind == QLatin1String("absolute")) {
        QVERIFY(WriteZip(path, {{"/tmp/ws.cll", cll}}));
    } else if (kind == QLatin1String("symlink")) {
        QVERIFY(WriteZip(path, {{"ws.cll", "/etc/passwd"}}, true));
    } else if (kind == QLatin1String("two")) {
        QVERIFY(WriteZip(path, {{"ws.cll", cll}, {"x/ws.cll", cll}}));
    } else if (kind == QLatin1String("bomb")) {
        // 8 MiB of spaces compresses to very little but expands past the 1 MiB limit set next.
        QVERIFY(WriteZip(path, {{"ws.cll", QByteArray(8 * 1024 * 1024, ' ')}}));
        sizeLimit.emplace(1024 * 1024);
    } else if (kind == QLatin1String("truncated")) {
        QVERIFY(WriteZip(path, {{"ws.cll", cll}}));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Halving the file cuts off the end of the archive, where the zip central directory lies.
        QVERIFY(f.resize(f.size() / 2));
    } else if (kind == QLatin1String("text")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Plain text, so not an archive at all.
        f.write("insert into tbldw values ('x')");
    } else if (kind == QLatin1String("name")) {
        QVERIFY(WriteZip(path, {{"data.cll", cll}}));
    } else if (kind == QLatin1String("junk")) {
        QVERIFY(WriteZip(path, {{"ws.cll", QByteArray("{\"not\": \"a workbook\"")}}));
    } else {
        // "label" renames sheet 1, "columns" cuts the project sheet to 29 data columns, and
        // "types" retypes column 11, which holds 1.25. "typecode" puts SQL text in a type note,
        // "code" changes the unit note of sheet 2, and "year" appends text to the year.
        if (kind == QLatin1String("sheets")) {
            // Deleting sheet 6 before sheet 5 keeps index 5 pointing at the intended sheet; 5
            // sheets remain.
            book.deleteSheet(6);
            book.deleteSheet(5);
        } else if (kind == QLatin1String("label"))
            book.setSheetLabel(1, QStringLiteral("Sheet2"));
        else if (kind == QLatin1String("columns"))
            book.setColumnCount(30, 1);
        else if (kind == QLatin1String("types"))
            book.setCellNote(11, 0, 1, QStringLiteral("202"));
        else if (kind == QLatin1String("typecode"))
            book.setCellNote(4, 0, 1, QStringLiteral("'; drop table tbldw; --"));
        else if (kind == QLatin1String("duplicate"))
            book.setCellText(1, 2, 1, book.cellText(1, 1, 1)); // the second project takes the first one's serial
        else if (kind == QLatin1String("duplicate-blanks"))
            book.setCellText(1, 2, 1, QStringLiteral(" ") + book.cellText(1, 1, 1) + QStringLiteral("\u3000"));
        else if (kind == QLatin1String("scope"))
            book.setCellText(3, 2, 1, OtherUnit);
        else if (kind == QLatin1String("code"))
            book.setCellNote(0, 0, 2, QStringLiteral("' or 1=1 --"));
        else if (kind == QLatin1String("year"))
            book.setCellText(0, 0, 0, QStringLiteral("2009; drop table tbldw"));
        QVERIFY(SaveBook(book, path));
    }
    // Data and files are both recorded, so that a refusal can be shown to leave no trace in the
    // year tables, the package folder or the installation home.
    const QString before = Digest(YearTables(Year));
    const QStringList filesBefore = FilesUnder(dir.path()) + FilesUnder(inst.home());

    ScopedScriptedInteraction ui;
    login(City);
    CollectionWindow win;
    win.setFolder(folder);
    win.findChild<QPushButton *>(QStringLiteral("cmdSelectAll"))->click();
    win.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();

    // Exactly two messages: the cause, prefixed by the file name, then the failure notice.
    QCOMPARE(ui->messages.size(), 2);
    QVERIFY2(ui->messages.first().text.contains(message), qPrintable(ui->messages.first().text));
    QVERIFY(ui->messages.first().text.startsWith(QStringLiteral("bad.ws：")));
    QCOMPARE(ui->lastText(), QStringLiteral("收集失败"));
    QCOMPARE(Digest(YearTables(Year)), before);
    QCOMPARE(FilesUnder(dir.path()) + FilesUnder(inst.home()), filesBefore);
    // Only the "absolute" row checks this path; other rows pass regardless.
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/ws.cll")) || kind != QLatin1String("absolute"));
}

void TestExchange::sbFlagLeavesOutRejectedProjects()
{
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(InsertHierarchy());
    // The last argument differs per project: "0", NULL and "1".
    QVERIFY(InsertProject(Year, CityUnit, 1, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0")));
    QVERIFY(InsertProject(Year, CityUnit, 2, QStringLiteral("0"), QStringLiteral("1"), QVariant()));
    QVERIFY(InsertProject(Year, CityUnit, 3, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")));
    for (const bool sbFlag : {false, true}) {
        Workbook book;
        PackageWriter writer(book);
        QVERIFY(writer.buildUpward(CityUnit, Year, sbFlag));
        QStringList serials;
        for (int r = 1; r < book.rowCount(1); ++r)
            serials << book.cellText(1, r, 1);
        // With the flag on, only the project with "0" is left out; the NULL one still goes.
        QCOMPARE(serials, sbFlag ? QStringList({QStringLiteral("2"), QStringLiteral("3")})
                                 : QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    }
    // The control number: zysbjf are 1.25, 2.5 and 3.75; without the rejected project the sum is 6.25.
    QVERIFY(Exec(QStringLiteral("insert into tblkzs2009 values ('410100', 6.25, 1)")));
    // Without the flag 1.25 + 2.5 + 3.75 = 7.5 exceeds 6.25. With it 2.5 + 3.75 = 6.25 equals the
    // limit and passes, so the bound is inclusive.
    QVERIFY(!UploadChecks::withinControlNumber(CityUnit, Year, false));
    QVERIFY(UploadChecks::withinControlNumber(CityUnit, Year, true));
}

void TestExchange::surveyLinkCheck()
{
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(InsertHierarchy());
    const QString y = Year;
    // A unit with no projects passes.
    QVERIFY(UploadChecks::surveyLinksComplete(CountyUnitA, y)); // no projects
    // Project 1 has no link yet passes, and project 2 has "1" in the fourth argument. Project 3 is
    // a linked purchase.
    QVERIFY(InsertProject(y, CountyUnitA, 1, QStringLiteral("0"), QVariant(), {}, QStringLiteral("征集")));
    QVERIFY(InsertProject(y, CountyUnitA, 2, QStringLiteral("1"), QVariant())); // protection: no link needed
    QVERIFY(InsertProject(y, CountyUnitA, 3, QStringLiteral("0"), QStringLiteral("9"), {}, QStringLiteral("购置")));
    // The county passes as well, since none of its units is blocked yet.
    QVERIFY(UploadChecks::surveyLinksComplete(CountyUnitA, y));
    QVERIFY(UploadChecks::surveyLinksComplete(County, y));
    // A purchase without its link blocks; blanks count as missing.
    QVERIFY(InsertProject(y, CountyUnitB, 1, QStringLiteral("0"), QStringLiteral("   "), {}, QStringLiteral("购置")));
    QVERIFY(!UploadChecks::surveyLinksComplete(CountyUnitB, y));
    // The office two levels up sees it too, although unit A's acquisition has the same number.
    QVERIFY(!UploadChecks::surveyLinksComplete(County, y));
    // The city above the county is blocked too; OtherCity has no such unit below it and passes.
    QVERIFY(!UploadChecks::surveyLinksComplete(City, y));
    QVERIFY(UploadChecks::surveyLinksComplete(OtherCity, y));
    // A year without tables does not block.
    QVERIFY(UploadChecks::surveyLinksComplete(CountyUnitB, QStringLiteral("2005")));
}

void TestExchange::surveyLinkRuleOf2009()
{
    // Four years, so that 2009 can hold three history sheets.
    TestInstallation inst({QStringLiteral("2006"), QStringLiteral("2007"), QStringLiteral("2008"), Year});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(InsertHierarchy());
    // The 2006 project keeps the fixture defaults; the 2007 and 2008 ones get NULL links.
    QVERIFY(InsertProject(QStringLiteral("2006"), CityUnit, 1));
    QVERIFY(InsertProject(QStringLiteral("2007"), CityUnit, 1, QStringLiteral("0"), QVariant()));
    QVERIFY(InsertProject(QStringLiteral("2008"), CityUnit, 1, QStringLiteral("0"), QVariant()));
    ScopedScriptedInteraction ui;
    login(CityUnit);
    QTemporaryDir dir;
    ReportUpwardWindow win;
    win.setFilePath(dir.filePath(QStringLiteral("a.ws")));
    win.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    // Only the 2007 message appears, and no file is written.
    QCOMPARE(ui->texts(), QStringList{QStringLiteral("2009年上报数据时,必须维护2007数据与清查项目关系!")});
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.ws"))));
    // Reporting 2008 checks 2008 only.
    ui->clear();
    // Only the session year changes; the 2008 window then checks its own year.
    Session().CurrentYear = QStringLiteral("2008");
    ReportUpwardWindow win2008;
    win2008.setFilePath(dir.filePath(QStringLiteral("b.ws")));
    win2008.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    QCOMPARE(ui->texts(), QStringList{QStringLiteral("上报数据时,必须维护2008数据与清查项目关系!")});
    // With the links maintained the 2009 package holds the three history sheets.
    QVERIFY(Exec(QStringLiteral("update tblxm2007 set toqcid = '3'")));
    QVERIFY(Exec(QStringLiteral("update tblxm2008 set toqcid = '4'")));
    ui->clear();
    Session().CurrentYear = Year;
    ReportUpwardWindow again;
    again.setFilePath(dir.filePath(QStringLiteral("a.ws")));
    again.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    QCOMPARE(ui->texts(), QStringList{QStringLiteral("上报完成!")});
    Workbook book;
    QVERIFY(ReadBook(dir.filePath(QStringLiteral("a.ws")), book));
    // 9 sheets are the 6 base sheets plus history sheets for 2006, 2007 and 2008.
    QCOMPARE(book.sheetCount(), 9);
    QCOMPARE(book.sheetLabel(6), QStringLiteral("2006年历史信息"));
    QCOMPARE(book.sheetLabel(8), QStringLiteral("2008年历史信息"));
    // Column 31 of the 2008 sheet carries the link value "4" set above.
    QCOMPARE(book.cellText(31, 1, 8), QStringLiteral("4"));
}

void TestExchange::uploadPathChecks_data()
{
    QTest::addColumn<QString>("name");     // relative to a temporary folder
    QTest::addColumn<QString>("existing"); // "", "writable" or "readonly"
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("written");
    const QString done = QStringLiteral("上报完成!");
    // Nested folders are created, and the upper-case suffix is accepted.
    QTest::newRow("upper-case WS in a new folder")
        << QStringLiteral("new/sub/A.WS") << QString() << false << QStringList{done} << true;
    QTest::newRow("zip refused") << QStringLiteral("a.zip") << QString() << false
                                 << QStringList{QStringLiteral("文件名后缀应为.ws")} << false;
    QTest::newRow("empty path") << QString() << QString() << false << QStringList{QStringLiteral("请输入文件路径")}
                                << false;
    QTest::newRow("overwrite answered No")
        << QStringLiteral("a.ws") << QStringLiteral("writable") << false
        << QStringList{QStringLiteral("上报文件：\n%1已经存在，是否覆盖？")} << false;
    QTest::newRow("overwrite answered Yes")
        << QStringLiteral("a.ws") << QStringLiteral("writable") << true
        << QStringList{QStringLiteral("上报文件：\n%1已经存在，是否覆盖？"), done} << true;
    // The user answers Yes, yet the file is refused afterwards and keeps its contents.
    QTest::newRow("read-only file") << QStringLiteral("a.ws") << QStringLiteral("readonly") << true
                                    << QStringList{QStringLiteral("上报文件：\n%1已经存在，是否覆盖？"),
                                                   QStringLiteral("只读文件不能覆盖")}
                                    << false;
}

void TestExchange::uploadPathChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, existing);
    QFETCH(bool, answer);
    QFETCH(QStringList, texts);
    QFETCH(bool, written);
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(InsertHierarchy());
    QVERIFY(InsertUnitData(Year, CityUnit, 2, QStringLiteral("a")));
    QTemporaryDir dir;
    // An empty name gives an empty path, which feeds the "empty path" row.
    const QString path = name.isEmpty() ? QString() : dir.filePath(name);
    if (!existing.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        // Owner and group may only read, so the overwrite must be refused.
        if (existing == QLatin1String("readonly"))
            QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    }
    ScopedScriptedInteraction ui;
    // One answer is queued; rows without a question leave it unused.
    ui->answers.enqueue(answer);
    login(CityUnit, QStringLiteral("郑州市档案馆"));
    ReportUpwardWindow win;
    // The default path is the home WSFILE folder with year, unit name and unit code, then ".ws".
    QCOMPARE(win.filePath(), inst.home() + QStringLiteral("/WSFILE/2009郑州市档案馆410100001.ws"));
    QCOMPARE(win.statusText(), QStringLiteral("数据上报"));
    win.setFilePath(path);
    win.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    // Puts the actual path into the expected texts.
    for (QString &t : texts)
        t = t.arg(path);
    QCOMPARE(ui->texts(), texts);
    Workbook book;
    // Short-circuits, so ReadBook runs only on an existing file.
    QCOMPARE(!path.isEmpty() && QFile::exists(path) && ReadBook(path, book), written);
    // A refused or declined overwrite leaves "old" as it was.
    if (!existing.isEmpty() && !written) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
    }
    if (written) {
        QCOMPARE(win.statusText(), QStringLiteral("完成"));
        // 3 rows are the header plus the 2 projects.
        QCOMPARE(book.rowCount(1), 3);
        // Only the package itself is left in the folder.
        QVERIFY(FilesUnder(QFileInfo(path).absolutePath()) == QStringList{path}); // no workbook or probe left
    }
}

void TestExchange::controlNumberBlocksReporting()
{
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(InsertHierarchy());
    QVERIFY(InsertUnitData(Year, CityUnit, 2, QStringLiteral("a")));    // zysbjf 1.25 + 2.5
    QVERIFY(InsertUnitData(Year, CountyUnitA, 1, QStringLiteral("b"))); // 1.25, county 410102
    // No control number, or 0: reporting is not limited.
    QVERIFY(UploadChecks::withinControlNumber(CityUnit, Year, false));
    QVERIFY(Exec(QStringLiteral("insert into tblkzs2009 values ('410100', 0, 0)")));
    QVERIFY(UploadChecks::withinControlNumber(CityUnit, Year, false));
    // The city's division sums every unit whose division starts with 4101.
    QVERIFY(Exec(QStringLiteral("update tblkzs2009 set kzs = 5")));
    // 5.0 equals the limit and passes.
    QVERIFY(UploadChecks::withinControlNumber(CityUnit, Year, false));
    // 4.99 is below 5.0, so the window must refuse to report.
    QVERIFY(Exec(QStringLiteral("update tblkzs2009 set kzs = 4.99")));
    ScopedScriptedInteraction ui;
    login(CityUnit);
    QTemporaryDir dir;
    ReportUpwardWindow win;
    win.setFilePath(dir.filePath(QStringLiteral("a.ws")));
    win.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    QCOMPARE(ui->texts(), QStringList{QStringLiteral("上报数据超出控制数范围,请调整后再行上报")});
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.ws"))));
    // A province sums the amounts the province approved (sjhdzyjf, equal to zysbjf in the fixture; 0 here).
    QVERIFY(Exec(QStringLiteral("insert into tblkzs2009 values ('410000', 1, 0)")));
    QVERIFY(!UploadChecks::withinControlNumber(Province, Year, false));
    QVERIFY(Exec(QStringLiteral("update tblxm2009 set sjhdzyjf = 0")));
    QVERIFY(UploadChecks::withinControlNumber(Province, Year, false));
}

void TestExchange::failedQueryWritesNoPackage()
{
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(InsertHierarchy());
    QVERIFY(InsertUnitData(Year, CityUnit, 2, QStringLiteral("a")));
    // Dropping one year table makes one of the queries fail.
    QVERIFY(Exec(QStringLiteral("drop table tbltjczshyj2009")));
    ScopedScriptedInteraction ui;
    login(CityUnit);
    QTemporaryDir dir;
    ReportUpwardWindow win;
    win.setFilePath(dir.filePath(QStringLiteral("a.ws")));
    win.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    QCOMPARE(ui->texts().size(), 1);
    QVERIFY(ui->lastText().startsWith(QStringLiteral("上报失败：")));
    QCOMPARE(win.statusText(), QStringLiteral("失败"));
    SaveScreenshot(win, QStringLiteral("upload.png"));
    // No package and no partial file remain.
    QVERIFY(FilesUnder(dir.path()).isEmpty());

    // The survey upload takes no SFZC filter: with SBFlag on, the items still travel.
    QVERIFY(InsertSurveyItem(CityUnit, 1, QStringLiteral("x")));
    ui->clear();
    // Set after login, which resets it.
    Session().SBFlag = true;
    SurveyUploadWindow survey;
    // No year in the survey default path; "测试单位" is the default name used by login.
    QCOMPARE(survey.filePath(), inst.home() + QStringLiteral("/WZFILE/测试单位410100001.wz"));
    survey.setFilePath(dir.filePath(QStringLiteral("a.wz")));
    survey.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    QCOMPARE(ui->texts(), QStringList{QStringLiteral("上报完成")});
    SaveScreenshot(survey, QStringLiteral("survey-upload.png"));
    Workbook book;
    QVERIFY(ReadBook(dir.filePath(QStringLiteral("a.wz")), book, PackageLayout::surveyMember()));
    // 2 rows are the header plus the 1 item.
    QCOMPARE(book.rowCount(0), 2);
}

void TestExchange::collectionWindow()
{
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(InsertHierarchy());
    QVERIFY(InsertUnitData(Year, CityUnit, 2, QStringLiteral("a")));
    QVERIFY(InsertUnitData(Year, CountyUnitA, 3, QStringLiteral("b")));
    QTemporaryDir dir;
    // a.ws and b.WS are listed; the empty c.wz is not.
    QVERIFY(WriteUpwardPackage(CityUnit, Year, dir.filePath(QStringLiteral("a.ws"))));
    QVERIFY(WriteUpwardPackage(CountyUnitA, Year, dir.filePath(QStringLiteral("b.WS"))));
    QFile other(dir.filePath(QStringLiteral("c.wz")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    // Changed after the packages were written, so the packages still carry the earlier date.
    QVERIFY(Exec(QStringLiteral("update tblly2009 set sqsj = '2001-01-01'")));

    ScopedScriptedInteraction ui;
    login(City);
    CollectionWindow win;
    QCOMPARE(win.windowTitle(), QStringLiteral("数据收集"));
    QCOMPARE(win.findChild<QComboBox *>(QStringLiteral("CobYear"))->currentText(), Year);
    win.setFolder(dir.path());
    auto *list = win.findChild<QListWidget *>(QStringLiteral("File1"));
    QCOMPARE(list->count(), 2); // "*.ws" in any case, as the upload accepts it
    win.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    // Clicked while nothing is selected.
    QCOMPARE(ui->texts(), QStringList{QStringLiteral("请选择要收集的文件")});
    win.findChild<QPushButton *>(QStringLiteral("cmdSelectAll"))->click();
    QCOMPARE(win.selectedFiles().size(), 2);
    win.findChild<QPushButton *>(QStringLiteral("cmdUnselectAll"))->click();
    QVERIFY(win.selectedFiles().isEmpty());
    // Item 0 is a.ws, so inverting leaves only b.WS.
    list->item(0)->setSelected(true);
    win.findChild<QPushButton *>(QStringLiteral("cmdRevSelect"))->click();
    QCOMPARE(win.selectedFiles(), QStringList{dir.filePath(QStringLiteral("b.WS"))});
    win.findChild<QPushButton *>(QStringLiteral("cmdSelectAll"))->click();
    ui->clear();
    win.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    QCOMPARE(ui->texts(), QStringList{QStringLiteral("收集完成")});
    QCOMPARE(ui->messages.last().kind, MessageKind::Information);
    QCOMPARE(win.statusText(), QStringLiteral("完成"));
    // The result table: per file and table, what was deleted, inserted and skipped.
    auto *table = win.findChild<QTableWidget *>(QStringLiteral("tblResult"));
    QCOMPARE(table->rowCount(), 14); // two files, seven sheets each
    // Row 1 is a.ws's project sheet, since row 0 is its unit sheet. In the same installation 2
    // rows are deleted and 2 inserted, and column 6 reads "0".
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("a.ws"));
    QCOMPARE(table->item(1, 1)->text(), CityUnit);
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("项目表"));
    QCOMPARE(table->item(1, 3)->text(), QStringLiteral("2"));
    QCOMPARE(table->item(1, 4)->text(), QStringLiteral("2"));
    QCOMPARE(table->item(1, 6)->text(), QStringLiteral("0"));
    // Row 8 is b.WS's project sheet (7 + 1): 3 rows inserted, with the status in column 7.
    QCOMPARE(table->item(8, 4)->text(), QStringLiteral("3"));
    QCOMPARE(table->item(8, 7)->text(), QStringLiteral("已收集"));
    win.resize(820, 600);
    SaveScreenshot(win, QStringLiteral("collection.png"));

    // A filling unit has no unit below it: both files are refused, and its application date is read again (the
    // city's collection above stored the date the unit's package carried).
    login(CityUnit);
    // If the session kept this value, the check below would still read 2001-01-01.
    Session().ApplicationDate = QStringLiteral("2001-01-01");
    ui->clear();
    win.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    QCOMPARE(
        ui->texts(),
        QStringList({QStringLiteral("a.ws：上报文件的单位410100001不是本单位（410100001）的下级单位，该文件未收集\n"
                                    "b.WS：上报文件的单位410102001不是本单位（410100001）的下级单位，该文件未收集"),
                     QStringLiteral("收集失败")}));
    QCOMPARE(Session().ApplicationDate, QStringLiteral("2009-03-03"));
    QCOMPARE(table->rowCount(), 2); // one line per refused file, without counts
    // Refused files show no counts, only a status beginning with the refusal text.
    QCOMPARE(table->item(1, 3)->text(), QString());
    QVERIFY(table->item(1, 7)->text().startsWith(QStringLiteral("未收集：")));
}

void TestExchange::collectionWindowShowsPackageFolder()
{
    TestInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    const QString packages = inst.path(QStringLiteral("WSFILE"));
    const QString probe = packages + QStringLiteral("/probe");
    // An empty subfolder that the test can ask the model to read.
    QVERIFY(QDir().mkpath(probe));
    ScopedScriptedInteraction ui;
    login(CityUnit);
    CollectionWindow win;
    win.show();
    // The window opens on the WSFILE folder.
    QCOMPARE(win.folder(), packages);
    // The folder tree reads folders in the background, one request after the other, and sorts each listing as it
    // arrives. Once a folder asked for last has been read, the folders on the way to the package folder are in
    // too: the package folder must still be the selected one, and in view.
    auto *tree = win.findChild<QTreeView *>(QStringLiteral("Dir1"));
    auto *model = qobject_cast<QFileSystemModel *>(tree->model());
    QVERIFY(model);
    // Connected before fetchMore, so the signal cannot be missed.
    QSignalSpy listed(model, &QFileSystemModel::directoryLoaded);
    model->fetchMore(model->index(probe));
    // QTRY_VERIFY runs the event loop until the probe listing arrives or the default timeout
    // passes.
    QTRY_VERIFY(listed.contains(QVariantList{probe}));
    // One more pass, so that work queued behind the signal runs before the checks.
    QCoreApplication::processEvents();
    QCOMPARE(model->filePath(tree->currentIndex()), packages);
    // The current item's rectangle lies inside the viewport.
    QVERIFY(tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex())));
    SaveScreenshot(win, QStringLiteral("collection-start.png"));
}

void TestExchange::surveyRoundTrip()
{
    QTemporaryDir transfer;
    QStringList unitItems;
    // A county unit uploads its items through the window.
    {
        TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(InsertHierarchy());
        for (int i = 1; i <= 3; ++i)
            QVERIFY(InsertSurveyItem(CountyUnitA, i, QStringLiteral("甲")));
        unitItems = Rows(QStringLiteral("tblxm"), {CountyUnitA}, true);
        ScopedScriptedInteraction ui;
        login(CountyUnitA, QStringLiteral("中原区档案馆"));
        SurveyUploadWindow win;
        // No path is set, so the default path is used.
        win.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("上报完成")});
        // Copies the package from the default path into the transfer folder.
        QVERIFY(QFile::copy(SurveyUploadWindow::defaultPath(), transfer.filePath(QStringLiteral("a.wz"))));
    }
    QStringList countyItems;
    // The county office collects it, then uploads as an X unit.
    {
        TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(InsertHierarchy());
        // Stale item 9 for unit A must vanish after the collection.
        QVERIFY(InsertSurveyItem(CountyUnitA, 9, QStringLiteral("旧")));
        QVERIFY(InsertSurveyItem(CountyUnitB, 1, QStringLiteral("乙")));
        ScopedScriptedInteraction ui;
        login(County);
        SurveyCollectionWindow win;
        QCOMPARE(win.objectName(), QStringLiteral("frm_Tamsel收集"));
        // This window names its button cmdOK, unlike cmdOk in the other windows.
        QVERIFY(win.findChild<QPushButton *>(QStringLiteral("cmdOK")));
        win.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("请选择要收集的文件")});
        ui->clear();
        win.setFolder(transfer.path());
        win.findChild<QPushButton *>(QStringLiteral("cmdSelectAll"))->click();
        win.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("收集完成")});
        SaveScreenshot(win, QStringLiteral("survey-collection.png"));
        // A's items equal exactly the 3 uploaded ones.
        QCOMPARE(Rows(QStringLiteral("tblxm"), {CountyUnitA}, true), unitItems);
        countyItems = Rows(QStringLiteral("tblxm"), {CountyUnitA, CountyUnitB}, true);
        // 3 items for A plus 1 for B.
        QCOMPARE(countyItems.size(), 4);
        QVERIFY(WriteSurveyPackage(County, transfer.filePath(QStringLiteral("county.wz"))));
        QVERIFY(QFile::remove(transfer.filePath(QStringLiteral("a.wz"))));
    }
    // The city collects the county office's package: the units below it are replaced, the office's own items
    // and other units are not touched.
    {
        TestInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(InsertHierarchy());
        // One stale item under A, plus items of the county and of CityUnit that must stay.
        QVERIFY(InsertSurveyItem(CountyUnitA, 1, QStringLiteral("过时")));
        QVERIFY(InsertSurveyItem(County, 1, QStringLiteral("县本级")));
        QVERIFY(InsertSurveyItem(CityUnit, 1, QStringLiteral("市")));
        const QStringList untouched = Rows(QStringLiteral("tblxm"), {County, CityUnit}, true);
        const CollectionOutcome outcome =
            Collect(City, {transfer.filePath(QStringLiteral("county.wz"))}, PackageKind::Survey);
        QCOMPARE(outcome.status, CollectionOutcome::Completed);
        // Only the one stale A item is deleted; the county's own item is not counted.
        QCOMPARE(outcome.files.first().tables.first().deleted, 1);
        // 4 items come in: 3 for A and 1 for B.
        QCOMPARE(outcome.files.first().tables.first().inserted, 4);
        QCOMPARE(Rows(QStringLiteral("tblxm"), {CountyUnitA, CountyUnitB}, true), countyItems);
        QCOMPARE(Rows(QStringLiteral("tblxm"), {County, CityUnit}, true), untouched);
    }
}

// Creates the application object that the windows need and runs each private slot in declaration
// order.
QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
