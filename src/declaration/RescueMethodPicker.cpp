/*
 * Lets the user tick rescue methods in a one-level tree and hands them back as one joined text.
 * loadTree() builds a single root with one checkable child per method from RescueMethodTexts().
 * setSelection() and tickedMethods() both walk that root's children. confirm() stores the joined
 * ticks before accepting, so selection() stays empty after a cancel.
 */
#include "declaration/RescueMethodPicker.h"

#include "declaration/CodeTables.h"
#include "widgets/FormIcon.h"

#include "ui_RescueMethodPicker.h"

#include <QTreeWidget>

namespace kv {

RescueMethodPicker::RescueMethodPicker(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::RescueMethodPicker>())
{
    m_ui->setupUi(this);
    // The panel is added with stretch 1 so it takes the status bar's free width.
    m_ui->SB->addWidget(m_ui->SB_panel1, 1);
    SetFormIcon(this);
    connect(m_ui->CMDQR, &QPushButton::clicked, this, &RescueMethodPicker::confirm);
    connect(m_ui->CMDQX, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->TreeMain, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // Only method nodes have a parent, so selecting the root, or having no current item,
        // clears the status text.
        m_ui->SB_panel1->setText(item && item->parent() ? item->text(0) : QString());
    });
    loadTree();
}

RescueMethodPicker::~RescueMethodPicker() = default;

void RescueMethodPicker::loadTree()
{
    m_ui->TreeMain->clear();
    auto *root = new QTreeWidgetItem(QStringList{QStringLiteral("抢救方式")});
    m_ui->TreeMain->addTopLevelItem(root);
    for (const QString &method : RescueMethodTexts()) {
        auto *node = new QTreeWidgetItem(QStringList{method});
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
        root->addChild(node);
    }
    root->setExpanded(true);
}

void RescueMethodPicker::setSelection(const QString &joined)
{
    // Empty pieces from doubled or trailing separators are dropped. For example, "修裱、、去酸" asks for
    // two methods.
    const QStringList wanted = joined.split(RescueMethodSeparator(), Qt::SkipEmptyParts);
    // This relies on the constructor's loadTree(), which always puts the root at index 0.
    QTreeWidgetItem *root = m_ui->TreeMain->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem *node = root->child(i);
        // Every method not named is unticked, so each call replaces the ticks rather than adding
        // to them. Node texts are trimmed before comparing, but the wanted names are not.
        node->setCheckState(0, wanted.contains(node->text(0).trimmed()) ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList RescueMethodPicker::tickedMethods() const
{
    QStringList ticked;
    QTreeWidgetItem *root = m_ui->TreeMain->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->checkState(0) == Qt::Checked)
            ticked << root->child(i)->text(0);
    }
    return ticked;
}

void RescueMethodPicker::confirm()
{
    // With nothing ticked the join is empty, which callers read the same way as a cancel.
    m_selection = tickedMethods().join(RescueMethodSeparator());
    accept();
}

} // namespace kv
