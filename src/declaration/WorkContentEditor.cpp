/*
 * Edits one project's work-content text in one of two modes, chosen by setBM(). With a positive id
 * it reads and writes the note itself through ReadNote/WriteNote. Without one it only hands the
 * text back through getGZNR(). m_result holds the text to hand back, and m_changed tracks typing.
 * The unit, year and id setters each call reload(), so they can come in any order, and reload()
 * does nothing until an id is set.
 */
#include "declaration/WorkContentEditor.h"

#include "core/Interaction.h"
#include "core/Session.h"
#include "declaration/NoteTexts.h"
#include "session/AssistantTips.h"
#include "widgets/FieldStates.h"
#include "widgets/FormIcon.h"

#include "ui_WorkContentEditor.h"

#include <QSignalBlocker>

namespace kv {

WorkContentEditor::WorkContentEditor(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::WorkContentEditor>()), m_unit(Session().CurrentUnitCode),
      m_year(Session().CurrentYear)
{
    m_ui->setupUi(this);
    SetFormIcon(this);
    // The box starts editable, and setReadOnly() can change that later.
    SetFieldEditable(m_ui->TXTGZNR, true);
    AddAssistantTip(m_ui->TXTGZNR, TipTrigger::Focus, QStringLiteral("Help_Focusgznr"), TipPlace::BesideWindow);
    // Only what the user types counts as a change; texts set by the window are set with the signals blocked.
    connect(m_ui->TXTGZNR, &QPlainTextEdit::textChanged, this, [this] { m_changed = true; });
    connect(m_ui->CMDBC, &QPushButton::clicked, this, &WorkContentEditor::confirm);
    connect(m_ui->CMDTC, &QPushButton::clicked, this, &WorkContentEditor::reject);
}

WorkContentEditor::~WorkContentEditor() = default;

void WorkContentEditor::setTextQuietly(const QString &text)
{
    const QSignalBlocker quiet(m_ui->TXTGZNR);
    m_ui->TXTGZNR->setPlainText(text);
}

void WorkContentEditor::setGZNR(const QString &text)
{
    m_result = text;
    setTextQuietly(text);
}

void WorkContentEditor::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    SetFieldEditable(m_ui->TXTGZNR, !readOnly);
    m_ui->CMDBC->setEnabled(!readOnly);
}

void WorkContentEditor::setDWBM(const QString &unitCode)
{
    m_unit = unitCode.trimmed();
    reload();
}

void WorkContentEditor::setYear(const QString &year)
{
    m_year = year;
    reload();
}

void WorkContentEditor::setBM(const QString &id)
{
    // A code that is not a number, or is zero, parses to 0 and keeps the hand-back mode. The
    // button caption follows the mode, "保存" or "确认".
    m_id = id.trimmed().toLongLong();
    m_ui->CMDBC->setText(savesItself() ? QStringLiteral("保存") : QStringLiteral("确认"));
    reload();
}

void WorkContentEditor::reload()
{
    // In hand-back mode the text given through setGZNR() stays as it is.
    if (!savesItself())
        return;
    bool found = false;
    const QString text = ReadNote(m_year, m_unit, m_id, &found);
    // When no note is found, both the box and m_result keep the text from setGZNR().
    if (found) {
        setTextQuietly(text);
        m_result = text;
    }
    m_changed = false;
}

bool WorkContentEditor::saveNote()
{
    const QString text = m_ui->TXTGZNR->toPlainText();
    if (!WriteNote(m_year, m_unit, m_id, text)) {
        ShowMessage(QStringLiteral("保存失败"), 0);
        return false;
    }
    ShowMessage(QStringLiteral("保存成功"), 1);
    m_changed = false;
    return true;
}

void WorkContentEditor::confirm()
{
    // A read-only editor ignores the button. In saving mode, a failed save keeps the window open
    // with the edit still shown.
    if (m_readOnly || (savesItself() && !saveNote()))
        return;
    m_result = m_ui->TXTGZNR->toPlainText();
    QDialog::accept();
}

void WorkContentEditor::reject()
{
    // With nothing typed, or when read-only, the window closes and m_result keeps the text it was
    // given or loaded.
    if (m_readOnly || !m_changed) {
        QDialog::reject();
        return;
    }
    // Handing the text back: closing keeps the edit.
    if (!savesItself()) {
        m_result = m_ui->TXTGZNR->toPlainText();
        QDialog::accept();
        return;
    }
    // Answering "no" throws away the edit, and m_result keeps the loaded text.
    if (AskYesNo(QStringLiteral("是否保存数据?"))) {
        if (!saveNote())
            return;
        m_result = m_ui->TXTGZNR->toPlainText();
        QDialog::accept();
        return;
    }
    QDialog::reject();
}

} // namespace kv
