#include "units/UnitPicker.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Settings.h"
#include "units/CodeTree.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv {

UnitPicker::UnitPicker(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_单位选择"));
    setWindowTitle(QStringLiteral("单位"));
    SetFormIcon(this);
    resize(420, 540);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("treeMain"));
    m_tree->setHeaderHidden(true);
    m_tree->installEventFilter(this);

    auto *confirmButton = new QPushButton(QStringLiteral("确认"), this);
    confirmButton->setObjectName(QStringLiteral("CMDQR"));
    auto *cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("CMDQX"));
    confirmButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);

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
    buttons->addStretch();
    buttons->addWidget(confirmButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    layout->addWidget(status);

    connect(confirmButton, &QPushButton::clicked, this, &UnitPicker::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { showNode(item); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { showNode(item); });

    loadTree();
}

void UnitPicker::setFlag(int flag)
{
    if (flag == m_flag)
        return;
    m_flag = flag;
    loadTree();
}

void UnitPicker::setDWBM(const QString &unitCode)
{
    m_preset = unitCode.trimmed();
    showPreset();
}

void UnitPicker::loadTree()
{
    m_code.clear();
    m_name.clear();
    // Summary units are read by code so that the listing is stable; the tree attaches rows in any order anyway.
    const QString sql = m_flag == 0 ? QStringLiteral("select * from tbldw where dwlx='1' order by dwbm")
                                    : QStringLiteral("select * from tbldw order by dwlx desc, dwbm asc");
    QList<CodeTreeRow> rows;
    Recordset rs;
    if (OpenRecordset(rs, sql)) {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString code = rs.text(QStringLiteral("dwbm")).trimmed();
            if (code.isEmpty())
                continue;
            QString upper = rs.text(QStringLiteral("sjdwbm")).trimmed();
            if (upper == QLatin1String("0"))
                upper.clear();
            rows.append({code, rs.text(QStringLiteral("dwmc")), upper});
        }
    }
    QTreeWidgetItem *root = CodeTree::build(m_tree, QStringLiteral("单位"), rows);
    root->setExpanded(true);
    for (QTreeWidgetItem *item : CodeTree::allItems(m_tree)) {
        if (item != root && IsXUnit(CodeTree::codeOf(item)))
            item->setForeground(0, QBrush(QColor(255, 0, 0)));
    }
    showPreset();
}

void UnitPicker::showPreset()
{
    if (m_preset.isEmpty())
        return;
    for (QTreeWidgetItem *item : CodeTree::allItems(m_tree)) {
        if (item->parent() && CodeTree::codeOf(item) == m_preset) {
            for (QTreeWidgetItem *p = item; p; p = p->parent())
                p->setExpanded(true);
            m_tree->setCurrentItem(item);
            m_tree->scrollToItem(item);
            return;
        }
    }
}

void UnitPicker::showNode(QTreeWidgetItem *item)
{
    if (!item || !item->parent()) {
        m_codePanel->clear();
        m_namePanel->clear();
        return;
    }
    m_codePanel->setText(NodeTextCode(item->text(0)));
    m_namePanel->setText(NodeTextName(item->text(0)));
}

void UnitPicker::confirm()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || !item->parent()) {
        ShowMessage(QStringLiteral("请选择单位"), 0);
        return;
    }
    m_code = NodeTextCode(item->text(0));
    m_name = NodeTextName(item->text(0));
    accept();
}

bool UnitPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirm();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
