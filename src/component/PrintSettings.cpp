/*
 * Moves page settings between a PrintSetup and the prnInfo section of main.ini, and drives a
 * SheetView's preview and printing with them. ApplySettings reads every key through read and its
 * number helpers, falling back to defaults on missing or unreadable text. SaveSettings writes the
 * values back in the units the reader expects: paper names and millimetres. ChangeSettings and
 * Output both start by applying the stored values, so the view's paper, margins, orientation,
 * alignment and scale are replaced on each call.
 */
#include "component/PrintSettings.h"

#include "component/SheetView.h"
#include "core/Settings.h"

#include <cmath>

namespace kv {

namespace {

const QString kSection = QStringLiteral("prnInfo");
const QString kCustomPaper = QStringLiteral("自定义尺寸");
const QString kNone = QStringLiteral("none");

struct NamedPaper
{
    const char *name;
    int code;
};

// Only these five papers have names in the file. Letter has a code but no name, so PaperName gives
// it the custom name and saving Letter stores it as a custom size.
constexpr NamedPaper kNamedPapers[] = {
    {"A3", PrintSetup::PaperA3}, {"A4", PrintSetup::PaperA4}, {"A5", PrintSetup::PaperA5},
    {"B4", PrintSetup::PaperB4}, {"B5", PrintSetup::PaperB5},
};

QString read(const char *key)
{
    return ReadMainIni(kSection, QString::fromLatin1(key));
}

// Empty, non-numeric, infinite or NaN text gives the fallback.
double readNumber(const char *key, double fallback)
{
    bool ok = false;
    const double value = read(key).toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

int readInt(const char *key, int fallback)
{
    bool ok = false;
    const int value = read(key).toInt(&ok);
    return ok ? value : fallback;
}

// Rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, 2.4 gives 2 and -2.5 gives -2.
double roundHalfToEven(double value)
{
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction < 0.5)
        return lower;
    if (fraction > 0.5)
        return lower + 1;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

} // namespace

QString PaperName(int paperCode)
{
    for (const NamedPaper &paper : kNamedPapers) {
        if (paper.code == paperCode)
            return QString::fromLatin1(paper.name);
    }
    return kCustomPaper;
}

int PaperCodeFromName(const QString &name)
{
    if (name == kCustomPaper)
        return PrintSetup::PaperCustom;
    for (const NamedPaper &paper : kNamedPapers) {
        if (name == QLatin1String(paper.name))
            return paper.code;
    }
    return PrintSetup::PaperA4;
}

// Example: "12.5" rounds to 12 and gives 120; "13.5" gives 140; "7.3" gives 70.
int MarginFromText(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    return int(roundHalfToEven(value)) * 10;
}

void ApplySettings(PrintSetup &setup)
{
    const QString printer = read("Printer");
    // The stored text "none" means no printer was chosen and becomes the empty name of the default
    // printer.
    setup.printerName = printer == kNone ? QString() : printer;

    setup.paperCode = PaperCodeFromName(read("Paper"));
    // Custom dimensions are whole millimetres in the file and tenths in PrintSetup. For named
    // papers, customWidth and customHeight keep whatever they held.
    if (setup.paperCode == PrintSetup::PaperCustom) {
        // A custom size without stored dimensions keeps A4's.
        setup.customWidth = readInt("PageWidth", 210) * 10;
        setup.customHeight = readInt("PageHeight", 297) * 10;
    }

    setup.margins[PrintSetup::MarginTop] = MarginFromText(read("Up"));
    setup.margins[PrintSetup::MarginLeft] = MarginFromText(read("Left"));
    setup.margins[PrintSetup::MarginBottom] = MarginFromText(read("Down"));
    setup.margins[PrintSetup::MarginRight] = MarginFromText(read("Right"));

    setup.orientation = readInt("Direction", PrintSetup::Portrait);
    setup.hAlign = readInt("HAlign", PrintSetup::AlignCentre);
    setup.vAlign = readInt("VAlign", PrintSetup::AlignStart);
    // A missing or unreadable scale gives 0, which effectiveScale treats as natural size.
    setup.scale = readNumber("Scale", 0);
}

void ApplySettings(SheetView &cell)
{
    ApplySettings(cell.printSetup());
}

bool SaveSettings(const PrintSetup &setup)
{
    // Each key is written even after an earlier write failed; ok only records whether every write
    // succeeded.
    auto write = [](const char *key, const QString &value) {
        return WriteMainIni(kSection, QString::fromLatin1(key), value);
    };
    // Tenths back to millimetres with decimals kept: 125 gives "12.5", which MarginFromText reads
    // back as 120.
    auto millimetres = [&](int index) { return QString::number(setup.margins[index] / 10.0); };

    bool ok = write("Printer", setup.printerName);
    const QString paper = PaperName(setup.paperCode);
    ok = write("Paper", paper) && ok;
    if (paper == kCustomPaper) {
        // Every sheet of the component prints on the same paper, so the size is the sheet's size.
        ok = write("PageWidth", QString::number(setup.paperWidthMm())) && ok;
        ok = write("PageHeight", QString::number(setup.paperHeightMm())) && ok;
    }
    ok = write("Left", millimetres(PrintSetup::MarginLeft)) && ok;
    ok = write("Up", millimetres(PrintSetup::MarginTop)) && ok;
    ok = write("Right", millimetres(PrintSetup::MarginRight)) && ok;
    ok = write("Down", millimetres(PrintSetup::MarginBottom)) && ok;
    ok = write("Direction", QString::number(setup.orientation)) && ok;
    ok = write("HAlign", QString::number(setup.hAlign)) && ok;
    ok = write("VAlign", QString::number(setup.vAlign)) && ok;
    // Four decimals: a scale of 0.85 is stored as "0.8500".
    ok = write("Scale", QString::number(setup.scale, 'f', 4)) && ok;
    return ok;
}

bool SaveSettings(SheetView &cell)
{
    return SaveSettings(cell.printSetup());
}

bool ChangeSettings(SheetView &cell)
{
    ApplySettings(cell);
    // A cancelled dialog leaves the applied settings in the view but stores nothing.
    if (!cell.pageSetupDialog())
        return false;
    return SaveSettings(cell);
}

bool Output(SheetView &cell, int orientationFlag, int mode, int sheet)
{
    ApplySettings(cell);
    cell.setPrintOption(1, 1, 0, 0);
    // The caller's flag overrides the stored orientation in the view's setup before either mode
    // runs; modes other than 0 and 1 return true after this.
    cell.printSetup().orientation = orientationFlag;
    if (mode == OutputPreview)
        return cell.printPreview(orientationFlag, sheet);
    if (mode == OutputPrint)
        return cell.printSheet(false, sheet);
    return true;
}

} // namespace kv
