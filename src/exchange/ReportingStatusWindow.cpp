/*
 * Shows, in a one-sheet workbook, the reporting status CollectionLog gives for the units below the
 * logged-in unit, for the package kind and year chosen in two combo boxes. Each change of either
 * box rebuilds the whole grid through showStatus(): a wrapped header row, then one row per unit
 * with its last package's time, file and rows per sheet label, with a tinted row for a unit never
 * reported. The summary label counts reported and unreported units, and exportExcel() writes the
 * current grid to a file.
 */
#include "exchange/ReportingStatusWindow.h"

#include "component/CellFormat.h"
#include "component/Sheet.h"
#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "exchange/CollectionLog.h"
#include "widgets/FormIcon.h"

#include "ui_ReportingStatusWindow.h"

#include <QDir>

namespace kv {

namespace {

// Rows of units without any package, and of the header.
const QRgb kMissingColour = qRgb(255, 199, 206);
const QRgb kHeaderColour = qRgb(200, 221, 246);

// The years listed in tblnd, ascending; empty when the query cannot be opened.
QStringList reportYears()
{
    QStringList years;
    Recordset rs;
    if (OpenRecordset(rs, QStringLiteral("select dqnd from tblnd order by dqnd"))) {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            years << rs.text(QStringLiteral("dqnd"));
    }
    return years;
}

// The rows a package brought per status column; history sheets of an upward package add up in the last column.
QList<int> rowsPerColumn(const CollectionLogEntry &entry, const QStringList &labels)
{
    // One counter per label, all starting at zero, so a package without a given sheet shows 0 in
    // that column.
    QList<int> rows(labels.size(), 0);
    for (const TableMergeResult &t : entry.tables) {
        int column = int(labels.indexOf(t.label));
        // A table whose label is not in the list is counted in the last column: with labels A, B,
        // C and tables A (3 inserted), X (2 updated) and Y (1 inserted), the result is 3, 0, 3.
        if (column < 0)
            column = int(labels.size()) - 1;
        rows[column] += t.inserted + t.updated;
    }
    return rows;
}

} // namespace

ReportingStatusWindow::ReportingStatusWindow(PackageKind kind, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ReportingStatusWindow>()), m_grid(std::make_unique<Workbook>())
{
    m_ui->setupUi(this);
    SetFormIcon(this);
    m_ui->CellMain->setWorkbook(m_grid.get());
    // Index 0 is upward and index 1 is survey, the same mapping chosenKind() reads back.
    m_ui->cmbLX->setCurrentIndex(kind == PackageKind::Upward ? 0 : 1);
    const QStringList years = reportYears();
    m_ui->cmbNF->addItems(years);
    const QString current = Session().CurrentYear;
    // The session year is added when tblnd lacks it, so the box can still select it.
    if (!current.isEmpty() && !years.contains(current))
        m_ui->cmbNF->addItem(current);
    m_ui->cmbNF->setCurrentText(current);
    connect(m_ui->cmbLX, &QComboBox::currentIndexChanged, this, [this] { showStatus(); });
    connect(m_ui->cmbNF, &QComboBox::currentIndexChanged, this, [this] { showStatus(); });
    connect(m_ui->CMDEXCELOUT, &QPushButton::clicked, this, &ReportingStatusWindow::exportExcel);
    connect(m_ui->CMDTC, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the grid once here; every later fill comes from the two combo signals.
    showStatus();
}

ReportingStatusWindow::~ReportingStatusWindow() = default;

PackageKind ReportingStatusWindow::chosenKind() const
{
    return m_ui->cmbLX->currentIndex() == 1 ? PackageKind::Survey : PackageKind::Upward;
}

bool ReportingStatusWindow::showStatus()
{
    const PackageKind kind = chosenKind();
    const QString year = m_ui->cmbNF->currentText();
    m_ui->cmbNF->setEnabled(kind == PackageKind::Upward); // survey packages carry no year
    bool ok = true;
    const QList<UnitReportingStatus> units = CollectionLog::reportingStatus(Session().CurrentUnitCode, kind, year, &ok);
    const QStringList labels = CollectionLog::tableLabels(kind);
    // Columns run from ColCode through ColFirstTable plus one per label: with 6 labels lastColumn
    // is 6 + 6 - 1 = 11, and with none the grid ends at ColFile (5).
    const int lastColumn = ColFirstTable + int(labels.size()) - 1;
    // With no units lastRow is 2 + 0 - 1 = 1, the header row, so the grid still holds the header;
    // row and column counts are one past the last index used, and nothing is written to row or
    // column 0.
    const int lastRow = kFirstRow + int(units.size()) - 1;

    // Clears the previous kind and year before the sizes are set again.
    m_grid->reset();
    m_grid->setColumnCount(lastColumn + 1, 0);
    m_grid->setRowCount(qMax(lastRow, kHeaderRow) + 1, 0);
    const QStringList header =
        QStringList{QStringLiteral("单位编码"), QStringLiteral("单位名称"), QStringLiteral("上级单位"),
                    QStringLiteral("最后收集时间"), QStringLiteral("上报文件")} +
        labels;
    // Cell colour calls take the int that paletteIndex returns for the RGB value, not the RGB
    // value itself.
    const int headerColour = m_grid->paletteIndex(kHeaderColour);
    // Long sheet labels wrap in a two-line header, so that every column fits the screen.
    for (int c = 0; c < header.size(); ++c) {
        m_grid->setCellText(ColCode + c, kHeaderRow, 0, header.at(c));
        m_grid->sheet(0).setAlignment(ColCode + c, kHeaderRow, HorizontalAlignment::Center, VerticalAlignment::Center,
                                      true);
        m_grid->setCellBackColour(ColCode + c, kHeaderRow, 0, headerColour);
    }
    m_grid->sheet(0).setRowHeight(kHeaderRow, 56);
    const int missingColour = m_grid->paletteIndex(kMissingColour);
    int reported = 0;
    for (int i = 0; i < units.size(); ++i) {
        const UnitReportingStatus &u = units.at(i);
        const int row = kFirstRow + i;
        m_grid->setCellText(ColCode, row, 0, u.unitCode);
        // Level 2 units get two full-width spaces before the name, so they show indented.
        m_grid->setCellText(ColName, row, 0, (u.level == 2 ? QStringLiteral("　　") : QString()) + u.unitName);
        m_grid->setCellText(ColUpper, row, 0, u.upperUnitCode);
        // An unreported unit gets only the time-column mark and the tint across every column, with
        // no file or counts.
        if (!u.reported) {
            m_grid->setCellText(ColTime, row, 0, QStringLiteral("未上报"));
            for (int c = ColCode; c <= lastColumn; ++c)
                m_grid->setCellBackColour(c, row, 0, missingColour);
            continue;
        }
        ++reported;
        m_grid->setCellText(ColTime, row, 0, u.last.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        m_grid->setCellText(ColFile, row, 0, u.last.fileName);
        const QList<int> rows = rowsPerColumn(u.last, labels);
        for (int c = 0; c < rows.size(); ++c) {
            m_grid->setCellDouble(ColFirstTable + c, row, 0, rows.at(c));
            m_grid->setCellAlign(ColFirstTable + c, row, 0, 4);
        }
    }
    m_grid->drawGridLines(ColCode, kHeaderRow, lastColumn, qMax(lastRow, kHeaderRow), 5, 1, -1, 0);
    // Widths for the five fixed columns ColCode through ColFile; each sheet column after them gets
    // 52.
    const QList<int> widths = {80, 150, 75, 130, 100};
    for (int c = 0; c < widths.size(); ++c)
        m_grid->sheet(0).setColumnWidth(ColCode + c, widths.at(c));
    for (int c = ColFirstTable; c <= lastColumn; ++c)
        m_grid->sheet(0).setColumnWidth(c, 52);
    m_grid->setShowSheetTabs(false);
    m_grid->setSheetLabel(0, QStringLiteral("上报情况"));
    m_ui->CellMain->refresh();
    // Unreported is the total minus reported: 12 units with 9 reported read 12, 9 and 3.
    m_ui->lblHZ->setText(QStringLiteral("下级单位%1个，已上报%2个，未上报%3个")
                             .arg(units.size())
                             .arg(reported)
                             .arg(units.size() - reported));
    // The grid is still drawn from whatever reportingStatus returned before the failure message
    // shows.
    if (!ok)
        ShowMessage(QStringLiteral("上报情况查询无法执行"), 0);
    return ok;
}

bool ReportingStatusWindow::exportExcel()
{
    // The OUTFILE folder is created first, so the default path offered in the dialog exists.
    QDir().mkpath(HomePath(QStringLiteral("OUTFILE")));
    const QString path = Interaction::instance()->saveFileName(QStringLiteral("选择文件夹"),
                                                               HomePath(QStringLiteral("OUTFILE/上报情况.xlsx")),
                                                               QStringLiteral("EXCEL文件 (*.xlsx *.xls)"));
    // A cancelled dialog returns false without a message.
    if (path.isEmpty())
        return false;
    // Only a return value of 1 from the workbook's export counts as success.
    const bool ok = m_grid->exportExcel(path) == 1;
    ShowMessage(ok ? QStringLiteral("成功转出Excel文件") : QStringLiteral("转出Excel文件失败"), ok ? 1 : 0);
    return ok;
}

} // namespace kv
