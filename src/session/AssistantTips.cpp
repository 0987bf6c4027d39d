/*
 * Attaches tips to entry fields through event filters and reports failures by sending commands to
 * the assistant through AssistantAction. A TipFilter is a child of its field, so it is destroyed
 * with the field, and every event still reaches the field afterwards. When a tip fires it can
 * first send the character beside the field's window, then it speaks the help text.
 */
#include "session/AssistantTips.h"

#include "session/Assistant.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace kv {

namespace {

// Room between the window's right edge and the character.
constexpr int kGapBesideWindow = 8;

class TipFilter : public QObject
{
public:
    // Being the field's child makes the field own the filter, so the new in AddAssistantTip needs
    // no delete.
    TipFilter(QWidget *field, TipTrigger trigger, const QString &helpKey, TipPlace place)
        : QObject(field), m_field(field), m_trigger(trigger), m_helpKey(helpKey), m_place(place)
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_field && triggers(event))
            speak();
        return false; // the field handles the event as usual
    }

private:
    bool triggers(const QEvent *event) const
    {
        if (m_trigger == TipTrigger::Focus)
            return event->type() == QEvent::FocusIn;
        // Keys that type nothing, such as arrows or modifiers, give an empty text and trigger no
        // tip.
        return event->type() == QEvent::KeyPress && !static_cast<const QKeyEvent *>(event)->text().isEmpty();
    }

    void speak() const
    {
        if (m_place == TipPlace::BesideWindow) {
            // A window whose frame spans x 100 to 699 puts the character at x 700 + 8 = 708, level
            // with the frame's top.
            const QRect window = m_field->window()->frameGeometry();
            AssistantAction(QStringLiteral("moveex"), QString(),
                            QPoint(window.right() + 1 + kGapBesideWindow, window.top()));
        }
        AssistantAction(QStringLiteral("speak"), HelpText(m_helpKey));
    }

    QWidget *m_field;
    TipTrigger m_trigger;
    QString m_helpKey;
    TipPlace m_place;
};

} // namespace

void AddAssistantTip(QWidget *field, TipTrigger trigger, const QString &helpKey, TipPlace place)
{
    // A null field gets no tip.
    if (field)
        new TipFilter(field, trigger, helpKey, place);
}

void ShowAssistantFailure(const QString &helpKey)
{
    // Sent in this order: the sad gesture, then the text, then the thought.
    AssistantAction(QStringLiteral("sad"));
    AssistantAction(QStringLiteral("speak"), HelpText(helpKey));
    AssistantAction(QStringLiteral("think"));
}

} // namespace kv
