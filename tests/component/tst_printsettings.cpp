// Page settings in main.ini (prnInfo): applying, saving, the page-setup dialog and the shared output routine.
#include "component/Paginator.h"
#include "component/PrintSettings.h"
#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Interaction.h"
#include "core/Settings.h"

#include <QFile>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;

namespace {

// prnInfo is the main.ini section holding every print key these tests read and write.
const QString kSection = QStringLiteral("prnInfo");

// Writes the given prnInfo keys into a fresh main.ini ("" leaves a key out).
void writePrnInfo(const QMap<QString, QString> &keys)
{
    // The file is removed first, so keys missing from the map are really absent. ReadMainIni then
    // returns "none" for them, as the later tests rely on.
    QFile::remove(MainIniPath());
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (!it.value().isEmpty())
            QVERIFY(WriteMainIni(kSection, it.key(), it.value()));
    }
}

// Fills column 1 with a row label and column 2 with row × 1.5, so row 3 holds 4.5.
void fillSheet(Workbook &book, int rows)
{
    for (int row = 1; row <= rows; ++row) {
        book.setCellText(1, row, 0, QStringLiteral("第%1行").arg(row));
        book.setCellDouble(2, row, 0, row * 1.5);
    }
}

// Width and height of the first page of a PDF, in points.
QSizeF firstMediaBox(const QString &path)
{
    // Only the first MediaBox in the file is read, and it must start at 0 0. If the file is
    // unreadable or has no box, an invalid QSizeF is returned.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpression box(QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])"));
    const auto match = box.match(QString::fromLatin1(file.readAll()));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

} // namespace

class PrintSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void applyPaper_data();
    void applyPaper();
    void marginsRoundHalfToEven_data();
    void marginsRoundHalfToEven();
    void missingKeysGiveDefaults();
    void saveWritesNamesAndMillimetres();
    void pageSetupLetterBecomesCustomSize();
    void cancelledPageSetupStoresNothing();
    void outputOrientation_data();
    void outputOrientation();
    void previewShowsThePaginatorsPages();
    void otherModesOnlyApply();
    void shippedCustomSizeIsInMillimetres();

private:
    // This directory serves as the home directory, so main.ini is never written outside the test.
    QTemporaryDir m_home;
};

void PrintSettingsTest::init()
{
    QVERIFY(m_home.isValid());
    // init() runs before every test, so each test starts with no main.ini unless it writes one.
    SetHomeDir(m_home.path());
    QFile::remove(MainIniPath());
}

void PrintSettingsTest::applyPaper_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("code");
    QTest::addColumn<QSize>("sizeMm");

    // An unknown name such as Letter, or no name at all, falls back to A4 (code 9). The
    // custom-size name takes PageWidth and PageHeight in whole millimetres.
    QTest::newRow("B5 is code 13") << "B5"
                                   << ""
                                   << "" << 13 << QSize(182, 257);
    QTest::newRow("A3") << "A3"
                        << ""
                        << "" << 8 << QSize(297, 420);
    QTest::newRow("A5") << "A5"
                        << ""
                        << "" << 11 << QSize(148, 210);
    QTest::newRow("B4") << "B4"
                        << ""
                        << "" << 12 << QSize(257, 364);
    QTest::newRow("unknown name prints on A4") << "Letter"
                                               << ""
                                               << "" << 9 << QSize(210, 297);
    QTest::newRow("missing name prints on A4") << ""
                                               << ""
                                               << "" << 9 << QSize(210, 297);
    QTest::newRow("custom size") << "自定义尺寸"
                                 << "216"
                                 << "279" << 256 << QSize(216, 279);
}

void PrintSettingsTest::applyPaper()
{
    QFETCH(QString, paper);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(int, code);
    QFETCH(QSize, sizeMm);
    writePrnInfo({{QStringLiteral("Paper"), paper},
                  {QStringLiteral("PageWidth"), width},
                  {QStringLiteral("PageHeight"), height}});
    PrintSetup setup;
    // Presetting A3 makes the A4 fallback rows fail if ApplySettings left the old code in place.
    setup.paperCode = PrintSetup::PaperA3; // must be replaced
    ApplySettings(setup);
    QCOMPARE(setup.paperCode, code);
    QCOMPARE(QSize(setup.paperWidthMm(), setup.paperHeightMm()), sizeMm);
}

void PrintSettingsTest::marginsRoundHalfToEven_data()
{
    // Stored margins are millimetres, rounded half to even to a whole millimetre and kept in
    // tenths. So 12.5 becomes 12 and gives 120, 13.5 becomes 14 and gives 140, and 12.6 gives 130.
    // Missing or non-numeric values give 0.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("tenths");
    QTest::newRow("12.4") << "12.4" << 120;
    QTest::newRow("12.5 to even 12") << "12.5" << 120;
    QTest::newRow("13.5 to even 14") << "13.5" << 140;
    QTest::newRow("12.6") << "12.6" << 130;
    QTest::newRow("whole") << "25" << 250;
    QTest::newRow("missing reads none, 0") << "" << 0;
    QTest::newRow("not a number") << "abc" << 0;
}

void PrintSettingsTest::marginsRoundHalfToEven()
{
    QFETCH(QString, stored);
    QFETCH(int, tenths);
    // Each margin key is applied to its own side.
    writePrnInfo({{QStringLiteral("Up"), stored},
                  {QStringLiteral("Left"), QStringLiteral("1")},
                  {QStringLiteral("Down"), QStringLiteral("2")},
                  {QStringLiteral("Right"), QStringLiteral("3")}});
    PrintSetup setup;
    ApplySettings(setup);
    QCOMPARE(setup.margins[PrintSetup::MarginTop], tenths);
    QCOMPARE(setup.margins[PrintSetup::MarginLeft], 10);
    QCOMPARE(setup.margins[PrintSetup::MarginBottom], 20);
    QCOMPARE(setup.margins[PrintSetup::MarginRight], 30);
}

void PrintSettingsTest::missingKeysGiveDefaults()
{
    // The preset printer name and scale must be overwritten by defaults, not kept.
    PrintSetup setup;
    setup.printerName = QStringLiteral("old");
    setup.scale = 2;
    ApplySettings(setup); // no main.ini at all
    QCOMPARE(setup.printerName, QString());
    QCOMPARE(setup.paperCode, int(PrintSetup::PaperA4));
    QCOMPARE(setup.margins[PrintSetup::MarginLeft], 0);
    QCOMPARE(setup.scale, 0.0);
    // A stored scale of 0 stays 0, but effectiveScale() turns it into natural size.
    QCOMPARE(setup.effectiveScale(), 1.0); // scale 0 still prints at natural size
    QCOMPARE(setup.orientation, int(PrintSetup::Portrait));
    QCOMPARE(setup.hAlign, int(PrintSetup::AlignCentre));
}

void PrintSettingsTest::saveWritesNamesAndMillimetres()
{
    PrintSetup setup;
    setup.printerName = QStringLiteral("HP LaserJet");
    setup.paperCode = PrintSetup::PaperB5;
    // The margin array runs left, top, right, bottom in tenths of a millimetre, as the keys saved
    // below show.
    setup.margins = {125, 200, 135, 95};
    setup.orientation = PrintSetup::Landscape;
    setup.hAlign = 2;
    setup.vAlign = 1;
    setup.scale = 0.85;
    QVERIFY(SaveSettings(setup));

    QCOMPARE(ReadMainIni(kSection, QStringLiteral("Printer")), QStringLiteral("HP LaserJet"));
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("Paper")), QStringLiteral("B5"));
    // A named paper saves no size, so PageWidth stays absent and reads as "none".
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("PageWidth")), QStringLiteral("none"));
    // Tenths are written as millimetres with at most one decimal, so 200 gives "20" and 95 gives
    // "9.5".
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("Left")), QStringLiteral("12.5"));
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("Up")), QStringLiteral("20"));
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("Right")), QStringLiteral("13.5"));
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("Down")), QStringLiteral("9.5"));
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("Direction")), QStringLiteral("1"));
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("HAlign")), QStringLiteral("2"));
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("VAlign")), QStringLiteral("1"));
    // The scale is written with four decimals.
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("Scale")), QStringLiteral("0.8500"));

    // Reading back keeps everything but the halves, which go to the even millimetre.
    PrintSetup back;
    ApplySettings(back);
    QCOMPARE(back.printerName, setup.printerName);
    QCOMPARE(back.paperCode, setup.paperCode);
    // 12.5 goes to 12 and 13.5 to 14. 9.5 goes to the even 10, so 95 comes back as 100. 20 is
    // unchanged.
    QCOMPARE(back.margins, (std::array<int, 4>{120, 200, 140, 100}));
    QCOMPARE(back.orientation, setup.orientation);
    QCOMPARE(back.scale, 0.85);
}

void PrintSettingsTest::pageSetupLetterBecomesCustomSize()
{
    writePrnInfo({{QStringLiteral("Paper"), QStringLiteral("B5")}, {QStringLiteral("Left"), QStringLiteral("15")}});
    SheetView cell;
    // While ui is in scope, modal dialogs are handed to modalHandler, and its return value is used
    // as the dialog's result.
    ScopedScriptedInteraction ui;
    bool sawB5 = false;
    ui->modalHandler = [&](QObject *object) {
        auto *dialog = qobject_cast<QPageSetupDialog *>(object);
        // Any dialog other than page setup is rejected.
        if (!dialog)
            return int(QDialog::Rejected);
        // The dialog starts from what is stored.
        sawB5 = dialog->printer()->pageLayout().pageSize().id() == QPageSize::JisB5;
        // Letter (215.9 × 279.4 mm) is not one of the named papers, so it is saved under the
        // custom-size name in whole millimetres: 216 × 279.
        dialog->printer()->setPageSize(QPageSize(QPageSize::Letter));
        return int(QDialog::Accepted);
    };
    QVERIFY(ChangeSettings(cell));
    QVERIFY(sawB5);
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("Paper")), QStringLiteral("自定义尺寸"));
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("PageWidth")), QStringLiteral("216"));
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("PageHeight")), QStringLiteral("279"));
    // The dialog did not touch the margins, so the stored left margin of 15 mm survives.
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("Left")), QStringLiteral("15"));

    // The custom size comes back as the component's custom paper.
    PrintSetup back;
    ApplySettings(back);
    QCOMPARE(back.paperCode, int(PrintSetup::PaperCustom));
    // Custom sizes are held in tenths of a millimetre, so 216 mm becomes 2160.
    QCOMPARE(back.customWidth, 2160);
    QCOMPARE(back.customHeight, 2790);
}

void PrintSettingsTest::cancelledPageSetupStoresNothing()
{
    writePrnInfo({{QStringLiteral("Paper"), QStringLiteral("A3")}});
    SheetView cell;
    ScopedScriptedInteraction ui;
    int shown = 0;
    ui->modalHandler = [&](QObject *object) {
        // The bool adds 0 or 1, counting only page-setup dialogs.
        shown += qobject_cast<QPageSetupDialog *>(object) != nullptr;
        return int(QDialog::Rejected);
    };
    // A rejected dialog makes ChangeSettings return false and write nothing. Paper keeps A3, and
    // Direction, never stored, still reads "none".
    QVERIFY(!ChangeSettings(cell));
    QCOMPARE(shown, 1);
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("Paper")), QStringLiteral("A3"));
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("Direction")), QStringLiteral("none"));
}

void PrintSettingsTest::outputOrientation_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("landscape");
    // The flag passed to Output decides the orientation: 0 gives portrait and 1 gives landscape,
    // whatever Direction holds.
    QTest::newRow("cover prints portrait although Direction is landscape") << "1" << 0 << false;
    QTest::newRow("detail table prints landscape although Direction is portrait") << "0" << 1 << true;
    QTest::newRow("no Direction stored") << "" << 1 << true;
}

void PrintSettingsTest::outputOrientation()
{
    QFETCH(QString, direction);
    QFETCH(int, flag);
    QFETCH(bool, landscape);
    writePrnInfo({{QStringLiteral("Paper"), QStringLiteral("A4")}, {QStringLiteral("Direction"), direction}});
    SheetView cell;
    fillSheet(*cell.workbook(), 5);
    const QString pdf = m_home.filePath(QStringLiteral("printed.pdf"));
    QFile::remove(pdf);
    // Printing to this file yields a PDF whose MediaBox can be read back.
    cell.setPrintToFile(pdf);
    ScopedScriptedInteraction ui;
    QVERIFY(Output(cell, flag, OutputPrint, 0));
    QVERIFY(ui->messages.isEmpty());
    const QSizeF box = firstMediaBox(pdf);
    QVERIFY2(box.isValid(), "the printed file has no page");
    QCOMPARE(box.width() > box.height(), landscape);
    // 210 mm is about 595 points (210 / 25.4 × 72). It is checked on the shorter side, whatever
    // the orientation.
    QCOMPARE(qRound(std::min(box.width(), box.height())), 595); // A4, 210 mm
    // The stored orientation is not changed by printing.
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("Direction")),
             direction.isEmpty() ? QStringLiteral("none") : direction);
}

void PrintSettingsTest::previewShowsThePaginatorsPages()
{
    writePrnInfo({{QStringLiteral("Paper"), QStringLiteral("A5")}});
    SheetView cell;
    fillSheet(*cell.workbook(), 120);
    ScopedScriptedInteraction ui;
    int previewPages = -1;
    // updatePreview() renders the pages before pageCount() is read. Returning 0 closes the
    // preview.
    ui->modalHandler = [&](QObject *object) {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(object);
        auto *preview = dialog ? dialog->findChild<QPrintPreviewWidget *>() : nullptr;
        if (!preview)
            return 0;
        preview->updatePreview();
        previewPages = preview->pageCount();
        return 0;
    };
    QVERIFY(Output(cell, 0, OutputPreview, 0));
    // The expected paginator uses the same sheet and the setup the view now holds, so the stored
    // A5 paper must have been applied before the preview.
    const Paginator expected(cell.workbook()->sheet(0), cell.printSetup());
    QVERIFY(expected.pageCount() > 1);
    QCOMPARE(previewPages, expected.pageCount());
    QCOMPARE(cell.printSetup().paperCode, int(PrintSetup::PaperA5));
}

void PrintSettingsTest::otherModesOnlyApply()
{
    writePrnInfo({{QStringLiteral("Paper"), QStringLiteral("B4")}});
    SheetView cell;
    ScopedScriptedInteraction ui;
    int dialogs = 0;
    // The comma operator counts every modal dialog and still returns 0.
    ui->modalHandler = [&](QObject *) { return ++dialogs, 0; };
    const QString pdf = m_home.filePath(QStringLiteral("never.pdf"));
    cell.setPrintToFile(pdf);
    // Mode 2 is neither OutputPrint nor OutputPreview. It shows no dialog and writes no file, but
    // it still applies the stored paper and the landscape flag to the view's setup.
    QVERIFY(Output(cell, 1, 2, 0));
    QCOMPARE(dialogs, 0);
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(cell.printSetup().paperCode, int(PrintSetup::PaperB4));
    QCOMPARE(cell.printSetup().orientation, int(PrintSetup::Landscape));
}

void PrintSettingsTest::shippedCustomSizeIsInMillimetres()
{
    // The shipped file holds A4 as its custom size; read with Paper set to the custom size it gives A4, and what
    // saving writes reads back the same.
    QFile::remove(MainIniPath());
    // The copy gets owner read and write permission, so the writes below succeed even if the
    // source file is read-only.
    QVERIFY(QFile::copy(QStringLiteral(KORVATH_SOURCE_DIR "/data/main.ini"), MainIniPath()));
    QFile::setPermissions(MainIniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(WriteMainIni(kSection, QStringLiteral("Paper"), QStringLiteral("自定义尺寸")));
    PrintSetup setup;
    ApplySettings(setup);
    QCOMPARE(setup.paperCode, int(PrintSetup::PaperCustom));
    QCOMPARE(QSize(setup.customWidth, setup.customHeight), QSize(2100, 2970)); // tenths of a millimetre
    QCOMPARE(QSize(setup.paperWidthMm(), setup.paperHeightMm()), QSize(210, 297));
    QVERIFY(SaveSettings(setup));
    // Tenths are written back as whole millimetres, so 2100 gives "210".
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("PageWidth")), QStringLiteral("210"));
    QCOMPARE(ReadMainIni(kSection, QStringLiteral("PageHeight")), QStringLiteral("297"));
}

QTEST_MAIN(PrintSettingsTest)
#include "tst_printsettings.moc"
