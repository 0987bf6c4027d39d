/*
 * Runs a print dialog that sends one unit's report tables, or those of a whole division area, to
 * preview, the printer or a single PDF book. run() checks the chosen item and unit code and builds
 * the ordered list of units. For each unit, outputUnit() picks the tables with tablesOf() and
 * passes each to outputTable(). outputTable() fills the hidden cellMain workbook and then shows
 * it, prints it or appends its first sheet to the shared PdfBook. m_counts is reset at the start
 * of each run and counts units, empty reports and processed units for the closing summary.
 */
#include "reports/BatchPrintWindow.h"

#include "component/PrintSettings.h"
#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "reports/PdfBook.h"
#include "units/UnitPicker.h"
#include "widgets/FormIcon.h"

#include "ui_BatchPrintWindow.h"

#include <QCoreApplication>
#include <QDir>

namespace kv {

namespace {

// The unit code treated as "no unit chosen": it is never prefilled in txtDWBM, and run() refuses
// it in any letter case.
const QString kAdministrator = QStringLiteral("411001X");

// Indices into COMDYX, in the same order as items() lists its captions, so the current index can
// be switched on directly; All is index 0.
enum Item
{
    All,
    Cover,
    Basic,
    Rescue,
    Protection,
    Opinion,
    ProvinceSummary,
    CitySummary
};

// The summary of an office: province offices review first, city and county offices pass on.
UnitTable summaryOf(const QString &division)
{
    return DivisionPrefixLength(division) == 2 ? UnitTable::ProvinceSummary : UnitTable::CitySummary;
}

// Shows a warning box with a fixed caption; run() uses it for each refusal before a batch starts.
void warn(const QString &text)
{
    Interaction::instance()->message(MessageKind::Warning, QStringLiteral("提示"), text);
}

} // namespace

QStringList BatchPrintWindow::items()
{
    return {QStringLiteral("全部"),
            QStringLiteral("封面"),
            QStringLiteral("基本情况表"),
            QStringLiteral("Korvath抢救明细项目表"),
            QStringLiteral("Korvath保护明细项目表"),
            QStringLiteral("同级审核意见表"),
            QStringLiteral("Korvath抢救和保护补助费项目初审汇总表"),
            QStringLiteral("Korvath抢救和保护补助费项目市级转报汇总表")};
}

// m_ui is created before setupUi so the generated widgets exist for the whole constructor; each
// button is wired to a run mode, the unit picker or the page settings.
BatchPrintWindow::BatchPrintWindow(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::BatchPrintWindow>())
{
    m_ui->setupUi(this);
    SetFormIcon(this);
    // A stretch of 1 lets the status label take the free width of the status bar, where
    // outputTable() shows the caption of the table being filled.
    m_ui->SB->addWidget(m_ui->SB_panel1, 1);
    // cellMain is never shown; it only serves as the sheet each table is filled into before it is
    // previewed, printed or copied into the PDF book.
    m_ui->cellMain->hide();
    m_ui->COMDYX->addItems(items());
    m_ui->COMDYX->setCurrentIndex(All);
    // Any other session unit starts with its own code filled in, while the administrator has to
    // type or pick one.
    if (Session().CurrentUnitCode != kAdministrator)
        m_ui->txtDWBM->setText(Session().CurrentUnitCode);
    connect(m_ui->CMDDWBM, &QPushButton::clicked, this, [this] { chooseUnit(); });
    connect(m_ui->cmdYL, &QPushButton::clicked, this, [this] { run(Mode::Preview); });
    connect(m_ui->cmdDY, &QPushButton::clicked, this, [this] { run(Mode::Print); });
    connect(m_ui->cmdPDF, &QPushButton::clicked, this, [this] { run(Mode::Pdf); });
    connect(m_ui->cmdSZ, &QPushButton::clicked, this, [this] { settings(); });
    // Exit closes the dialog as accepted.
    connect(m_ui->cmdTC, &QPushButton::clicked, this, &QDialog::accept);
}

BatchPrintWindow::~BatchPrintWindow() = default;

void BatchPrintWindow::setUnit(const QString &code)
{
    m_ui->txtDWBM->setText(code);
}

void BatchPrintWindow::chooseUnit()
{
    UnitPicker picker(this);
    // The picker starts at the code already in the field; an empty code from an accepted picker
    // leaves the field unchanged.
    picker.setFlag(1);
    picker.setDWBM(m_ui->txtDWBM->text());
    if (Interaction::instance()->execModal(&picker) == QDialog::Accepted && !picker.getBM().isEmpty())
        m_ui->txtDWBM->setText(picker.getBM());
}

void BatchPrintWindow::settings()
{
    // The settings are edited on cellMain, the sheet every table is output through, so a change
    // applies to the following runs.
    ChangeSettings(*m_ui->cellMain);
}

// Returns the verb that run() splices into its questions and messages, so one text serves all
// three modes.
QString BatchPrintWindow::modeWord(Mode mode) const
{
    switch (mode) {
    case Mode::Preview:
        return QStringLiteral("预览");
    case Mode::Print:
        return QStringLiteral("打印");
    case Mode::Pdf:
        return QStringLiteral("转出");
    }
    // Reached only for a value outside the three enumerators.
    return QString();
}

QList<UnitTable> BatchPrintWindow::tablesOf(const QString &unit, const QString &division) const
{
    // For a unit that IsXUnit accepts, the chosen item is ignored: it always yields the one
    // summary that summaryOf() picks for its division.
    if (IsXUnit(unit))
        return {summaryOf(division)};
    // An index outside the eight items yields no tables, so outputUnit() outputs nothing for the
    // unit and still succeeds.
    switch (m_ui->COMDYX->currentIndex()) {
    case All:
        return UnitApplicationTables();
    case Cover:
        return {UnitTable::Cover};
    case Basic:
        return {UnitTable::BasicSituation};
    case Rescue:
        return {UnitTable::RescueDetail};
    case Protection:
        return {UnitTable::ProtectionDetail};
    case Opinion:
        return {UnitTable::Opinion};
    case ProvinceSummary:
        return {UnitTable::ProvinceSummary};
    case CitySummary:
        return {UnitTable::CitySummary};
    default:
        return {};
    }
}

bool BatchPrintWindow::hasProjects(const QString &unit) const
{
    // The inner "limit 1" stops at the first project row, so the count is 0 or 1 however many
    // projects the unit has in the current year's tblxm table.
    const QString sql = QStringLiteral("select count(*) from (select dwbm from %1 where dwbm = ? limit 1)")
                            .arg(YearTable(QStringLiteral("tblxm"), Session().CurrentYear));
    // A failed query falls back to 0, which counts the unit as having no projects.
    return QueryValue(sql, {unit}, Db::Main, 0).toInt() > 0;
}

// Fills one table for one unit and sends it to the chosen output; false only when the fill or the
// output fails.
bool BatchPrintWindow::outputTable(UnitTable table, const QString &unit, Mode mode, PdfBook *book,
                                   const QString &bookmark)
{
    const UnitTableInfo info = TableInfo(table);
    m_ui->SB_panel1->setText(info.caption);
    // Lets the status label repaint before the fill, which can hold the event loop for a while.
    QCoreApplication::processEvents();
    Workbook &workbook = *m_ui->cellMain->workbook();
    QString error;
    // The fill error is shown here, so callers only stop the batch.
    if (!FillUnitTable(workbook, table, unit, Session().CurrentYear, &error)) {
        ShowMessage(error, 0);
        return false;
    }
    // In PDF mode nothing is printed: the filled first sheet is copied into the book with the
    // saved page settings, turned to the table's own orientation.
    if (mode == Mode::Pdf) {
        PrintSetup setup;
        ApplySettings(setup);
        setup.orientation = info.orientation;
        return book->add(workbook.sheet(0), setup, bookmark);
    }
    return Output(*m_ui->cellMain, info.orientation, mode == Mode::Preview ? OutputPreview : OutputPrint, 0);
}

// Outputs every table of one unit in order, stopping at the first table that fails.
bool BatchPrintWindow::outputUnit(const QString &unit, const QString &division, Mode mode, PdfBook *book)
{
    const QList<UnitTable> tables = tablesOf(unit, division);
    const QString name = QueryValue(QStringLiteral("select dwmc from tbldw where dwbm = ?"), {unit}).toString();
    // The unit's PDF bookmark: its name followed by the code in full-width brackets, or the code
    // alone when tbldw has no name for it.
    const QString bookmark = name.isEmpty() ? unit : name + QStringLiteral("（") + unit + QStringLiteral("）");
    for (int i = 0; i < tables.size(); ++i) {
        // Only the first table carries the bookmark, so each unit appears once in the PDF outline.
        if (!outputTable(tables.at(i), unit, mode, book, i == 0 ? bookmark : QString()))
            return false;
        const bool more = i + 1 < tables.size();
        // Between previews the user may stop this unit; answering No still returns true, so run()
        // goes on to the next unit.
        if (mode == Mode::Preview && more && !AskYesNo(QStringLiteral("是否继续预览？")))
            break;
    }
    return true;
}

// Checks the choices, gathers the units, optionally opens a PDF book, then outputs the units in
// order until one fails.
bool BatchPrintWindow::run(Mode mode)
{
    // Counts are reset before any check, so lastCounts() after a refused run reads all zeros.
    m_counts = Counts();
    if (m_ui->COMDYX->currentIndex() < 0) {
        warn(QStringLiteral("请选择打印项"));
        return false;
    }
    const QString unit = m_ui->txtDWBM->text().trimmed();
    const QString word = modeWord(mode);
    if (unit.isEmpty() || unit.compare(kAdministrator, Qt::CaseInsensitive) == 0) {
        warn(QStringLiteral("请选择要") + word + QStringLiteral("的单位！"));
        return false;
    }
    // The unit's division code decides the summary table and, for a whole-area batch, the code
    // prefix that is searched.
    const QString division =
        QueryValue(QStringLiteral("select xzqhbm from tbldw where dwbm = ?"), {unit}).toString().trimmed();

    // The units of the batch, in the order of their divisions and codes.
    QList<std::pair<QString, QString>> units;
    // The whole area is covered only when IsXUnit accepts the unit, ChePrintAll is checked and the
    // unit has a division code; otherwise just the entered unit is output.
    const bool wholeArea = IsXUnit(unit) && m_ui->ChePrintAll->isChecked() && !division.isEmpty();
    if (wholeArea) {
        Recordset area;
        // For example, if DivisionPrefixLength gives 4 for division "123400", every unit whose
        // xzqhbm begins with "1234" is taken, and this includes the chosen unit itself.
        const int length = DivisionPrefixLength(division);
        // A failed query ends the run here without a message of its own.
        if (!OpenRecordset(area,
                           QStringLiteral("select dwbm, xzqhbm from tbldw where substr(xzqhbm, 1, ?) = ? "
                                          "order by xzqhbm, dwbm"),
                           {length, division.left(length)}))
            return false;
        for (area.moveFirst(); !area.eof(); area.moveNext())
            units.append({area.text(QStringLiteral("dwbm")), area.text(QStringLiteral("xzqhbm")).trimmed()});
        // The question gives the full number of units found, including those that will later count
        // as empty reports.
        const QString question = QStringLiteral("您目前正要") + word + QString::number(units.size()) +
                                 QStringLiteral("个单位的相关报表。\n提醒：一次") + word +
                                 QStringLiteral("多个单位的记录可能会很长时间.您是否继续") + word + QStringLiteral("?");
        if (!AskYesNo(question))
            return false;
    } else {
        units.append({unit, division});
    }

    // The book exists only in PDF mode; in the other modes a null pointer is passed down and never
    // used.
    std::unique_ptr<PdfBook> book;
    QString pdfPath;
    if (mode == Mode::Pdf) {
        // The OUTFILE folder is created first, so the suggested save path is in a folder that
        // exists.
        QDir().mkpath(HomePath(QStringLiteral("OUTFILE")));
        pdfPath = Interaction::instance()->saveFileName(QStringLiteral("选择文件"),
                                                        HomePath(QStringLiteral("OUTFILE/数据打印.pdf")),
                                                        QStringLiteral("PDF文件 (*.pdf)"));
        if (pdfPath.isEmpty())
            return false;
        // A name typed without the extension gets ".pdf" appended; "a.PDF" is kept as it is.
        if (!pdfPath.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            pdfPath += QStringLiteral(".pdf");
        book = std::make_unique<PdfBook>(pdfPath);
    }

    bool ok = true;
    // Units are taken in the order of the area query, that is by division code and then unit code.
    for (const auto &[code, unitDivision] : std::as_const(units)) {
        ++m_counts.units;
        // A single unit is output as asked; in a batch an ordinary unit without projects is an empty report.
        if (wholeArea && !IsXUnit(code) && !hasProjects(code)) {
            ++m_counts.empty;
            continue;
        }
        // The first failing unit ends the batch; the units already output stay printed or stay in
        // the book.
        if (!outputUnit(code, unitDivision, mode, book.get())) {
            ok = false;
            break;
        }
        ++m_counts.processed;
    }
    // The status label is cleared on every path that reaches the loop, whether the batch succeeded
    // or failed.
    m_ui->SB_panel1->clear();
    if (book) {
        QString error;
        // The book is finished even after a failure, but its error is shown only when nothing
        // failed before, so one failure gives one message.
        if (!book->finish(&error) && ok) {
            ShowMessage(error, 0);
            ok = false;
        }
    }
    // After a failure no summary follows; true still means the batch was started.
    if (!ok)
        return true;
    // Example: an area of 5 units, 2 of them without projects, gives 5, 2 and 3 in the summary.
    if (wholeArea || mode == Mode::Pdf) {
        ShowMessage(QStringLiteral("结果汇总：共有 %1 张单位相关报表,其中有 %2 张为空报表.其余的 %3 张已进行%4处理")
                        .arg(m_counts.units)
                        .arg(m_counts.empty)
                        .arg(m_counts.processed)
                        .arg(word),
                    1);
    } else if (mode == Mode::Print) {
        // A single-unit preview ends silently, and a single-unit print gets this notice.
        ShowMessage(QStringLiteral("1个单位的相关报表已发往打印机处理"), 1);
    }
    return true;
}

} // namespace kv
