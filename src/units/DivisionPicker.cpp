/*
 * Dialog that shows the tblxzqh division tree and returns either the current node or every ticked
 * node, as codes and names. loadTree builds the tree through CodeTree and reselects the code
 * remembered under the XZQHBM user setting. setFlag switches between single and multiple choice by
 * adding or removing check boxes on the existing items, without rebuilding the tree. confirm fills
 * m_codes and m_names, which getBM and getMC return after the modal run.
 */
#include "units/DivisionPicker.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Settings.h"
#include "units/CodeTree.h"
#include "widgets/FormIcon.h"

#include "ui_DivisionPicker.h"

#include <QKeyEvent>
#include <QSet>

namespace kv {

DivisionPicker::DivisionPicker(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::DivisionPicker>())
{
    m_ui->setupUi(this);
    SetFormIcon(this);
    m_ui->SB->addWidget(m_ui->SB_panel1);
    m_ui->SB->addWidget(m_ui->SB_panel2, 1);
    // The filter lets Enter and Escape on the tree confirm or cancel the dialog.
    m_ui->treeMain->installEventFilter(this);

    connect(m_ui->CMDQR, &QPushButton::clicked, this, &DivisionPicker::confirm);
    connect(m_ui->CMDQX, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->cmdSELALL, &QPushButton::clicked, this, &DivisionPicker::selectAll);
    connect(m_ui->cmdCLEAR, &QPushButton::clicked, this, &DivisionPicker::clearAll);
    connect(m_ui->treeMain, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { showNode(item); });
    connect(m_ui->treeMain, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { showNode(item); });

    loadTree();
}

DivisionPicker::~DivisionPicker() = default;

void DivisionPicker::loadTree()
{
    m_codes.clear();
    m_names.clear();
    QTreeWidgetItem *root = CodeTree::buildDivisions(m_ui->treeMain, QStringLiteral("中央"));
    // The root gets the same "code - name" text as the other nodes, so the status bar and confirm
    // read it like any division.
    root->setText(0, QStringLiteral("000000 - 中央"));
    if (root->childCount() > 0) {
        // The view scrolls to the first division while the root becomes current; a remembered code
        // found below then overrides this selection.
        m_ui->treeMain->scrollToItem(root->child(0));
        m_ui->treeMain->setCurrentItem(root);
    }
    const QString remembered = UserSetting(QStringLiteral("XZQHBM")).toString();
    if (!remembered.isEmpty()) {
        if (QTreeWidgetItem *item = CodeTree::find(m_ui->treeMain, remembered)) {
            m_ui->treeMain->setCurrentItem(item);
            m_ui->treeMain->scrollToItem(item);
        }
    }
    // Check boxes must be reapplied after every build, because buildDivisions clears the tree and
    // creates new items.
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
    for (QTreeWidgetItem *item : CodeTree::allItems(m_ui->treeMain)) {
        if (multiple) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Entering or repeating multiple mode resets every tick to unchecked.
            item->setCheckState(0, Qt::Unchecked);
        } else {
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            // Clearing CheckStateRole removes the box entirely; setting Unchecked would still draw
            // one.
            item->setData(0, Qt::CheckStateRole, QVariant());
        }
    }
    m_ui->cmdSELALL->setVisible(multiple);
    m_ui->cmdCLEAR->setVisible(multiple);
}

void DivisionPicker::showNode(QTreeWidgetItem *item)
{
    if (!item)
        return;
    m_ui->SB_panel1->setText(NodeTextCode(item->text(0)));
    m_ui->SB_panel2->setText(NodeTextName(item->text(0)));
}

void DivisionPicker::selectAll()
{
    if (m_flag == 0)
        return;
    for (QTreeWidgetItem *item : CodeTree::allItems(m_ui->treeMain)) {
        // Keys carry the "a" prefix, but endsWith ignores it: "a110000" matches, while "a110100"
        // and the root's "a0" do not.
        if (CodeTree::keyOf(item).endsWith(QLatin1String("0000")))
            item->setCheckState(0, Qt::Checked);
    }
}

void DivisionPicker::clearAll()
{
    if (m_flag == 0)
        return;
    for (QTreeWidgetItem *item : CodeTree::allItems(m_ui->treeMain))
        item->setCheckState(0, Qt::Unchecked);
}

void DivisionPicker::confirm()
{
    if (m_flag == 0) {
        QTreeWidgetItem *item = m_ui->treeMain->currentItem();
        if (!item) {
            ShowMessage(QStringLiteral("请选择行政区划"), 0);
            return;
        }
        // Only single mode stores the choice under the XZQHBM setting that loadTree reselects the
        // next time.
        m_codes = NodeTextCode(item->text(0));
        m_names = NodeTextName(item->text(0));
        SetUserSetting(QStringLiteral("XZQHBM"), m_codes);
        accept();
        return;
    }
    QStringList codes;
    QStringList names;
    for (QTreeWidgetItem *item : CodeTree::allItems(m_ui->treeMain)) {
        // Codes and names are gathered in the same depth-first order, so m_codes and m_names line
        // up entry by entry, e.g. "110000,120000" with their two names.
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
    if (watched == m_ui->treeMain && event->type() == QEvent::KeyRelease) {
        // Returning true consumes the key release, so the tree does not handle it any further.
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
