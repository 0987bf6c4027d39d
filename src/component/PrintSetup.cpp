/*
 * Converts between the settings' paper codes, Qt page sizes and page layouts. A fixed table pairs
 * each coded paper with a Qt page size id and is searched in both directions. A code outside the
 * table means a custom size kept in tenths of a millimetre. pageLayout and takePageLayout convert
 * paper and margins between tenths of a millimetre and Qt's millimetres.
 */
#include "component/PrintSetup.h"

#include <QMarginsF>
#include <QSizeF>
#include <cmath>

namespace kv {

namespace {

struct CodedPaper
{
    int code;
    QPageSize::PageSizeId id;
};

// B4 and B5 are the Windows (JIS) sizes of those codes.
constexpr CodedPaper kCodedPapers[] = {
    {PrintSetup::PaperLetter, QPageSize::Letter}, {PrintSetup::PaperA3, QPageSize::A3},
    {PrintSetup::PaperA4, QPageSize::A4},         {PrintSetup::PaperA5, QPageSize::A5},
    {PrintSetup::PaperB4, QPageSize::JisB4},      {PrintSetup::PaperB5, QPageSize::JisB5},
};

} // namespace

QPageSize PrintSetup::standardPageSize(int paperCode)
{
    for (const CodedPaper &paper : kCodedPapers) {
        if (paper.code == paperCode)
            return QPageSize(paper.id);
    }
    // A default QPageSize is invalid; pageSize takes that as the sign to use the custom
    // dimensions.
    return QPageSize();
}

int PrintSetup::paperCodeOf(const QPageSize &size)
{
    const QPageSize::PageSizeId id = size.id();
    // Matching is by Qt's page size id only, so a custom-id size equal to A4 in millimetres still
    // gives PaperCustom.
    for (const CodedPaper &paper : kCodedPapers) {
        if (paper.id == id)
            return paper.code;
    }
    return PaperCustom;
}

QPageSize PrintSetup::pageSize() const
{
    const QPageSize standard = standardPageSize(paperCode);
    if (standard.isValid())
        return standard;
    // Zero or negative dimensions fall back to A4's 2100 × 2970 tenths. ExactMatch keeps Qt from
    // snapping a size close to a standard one onto that standard size.
    const int width = customWidth > 0 ? customWidth : 2100;
    const int height = customHeight > 0 ? customHeight : 2970;
    return QPageSize(QSizeF(width / 10.0, height / 10.0), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

int PrintSetup::paperWidthMm() const
{
    return int(std::lround(pageSize().size(QPageSize::Millimeter).width()));
}

int PrintSetup::paperHeightMm() const
{
    return int(std::lround(pageSize().size(QPageSize::Millimeter).height()));
}

QPageLayout PrintSetup::pageLayout() const
{
    const QMarginsF marginsMm(margins[MarginLeft] / 10.0, margins[MarginTop] / 10.0, margins[MarginRight] / 10.0,
                              margins[MarginBottom] / 10.0);
    QPageLayout layout(pageSize(), orientation == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
    // Margins beyond the paper are the user's business; the layout keeps what fits.
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(marginsMm);
    return layout;
}

void PrintSetup::takePageLayout(const QPageLayout &layout)
{
    const QPageSize size = layout.pageSize();
    paperCode = paperCodeOf(size);
    const QSizeF mm = size.size(QPageSize::Millimeter);
    // The size is stored in customWidth and customHeight even for a coded paper, so a later switch
    // to PaperCustom keeps it; 210 mm becomes 2100.
    customWidth = int(std::lround(mm.width() * 10));
    customHeight = int(std::lround(mm.height() * 10));
    orientation = layout.orientation() == QPageLayout::Landscape ? Landscape : Portrait;
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    margins[MarginLeft] = int(std::lround(m.left() * 10));
    margins[MarginTop] = int(std::lround(m.top() * 10));
    margins[MarginRight] = int(std::lround(m.right() * 10));
    margins[MarginBottom] = int(std::lround(m.bottom() * 10));
}

} // namespace kv
