/*
 * A dialog that sets which divisions each expert may review. buildTree lists the experts of tblzj
 * under a single root and counts them in m_experts. Moving to an expert node loads that expert's
 * stored divisions into the text field; the picker button can replace the text, and save writes
 * the trimmed text for the selected expert. When the list is empty, showEvent tells the user once.
 */
#include "review/ExpertPermissionWindow.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "review/ExpertStore.h"
#include "units/DivisionPicker.h"
#include "widgets/FormIcon.h"

#include "ui_ExpertPermissionWindow.h"

#include <QDebug>
#include <QTimer>

namespace kv {

ExpertPermissionWindow::ExpertPermissionWindow(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ExpertPermissionWindow>())
{
    m_ui->setupUi(this);
    SetFormIcon(this);
    buildTree();
    m_ui->TXTSPLASH->hide();
    // Reacts to the current item rather than to clicks, so moving with the keyboard also reloads
    // the divisions.
    connect(m_ui->TreeMain, &QTreeWidget::currentItemChanged, this, [this] { showExpert(); });
    connect(m_ui->CMDXZQH, &QPushButton::clicked, this, [this] { chooseDivisions(); });
    connect(m_ui->CMDBC, &QPushButton::clicked, this, [this] { save(); });
    connect(m_ui->CMDTC, &QPushButton::clicked, this, &QDialog::accept);
}

ExpertPermissionWindow::~ExpertPermissionWindow() = default;

void ExpertPermissionWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_told limits the message to the first showing, even if the dialog is hidden and shown
    // again.
    if (m_experts == 0 && !m_told) {
        m_told = true;
        // Deferred with a zero timer, so the message box appears after the dialog itself is on
        // screen.
        QTimer::singleShot(0, this, [] { ShowMessage(QStringLiteral("没有专家列表,请先进行专家设置"), 1); });
    }
}

void ExpertPermissionWindow::buildTree()
{
    m_ui->TreeMain->clear();
    auto *root = new QTreeWidgetItem(m_ui->TreeMain, {QStringLiteral("专家")});
    // selectedExpert and selectExpert read the code back from the node text through NodeTextCode,
    // not from this data.
    root->setData(0, Qt::UserRole, QStringLiteral("a0"));
    m_experts = 0;
    Recordset rs;
    if (OpenRecordset(rs, QStringLiteral("select zjbm, xm from tblzj order by zjbm"))) {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            auto *item = new QTreeWidgetItem(
                root, {rs.text(QStringLiteral("zjbm")) + QStringLiteral(" - ") + rs.text(QStringLiteral("xm"))});
            item->setData(0, Qt::UserRole, QStringLiteral("a") + rs.text(QStringLiteral("zjbm")));
            ++m_experts;
        }
    }
    root->setExpanded(true);
}

QString ExpertPermissionWindow::selectedExpert() const
{
    const QTreeWidgetItem *item = m_ui->TreeMain->currentItem();
    // The root node has no parent and so gives an empty code, which the callers take as no
    // selection.
    return item && item->parent() ? NodeTextCode(item->text(0)).trimmed() : QString();
}

bool ExpertPermissionWindow::selectExpert(const QString &expertCode)
{
    QTreeWidgetItem *root = m_ui->TreeMain->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        // Both sides are trimmed, so spaces around the given code do not stop a match.
        if (NodeTextCode(root->child(i)->text(0)).trimmed() == expertCode.trimmed()) {
            m_ui->TreeMain->setCurrentItem(root->child(i));
            showExpert();
            return true;
        }
    }
    return false;
}

void ExpertPermissionWindow::showExpert()
{
    const QString code = selectedExpert();
    // With no expert selected the field is cleared instead of showing the previous expert's
    // divisions.
    m_ui->TXTXZQH->setText(code.isEmpty() ? QString() : LoadExpertPermission(code));
}

void ExpertPermissionWindow::chooseDivisions()
{
    DivisionPicker picker(this);
    picker.setFlag(1);
    Interaction::instance()->execModal(&picker);
    // An empty result from the picker leaves the current text as it was.
    if (!picker.getBM().isEmpty())
        m_ui->TXTXZQH->setText(picker.getBM());
}

bool ExpertPermissionWindow::save()
{
    const QString code = selectedExpert();
    if (code.isEmpty()) {
        ShowMessage(QStringLiteral("请先选择专家"), 0);
        return false;
    }
    const QString divisions = m_ui->TXTXZQH->text().trimmed();
    if (divisions.isEmpty()) {
        ShowMessage(QStringLiteral("行政区划不许空"), 0);
        m_ui->TXTXZQH->setFocus();
        return false;
    }
    QString error;
    const bool ok = SaveExpertPermission(code, divisions, &error);
    // The database error goes only to the log; the user sees just the general failure text.
    if (!ok)
        qWarning().noquote() << "permission save failed:" << error;
    ShowMessage(ok ? QStringLiteral("信息保存成功") : QStringLiteral("信息保存失败"), ok ? 1 : 0);
    return ok;
}

} // namespace kv
