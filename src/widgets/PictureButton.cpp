/*
 * A label that acts as a clickable picture. setPicture loads the normal and _hover pictures, enter
 * and leave events toggle the highlight, which swaps the shown pixmap, and a left-button release
 * inside the label emits clicked(). When the normal picture is missing, the label shows its tool
 * tip as boxed text instead, kept current by the ToolTipChange handling in event().
 */
#include "widgets/PictureButton.h"

#include "widgets/Pictures.h"

#include <QMouseEvent>

namespace kv {

PictureButton::PictureButton(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void PictureButton::setPicture(const QString &pictureName)
{
    m_picture = pictureName;
    m_normal = LoadPicture(pictureName);
    m_hover = LoadPicture(pictureName + QStringLiteral("_hover"));
    // A missing hover picture falls back to the normal one, so highlighting then shows the same
    // image.
    if (m_hover.isNull())
        m_hover = m_normal;
    if (m_normal.isNull()) {
        setText(toolTip());
        setFrameShape(QFrame::Box);
        setAlignment(Qt::AlignCenter);
        setMinimumSize(140, 60);
    } else {
        setFrameShape(QFrame::NoFrame);
        setPixmap(m_highlighted ? m_hover : m_normal);
        // A fixed size keeps the layout from resizing the label away from the picture.
        setFixedSize(m_normal.size());
    }
}

bool PictureButton::event(QEvent *event)
{
    // The text stands in for a missing picture, so it follows the tool tip (a form sets the tip after the picture).
    if (event->type() == QEvent::ToolTipChange && m_normal.isNull() && !m_picture.isEmpty())
        setText(toolTip());
    return QLabel::event(event);
}

void PictureButton::setHighlighted(bool on)
{
    if (on == m_highlighted)
        return;
    m_highlighted = on;
    // In the text look there is no pixmap to swap; only the flag changes.
    if (!m_normal.isNull())
        setPixmap(on ? m_hover : m_normal);
}

void PictureButton::enterEvent(QEnterEvent *event)
{
    setHighlighted(true);
    QLabel::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent *event)
{
    setHighlighted(false);
    QLabel::leaveEvent(event);
}

void PictureButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the label cancels the click, as with a push button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace kv
