#pragma once
// The page settings a report component prints with: printer, paper, margins, orientation, page alignment,
// scale and print options. Paper codes are the Windows paper size codes the settings file stores; lengths are
// tenths of a millimetre as the component reports them.
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <array>

namespace kv {

class PrintSetup
{
public:
    // Paper codes of the settings file.
    static constexpr int PaperLetter = 1;
    static constexpr int PaperA3 = 8;
    static constexpr int PaperA4 = 9;
    static constexpr int PaperA5 = 11;
    static constexpr int PaperB4 = 12;
    static constexpr int PaperB5 = 13;
    static constexpr int PaperCustom = 256;

    // Orientation codes: the caller's orientation flag uses the same values.
    static constexpr int Portrait = 0;
    static constexpr int Landscape = 1;

    // Page alignment codes (horizontal: left, centre, right; vertical: top, centre, bottom).
    static constexpr int AlignStart = 0;
    static constexpr int AlignCentre = 1;
    static constexpr int AlignEnd = 2;

    enum MarginIndex
    {
        MarginLeft = 0,
        MarginTop = 1,
        MarginRight = 2,
        MarginBottom = 3
    };

    // Printer name; empty selects the system's default printer.
    QString printerName;
    int paperCode = PaperA4;
    // Paper size in tenths of a millimetre (portrait), used when paperCode has no standard size.
    int customWidth = 2100;
    int customHeight = 2970;
    // Margins in tenths of a millimetre, indexed by MarginIndex.
    std::array<int, 4> margins{100, 100, 100, 100};
    int orientation = Portrait;
    int hAlign = AlignCentre;
    int vAlign = AlignStart;
    // Print scale as a factor (1 = natural size); 0 or less prints at natural size.
    double scale = 1.0;
    // Print option (backgrounds, cell borders, grid lines, header row and column): what is printed.
    bool printBackgrounds = true;
    bool printBorders = true;
    bool printGridLines = false;
    bool printHeaders = false;

    // The standard page size of a paper code, or an invalid QPageSize when the code has none.
    static QPageSize standardPageSize(int paperCode);
    // The paper code of a page size; PaperCustom when the size is none of the coded ones.
    static int paperCodeOf(const QPageSize &size);

    // The paper as a page size (standard or custom).
    QPageSize pageSize() const;
    // Paper width and height in millimetres (portrait, rounded).
    int paperWidthMm() const;
    int paperHeightMm() const;
    // The scale actually used for painting.
    double effectiveScale() const { return scale > 0 ? scale : 1.0; }
    QPageLayout pageLayout() const;
    // Takes paper, orientation and margins from a page layout (as a page-setup dialog leaves it).
    void takePageLayout(const QPageLayout &layout);

    bool operator==(const PrintSetup &) const = default;
};

} // namespace kv
