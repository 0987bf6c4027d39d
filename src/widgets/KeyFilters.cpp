#include "widgets/KeyFilters.h"

#include "core/Helpers.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <functional>

namespace kv {

namespace {

using CharacterRule = std::function<bool(QChar ch, const QString &textBefore)>;

bool movesForward(const QKeyEvent *key)
{
    // The keypad separator key reads as a comma from the keypad.
    const bool keypadSeparator = key->key() == Qt::Key_Comma && key->modifiers().testFlag(Qt::KeypadModifier);
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Down || keypadSeparator;
}

class NavigationFilter : public QObject
{
public:
    NavigationFilter(QObject *parent, QString flag) : QObject(parent), m_flag(std::move(flag)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool forward = movesForward(key);
        const bool backward = key->key() == Qt::Key_Up && m_flag != QLatin1String("N");
        if (!forward && !backward)
            return false;
        // The move is a Tab (or Shift+Tab) sent to the field, which the window turns into a focus change.
        QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                      forward ? Qt::NoModifier : Qt::ShiftModifier);
        QCoreApplication::sendEvent(watched, &tab);
        return true;
    }

private:
    QString m_flag;
};

// Typed characters of any widget with a "text" property.
class CharacterFilter : public QObject
{
public:
    CharacterFilter(QObject *parent, CharacterRule allowed) : QObject(parent), m_allowed(std::move(allowed)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.size() != 1 || !text.at(0).isPrint())
            return false; // navigation and editing keys pass
        return !m_allowed(text.at(0), watched->property("text").toString());
    }

private:
    CharacterRule m_allowed;
};

int refusedCharacters(const QString &text, const CharacterRule &allowed)
{
    int refused = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!allowed(text.at(i), text.left(i)))
            ++refused;
    }
    return refused;
}

// Pasted and input-method text of a line edit: an edit may not bring in a character the rule refuses. Text the
// program put into the field itself (a stored value) stays editable. The field's text() already holds the edited
// text while it is validated, so the text before the edit is kept here.
class RuleValidator : public QValidator
{
public:
    RuleValidator(QLineEdit *field, CharacterRule allowed)
        : QValidator(field), m_allowed(std::move(allowed)), m_before(field->text())
    {
        connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { m_before = text; });
    }

    State validate(QString &input, int &) const override
    {
        return refusedCharacters(input, m_allowed) > refusedCharacters(m_before, m_allowed) ? Invalid : Acceptable;
    }

private:
    CharacterRule m_allowed;
    QString m_before;
};

void installCharacterRule(QObject *field, const CharacterRule &allowed)
{
    if (!field)
        return;
    field->installEventFilter(new CharacterFilter(field, allowed));
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->setValidator(new RuleValidator(edit, allowed));
}

} // namespace

void InstallFieldNavigation(QObject *field, const QString &flag)
{
    if (field)
        field->installEventFilter(new NavigationFilter(field, flag));
}

void InstallNumericFilter(QObject *field, const QString &mode)
{
    installCharacterRule(field, [mode](QChar ch, const QString &text) { return NumericKeyAllowed(ch, mode, text); });
}

void InstallPatternFilter(QObject *field, const QString &classes)
{
    installCharacterRule(field, [classes](QChar ch, const QString &) { return PatternKeyAllowed(ch, classes); });
}

} // namespace kv
