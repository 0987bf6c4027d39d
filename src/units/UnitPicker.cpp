/*
 * Dialog over the tbldw unit tree that returns the code and name of one chosen unit. m_flag picks
 * the tree: 0 shows summary units only, any other value shows all units. Every rebuild re-applies
 * the preset code from setDWBM by expanding its ancestors and making it current. The root never
 * counts as a choice: the status bar goes blank on it and confirm refuses it.
 */
#include "units/UnitPicker.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Settings.h"
#include "units/CodeTree.h"
#include "widgets/FormIcon.h"

#include "ui_UnitPicker.h"

#include <QCoreApplication>

#include <QKeyEvent>

namespace kv {

UnitPicker::UnitPicker(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::UnitPicker>())
{
    m_ui->setupUi(this);
    SetFormIcon(this);
    m_ui->SB->addWidget(m_ui->SB_panel1);
    m_ui->SB->addWidget(m_ui->SB_panel2, 1);
    m_ui->treeMain->installEventFilter(this);

    connect(m_ui->CMDQR, &QPushButton::clicked, this, &UnitPicker::confirm);
    connect(m_ui->CMDQX, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->treeMain, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { showNode(item); });
    connect(m_ui->treeMain, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { showNode(item); });

    loadTree();
}

UnitPicker::~UnitPicker() = default;

void UnitPicker::setFlag(int flag)
{
    // Equal flags return early, so pickLoginUnit's setFlag(1) on a fresh picker (m_flag starts at
    // 1) does not load the tree a second time.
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
    // The previous choice is dropped, since its node no longer exists after the rebuild.
    m_code.clear();
    m_name.clear();
    CodeTree::buildUnits(m_ui->treeMain, m_flag == 0);
    showPreset();
}

void UnitPicker::showPreset()
{
    if (m_preset.isEmpty())
        return;
    for (QTreeWidgetItem *item : CodeTree::allItems(m_ui->treeMain)) {
        // The root is excluded because its code is "0". A preset that is not in the current tree,
        // such as a non-summary unit while m_flag is 0, leaves the selection unchanged.
        if (item->parent() && CodeTree::codeOf(item) == m_preset) {
            for (QTreeWidgetItem *p = item; p; p = p->parent())
                p->setExpanded(true);
            m_ui->treeMain->setCurrentItem(item);
            m_ui->treeMain->scrollToItem(item);
            return;
        }
    }
}

void UnitPicker::showNode(QTreeWidgetItem *item)
{
    if (!item || !item->parent()) {
        m_ui->SB_panel1->clear();
        m_ui->SB_panel2->clear();
        return;
    }
    m_ui->SB_panel1->setText(NodeTextCode(item->text(0)));
    m_ui->SB_panel2->setText(NodeTextName(item->text(0)));
}

void UnitPicker::confirm()
{
    QTreeWidgetItem *item = m_ui->treeMain->currentItem();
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
    if (watched == m_ui->treeMain && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirm();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString UnitPicker::pickLoginUnit(QWidget *parent, const QString &current, QWidget *loadingText)
{
    loadingText->setVisible(true);
    // processEvents lets loadingText paint before the picker's constructor runs the synchronous
    // tree load.
    QCoreApplication::processEvents();
    UnitPicker picker(parent);
    picker.setFlag(1);
    picker.setDWBM(current.trimmed());
    loadingText->setVisible(false);
    // Any result other than Accepted returns the empty string.
    if (Interaction::instance()->execModal(&picker) != QDialog::Accepted)
        return {};
    return picker.getBM();
}

} // namespace kv
