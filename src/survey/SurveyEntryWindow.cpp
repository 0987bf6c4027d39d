/*
 * A filling unit edits its survey items in tblxm through the shared entry window, and the item
 * list can be exchanged with an Excel workbook. itemFields() defines the nine columns once, and
 * the window's own save, the Excel import and the export all use that one table. The workbook is
 * the window's m_cell. Export opens a template into it and writes the unit's items from row
 * FirstItemRow. Import reads the workbook, replaces the unit's items inside one database
 * transaction and keeps each item's year when its serial already existed.
 */
#include "survey/SurveyEntryWindow.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Numbers.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "widgets/FormIcon.h"

#include "ui_SurveyEntryWindow.h"

#include <QDir>
#include <QHash>
#include <QTreeWidget>

namespace kv {

namespace {

const QString kExcelFilter = QStringLiteral("EXCEL文件 (*.xlsx *.xls)");
const QString kUnit = QStringLiteral("dwbm");
const QString kFlag = QStringLiteral("qjbh");
const QString kSerial = QStringLiteral("xmls");
const QString kName = QStringLiteral("xmmc");
const QString kYear = QStringLiteral("nd");
// Every item this window writes or reads back carries this qjbh value, so it takes part in both
// the key and the Excel filters.
const QString kRescueFlag = QStringLiteral("0");

QString excelDefaultPath()
{
    // The OUTFILE folder is created first so the file dialog can start in it even on a fresh
    // installation.
    QDir().mkpath(HomePath(QStringLiteral("OUTFILE")));
    return HomePath(QStringLiteral("OUTFILE/Korvath数量统计表（EXCEL数据导入导出专用）.xlsx"));
}

// A quantity: a whole number typed through the "int" filter; the import names it by its column heading.
Field quantity(const char *column, const QString &caption, const QString &heading)
{
    // The import messages are built from the heading. For example, heading "总量" gives
    // "行数据的（档案数量）总量不许空" for an empty cell.
    const QString prefix = QStringLiteral("行数据的（档案数量）") + heading;
    return {.column = QLatin1String(column),
            .control = QStringLiteral("TXT") + QLatin1String(column),
            .caption = caption,
            .kind = FieldKind::Integer,
            .required = true,
            .keyFilter = {KeyFilter::Integer},
            .importMessages = FieldMessages{.empty = prefix + QStringLiteral("不许空"),
                                            .notNumber = prefix + QStringLiteral("请填写数字"),
                                            .notWhole = prefix + QStringLiteral("请填写整数")}};
}

// Funds in 10,000 yuan, shown with two decimals.
Field funds(const char *column, const QString &caption, const QString &importEmpty, const QString &importNotNumber)
{
    return {.column = QLatin1String(column),
            .control = QStringLiteral("TXT") + QLatin1String(column),
            .caption = caption,
            .kind = FieldKind::Decimal,
            .required = true,
            .decimals = 2,
            .keyFilter = {KeyFilter::Decimal},
            .importMessages = FieldMessages{.empty = importEmpty, .notNumber = importNotNumber}};
}

} // namespace

FieldTable SurveyEntryWindow::itemFields()
{
    // The window's own save uses this one text for both a non-whole serial and one outside the
    // 16-bit range. The import has its own four messages.
    const QString serialRange = QStringLiteral("项目流水请填写-32768至32767之间的整数");
    return {
        {.column = kSerial,
         .control = QStringLiteral("TXTXMLS"),
         .caption = QStringLiteral("项目流水"),
         .kind = FieldKind::Integer,
         .required = true,
         .minimum = -32768,
         .maximum = 32767,
         .messages = {.notWhole = serialRange, .outOfRange = serialRange},
         .importMessages = FieldMessages{.empty = QStringLiteral("行数据请填写序号"),
                                         .notNumber = QStringLiteral("行数据的序号请填写数字"),
                                         .notWhole = QStringLiteral("行数据的序号请填写整数"),
                                         .outOfRange = QStringLiteral("行数据的序号请填写-32768至32767之间的整数")}},
        // The import takes the name as it stands.
        {.column = kName,
         .control = QStringLiteral("TXTXMMC"),
         .caption = QStringLiteral("项目名称"),
         .required = true},
        quantity("DAZL", QStringLiteral("档案总量"), QStringLiteral("总量")),
        quantity("YNQJSL", QStringLiteral("应抢救数量"), QStringLiteral("应抢救")),
        quantity("YIQJSL", QStringLiteral("已抢救数量"), QStringLiteral("已抢救")),
        quantity("DQJSL", QStringLiteral("待抢救数量"), QStringLiteral("待抢救")),
        funds("ZYSBJF", QStringLiteral("已投入资金（中央）"), QStringLiteral("行数据的（已投入资金）中央财政不许空"),
              QStringLiteral("行数据的（已投入资金）中央财政请填写数字")),
        funds("SJSBJF", QStringLiteral("已投入资金（省级）"), QStringLiteral("行数据的(已投入资金)省级财政不许空"),
              QStringLiteral("行数据的（已投入资金)省级财政请填写数字")),
        funds("QTJF", QStringLiteral("已投入资金（其他）"), QStringLiteral("行数据的（已投入资金）其他不许空"),
              QStringLiteral("行数据的（已投入资金）其他请填写数字")),
    };
}

SurveyEntryWindow::SurveyEntryWindow(QWidget *parent)
    : EntryWindowBase(parent), m_ui(std::make_unique<Ui::SurveyEntryWindow>())
{
    m_ui->setupUi(this);
    m_ui->SB->addWidget(m_ui->SB_panel1, 1);
    m_cell = new Workbook(this);
    m_cell->setObjectName(QStringLiteral("cellMain"));
    SetFormIcon(this);
    m_ui->txtDWBM->setText(Session().CurrentUnitCode);
    m_ui->TXTQJBH->setText(kRescueFlag);

    // The table is built once and passed both to the entry set-up and to the record store, so
    // form, validation and storage share the same column order.
    const FieldTable fields = itemFields();
    Texts texts;
    texts.root = QStringLiteral("已填项目");
    setUpEntry(fields,
               RecordStore::forFields(Db::Survey, QStringLiteral("tblxm"), {kUnit, kFlag, kSerial}, fields,
                                      {kUnit, kFlag, kYear}),
               texts);
    // Only a new or changed serial can collide with another item.
    validator().addCheck(
        kSerial,
        [this](const FieldTexts &texts) {
            return isDuplicate(texts) ? QStringLiteral("项目编号重复,请重新填写") : QString();
        },
        QString());
    // The Excel buttons are wired by hand, in addition to whatever the entry base class connects.
    connect(m_ui->cmdExcelIN, &QPushButton::clicked, this, &SurveyEntryWindow::importExcel);
    connect(m_ui->CMDEXCELOUT, &QPushButton::clicked, this, &SurveyEntryWindow::exportExcel);
}

SurveyEntryWindow::~SurveyEntryWindow() = default;

int SurveyEntryWindow::LoadedSerial() const
{
    // The store's key is {unit, flag, serial}, so index 2 of the loaded key is the serial. Without
    // a loaded key, the result is -1.
    return loadedKey() ? loadedKey()->value(2).toInt() : -1;
}

void SurveyEntryWindow::fillTree(QTreeWidgetItem *root)
{
    QList<Record> items;
    // The tree lists every item of the current unit, whatever its flag. If the select fails, the
    // root is left without children.
    if (!store().select({{kUnit, Session().CurrentUnitCode}}, &items, {kSerial}))
        return;
    for (const Record &item : std::as_const(items)) {
        QTreeWidgetItem *node = addRecordNode(root, item.value(kName).toString(), store().keyOf(item));
        node->setToolTip(0, QStringLiteral("项目编码：") + item.value(kSerial).toString());
    }
}

void SurveyEntryWindow::completeRecord(Record &record) const
{
    // New items take unit, flag and year from the session. CurrentYear.toInt() gives 0 if the
    // session year is not a number.
    if (AddMode()) {
        record.set(kUnit, Session().CurrentUnitCode);
        record.set(kFlag, kRescueFlag);
        record.set(kYear, Session().CurrentYear.toInt());
        return;
    }
    // A modified item stays the item of its unit and flag; its year is not changed.
    record.set(kUnit, loadedKey()->value(0));
    // The key values come from loadedKey(), so this branch needs a loaded item.
    record.set(kFlag, loadedKey()->value(1));
}

QString SurveyEntryWindow::describeRecord() const
{
    return loadedRecord().value(kSerial).toString() + QLatin1Char(' ') + loadedRecord().value(kName).toString();
}

bool SurveyEntryWindow::isDuplicate(const FieldTexts &texts) const
{
    // An unparseable serial is not reported here, because the field's number checks already
    // produce that message.
    const std::optional<qint64> serial = ParseWholeNumber(texts.text(kSerial).trimmed());
    // Keeping the loaded item's own serial while editing is not a collision. For example, editing
    // item 12 and leaving the serial at 12 passes.
    if (!serial || *serial == LoadedSerial())
        return false;
    // The key is built in the store's key order: unit, the rescue flag, then the typed serial.
    return store().exists(RecordKey({Session().CurrentUnitCode, kRescueFlag, *serial}));
}

bool SurveyEntryWindow::writeItemsToWorkbook(Workbook &book)
{
    // The template is read from the installation's cll folder. If it cannot be opened, the export
    // fails before any data is read.
    if (!book.open(HomePath(QStringLiteral("cll/") + excelTemplateName())))
        return false;
    book.setShowSheetTabs(false);
    book.setShowGridLines(false, 0);
    book.setShowPageBreaks(false, 0);
    QList<Record> items;
    // Unlike the tree, the export takes only the unit's items with the rescue flag.
    if (!store().select({{kUnit, Session().CurrentUnitCode}, {kFlag, kRescueFlag}}, &items, {kSerial}))
        return false;
    const FieldTable &table = fields();
    int row = FirstItemRow;
    for (const Record &item : std::as_const(items)) {
        // The sheet is grown one row at a time whenever the items run past the template's rows.
        if (row >= book.rowCount(0))
            book.setRowCount(row + 1, 0);
        for (int c = 0; c < table.size(); ++c)
            book.setCellText(c + 1, row, 0, FieldTable::plainText(item.value(table.at(c).column)));
        ++row;
    }
    // Grid lines are drawn only when at least one item was written. They cover columns 1 to 9 and
    // rows FirstItemRow to the last written row.
    if (row > FirstItemRow)
        book.drawGridLines(1, FirstItemRow, table.size(), row - 1, 5, 2, -1, 0);
    return true;
}

bool SurveyEntryWindow::exportExcel()
{
    const QString path =
        Interaction::instance()->saveFileName(QStringLiteral("选择文件夹"), excelDefaultPath(), kExcelFilter);
    if (path.isEmpty())
        return false;
    // Resetting before and after keeps an earlier import or export from leaking into this file,
    // and leaves m_cell empty afterwards.
    m_cell->reset();
    // The workbook's export is checked against 1 as its success value. A failed template or select
    // skips the export.
    const bool ok = writeItemsToWorkbook(*m_cell) && m_cell->exportExcel(path) == 1;
    m_cell->reset();
    ShowMessage(ok ? QStringLiteral("成功转出Excel文件") : QStringLiteral("转出Excel文件失败"), ok ? 1 : 0);
    return ok;
}

// Checks and inserts the workbook's item rows with the same field table and messages as the window's own save;
// the first failing row gives `message` and stops. An item whose serial the unit had before keeps its year.
bool SurveyEntryWindow::importRows(Workbook &book, QString *message)
{
    const QString unit = Session().CurrentUnitCode;
    QList<Record> before;
    // The existing items are read before the delete, because the delete removes the only record of
    // their years.
    if (!store().select({{kUnit, unit}, {kFlag, kRescueFlag}}, &before))
        return false;
    QHash<qint64, QVariant> yearOfSerial;
    for (const Record &item : std::as_const(before)) {
        // Only non-null years are remembered, so an item that had no year gets the session year
        // when re-imported.
        if (!item.value(kYear).isNull())
            yearOfSerial.insert(item.value(kSerial).toLongLong(), item.value(kYear));
    }
    // All of the unit's rescue-flag items are deleted, and the workbook rows replace them. The
    // caller's transaction restores them if any later row fails.
    if (!ExecuteSql(QStringLiteral("delete from tblxm where dwbm=? and qjbh=?"), {unit, kRescueFlag}, Db::Survey))
        return false;

    const FieldTable &table = fields();
    QHash<qint64, int> rowOfSerial;
    // The scan runs to the sheet's row count, starting at FirstItemRow (3).
    for (int r = FirstItemRow; r < book.rowCount(0); ++r) {
        QStringList cells;
        for (int c = 0; c < table.size(); ++c)
            cells << book.cellText(c + 1, r, 0).trimmed();
        if (cells.join(QString()).isEmpty())
            continue; // a blank line left in the workbook carries no item
        // Hyphens are stripped from the serial and written back into the cell before validation.
        // For example, "-12" becomes "12" and "1-2" becomes "12".
        cells[0].remove(QLatin1Char('-'));
        book.setCellText(1, r, 0, cells[0]);
        const QString prefix = QStringLiteral("Excel导入文件中第") + QString::number(r);
        FieldTexts texts;
        for (int c = 0; c < table.size(); ++c)
            texts.set(table.at(c).column, cells.at(c));
        // The import message set is used, and the row prefix is placed before the failure text.
        // The comma expression sets *message and then returns false.
        if (const std::optional<ValidationFailure> failure = validator().validate(texts, MessageSet::Import))
            return *message = prefix + failure->message, false;
        // The dereference relies on the validation above having accepted the serial as a whole
        // number.
        const qint64 serial = *ParseWholeNumber(cells.at(0));
        // Duplicates are caught within the workbook. For example, serial 7 on rows 4 and 9 fails
        // at row 9 with "…第9行数据的序号与第4行重复".
        if (rowOfSerial.contains(serial))
            return *message = prefix + QStringLiteral("行数据的序号与第") + QString::number(rowOfSerial.value(serial)) +
                              QStringLiteral("行重复"),
                   false;
        rowOfSerial.insert(serial, r);
        Record item;
        for (int c = 0; c < table.size(); ++c)
            item.set(table.at(c).column, table.storedValue(c, cells.at(c)));
        item.set(kUnit, unit);
        item.set(kFlag, kRescueFlag);
        // A serial the unit had before keeps its old year. For example, serial 5 stored with year
        // 2 stays year 2, while a new serial gets the session year.
        item.set(kYear, yearOfSerial.value(serial, Session().CurrentYear.toInt()));
        if (!store().insert(item))
            return false;
    }
    return true;
}

bool SurveyEntryWindow::importExcel()
{
    const QString path =
        Interaction::instance()->openFileName(QStringLiteral("选择文件夹"), excelDefaultPath(), kExcelFilter);
    if (path.isEmpty())
        return false;
    // The user must agree to overwrite before anything is read or deleted.
    if (!AskYesNo(QStringLiteral("转入Excel数据将覆盖原始数据,是否继续?")))
        return false;
    // The whole import is one transaction: any failure leaves the unit's items as they were.
    Transaction tx(Db::Survey);
    QString message = QStringLiteral("转入Excel文件失败");
    // The steps run left to right and stop at the first failure. A transaction that did not start,
    // a workbook that would not load, a bad row or a failed commit all land in the error branch.
    // The message stays the generic one unless importRows supplied a row's message.
    bool ok = tx.isActive() && m_cell->importExcel(path) == 1 && importRows(*m_cell, &message) && tx.commit();
    m_cell->reset();
    if (!ok) {
        // The rollback undoes the delete and any rows inserted before the failure.
        tx.rollback();
        ShowMessage(message, 0);
        return false;
    }
    ShowMessage(QStringLiteral("成功转入Excel文件数据"), 1);
    // The tree is refreshed so it shows the imported items, without selecting one.
    showListWithoutSelection();
    return true;
}

} // namespace kv
