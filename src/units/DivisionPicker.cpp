#include "units/DivisionPicker.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Settings.h"
#include "units/CodeTree.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// The nearest division above `code` that exists: its city, else its province; empty for the root.
QString parentDivision(const QString &code, const QSet<QString> &known)
{
    QStringList candidates;
    if (code.endsWith(QLatin1String("0000")))
        return {};
    if (!code.endsWith(QLatin1String("00")))
        candidates << code.left(4) + QStringLiteral("00");
    candidates << code.left(2) + QStringLiteral("0000");
    for (const QString &candidate : candidates) {
        if (candidate != code && known.contains(candidate))
            return candidate;
    }
    return {};
}

} // namespace

DivisionPicker::DivisionPicker(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_行政区划选择"));
    setWindowTitle(QStringLiteral("行政区划"));
    SetFormIcon(this);
    resize(380, 520);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("treeMain"));
    m_tree->setHeaderHidden(true);
    m_tree->installEventFilter(this);

    auto *confirmButton = new QPushButton(QStringLiteral("确认"), this);
    confirmButton->setObjectName(QStringLiteral("CMDQR"));
    auto *cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("CMDQX"));
    m_selectAll = new QPushButton(QStringLiteral("全选"), this);
    m_selectAll->setObjectName(QStringLiteral("cmdSELALL"));
    m_clear = new QPushButton(QStringLiteral("全清"), this);
    m_clear->setObjectName(QStringLiteral("cmdCLEAR"));
    for (QPushButton *b : {confirmButton, cancelButton, m_selectAll, m_clear})
        b->setAutoDefault(false);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("SB"));
    status->setSizeGripEnabled(false);
    m_codePanel = new QLabel(status);
    m_codePanel->setObjectName(QStringLiteral("SB_panel1"));
    m_codePanel->setMinimumWidth(90);
    m_namePanel = new QLabel(status);
    m_namePanel->setObjectName(QStringLiteral("SB_panel2"));
    status->addWidget(m_codePanel);
    status->addWidget(m_namePanel, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_selectAll);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    buttons->addWidget(confirmButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    layout->addWidget(status);

    connect(confirmButton, &QPushButton::clicked, this, &DivisionPicker::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_selectAll, &QPushButton::clicked, this, &DivisionPicker::selectAll);
    connect(m_clear, &QPushButton::clicked, this, &DivisionPicker::clearAll);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { showNode(item); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { showNode(item); });

    loadTree();
}

void DivisionPicker::loadTree()
{
    m_codes.clear();
    m_names.clear();
    QList<CodeTreeRow> rows;
    Recordset rs;
    if (OpenRecordset(rs, QStringLiteral("select * from tblxzqh order by xzqhbm"))) {
        QSet<QString> known;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            known.insert(rs.text(QStringLiteral("xzqhbm")).trimmed());
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString code = rs.text(QStringLiteral("xzqhbm")).trimmed();
            if (!code.isEmpty())
                rows.append({code, rs.text(QStringLiteral("xzqhmc")), parentDivision(code, known)});
        }
    }
    QTreeWidgetItem *root = CodeTree::build(m_tree, QStringLiteral("中央"), rows);
    root->setText(0, QStringLiteral("000000 - 中央"));
    root->setExpanded(true);
    if (root->childCount() > 0) {
        m_tree->scrollToItem(root->child(0));
        m_tree->setCurrentItem(root);
    }
    const QString remembered = UserSetting(QStringLiteral("XZQHBM")).toString();
    if (!remembered.isEmpty()) {
        if (QTreeWidgetItem *item = CodeTree::find(m_tree, remembered)) {
            m_tree->setCurrentItem(item);
            m_tree->scrollToItem(item);
        }
    }
    applyCheckBoxes();
}

void DivisionPicker::setFlag(int flag)
{
    m_flag = flag;
    applyCheckBoxes();
}

void DivisionPicker::applyCheckBoxes()
{
    const bool multiple = m_flag != 0;
    for (QTreeWidgetItem *item : CodeTree::allItems(m_tree)) {
        if (multiple) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        } else {
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            item->setData(0, Qt::CheckStateRole, QVariant());
        }
    }
    m_selectAll->setVisible(multiple);
    m_clear->setVisible(multiple);
}

void DivisionPicker::showNode(QTreeWidgetItem *item)
{
    if (!item)
        return;
    m_codePanel->setText(NodeTextCode(item->text(0)));
    m_namePanel->setText(NodeTextName(item->text(0)));
}

void DivisionPicker::selectAll()
{
    if (m_flag == 0)
        return;
    for (QTreeWidgetItem *item : CodeTree::allItems(m_tree)) {
        if (CodeTree::keyOf(item).endsWith(QLatin1String("0000")))
            item->setCheckState(0, Qt::Checked);
    }
}

void DivisionPicker::clearAll()
{
    if (m_flag == 0)
        return;
    for (QTreeWidgetItem *item : CodeTree::allItems(m_tree))
        item->setCheckState(0, Qt::Unchecked);
}

void DivisionPicker::confirm()
{
    if (m_flag == 0) {
        QTreeWidgetItem *item = m_tree->currentItem();
        if (!item) {
            ShowMessage(QStringLiteral("请选择行政区划"), 0);
            return;
        }
        m_codes = NodeTextCode(item->text(0));
        m_names = NodeTextName(item->text(0));
        SetUserSetting(QStringLiteral("XZQHBM"), m_codes);
        accept();
        return;
    }
    QStringList codes;
    QStringList names;
    for (QTreeWidgetItem *item : CodeTree::allItems(m_tree)) {
        if (item->checkState(0) == Qt::Checked) {
            codes << NodeTextCode(item->text(0));
            names << NodeTextName(item->text(0));
        }
    }
    if (codes.isEmpty()) {
        ShowMessage(QStringLiteral("请选择行政区划"), 0);
        return;
    }
    m_codes = codes.join(QLatin1Char(','));
    m_names = names.join(QLatin1Char(','));
    accept();
}

bool DivisionPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirm();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
