/*
 * Base dialog of the report windows. setupReport keeps the form's controls, connects whichever
 * buttons exist to the actions here, and loads the year list; the subclass's fill() does the
 * actual filling. query() checks missingPrecondition(), disables the query button, and runs fill()
 * with a progress adapter for the bar. If the fill fails, it puts the cleared template back
 * through showTemplate() before showing the error. The chosen divisions or unit live in m_codes
 * and m_names, which choose() sets through setChoice(). Preview, print and Excel export act on the
 * workbook behind the sheet view, using the orientation the window set.
 */
#include "reports/ReportWindowBase.h"

#include "component/PrintSettings.h"
#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "reports/ProgressBarProgress.h"
#include "reports/UnitTableFill.h"
#include "units/DivisionPicker.h"
#include "units/UnitPicker.h"
#include "widgets/FormIcon.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace kv {

namespace {

const QString kExcelSuffix = QStringLiteral("xlsx");

// The export writes .xlsx content: a chosen name gets that extension ("表.xls" → "表.xlsx").
QString withExcelSuffix(const QString &path)
{
    // Examples: "表.XLSX" is returned unchanged, "out/表" becomes "out/表.xlsx", and "表.csv" becomes
    // "表.csv.xlsx", since only an .xls suffix is dropped.
    const QFileInfo file(path);
    if (file.suffix().compare(kExcelSuffix, Qt::CaseInsensitive) == 0)
        return path;
    const QString base = file.suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0
                             ? path.left(path.size() - file.suffix().size() - 1)
                             : path;
    return base + QLatin1Char('.') + kExcelSuffix;
}

// Looked up in the catalogue: probing the table itself would read it.
bool yearTablesExist(const QString &year)
{
    // An empty name from YearTable counts as a missing table, without running a statement.
    const QString table = YearTable(QStringLiteral("tblxm"), year);
    return !table.isEmpty() &&
           QueryValue(
               QStringLiteral("select count(*) from sqlite_master where type = 'table' and lower(name) = lower(?)"),
               {table}, Db::Main, 0)
                   .toInt() > 0;
}

} // namespace

ReportWindowBase::ReportWindowBase(QWidget *parent) : QDialog(parent) {}

ReportWindowBase::~ReportWindowBase() = default;

void ReportWindowBase::setupReport(const Controls &controls, Choice choice)
{
    Q_ASSERT(controls.sheet);
    m_controls = controls;
    m_choice = choice;
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // Null buttons are skipped, so a form may lack any of them.
    auto connectButton = [this](QAbstractButton *button, auto action) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, action);
    };
    connectButton(controls.choose, [this] { choose(); });
    connectButton(controls.query, [this] { query(); });
    connectButton(controls.colour, [this] { chooseColour(); });
    connectButton(controls.preview, [this] { preview(); });
    connectButton(controls.print, [this] { print(); });
    connectButton(controls.exportExcel, [this] { exportExcel(); });
    connectButton(controls.exit, [this] { accept(); });
    // Only unit windows refill when a year is picked; division windows wait for the query button.
    if (controls.years && choice == Choice::Unit)
        connect(controls.years, &QComboBox::activated, this, [this] { query(); });

    SetFormIcon(this);
    // This comes last because loadYears() reads m_controls.years, which is set above.
    loadYears();
}

Workbook &ReportWindowBase::workbook() const
{
    // Needs setupReport() to have run, because m_controls.sheet is null until then.
    return *m_controls.sheet->workbook();
}

void ReportWindowBase::setTitleCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void ReportWindowBase::setTitleCllName(const QString &templateName)
{
    m_templateName = templateName;
    showTemplate();
}

void ReportWindowBase::showTemplate()
{
    // The flag is cleared first because the sheet shows a template from here on, whether or not
    // the open succeeds.
    m_filled = false;
    // The result is not checked: a missing template leaves the emptied workbook, which is what the
    // sheet then shows.
    ReportTemplate::open(workbook(), m_templateName, m_style);
    for (int sheet = 0; sheet < workbook().sheetCount(); ++sheet)
        ClearPlaceholders(workbook(), sheet);
    // Formulas over cleared placeholders would still show the error their text gave them.
    workbook().recalculate();
    m_controls.sheet->refresh();
}

void ReportWindowBase::loadYears()
{
    QComboBox *years = m_controls.years;
    if (!years)
        return;
    years->clear();
    const QString current = Session().CurrentYear;
    Recordset listed;
    // Lists the years of tblnd up to the current year as numbers; a failed statement leaves the
    // list empty.
    if (OpenRecordset(listed, QStringLiteral("select dqnd from tblnd where dqnd <= ? order by dqnd"),
                      {current.toInt()})) {
        for (listed.moveFirst(); !listed.eof(); listed.moveNext()) {
            const QString year = listed.text(QStringLiteral("dqnd")).trimmed();
            // A year whose tables were never created (or were deleted) cannot be reported on.
            if (yearTablesExist(year))
                years->addItem(year);
        }
    }
    // If the current year was not added because its tables are missing, findText gives -1. The
    // list then has no selection, year() is empty, and missingPrecondition() asks for a year.
    years->setCurrentIndex(years->findText(current));
}

QString ReportWindowBase::year() const
{
    return m_controls.years ? m_controls.years->currentText() : Session().CurrentYear;
}

void ReportWindowBase::setChoice(const QString &codes, const QString &names)
{
    // An empty text gives an empty list rather than a list holding one empty entry.
    m_codes = codes.isEmpty() ? QStringList() : codes.split(QLatin1Char(','));
    m_names = names.isEmpty() ? QStringList() : names.split(QLatin1Char(','));
    if (m_controls.choice)
        m_controls.choice->setText(m_choice == Choice::Unit ? codes : m_names.join(QLatin1Char(',')));
}

void ReportWindowBase::choose()
{
    if (m_choice == Choice::Divisions) {
        DivisionPicker picker(this);
        picker.setFlag(1);
        // Cancelling, or confirming without a tick, keeps the divisions chosen before.
        if (Interaction::instance()->execModal(&picker) == QDialog::Accepted && !picker.getBM().isEmpty())
            setChoice(picker.getBM(), picker.getMC());
    } else if (m_choice == Choice::Unit) {
        UnitPicker picker(this);
        picker.setFlag(1);
        // The picker opens on the unit chosen before, if any.
        if (!m_codes.isEmpty())
            picker.setDWBM(m_codes.first());
        if (Interaction::instance()->execModal(&picker) != QDialog::Accepted || picker.getBM().isEmpty())
            return;
        setChoice(picker.getBM(), picker.getMC());
        // Another unit's table starts at the current report year.
        if (m_controls.years)
            m_controls.years->setCurrentIndex(m_controls.years->findText(Session().CurrentYear));
        // A unit choice refills at once; a division choice waits for the query button.
        query();
    }
}

QString ReportWindowBase::missingPrecondition() const
{
    if (m_controls.years && year().isEmpty())
        return QStringLiteral("请选择待查询年度");
    // A choice box emptied by hand counts as no choice even while m_codes still holds codes; a
    // window without the box relies on m_codes alone.
    const bool noText = m_controls.choice && m_controls.choice->text().trimmed().isEmpty();
    if (m_choice == Choice::Divisions && (noText || m_codes.isEmpty()))
        return QStringLiteral("请选择待查询行政区划");
    return QString();
}

void ReportWindowBase::setStatus(const QString &text)
{
    // A null text, such as the default busy or done text, leaves the status as it is.
    if (m_controls.status && !text.isNull())
        m_controls.status->setText(text);
}

bool ReportWindowBase::query()
{
    const QString missing = missingPrecondition();
    if (!missing.isEmpty()) {
        ShowMessage(missing, 0);
        return false;
    }
    // Disabled while filling, because processEvents below could otherwise deliver a second click.
    if (m_controls.query)
        m_controls.query->setEnabled(false);
    setStatus(m_busyText);
    // Lets the busy text and the disabled button paint before fill() blocks the event loop.
    QCoreApplication::processEvents();
    QString error;
    // Without a bar this is an empty ReportProgress, whose calls do nothing.
    const ReportProgress progress = m_controls.progress ? ProgressOfBar(m_controls.progress) : ReportProgress();
    m_filled = fill(progress, &error);
    if (!m_filled) {
        // What a failed fill left must not pass for a table: the template, without placeholders.
        showTemplate();
        if (error.isEmpty())
            error = QStringLiteral("报表查询无法执行");
    }
    m_controls.sheet->refresh();
    setStatus(m_filled ? m_doneText : error);
    if (m_controls.query)
        m_controls.query->setEnabled(true);
    // The message comes after the button is enabled again and the status shows the error.
    if (!m_filled)
        ShowMessage(error, 0);
    return m_filled;
}

void ReportWindowBase::chooseColour()
{
    // m_colourNumber selects the key under [cellColor]; this method only stores the chosen value.
    const QString key = QString::number(m_colourNumber);
    bool ok = false;
    const int stored = ReadMainIni(QStringLiteral("cellColor"), key).toInt(&ok);
    // A missing or unreadable stored value starts the picker at 0xFFFFFF; a negative result leaves
    // the setting unchanged.
    const int chosen = Interaction::instance()->chooseColour(ok ? stored : 0xFFFFFF);
    if (chosen < 0)
        return;
    WriteMainIni(QStringLiteral("cellColor"), key, QString::number(chosen));
}

bool ReportWindowBase::preview()
{
    // Only the current sheet is previewed and printed.
    return Output(*m_controls.sheet, m_orientation, OutputPreview, workbook().currentSheet());
}

bool ReportWindowBase::print()
{
    if (!Output(*m_controls.sheet, m_orientation, OutputPrint, workbook().currentSheet()))
        return false;
    ShowMessage(QStringLiteral("数据已发往打印机处理"), 1);
    return true;
}

bool ReportWindowBase::exportExcel()
{
    // OUTFILE is created so the save dialog can start in it.
    QDir().mkpath(HomePath(QStringLiteral("OUTFILE")));
    // Without a set name, the window caption plus ".xlsx" is used.
    const QString name = m_exportName.isEmpty() ? windowTitle() + QStringLiteral(".xlsx") : m_exportName;
    const QString chosen =
        Interaction::instance()->saveFileName(QStringLiteral("选择文件夹"), HomePath(QStringLiteral("OUTFILE/") + name),
                                              QStringLiteral("EXCEL文件 (*.xlsx)"));
    if (chosen.isEmpty())
        return false; // cancelled: no message
    ExcelExportOptions options;
    options.allSheets = m_exportAllSheets;
    // The workbook prints from a spreadsheet program as it prints here: paper, margins, orientation.
    PrintSetup page = m_controls.sheet->printSetup();
    ApplySettings(page);
    page.orientation = m_orientation;
    options.page = page;
    // Only a return value of 1 counts as success; the chosen name is forced to the .xlsx suffix
    // first.
    const bool ok = workbook().exportExcel(withExcelSuffix(chosen), options) == 1;
    ShowMessage(ok ? QStringLiteral("成功转出Excel文件") : QStringLiteral("转出Excel文件失败"), ok ? 1 : 0);
    return ok;
}

} // namespace kv
