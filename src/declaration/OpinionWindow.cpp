/*
 * A dialog that shows and edits one unit's same-level opinion of the kind given at construction,
 * for the session's year. load reads the opinion and makes the dialog read-only when the unit is
 * not the session's own. save checks both fields, writes through SaveOpinion with today's date,
 * and clears the changed flag. reject checks that flag before closing.
 */
#include "declaration/OpinionWindow.h"

#include "core/Interaction.h"
#include "core/Session.h"
#include "session/AssistantTips.h"
#include "widgets/FieldStates.h"
#include "widgets/FormIcon.h"
#include "widgets/KeyFilters.h"

#include "ui_OpinionWindow.h"

#include <QDate>
#include <QSignalBlocker>

namespace kv {

OpinionWindow::OpinionWindow(OpinionKind kind, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::OpinionWindow>()), m_kind(kind), m_unit(Session().CurrentUnitCode)
{
    m_ui->setupUi(this);
    const OpinionTable table = OpinionTableOf(kind);
    setObjectName(table.windowName);
    setWindowTitle(table.caption);
    SetFormIcon(this);
    InstallFieldNavigation(m_ui->TXTFZR, QStringLiteral("Y"));
    AddAssistantTip(m_ui->TXTYJ, TipTrigger::Focus, QStringLiteral("Help_Focusyj"), TipPlace::Stay);
    // Only typing marks the opinion as changed: textEdited is the user's, and loading blocks textChanged.
    connect(m_ui->TXTYJ, &QPlainTextEdit::textChanged, this, [this] { m_changed = true; });
    connect(m_ui->TXTFZR, &QLineEdit::textEdited, this, [this] { m_changed = true; });
    connect(m_ui->CMDBC, &QPushButton::clicked, this, &OpinionWindow::save);
    connect(m_ui->CMDTC, &QPushButton::clicked, this, &OpinionWindow::reject);
    load();
}

OpinionWindow::~OpinionWindow() = default;

void OpinionWindow::setDWBM(const QString &unitCode)
{
    // An empty or blank code falls back to the session's unit, which also makes the fields
    // editable again.
    m_unit = unitCode.trimmed().isEmpty() ? Session().CurrentUnitCode : unitCode.trimmed();
    load();
}

void OpinionWindow::load()
{
    const OpinionText opinion = ReadOpinion(m_kind, Session().CurrentYear, m_unit);
    {
        const QSignalBlocker quiet(m_ui->TXTYJ);
        m_ui->TXTYJ->setPlainText(opinion.text);
    }
    m_ui->TXTFZR->setText(opinion.person);
    // Another unit's opinion can only be viewed: both fields and the save button are locked.
    m_readOnly = m_unit != Session().CurrentUnitCode;
    SetFieldEditable(m_ui->TXTYJ, !m_readOnly);
    SetFieldEditable(m_ui->TXTFZR, !m_readOnly);
    m_ui->CMDBC->setEnabled(!m_readOnly);
    // Cleared after filling, since setText on the person field does not emit textEdited but the
    // flag may still hold a previous unit's state.
    m_changed = false;
}

bool OpinionWindow::save()
{
    if (m_readOnly)
        return false;
    const QString person = m_ui->TXTFZR->text().trimmed();
    const QString text = m_ui->TXTYJ->toPlainText();
    if (person.isEmpty()) {
        ShowMessage(QStringLiteral("请填写负责人"), 0);
        m_ui->TXTFZR->setFocus();
        return false;
    }
    if (text.trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("请填写审核意见"), 0);
        m_ui->TXTYJ->setFocus();
        return false;
    }
    // The date is formatted yyyyMMdd; SaveOpinion stores it only on the first save.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    if (!SaveOpinion(m_kind, Session().CurrentYear, m_unit, person, text, today)) {
        ShowMessage(QStringLiteral("保存失败"), 0);
        return false;
    }
    ShowMessage(QStringLiteral("保存成功"), 1);
    m_changed = false;
    return true;
}

void OpinionWindow::reject()
{
    // Unsaved typing prompts a question on close. Answering yes and then failing to save keeps the
    // dialog open; answering no closes it without saving.
    if (m_changed && !m_readOnly && AskYesNo(QStringLiteral("是否保存数据?")) && !save())
        return;
    QDialog::reject();
}

} // namespace kv
