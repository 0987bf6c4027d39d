/*
 * Draws the process chart and puts it after a filled table in print, PDF and picture output.
 * CreateProcessChart builds a four-set bar chart from a ProcessChartSeries, and PaintProcessChart
 * lays a fresh one out in a throwaway scene and renders it into a device rectangle. TableWithChart
 * takes the table's pages from a Paginator and adds one chart page when a series is given; paint,
 * writePdf and image all walk pageCount pages through paintPage. FittedProcessSetup derives the
 * landscape settings these pages print with, and prepareDevice applies them to the device before
 * painting.
 */
#include "reports/ProcessChart.h"

#include "component/Paginator.h"
#include "component/PdfTextLayer.h"
#include "component/Sheet.h"
#include "component/SheetPainter.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

QFont chartFont(double points, bool bold = false)
{
    QFont font(SheetPainter::fontFamily());
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The new set has no parent; it is handed to the bar series' append, which takes it over.
QBarSet *barSet(const QString &label, const QList<double> &values, QColor colour)
{
    auto *set = new QBarSet(label);
    set->setColor(colour);
    set->setBorderColor(colour.darker(120));
    for (double value : values)
        set->append(value);
    return set;
}

// A round upper bound for the value axis, so that its ticks read well.
double axisMaximum(const ProcessChartSeries &series)
{
    double most = 0;
    for (const QList<double> *values : {&series.controlNumbers, &series.provincial, &series.expert, &series.central})
        for (double value : *values)
            most = std::max(most, value);
    // With no data, or only zero and negative values, the axis still gets a range of 0 to 10.
    if (most <= 0)
        return 10;
    // Rounds up to a multiple of the largest power of ten not above the peak, with 10% headroom: a
    // peak of 37 gives step 10 and ceil(40.7 / 10) * 10 = 50; a peak of 0.8 gives step 0.1 and
    // 0.9.
    const double step = std::pow(10.0, std::floor(std::log10(most)));
    return std::ceil(most * 1.1 / step) * step;
}

// Pixels per millimetre at 96 dpi, the unit FittedProcessSetup measures the usable page width in.
constexpr double kPixelsPerMm = 96.0 / 25.4;

} // namespace

QChart *CreateProcessChart(const ProcessChartSeries &series)
{
    auto *chart = new QChart;
    // Animation off, so a chart rendered once onto a page or picture shows its bars at full
    // height.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(QStringLiteral("控制数与各阶段审核经费"));
    chart->setTitleFont(chartFont(12, true));
    auto *bars = new QBarSeries;
    bars->append(barSet(QStringLiteral("控制数"), series.controlNumbers, QColor(0x5b, 0x7d, 0xb1)));
    bars->append(barSet(QStringLiteral("省级审核经费"), series.provincial, QColor(0x6a, 0xa8, 0x4f)));
    bars->append(barSet(QStringLiteral("专家核定经费"), series.expert, QColor(0xe6, 0x9a, 0x38)));
    bars->append(barSet(QStringLiteral("中央核定经费"), series.central, QColor(0xc0, 0x50, 0x4d)));
    chart->addSeries(bars);

    auto *divisions = new QBarCategoryAxis;
    // Categories follow the divisions' order and each bar set's values line up with them by index,
    // so all five lists must come from the same rows.
    divisions->append(series.divisions);
    divisions->setTitleText(QStringLiteral("行政区划"));
    auto *amounts = new QValueAxis;
    amounts->setRange(0, axisMaximum(series));
    // applyNiceNumbers may widen the range again for round tick steps; axisMaximum only gives it a
    // round start.
    amounts->applyNiceNumbers();
    amounts->setLabelFormat(QStringLiteral("%.0f"));
    amounts->setTitleText(QStringLiteral("金额（万元）"));
    for (QAbstractAxis *axis : {static_cast<QAbstractAxis *>(divisions), static_cast<QAbstractAxis *>(amounts)}) {
        axis->setLabelsFont(chartFont(9));
        axis->setTitleFont(chartFont(9, true));
    }
    chart->addAxis(divisions, Qt::AlignBottom);
    chart->addAxis(amounts, Qt::AlignLeft);
    bars->attachAxis(divisions);
    bars->attachAxis(amounts);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(chartFont(9));
    return chart;
}

void PaintProcessChart(QPainter &painter, const QRectF &target, const ProcessChartSeries &series)
{
    // Laid out in the screen's logical pixels, then scaled onto the device: fonts keep their size on paper.
    const double scale = painter.device()->logicalDpiX() / 96.0;
    // Example: a 1200 dpi printer gives scale 12.5, so a target 2500 device units wide is laid out
    // as a 200-pixel chart and enlarged 12.5 times when rendered.
    const QSizeF logical = target.size() / scale;
    // The scene lives only for this call and deletes the chart when it goes out of scope, so each
    // call builds and discards a chart of its own.
    QGraphicsScene scene;
    QChart *chart = CreateProcessChart(series);
    scene.addItem(chart); // the scene owns the chart
    chart->setGeometry(QRectF(QPointF(0, 0), logical));
    scene.setSceneRect(QRectF(QPointF(0, 0), logical));
    painter.save();
    // Rendering maps the whole scene rect onto target, which supplies the scaling; save and
    // restore keep the caller's painter state.
    scene.render(&painter, target, scene.sceneRect());
    painter.restore();
}

TableWithChart::TableWithChart(const Sheet &sheet, const PrintSetup &setup, const ProcessChartSeries *chart)
    : m_sheet(sheet), m_setup(setup), m_chart(chart)
{
}

int TableWithChart::pageCount() const
{
    return Paginator(m_sheet, m_setup).pageCount() + (m_chart ? 1 : 0);
}

void TableWithChart::prepareDevice(QPagedPaintDevice &device) const
{
    // Only the table's page settings are applied, so the chart page shares the table's paper and
    // orientation.
    Paginator(m_sheet, m_setup).prepareDevice(device);
}

void TableWithChart::paintPage(QPainter &painter, int page) const
{
    const Paginator table(m_sheet, m_setup);
    // Indices below the table's count belong to the table; the one index after them is the chart
    // page, reachable only when m_chart is set because pageCount counts it only then.
    if (page < table.pageCount()) {
        table.paintPage(painter, page);
        return;
    }
    // The chart fills the paper inside the margins.
    const QRectF paper = m_setup.pageLayout().fullRect(QPageLayout::Millimeter);
    const auto &margins = m_setup.margins;
    // Margins are stored in tenths of a millimetre, hence the divisions by 10: a left margin of
    // 150 starts the chart 15 mm in.
    const QRectF mm(margins[PrintSetup::MarginLeft] / 10.0, margins[PrintSetup::MarginTop] / 10.0,
                    paper.width() - (margins[PrintSetup::MarginLeft] + margins[PrintSetup::MarginRight]) / 10.0,
                    paper.height() - (margins[PrintSetup::MarginTop] + margins[PrintSetup::MarginBottom]) / 10.0);
    // Device units per millimetre from the device's logical resolution, turning the millimetre
    // rectangle into painter coordinates.
    const double deviceMm = painter.device()->logicalDpiX() / 25.4;
    PaintProcessChart(painter,
                      QRectF(mm.left() * deviceMm, mm.top() * deviceMm, mm.width() * deviceMm, mm.height() * deviceMm),
                      *m_chart);
}

bool TableWithChart::paint(QPainter &painter, QPagedPaintDevice &device) const
{
    if (!painter.isActive())
        return false;
    const int pages = pageCount();
    for (int page = 0; page < pages; ++page) {
        // The device starts on its first page; newPage is called only between pages, and a refused
        // new page stops painting with false.
        if (page > 0 && !device.newPage())
            return false;
        paintPage(painter, page);
    }
    return true;
}

bool TableWithChart::writePdf(const QString &path, QString *error) const
{
    // The PDF is written into memory first so that MendPdfTextLayer can rework the finished bytes
    // before anything reaches the disk.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool ok = false;
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("korvath"));
        writer.setTitle(QFileInfo(path).completeBaseName());
        prepareDevice(writer);
        QPainter painter;
        ok = painter.begin(&writer) && paint(painter, writer);
        painter.end();
    }
    if (ok) {
        // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file
        // at path as it was.
        QSaveFile file(path);
        ok = file.open(QIODevice::WriteOnly) &&
             file.write(MendPdfTextLayer(buffer.data(), SheetPainter::fontFamily())) >= 0 && file.commit();
    }
    if (!ok && error)
        *error = QStringLiteral("无法写入文件：") + path;
    return ok;
}

QImage TableWithChart::image(int dpi) const
{
    const QSizeF paperMm = m_setup.pageLayout().fullRect(QPageLayout::Millimeter).size();
    // Page size in pixels: a 297 mm wide page at 150 dpi is qRound(297 * 150 / 25.4) = 1754
    // pixels.
    const QSize pageSize(qRound(paperMm.width() * dpi / 25.4), qRound(paperMm.height() * dpi / 25.4));
    const int pages = pageCount();
    QImage picture(pageSize.width(), pageSize.height() * pages, QImage::Format_RGB32);
    // Stored resolution: 150 dpi is qRound(150 / 0.0254) = 5906 dots per metre.
    picture.setDotsPerMeterX(qRound(dpi / 0.0254));
    picture.setDotsPerMeterY(qRound(dpi / 0.0254));
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int page = 0; page < pages; ++page) {
        painter.save();
        // Each page is painted at its own vertical offset in one tall picture; restore undoes the
        // offset before the separator, which is drawn in picture coordinates.
        painter.translate(0, page * pageSize.height());
        paintPage(painter, page);
        painter.restore();
        if (page > 0) {
            // A thin rule where one sheet of paper ends and the next begins.
            painter.setPen(QColor(0xc0, 0xc0, 0xc0));
            painter.drawLine(0, page * pageSize.height(), pageSize.width(), page * pageSize.height());
        }
    }
    return picture;
}

PrintSetup FittedProcessSetup(const Sheet &sheet, PrintSetup stored)
{
    // Orientation and these print flags are set here whatever was stored.
    stored.orientation = PrintSetup::Landscape;
    stored.printBackgrounds = true;
    stored.printBorders = true;
    stored.printGridLines = false;
    stored.printHeaders = false;
    // A scale other than 0 and 1 counts as chosen and is kept unfitted; 0, 1 or a negative value
    // lets the table be fitted.
    if (stored.scale > 0 && stored.scale != 1.0)
        return stored; // the user's own scale
    double width = 0;
    // Column 0 is left out of the width, and hidden columns take no room on paper.
    for (int c = 1; c < sheet.columnCount(); ++c)
        if (!sheet.isColumnHidden(c))
            width += sheet.columnWidth(c);
    const QRectF paper = stored.pageLayout().fullRect(QPageLayout::Millimeter);
    // Usable width in 96-dpi pixels: a 297 mm wide page with margins of 100 and 100 tenths leaves
    // 277 mm, about 1047 pixels.
    const double room =
        (paper.width() - (stored.margins[PrintSetup::MarginLeft] + stored.margins[PrintSetup::MarginRight]) / 10.0) *
        kPixelsPerMm;
    if (width > room && room > 0)
        stored.scale = std::floor(room / width * 100) / 100;
    return stored;
}

} // namespace kv
