/*
 * A QLabel that behaves as a clickable picture. It loads a normal picture and a highlighted
 * picture by name and swaps between them as the mouse enters and leaves. When no normal picture
 * loads, it shows its tool tip as boxed text instead. A left release inside the label emits
 * clicked(). Other widgets can also call setHighlighted() to clear the highlight directly.
 */
#include "survey/PictureButton.h"

#include "survey/SurveyPictures.h"

#include <QMouseEvent>

namespace kv {

PictureButton::PictureButton(const QString &objectName, const QString &pictureName, const QString &toolTip,
                             QWidget *parent)
    : QLabel(parent)
{
    setObjectName(objectName);
    setToolTip(toolTip);
    setCursor(Qt::PointingHandCursor);
    m_normal = LoadPicture(pictureName);
    // The highlighted picture is looked up under the same name plus "_hover". If it fails to load,
    // the normal picture stands in, so highlighting then changes nothing visible.
    m_hover = LoadPicture(pictureName + QStringLiteral("_hover"));
    if (m_hover.isNull())
        m_hover = m_normal;
    // Without the normal picture, the tool tip becomes the label's text inside a 140×60 minimum
    // box, so the button stays visible and clickable.
    if (m_normal.isNull()) {
        setText(toolTip); // the pictures are missing from the installation: still a usable button
        setFrameShape(QFrame::Box);
        setAlignment(Qt::AlignCenter);
        setMinimumSize(140, 60);
    } else {
        setPixmap(m_normal);
        // A fixed size equal to the picture keeps the clickable area exactly the picture.
        setFixedSize(m_normal.size());
    }
    setAttribute(Qt::WA_Hover);
}

void PictureButton::setHighlighted(bool on)
{
    // Returning early when the state is unchanged avoids resetting the pixmap on every enter or
    // leave.
    if (on == m_highlighted)
        return;
    m_highlighted = on;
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
    // The click counts only when the left button is released inside the label, so pressing and
    // then dragging off the picture cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace kv
