#include "survey/SurveyEntryWindow.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "widgets/FormIcon.h"
#include "widgets/KeyFilters.h"

#include "ui_SurveyEntryWindow.h"

#include <QDir>
#include <QHash>

namespace kv {

namespace {

constexpr int UnitRole = Qt::UserRole;
constexpr int FlagRole = Qt::UserRole + 1;
constexpr int SerialRole = Qt::UserRole + 2;
constexpr int KeyRole = Qt::UserRole + 3; // "a00" for the root, else nodeKey()

const QString kExcelFilter = QStringLiteral("EXCEL文件 (*.xlsx *.xls)");

QString excelDefaultPath()
{
    QDir().mkpath(HomePath(QStringLiteral("OUTFILE")));
    return HomePath(QStringLiteral("OUTFILE/Korvath数量统计表（EXCEL数据导入导出专用）.xlsx"));
}

bool isNumber(const QString &text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

// Whole quantities are stored as integers; anything else keeps its decimals.
QVariant numberValue(const QString &text)
{
    const double value = text.toDouble();
    if (value == double(qint64(value)))
        return QVariant(qint64(value));
    return QVariant(value);
}

QString nodeKey(const QString &unit, const QString &flag, const QString &serial)
{
    return QStringLiteral("a") + unit + flag + serial;
}

QString fundText(const QVariant &value)
{
    return value.isNull() ? QString() : QString::number(value.toDouble(), 'f', 2);
}

QString plainText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return FormatGeneralNumber(value.toDouble());
    return value.toString();
}

} // namespace

bool ParseItemSerial(const QString &text, qint16 *serial)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || value != double(qint64(value)) || value < -32768 || value > 32767)
        return false;
    if (serial)
        *serial = qint16(value);
    return true;
}

SurveyEntryWindow::SurveyEntryWindow(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::SurveyEntryWindow>())
{
    m_ui->setupUi(this);
    m_ui->SB->addWidget(m_ui->SB_panel1, 1);
    m_cell = new Workbook(this);
    m_cell->setObjectName(QStringLiteral("cellMain"));
    setUpFields();
    connectCommands();

    // Load.
    SetFormIcon(this);
    m_ui->txtDWBM->setText(Session().CurrentUnitCode);
    m_ui->TXTQJBH->setText(QStringLiteral("0"));
    clearFields();
    buildTree();
    lockFields(true);
    m_addMode = false;
    m_ui->CMDBC->setEnabled(false);
    m_ui->CMDXG->setEnabled(false);
    m_ui->CMDSC->setEnabled(false);
}

SurveyEntryWindow::~SurveyEntryWindow() = default;

void SurveyEntryWindow::setUpFields()
{
    struct QuantityField
    {
        QLineEdit *edit;
        const char *column;
        QString caption;
        bool fund;
    };
    const QList<QuantityField> quantities = {
        {m_ui->TXTDAZL, "DAZL", QStringLiteral("档案总量"), false},
        {m_ui->TXTYNQJSL, "YNQJSL", QStringLiteral("应抢救数量"), false},
        {m_ui->TXTYIQJSL, "YIQJSL", QStringLiteral("已抢救数量"), false},
        {m_ui->TXTDQJSL, "DQJSL", QStringLiteral("待抢救数量"), false},
        {m_ui->TXTZYSBJF, "ZYSBJF", QStringLiteral("已投入资金（中央）"), true},
        {m_ui->TXTSJSBJF, "SJSBJF", QStringLiteral("已投入资金（省级）"), true},
        {m_ui->TXTQTJF, "QTJF", QStringLiteral("已投入资金（其他）"), true},
    };
    for (const QuantityField &field : quantities) {
        m_fields.append({field.edit, QLatin1String(field.column), field.caption});
        InstallNumericFilter(field.edit, field.fund ? QStringLiteral("dbl") : QStringLiteral("int"));
    }
    for (QLineEdit *edit : {m_ui->TXTXMLS, m_ui->TXTXMMC})
        InstallFieldNavigation(edit, QStringLiteral("Y"));
    for (const Field &field : m_fields)
        InstallFieldNavigation(field.edit, QStringLiteral("Y"));
}

void SurveyEntryWindow::connectCommands()
{
    connect(m_ui->CMDZJ, &QPushButton::clicked, this, &SurveyEntryWindow::add);
    connect(m_ui->CMDXG, &QPushButton::clicked, this, &SurveyEntryWindow::modify);
    connect(m_ui->CMDBC, &QPushButton::clicked, this, &SurveyEntryWindow::save);
    connect(m_ui->CMDSC, &QPushButton::clicked, this, &SurveyEntryWindow::remove);
    connect(m_ui->cmdExcelIN, &QPushButton::clicked, this, &SurveyEntryWindow::importExcel);
    connect(m_ui->CMDEXCELOUT, &QPushButton::clicked, this, &SurveyEntryWindow::exportExcel);
    connect(m_ui->CMDTC, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->TreeMain, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { selectNode(item); });
}

void SurveyEntryWindow::buildTree()
{
    m_ui->TreeMain->clear();
    auto *root = new QTreeWidgetItem(QStringList{QStringLiteral("已填项目")});
    root->setData(0, KeyRole, QStringLiteral("a00"));
    m_ui->TreeMain->addTopLevelItem(root);
    Recordset rs;
    if (OpenRecordset(rs, QStringLiteral("select * from tblxm where dwbm=? order by xmls"), {Session().CurrentUnitCode},
                      Db::Survey)) {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            auto *item = new QTreeWidgetItem(QStringList{rs.text(QStringLiteral("xmmc"))});
            item->setData(0, UnitRole, rs.text(QStringLiteral("dwbm")));
            item->setData(0, FlagRole, rs.text(QStringLiteral("qjbh")));
            item->setData(0, SerialRole, rs.value(QStringLiteral("xmls")).toInt());
            item->setData(0, KeyRole,
                          nodeKey(rs.text(QStringLiteral("dwbm")), rs.text(QStringLiteral("qjbh")),
                                  rs.text(QStringLiteral("xmls"))));
            item->setToolTip(0, QStringLiteral("项目编码：") + rs.text(QStringLiteral("xmls")));
            root->addChild(item);
        }
    }
    root->setExpanded(true);
    if (root->childCount() > 0)
        m_ui->TreeMain->scrollToItem(root->child(0));
}

QTreeWidgetItem *SurveyEntryWindow::findNode(const QString &key) const
{
    QTreeWidgetItem *root = m_ui->TreeMain->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        if (root->child(i)->data(0, KeyRole).toString() == key)
            return root->child(i);
    }
    return nullptr;
}

QString SurveyEntryWindow::selectedKey() const
{
    QTreeWidgetItem *item = m_ui->TreeMain->currentItem();
    return item && item->parent() ? item->data(0, KeyRole).toString() : QString();
}

void SurveyEntryWindow::clearFields()
{
    m_ui->TXTXMLS->clear();
    m_ui->TXTXMMC->clear();
    for (const Field &field : m_fields)
        field.edit->clear();
}

void SurveyEntryWindow::lockFields(bool locked)
{
    m_editMode = !locked;
    m_ui->TXTXMLS->setReadOnly(locked);
    m_ui->TXTXMMC->setReadOnly(locked);
    for (const Field &field : m_fields)
        field.edit->setReadOnly(locked);
}

void SurveyEntryWindow::loadItem(const QString &unitCode, const QString &flag, int serial)
{
    Recordset rs;
    if (!OpenRecordset(rs,
                       QStringLiteral("select xmls,xmmc,DAZL,YNQJSL,YIQJSL,DQJSL,ZYSBJF,SJSBJF,QTJF from tblxm "
                                      "where dwbm=? and qjbh=? and xmls=?"),
                       {unitCode, flag, serial}, Db::Survey) ||
        rs.isEmpty())
        return;
    m_ui->TXTXMLS->setText(rs.text(QStringLiteral("xmls")));
    m_ui->TXTXMMC->setText(rs.text(QStringLiteral("xmmc")));
    for (const Field &field : m_fields) {
        const QVariant value = rs.value(field.column);
        field.edit->setText(field.column.endsWith(QLatin1String("JF")) ? fundText(value) : plainText(value));
    }
    m_loadedSerial = rs.value(QStringLiteral("xmls")).toInt();
}

void SurveyEntryWindow::selectNode(QTreeWidgetItem *item)
{
    if (!item)
        return;
    if (m_addMode) {
        const QString clickedKey = item->data(0, KeyRole).toString();
        if (AskYesNo(QStringLiteral("现在处于增加状态是否要保存已填写内容？"))) {
            if (!save())
                return;
            // Saving rebuilt the tree: find the clicked node again.
            item = clickedKey == QLatin1String("a00") ? m_ui->TreeMain->topLevelItem(0) : findNode(clickedKey);
            if (!item)
                return;
            m_ui->TreeMain->setCurrentItem(item);
        }
    }
    clearFields();
    lockFields(true);
    m_addMode = false;
    m_ui->CMDZJ->setEnabled(true);
    m_ui->CMDBC->setEnabled(false);
    if (!item->parent()) {
        m_ui->SB_panel1->clear();
        m_ui->CMDXG->setEnabled(false);
        m_ui->CMDSC->setEnabled(false);
        return;
    }
    m_ui->SB_panel1->setText(item->text(0));
    m_ui->CMDXG->setEnabled(true);
    m_ui->CMDSC->setEnabled(true);
    loadItem(item->data(0, UnitRole).toString(), item->data(0, FlagRole).toString(), item->data(0, SerialRole).toInt());
}

void SurveyEntryWindow::add()
{
    m_addMode = true;
    m_ui->CMDBC->setEnabled(true);
    m_ui->CMDZJ->setEnabled(false);
    m_ui->CMDSC->setEnabled(false);
    m_ui->CMDXG->setEnabled(false);
    clearFields();
    lockFields(false);
    m_ui->TXTXMLS->setFocus();
    m_loadedSerial = -1;
}

void SurveyEntryWindow::modify()
{
    if (selectedKey().isEmpty())
        return;
    lockFields(false);
    m_ui->CMDBC->setEnabled(true);
    m_ui->CMDXG->setEnabled(false);
    m_ui->CMDSC->setEnabled(false);
    m_ui->TXTXMLS->setFocus();
}

bool SurveyEntryWindow::isDuplicate(int serial)
{
    Recordset rs;
    OpenRecordset(rs, QStringLiteral("select * from tblxm where xmls=? and qjbh='0' and dwbm=?"),
                  {serial, Session().CurrentUnitCode}, Db::Survey);
    return !rs.isEmpty();
}

bool SurveyEntryWindow::validate(qint16 *serial)
{
    auto fail = [](QLineEdit *edit, const QString &message) {
        ShowMessage(message, 0);
        edit->setFocus();
        return false;
    };
    m_ui->TXTXMLS->setText(m_ui->TXTXMLS->text().trimmed());
    m_ui->TXTXMMC->setText(m_ui->TXTXMMC->text().trimmed());
    for (const Field &field : m_fields)
        field.edit->setText(field.edit->text().trimmed());

    if (m_ui->TXTXMLS->text().isEmpty())
        return fail(m_ui->TXTXMLS, QStringLiteral("项目流水不许空"));
    if (!isNumber(m_ui->TXTXMLS->text()))
        return fail(m_ui->TXTXMLS, QStringLiteral("项目流水请填写数字"));
    if (!ParseItemSerial(m_ui->TXTXMLS->text(), serial))
        return fail(m_ui->TXTXMLS, QStringLiteral("项目流水请填写-32768至32767之间的整数"));
    if (m_ui->TXTXMMC->text().isEmpty())
        return fail(m_ui->TXTXMMC, QStringLiteral("项目名称不许空"));
    for (const Field &field : m_fields) {
        if (field.edit->text().isEmpty())
            return fail(field.edit, field.caption + QStringLiteral("不许空"));
        if (!isNumber(field.edit->text()))
            return fail(field.edit, field.caption + QStringLiteral("请填写数字"));
    }
    // Only a new or changed serial can collide with another item.
    if (*serial != m_loadedSerial && isDuplicate(*serial))
        return fail(m_ui->TXTXMLS, QStringLiteral("项目编号重复,请重新填写"));
    return true;
}

bool SurveyEntryWindow::save()
{
    if (!m_editMode)
        return false;
    qint16 serial = 0;
    if (!validate(&serial))
        return false;
    QVariantList values = {int(serial), m_ui->TXTXMMC->text()};
    for (const Field &field : m_fields)
        values << numberValue(field.edit->text());
    bool ok = false;
    QString keyAfterSave;
    const QString &unit = Session().CurrentUnitCode;
    if (m_addMode) {
        // values: xmls, xmmc, DAZL, YNQJSL, YIQJSL, DQJSL, ZYSBJF, SJSBJF, QTJF
        ok = ExecuteSql(QStringLiteral("insert into tblxm(xmls,qjbh,dwbm,xmmc,DAZL,YNQJSL,YIQJSL,DQJSL,ZYSBJF,SJSBJF,"
                                       "nd,QTJF) values(?,'0',?,?,?,?,?,?,?,?,?,?)"),
                        {values[0], unit, values[1], values[2], values[3], values[4], values[5], values[6], values[7],
                         Session().CurrentYear.toInt(), values[8]},
                        Db::Survey);
    } else {
        QTreeWidgetItem *item = m_ui->TreeMain->currentItem();
        if (!item || !item->parent())
            return false;
        values << item->data(0, UnitRole) << item->data(0, FlagRole) << item->data(0, SerialRole);
        ok = ExecuteSql(QStringLiteral("update tblxm set xmls=?,xmmc=?,dazl=?,ynqjsl=?,yiqjsl=?,dqjsl=?,zysbjf=?,"
                                       "sjsbjf=?,qtjf=? where dwbm=? and qjbh=? and xmls=?"),
                        values, Db::Survey);
        keyAfterSave =
            nodeKey(item->data(0, UnitRole).toString(), item->data(0, FlagRole).toString(), QString::number(serial));
    }
    if (!ok) {
        ShowMessage(QStringLiteral("信息保存失败"), 0);
        return false;
    }
    ShowMessage(QStringLiteral("信息保存成功"), 1);
    buildTree();
    if (m_addMode) {
        add(); // straight on to the next item
        return true;
    }
    lockFields(true);
    m_ui->CMDBC->setEnabled(false);
    m_ui->CMDZJ->setEnabled(true);
    if (QTreeWidgetItem *item = findNode(keyAfterSave)) {
        m_ui->TreeMain->setCurrentItem(item);
        m_ui->SB_panel1->setText(item->text(0));
        m_ui->CMDXG->setEnabled(true);
        m_ui->CMDSC->setEnabled(true);
        m_loadedSerial = serial;
    }
    return true;
}

void SurveyEntryWindow::remove()
{
    QTreeWidgetItem *item = m_ui->TreeMain->currentItem();
    if (!item || !item->parent())
        return;
    if (!AskYesNo(QStringLiteral("确认要删除该项目？")))
        return;
    if (!ExecuteSql(QStringLiteral("delete from tblxm where dwbm=? and qjbh=? and xmls=?"),
                    {item->data(0, UnitRole), item->data(0, FlagRole), item->data(0, SerialRole)}, Db::Survey)) {
        ShowMessage(QStringLiteral("删除项目失败"), 0);
        return;
    }
    ShowMessage(QStringLiteral("删除项目成功"), 1);
    showListWithoutSelection();
}

bool SurveyEntryWindow::writeItemsToWorkbook(Workbook &book)
{
    if (!book.open(HomePath(QStringLiteral("cll/") + excelTemplateName())))
        return false;
    book.setShowSheetTabs(false);
    book.setShowGridLines(false, 0);
    book.setShowPageBreaks(false, 0);
    Recordset rs;
    if (!OpenRecordset(rs, QStringLiteral("select * from tblxm where dwbm=? and qjbh='0' order by xmls"),
                       {Session().CurrentUnitCode}, Db::Survey))
        return false;
    static const QStringList columns = {QStringLiteral("xmls"),   QStringLiteral("XMMC"),   QStringLiteral("DAZL"),
                                        QStringLiteral("YNQJSL"), QStringLiteral("YIQJSL"), QStringLiteral("dqjsl"),
                                        QStringLiteral("ZYSBJF"), QStringLiteral("SJSBJF"), QStringLiteral("QTJF")};
    int row = FirstItemRow;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++row) {
        if (row >= book.rowCount(0))
            book.setRowCount(row + 1, 0);
        for (int c = 0; c < columns.size(); ++c)
            book.setCellText(c + 1, row, 0, plainText(rs.value(columns.at(c))));
    }
    if (row > FirstItemRow)
        book.drawGridLines(1, FirstItemRow, int(columns.size()), row - 1, 5, 2, -1, 0);
    return true;
}

bool SurveyEntryWindow::exportExcel()
{
    const QString path =
        Interaction::instance()->saveFileName(QStringLiteral("选择文件夹"), excelDefaultPath(), kExcelFilter);
    if (path.isEmpty())
        return false;
    m_cell->reset();
    const bool ok = writeItemsToWorkbook(*m_cell) && m_cell->exportExcel(path) == 1;
    m_cell->reset();
    ShowMessage(ok ? QStringLiteral("成功转出Excel文件") : QStringLiteral("转出Excel文件失败"), ok ? 1 : 0);
    return ok;
}

// Checks and inserts the workbook's item rows; the first failing row gives `message` and stops.
bool SurveyEntryWindow::importRows(Workbook &book, QString *message)
{
    struct Check
    {
        QString empty;
        QString notNumber;
        QString notWhole; // empty: decimals allowed
    };
    const QList<Check> checks = {
        {QStringLiteral("行数据请填写序号"), QStringLiteral("行数据的序号请填写数字"),
         QStringLiteral("行数据的序号请填写整数")},
        {}, // the name is taken as it stands
        {QStringLiteral("行数据的（档案数量）总量不许空"), QStringLiteral("行数据的（档案数量）总量请填写数字"),
         QStringLiteral("行数据的（档案数量）总量请填写整数")},
        {QStringLiteral("行数据的（档案数量）应抢救不许空"), QStringLiteral("行数据的（档案数量）应抢救请填写数字"),
         QStringLiteral("行数据的（档案数量）应抢救请填写整数")},
        {QStringLiteral("行数据的（档案数量）已抢救不许空"), QStringLiteral("行数据的（档案数量）已抢救请填写数字"),
         QStringLiteral("行数据的（档案数量）已抢救请填写整数")},
        {QStringLiteral("行数据的（档案数量）待抢救不许空"), QStringLiteral("行数据的（档案数量）待抢救请填写数字"),
         QStringLiteral("行数据的（档案数量）待抢救请填写整数")},
        {QStringLiteral("行数据的（已投入资金）中央财政不许空"),
         QStringLiteral("行数据的（已投入资金）中央财政请填写数字"), QString()},
        {QStringLiteral("行数据的(已投入资金)省级财政不许空"),
         QStringLiteral("行数据的（已投入资金)省级财政请填写数字"), QString()},
        {QStringLiteral("行数据的（已投入资金）其他不许空"), QStringLiteral("行数据的（已投入资金）其他请填写数字"),
         QString()},
    };
    const QString unit = Session().CurrentUnitCode;
    QHash<qint16, int> rowOfSerial;
    for (int r = FirstItemRow; r < book.rowCount(0); ++r) {
        QStringList cells;
        for (int c = 1; c <= 9; ++c)
            cells << book.cellText(c, r, 0).trimmed();
        if (cells.join(QString()).isEmpty())
            continue; // a blank line left in the workbook carries no item
        cells[0].remove(QLatin1Char('-'));
        book.setCellText(1, r, 0, cells[0]);
        const QString prefix = QStringLiteral("Excel导入文件中第") + QString::number(r);
        for (int c = 0; c < 9; ++c) {
            const Check &check = checks.at(c);
            if (check.empty.isEmpty())
                continue;
            if (cells[c].isEmpty())
                return *message = prefix + check.empty, false;
            if (!isNumber(cells[c]))
                return *message = prefix + check.notNumber, false;
            if (!check.notWhole.isEmpty() && cells[c].contains(QLatin1Char('.')))
                return *message = prefix + check.notWhole, false;
        }
        qint16 serial = 0;
        if (!ParseItemSerial(cells[0], &serial))
            return *message = prefix + QStringLiteral("行数据的序号请填写-32768至32767之间的整数"), false;
        if (rowOfSerial.contains(serial))
            return *message = prefix + QStringLiteral("行数据的序号与第") + QString::number(rowOfSerial.value(serial)) +
                              QStringLiteral("行重复"),
                   false;
        rowOfSerial.insert(serial, r);
        // An empty name is stored as an empty text, not as NULL.
        QVariantList values = {int(serial), unit, cells[1].isNull() ? QStringLiteral("") : cells[1]};
        for (int c = 2; c < 9; ++c)
            values << numberValue(cells[c]);
        if (!ExecuteSql(QStringLiteral("insert into tblxm(xmls,QJBH,DWBM,XMMC,DAZL,YNQJSL,YIQJSL,DQJSL,ZYSBJF,SJSBJF,"
                                       "QTJF) values(?,'0',?,?,?,?,?,?,?,?,?)"),
                        values, Db::Survey))
            return *message = QStringLiteral("转入Excel文件失败"), false;
    }
    return true;
}

bool SurveyEntryWindow::importExcel()
{
    const QString path =
        Interaction::instance()->openFileName(QStringLiteral("选择文件夹"), excelDefaultPath(), kExcelFilter);
    if (path.isEmpty())
        return false;
    if (!AskYesNo(QStringLiteral("转入Excel数据将覆盖原始数据,是否继续?")))
        return false;
    // The whole import is one transaction: any failure leaves the unit's items as they were.
    Transaction tx(Db::Survey);
    QString message = QStringLiteral("转入Excel文件失败");
    bool ok = tx.isActive() && m_cell->importExcel(path) == 1 &&
              ExecuteSql(QStringLiteral("delete from tblxm where dwbm=? and qjbh='0'"), {Session().CurrentUnitCode},
                         Db::Survey) &&
              importRows(*m_cell, &message) && tx.commit();
    m_cell->reset();
    if (!ok) {
        tx.rollback();
        ShowMessage(message, 0);
        return false;
    }
    ShowMessage(QStringLiteral("成功转入Excel文件数据"), 1);
    showListWithoutSelection();
    return true;
}

// After the list changed as a whole: the tree is rebuilt, nothing is selected and the fields are read-only.
void SurveyEntryWindow::showListWithoutSelection()
{
    buildTree();
    clearFields();
    lockFields(true);
    m_addMode = false;
    m_ui->CMDBC->setEnabled(false);
    m_ui->CMDZJ->setEnabled(true);
    m_ui->CMDXG->setEnabled(false);
    m_ui->CMDSC->setEnabled(false);
    m_ui->SB_panel1->clear();
}

} // namespace kv
