/*
 * Shows one unit's application reason for the current year and saves it. The constructor wires the
 * buttons and loads the logged-in unit, and setDWBM() switches to another unit and reloads. Each
 * load() decides again whether the text is read-only, which is true for any unit but the logged-in
 * one. The change flag, set only by typing, decides whether reject() asks to save first.
 */
#include "declaration/ReasonWindow.h"

#include "core/Interaction.h"
#include "core/Session.h"
#include "declaration/NoteTexts.h"
#include "session/AssistantTips.h"
#include "widgets/FieldStates.h"
#include "widgets/FormIcon.h"

#include "ui_ReasonWindow.h"

#include <QDate>
#include <QSignalBlocker>

namespace kv {

ReasonWindow::ReasonWindow(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ReasonWindow>()), m_unit(Session().CurrentUnitCode)
{
    m_ui->setupUi(this);
    SetFormIcon(this);
    AddAssistantTip(m_ui->TXTLY, TipTrigger::Focus, QStringLiteral("Help_Focusly"), TipPlace::BesideWindow);
    // Only typing marks the text as changed; loading sets it with the signals blocked.
    connect(m_ui->TXTLY, &QPlainTextEdit::textChanged, this, [this] { m_changed = true; });
    connect(m_ui->CMDBC, &QPushButton::clicked, this, &ReasonWindow::save);
    connect(m_ui->CMDTC, &QPushButton::clicked, this, &ReasonWindow::reject);
    load();
}

ReasonWindow::~ReasonWindow() = default;

void ReasonWindow::setDWBM(const QString &unitCode)
{
    // A blank or all-space code falls back to the logged-in unit, so the window never works on an
    // empty unit code.
    m_unit = unitCode.trimmed().isEmpty() ? Session().CurrentUnitCode : unitCode.trimmed();
    load();
}

void ReasonWindow::load()
{
    {
        const QSignalBlocker quiet(m_ui->TXTLY);
        m_ui->TXTLY->setPlainText(ReadReason(Session().CurrentYear, m_unit).text);
    }
    // Read-only is worked out again on every load, so it always follows the unit that was just
    // set.
    m_readOnly = m_unit != Session().CurrentUnitCode;
    SetFieldEditable(m_ui->TXTLY, !m_readOnly);
    m_ui->CMDBC->setEnabled(!m_readOnly);
    m_changed = false;
}

bool ReasonWindow::save()
{
    if (m_readOnly)
        return false;
    const QString text = m_ui->TXTLY->toPlainText();
    if (text.trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("请填写项目理由"), 0);
        m_ui->TXTLY->setFocus();
        return false;
    }
    // The save date is stored as eight digits, year, month and day, in the "yyyyMMdd" pattern.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    bool created = false;
    // SaveReason reports through `created` whether a new reason row was written rather than an
    // existing one updated.
    if (!SaveReason(Session().CurrentYear, m_unit, text, today, &created)) {
        ShowMessage(QStringLiteral("保存失败"), 0);
        return false;
    }
    // New projects of the unit carry the date of its first reason.
    if (created)
        Session().ApplicationDate = today;
    ShowMessage(QStringLiteral("保存成功"), 1);
    m_changed = false;
    return true;
}

void ReasonWindow::reject()
{
    // The question is asked only when there is an edit that could be saved. "No" closes without
    // saving, and so does a successful save. A failed save returns early and keeps the window
    // open.
    if (m_changed && !m_readOnly && AskYesNo(QStringLiteral("是否保存?")) && !save())
        return; // the text could not be saved: it stays on screen
    QDialog::reject();
}

} // namespace kv
