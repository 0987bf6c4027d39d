#include "survey/SurveyEntryWindow.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int UnitRole = Qt::UserRole;
constexpr int FlagRole = Qt::UserRole + 1;
constexpr int SerialRole = Qt::UserRole + 2;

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

SurveyEntryWindow::SurveyEntryWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Tamsel录入"));
    setWindowTitle(QStringLiteral("Korvath清查录入"));
    resize(900, 560);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeMain"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(260);

    auto makeEdit = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    m_serial = makeEdit("TXTXMLS");
    m_flag = makeEdit("TXTQJBH");
    m_flag->setVisible(false);
    m_unit = makeEdit("txtDWBM");
    m_unit->setVisible(false);
    m_name = makeEdit("TXTXMMC");

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("项目编码："), m_serial);
    form->addRow(QStringLiteral("项目名称："), m_name);
    struct Spec
    {
        const char *name;
        const char *column;
        QString caption;
        bool fund;
    };
    const QList<Spec> specs = {
        {"TXTDAZL", "DAZL", QStringLiteral("档案总量"), false},
        {"TXTYNQJSL", "YNQJSL", QStringLiteral("应抢救数量"), false},
        {"TXTYIQJSL", "YIQJSL", QStringLiteral("已抢救数量"), false},
        {"TXTDQJSL", "DQJSL", QStringLiteral("待抢救数量"), false},
        {"TXTZYSBJF", "ZYSBJF", QStringLiteral("已投入资金（中央）"), true},
        {"TXTSJSBJF", "SJSBJF", QStringLiteral("已投入资金（省级）"), true},
        {"TXTQTJF", "QTJF", QStringLiteral("已投入资金（其他）"), true},
    };
    for (const Spec &spec : specs) {
        QLineEdit *edit = makeEdit(spec.name);
        m_fields.append({edit, QLatin1String(spec.column), spec.caption});
        InstallNumericFilter(edit, spec.fund ? QStringLiteral("dbl") : QStringLiteral("int"));
        if (spec.fund) {
            auto *row = new QHBoxLayout;
            row->addWidget(edit, 1);
            row->addWidget(new QLabel(QStringLiteral("万元"), this));
            form->addRow(spec.caption + QStringLiteral("："), row);
        } else {
            form->addRow(spec.caption + QStringLiteral("："), edit);
        }
    }
    for (QLineEdit *edit : {m_serial, m_name})
        InstallFieldNavigation(edit, QStringLiteral("Y"));
    for (const Field &field : m_fields)
        InstallFieldNavigation(field.edit, QStringLiteral("Y"));

    auto *frame = new QGroupBox(QStringLiteral("清查项目信息"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addLayout(form);
    frameLayout->addStretch();

    auto makeButton = [this](const char *name, const QString &caption) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        return button;
    };
    m_add = makeButton("CMDZJ", QStringLiteral("增加"));
    m_modify = makeButton("CMDXG", QStringLiteral("修改"));
    m_save = makeButton("CMDBC", QStringLiteral("保存"));
    m_delete = makeButton("CMDSC", QStringLiteral("删除"));
    QPushButton *excelIn = makeButton("cmdExcelIN", QStringLiteral("Excel转入"));
    QPushButton *excelOut = makeButton("CMDEXCELOUT", QStringLiteral("Excel转出"));
    QPushButton *exitButton = makeButton("CMDTC", QStringLiteral("退出"));

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_add, m_modify, m_save, m_delete})
        buttons->addWidget(b);
    buttons->addSpacing(16);
    buttons->addWidget(excelIn);
    buttons->addWidget(excelOut);
    buttons->addStretch();
    buttons->addWidget(exitButton);

    auto *right = new QVBoxLayout;
    right->addWidget(frame, 1);
    right->addLayout(buttons);
    auto *body = new QHBoxLayout;
    body->addWidget(m_tree, 2);
    body->addLayout(right, 3);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("SB"));
    status->setSizeGripEnabled(false);
    m_status = new QLabel(status);
    m_status->setObjectName(QStringLiteral("SB_panel1"));
    status->addWidget(m_status, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(status);

    m_cell = new Workbook(this);
    m_cell->setObjectName(QStringLiteral("cellMain"));

    connect(m_add, &QPushButton::clicked, this, &SurveyEntryWindow::add);
    connect(m_modify, &QPushButton::clicked, this, &SurveyEntryWindow::modify);
    connect(m_save, &QPushButton::clicked, this, &SurveyEntryWindow::save);
    connect(m_delete, &QPushButton::clicked, this, &SurveyEntryWindow::remove);
    connect(excelIn, &QPushButton::clicked, this, &SurveyEntryWindow::importExcel);
    connect(excelOut, &QPushButton::clicked, this, &SurveyEntryWindow::exportExcel);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { selectNode(item); });

    // Load.
    SetFormIcon(this);
    m_unit->setText(Session().CurrentUnitCode);
    m_flag->setText(QStringLiteral("0"));
    clearFields();
    buildTree();
    lockFields(true);
    m_addMode = false;
    m_save->setEnabled(false);
    m_modify->setEnabled(false);
    m_delete->setEnabled(false);
}

void SurveyEntryWindow::buildTree()
{
    m_tree->clear();
    auto *root = new QTreeWidgetItem(QStringList{QStringLiteral("已填项目")});
    root->setData(0, Qt::UserRole + 3, QStringLiteral("a00"));
    m_tree->addTopLevelItem(root);
    Recordset rs;
    if (OpenRecordset(rs, QStringLiteral("select * from tblxm where dwbm=? order by xmls"), {Session().CurrentUnitCode},
                      Db::Survey)) {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            auto *item = new QTreeWidgetItem(QStringList{rs.text(QStringLiteral("xmmc"))});
            item->setData(0, UnitRole, rs.text(QStringLiteral("dwbm")));
            item->setData(0, FlagRole, rs.text(QStringLiteral("qjbh")));
            item->setData(0, SerialRole, rs.value(QStringLiteral("xmls")).toInt());
            item->setData(0, Qt::UserRole + 3,
                          QStringLiteral("a") + rs.text(QStringLiteral("dwbm")) + rs.text(QStringLiteral("qjbh")) +
                              rs.text(QStringLiteral("xmls")));
            item->setToolTip(0, QStringLiteral("项目编码：") + rs.text(QStringLiteral("xmls")));
            root->addChild(item);
        }
    }
    root->setExpanded(true);
    if (root->childCount() > 0)
        m_tree->scrollToItem(root->child(0));
}

QTreeWidgetItem *SurveyEntryWindow::findNode(const QString &key) const
{
    QTreeWidgetItem *root = m_tree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        if (root->child(i)->data(0, Qt::UserRole + 3).toString() == key)
            return root->child(i);
    }
    return nullptr;
}

QString SurveyEntryWindow::selectedKey() const
{
    QTreeWidgetItem *item = m_tree->currentItem();
    return item && item->parent() ? item->data(0, Qt::UserRole + 3).toString() : QString();
}

void SurveyEntryWindow::clearFields()
{
    m_serial->clear();
    m_name->clear();
    for (const Field &field : m_fields)
        field.edit->clear();
}

void SurveyEntryWindow::lockFields(bool locked)
{
    m_editMode = !locked;
    m_serial->setReadOnly(locked);
    m_name->setReadOnly(locked);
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
    m_serial->setText(rs.text(QStringLiteral("xmls")));
    m_name->setText(rs.text(QStringLiteral("xmmc")));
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
        const QString clickedKey = item->data(0, Qt::UserRole + 3).toString();
        if (AskYesNo(QStringLiteral("现在处于增加状态是否要保存已填写内容？"))) {
            if (!save())
                return;
            // Saving rebuilt the tree: find the clicked node again.
            item = clickedKey == QLatin1String("a00") ? m_tree->topLevelItem(0) : findNode(clickedKey);
            if (!item)
                return;
            m_tree->setCurrentItem(item);
        }
    }
    clearFields();
    lockFields(true);
    m_addMode = false;
    m_add->setEnabled(true);
    m_save->setEnabled(false);
    if (!item->parent()) {
        m_status->clear();
        m_modify->setEnabled(false);
        m_delete->setEnabled(false);
        return;
    }
    m_status->setText(item->text(0));
    m_modify->setEnabled(true);
    m_delete->setEnabled(true);
    loadItem(item->data(0, UnitRole).toString(), item->data(0, FlagRole).toString(), item->data(0, SerialRole).toInt());
}

void SurveyEntryWindow::add()
{
    m_addMode = true;
    m_save->setEnabled(true);
    m_add->setEnabled(false);
    m_delete->setEnabled(false);
    m_modify->setEnabled(false);
    clearFields();
    lockFields(false);
    m_serial->setFocus();
    m_loadedSerial = -1;
}

void SurveyEntryWindow::modify()
{
    if (selectedKey().isEmpty())
        return;
    lockFields(false);
    m_save->setEnabled(true);
    m_modify->setEnabled(false);
    m_delete->setEnabled(false);
    m_serial->setFocus();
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
    m_serial->setText(m_serial->text().trimmed());
    m_name->setText(m_name->text().trimmed());
    for (const Field &field : m_fields)
        field.edit->setText(field.edit->text().trimmed());

    if (m_serial->text().isEmpty())
        return fail(m_serial, QStringLiteral("项目流水不许空"));
    if (!isNumber(m_serial->text()))
        return fail(m_serial, QStringLiteral("项目流水请填写数字"));
    if (!ParseItemSerial(m_serial->text(), serial))
        return fail(m_serial, QStringLiteral("项目流水请填写-32768至32767之间的整数"));
    if (m_name->text().isEmpty())
        return fail(m_name, QStringLiteral("项目名称不许空"));
    for (const Field &field : m_fields) {
        if (field.edit->text().isEmpty())
            return fail(field.edit, field.caption + QStringLiteral("不许空"));
        if (!isNumber(field.edit->text()))
            return fail(field.edit, field.caption + QStringLiteral("请填写数字"));
    }
    // Only a new or changed serial can collide with another item.
    if (*serial != m_loadedSerial && isDuplicate(*serial))
        return fail(m_serial, QStringLiteral("项目编号重复,请重新填写"));
    return true;
}

bool SurveyEntryWindow::save()
{
    if (!m_editMode)
        return false;
    qint16 serial = 0;
    if (!validate(&serial))
        return false;
    QVariantList values = {int(serial), m_name->text()};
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
        QTreeWidgetItem *item = m_tree->currentItem();
        if (!item || !item->parent())
            return false;
        values << item->data(0, UnitRole) << item->data(0, FlagRole) << item->data(0, SerialRole);
        ok = ExecuteSql(QStringLiteral("update tblxm set xmls=?,xmmc=?,dazl=?,ynqjsl=?,yiqjsl=?,dqjsl=?,zysbjf=?,"
                                       "sjsbjf=?,qtjf=? where dwbm=? and qjbh=? and xmls=?"),
                        values, Db::Survey);
        keyAfterSave = QStringLiteral("a") + item->data(0, UnitRole).toString() + item->data(0, FlagRole).toString() +
                       QString::number(serial);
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
    m_save->setEnabled(false);
    m_add->setEnabled(true);
    if (QTreeWidgetItem *item = findNode(keyAfterSave)) {
        m_tree->setCurrentItem(item);
        m_status->setText(item->text(0));
        m_modify->setEnabled(true);
        m_delete->setEnabled(true);
        m_loadedSerial = serial;
    }
    return true;
}

void SurveyEntryWindow::remove()
{
    QTreeWidgetItem *item = m_tree->currentItem();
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

bool SurveyEntryWindow::writeItemsToWorkbook(Workbook &book, QString *error)
{
    if (!book.open(HomePath(QStringLiteral("cll/") + excelTemplateName()))) {
        *error = book.errorString();
        return false;
    }
    book.setShowSheetTabs(false);
    book.setShowGridLines(false, 0);
    book.setShowPageBreaks(false, 0);
    Recordset rs;
    if (!OpenRecordset(rs, QStringLiteral("select * from tblxm where dwbm=? and qjbh='0' order by xmls"),
                       {Session().CurrentUnitCode}, Db::Survey)) {
        *error = LastDatabaseError();
        return false;
    }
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
    QString error;
    m_cell->reset();
    const bool ok = writeItemsToWorkbook(*m_cell, &error) && m_cell->exportExcel(path) == 1;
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
    m_save->setEnabled(false);
    m_add->setEnabled(true);
    m_modify->setEnabled(false);
    m_delete->setEnabled(false);
    m_status->clear();
}

} // namespace kv
