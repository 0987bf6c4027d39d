/*
 * Dialog that loads one project's attributes through ReadProjectAttributes, lets the user edit
 * them and hands them to ApplyProjectAttributes on OK. setProject must run first, because confirm
 * and editContent work from the reference and attributes it stores. A refused change keeps the
 * dialog open and moves focus to the control the refusal names.
 */
#include "declaration/OtherChangeWindow.h"

#include "core/Interaction.h"
#include "core/Session.h"
#include "declaration/WorkContentEditor.h"
#include "widgets/FormIcon.h"
#include "widgets/KeyFilters.h"

#include "ui_OtherChangeWindow.h"

namespace kv {

namespace {

// The kind combo's caption for flag "0"; confirm maps any other caption to flag "1".
const QString kRescue = QStringLiteral("抢救");

} // namespace

OtherChangeWindow::OtherChangeWindow(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::OtherChangeWindow>())
{
    m_ui->setupUi(this);
    SetFormIcon(this);
    InstallNumericFilter(m_ui->TXTZYCZ, QStringLiteral("dbl"));
    connect(m_ui->cmdOk, &QPushButton::clicked, this, &OtherChangeWindow::confirm);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->Command1, &QPushButton::clicked, this, &OtherChangeWindow::editContent);
}

OtherChangeWindow::~OtherChangeWindow() = default;

void OtherChangeWindow::setProject(const QString &unitCode, const QString &flag, qint64 serial)
{
    m_project = {unitCode.trimmed(), flag.trimmed(), serial};
    m_attributes = ReadProjectAttributes(Session().CurrentYear, m_project);
    m_ui->TXTXMMC->setText(m_attributes.name);
    // Any flag other than "0" selects the second combo entry.
    m_ui->COMXMLX->setCurrentIndex(m_project.flag == QLatin1String("0") ? 0 : 1);
    m_ui->TXTQJNR->setText(m_attributes.summary);
    m_ui->TXTZYCZ->setText(m_attributes.amount);
    // The full-content button needs an existing text identifier; 0 comes from a NULL identifier or
    // a project that was not found.
    m_ui->Command1->setEnabled(m_attributes.workContentId > 0);
}

bool OtherChangeWindow::confirm()
{
    AttributeChange change;
    change.name = m_ui->TXTXMMC->text();
    change.flag = m_ui->COMXMLX->currentText() == kRescue ? QStringLiteral("0") : QStringLiteral("1");
    change.summary = m_ui->TXTQJNR->text();
    change.amount = m_ui->TXTZYCZ->text();
    QString focus;
    const QString message = ApplyProjectAttributes(Session().CurrentYear, m_project, change, &focus);
    if (!message.isEmpty()) {
        ShowMessage(message, 0);
        // The control is looked up by the object name ApplyProjectAttributes returned, so those
        // names must match the .ui object names.
        if (QWidget *field = findChild<QWidget *>(focus))
            field->setFocus();
        return false;
    }
    ShowMessage(QStringLiteral("修改成功！"), 1);
    accept();
    return true;
}

void OtherChangeWindow::editContent()
{
    WorkContentEditor editor(this);
    editor.setDWBM(m_project.unitCode);
    // The editor receives the project's text identifier as its code, under the project's unit.
    editor.setBM(QString::number(m_attributes.workContentId));
    Interaction::instance()->execModal(&editor);
}

} // namespace kv
