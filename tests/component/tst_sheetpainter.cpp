#include "component/Paginator.h"
#include "component/SheetLayout.h"
#include "component/Workbook.h"
#include "reports/FontFitting.h"

#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;

namespace {

// The text layer of a PDF (or of one page), as a reader's search sees it: pdftotext in content order.
QString pdfText(const QString &pdf, int page = 0)
{
    QStringList arguments{QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments << pdf << QStringLiteral("-"));
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString withoutSpace(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// The painter's font measured here on its own: the family the sheets use at a 96 dpi device.
QFontMetricsF independentMetrics(double points)
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSizeF(points);
    return QFontMetricsF(font, &device);
}

PrintSetup a4(int orientation = PrintSetup::Portrait)
{
    PrintSetup setup;
    setup.orientation = orientation;
    return setup;
}

} // namespace

class SheetPainterTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writePdf(const Sheet &sheet, const PrintSetup &setup, const QString &name)
    {
        const QString out = m_dir.filePath(name);
        QString error;
        if (!Paginator(sheet, setup).writePdf(out, &error))
            qWarning() << error;
        return out;
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
    }

    // A number never prints with digits cut off: too wide for its cell it shows "###".
    void numberWiderThanItsCell_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("absent");
        QTest::newRow("wide enough") << 120 << "100,876,239"
                                     << "###";
        QTest::newRow("too narrow") << 50 << "###"
                                    << "876";
    }
    void numberWiderThanItsCell()
    {
        QFETCH(int, width);
        QFETCH(QString, shown);
        QFETCH(QString, absent);
        Sheet sheet(nullptr, 3, 3);
        CellFormat format;
        format.numberStyle = NumberStyle::Fixed;
        format.decimals = 0;
        format.thousands = true;
        sheet.setFormat(1, 1, format);
        sheet.setNumber(1, 1, 100876239);
        sheet.setText(2, 1, QStringLiteral("右邻"));
        sheet.setColumnWidth(1, width);
        const QString text = pdfText(writePdf(sheet, a4(), QStringLiteral("number.pdf")));
        QVERIFY2(text.contains(shown), qPrintable(text));
        QVERIFY2(!text.contains(absent), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("右邻")));
    }

    // A wrapped text that cannot fit its cell shows whole lines, the last one ending in "…".
    void textThatCannotFitEndsInEllipsis()
    {
        Sheet sheet(nullptr, 3, 3);
        CellFormat format;
        format.wrapText = true;
        format.fontSize = SmallestFittedSize;
        sheet.setFormat(1, 1, format);
        const QString text = QStringLiteral("第一段文字很长第二段文字也很长第三段文字还要长").repeated(6);
        sheet.setText(1, 1, text);
        sheet.merge(CellRange{1, 1, 1, 2}); // a block over two rows does not grow
        sheet.setColumnWidth(1, 40);
        const QString shown = withoutSpace(pdfText(writePdf(sheet, a4(), QStringLiteral("ellipsis.pdf"))));
        QVERIFY2(shown.endsWith(u'…'), qPrintable(shown));
        QVERIFY2(text.startsWith(shown.chopped(1)), qPrintable(shown));
        QVERIFY(shown.size() < text.size());
    }

    // A row holding wrapped text is as tall as its lines, whatever height the template gave it.
    void rowsGrowForWrappedText()
    {
        Sheet sheet(nullptr, 3, 4);
        CellFormat format;
        format.wrapText = true;
        sheet.setFormat(1, 2, format);
        const QString name = QStringLiteral("河南省郑州市金水区档案馆民国时期地籍档案"); // 20 characters
        sheet.setText(1, 2, name);
        sheet.setColumnWidth(1, 100);
        sheet.setRowHeight(2, 20);
        SheetLayout layout;
        layout.rebuild(sheet, false);
        const QFontMetricsF metrics = independentMetrics(10);
        const int perLine = int((100 - 4) / metrics.horizontalAdvance(QStringLiteral("档")));
        const int lines = (int(name.size()) + perLine - 1) / perLine;
        QVERIFY(lines >= 3);
        QVERIFY2(layout.rowHeight(2) >= lines * metrics.lineSpacing() - 1,
                 qPrintable(QString::number(layout.rowHeight(2))));
        QCOMPARE(layout.rowHeight(1), sheet.rowHeight(1)); // a row without wrapped text keeps its height
        QCOMPARE(withoutSpace(pdfText(writePdf(sheet, a4(), QStringLiteral("grown.pdf")))), name);
    }

    // The tables pick 10 pt for two lines of twelve characters in 100 × 36 px; the painter's font needs more
    // room, so fitting goes on down until the painted text fits.
    void fittingMeasuredAgainstThePaintersFont()
    {
        Workbook book;
        book.setColumnCount(3);
        book.setRowCount(3);
        const QString text = QStringLiteral("建国初期婚姻登记档案汇编");
        book.setCellText(1, 1, 0, text);
        book.sheet(0).setColumnWidth(1, 100);
        book.sheet(0).setRowHeight(1, 36);
        QCOMPARE(FittedFontSize(text, 10, 100, 36, true), 10.0);
        FitCellFont(book, 1, 1, 0, true);
        const double size = book.fontSize(1, 1, 0);
        QVERIFY2(size < 10 && size >= SmallestFittedSize, qPrintable(QString::number(size)));
        const QFontMetricsF metrics = independentMetrics(size);
        const QRectF needed = metrics.boundingRect(QRectF(0, 0, 96, 1000), Qt::TextWordWrap, text);
        QVERIFY2(needed.height() <= 36.5, qPrintable(QString::number(needed.height())));
        // Half a point more would not have fitted: the size is the largest that does.
        const QFontMetricsF larger = independentMetrics(size + 0.5);
        QVERIFY(larger.boundingRect(QRectF(0, 0, 96, 1000), Qt::TextWordWrap, text).height() > 36.5);
    }

    // A statistics table of realistic names over several pages: every character drawn is found by a search
    // of the PDF, totals print whole, and the continuation pages carry the headings and their page number.
    void statisticsPdfIsSearchable()
    {
        Sheet sheet(nullptr, 6, 4);
        sheet.setColumnWidth(1, 150);
        sheet.setColumnWidth(2, 150);
        for (int c = 3; c <= 5; ++c)
            sheet.setColumnWidth(c, 100);
        CellFormat wrap;
        wrap.wrapText = true;
        CellFormat amount;
        amount.numberStyle = NumberStyle::Fixed;
        amount.decimals = 0;
        amount.thousands = true;
        sheet.setText(1, 1, QStringLiteral("各单位清查项目数量统计表"));
        sheet.merge(CellRange{1, 1, 5, 1});
        const QStringList headings{QStringLiteral("单位名称"), QStringLiteral("项目名称"), QStringLiteral("档案总量"),
                                   QStringLiteral("应抢救数量"), QStringLiteral("已抢救数量")};
        for (int c = 0; c < headings.size(); ++c)
            sheet.setText(c + 1, 2, headings[c]);
        sheet.setHeadingRows(2, 2);
        const QStringList units{QStringLiteral("河南省郑州市金水区人民政府档案管理办公室"),
                                QStringLiteral("广西壮族自治区南宁市青秀区城市建设档案馆"),
                                QStringLiteral("内蒙古自治区呼和浩特市赛罕区目录中心档案室"),
                                QStringLiteral("新疆维吾尔自治区乌鲁木齐市天山区小学档案馆")};
        int row = 3;
        for (const QString &unit : units) {
            const int first = row;
            for (int item = 0; item < 12; ++item, ++row) {
                sheet.setFormat(1, row, wrap);
                sheet.setFormat(2, row, wrap);
                sheet.setText(1, row, unit);
                sheet.setText(2, row, QStringLiteral("民国时期土地房产登记档案项目第%1卷目录").arg(item + 10));
                for (int c = 3; c <= 5; ++c) {
                    sheet.setFormat(c, row, amount);
                    sheet.setNumber(c, row, 1234567 + item * 1000 + c);
                }
            }
            sheet.setText(2, row, QStringLiteral("小计"));
            for (int c = 3; c <= 5; ++c) {
                sheet.setFormat(c, row, amount);
                double sum = 0;
                for (int r = first; r < row; ++r)
                    sum += sheet.number(c, r);
                sheet.setNumber(c, row, sum);
            }
            ++row;
        }
        const QString out = writePdf(sheet, a4(PrintSetup::Landscape), QStringLiteral("statistics.pdf"));
        if (qEnvironmentVariableIsSet("KORVATH_KEEP_PDF"))
            QFile::copy(out, qEnvironmentVariable("KORVATH_KEEP_PDF"));
        const Paginator paginator(sheet, a4(PrintSetup::Landscape));
        QVERIFY(paginator.pageCount() >= 3);
        const QString all = withoutSpace(pdfText(out));
        for (const QString &word : {QStringLiteral("项目"), QStringLiteral("小计"), QStringLiteral("目录")})
            QVERIFY2(all.contains(word), qPrintable(word));
        for (const QString &unit : units)
            QVERIFY2(all.contains(unit), qPrintable(unit));
        QVERIFY2(all.contains(QStringLiteral("14,880,840")), "a unit total printed whole"); // 12 × 1234570 + 66000
        for (int page = 1; page <= paginator.pageCount(); ++page) {
            const QString text = withoutSpace(pdfText(out, page));
            QVERIFY2(text.contains(QStringLiteral("单位名称项目名称档案总量")), qPrintable(text.left(80)));
            QVERIFY(text.contains(QStringLiteral("第%1页共%2页").arg(page).arg(paginator.pageCount())));
        }
    }
};

QTEST_MAIN(SheetPainterTest)
#include "tst_sheetpainter.moc"
