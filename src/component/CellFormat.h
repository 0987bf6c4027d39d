#pragma once

#include <QColor>
#include <QHashFunctions>
#include <QString>
#include <array>
#include <optional>

namespace kv {

enum class HorizontalAlignment : quint8
{
    General,
    Left,
    Center,
    Right
};
enum class VerticalAlignment : quint8
{
    Top,
    Center,
    Bottom
};
enum class BorderStyle : quint8
{
    None,
    Thin,
    Medium,
    Thick,
    Dashed,
    Dotted,
    Double
};

// How a number cell is shown: General ("12", "0.1"), Fixed (decimal places, optional thousands separator),
// Text (the number's general form, left as typed).
enum class NumberStyle : quint8
{
    General,
    Fixed,
    Text
};

enum BorderSide
{
    LeftBorder = 0,
    TopBorder = 1,
    RightBorder = 2,
    BottomBorder = 3
};

// Everything about how one cell looks. A value type: read it from one cell and set it on another.
// Workbooks intern formats in a table, so cells only carry an index.
struct CellFormat
{
    QString fontFamily = QStringLiteral("Noto Sans CJK SC");
    double fontSize = 10.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    HorizontalAlignment horizontal = HorizontalAlignment::General;
    VerticalAlignment vertical = VerticalAlignment::Center;
    bool wrapText = false;
    NumberStyle numberStyle = NumberStyle::General;
    int decimals = 2; // used when numberStyle is Fixed
    bool thousands = false;
    QRgb textColour = qRgb(0, 0, 0);
    std::optional<QRgb> background; // none: the sheet's own background shows
    std::array<BorderStyle, 4> borders{BorderStyle::None, BorderStyle::None, BorderStyle::None, BorderStyle::None};
    std::array<QRgb, 4> borderColours{qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0)};

    // Decimal places as the component reports them: -1 for the general number format.
    int decimalPlaces() const { return numberStyle == NumberStyle::Fixed ? decimals : -1; }

    bool operator==(const CellFormat &other) const = default;
};

size_t qHash(const CellFormat &format, size_t seed = 0);

} // namespace kv
