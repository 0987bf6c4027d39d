/*
 * Keeps top-level windows within their screen. An application-wide event filter catches the Show
 * event of each ordinary window and calls fitToScreen. That function first shrinks the window to
 * the screen's available area less its frame, never below its minimum size, and then moves the
 * frame back inside that area.
 */
#include "widgets/ScreenFitting.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace kv {

namespace {

void fitToScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame (title bar, borders) needs room too.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    // An available area of 1366x728 with a 16x39 frame leaves room for 1350x689. A 1400x800 window
    // becomes 1350x689, a 1400x600 one becomes 1350x600, and a 1000x600 one is untouched.
    const QSize room = (area.size() - frame).expandedTo(window->minimumSize());
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));
    QRect placed = window->frameGeometry();
    if (!area.contains(placed)) {
        // qMax keeps the bounds in order when the frame is still wider than the area, because the
        // minimum size stopped the shrinking; the window then sits at the left or top edge.
        placed.moveLeft(qBound(area.left(), placed.left(), qMax(area.left(), area.right() - placed.width() + 1)));
        placed.moveTop(qBound(area.top(), placed.top(), qMax(area.top(), area.bottom() - placed.height() + 1)));
        window->move(placed.topLeft());
    }
}

class ScreenFitter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            const Qt::WindowType type = widget->windowType();
            // Menus, tool tips and see-through overlays (the assistant) place themselves.
            if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Tool &&
                !widget->testAttribute(Qt::WA_TranslucentBackground))
                fitToScreen(widget);
        }
        // Returning false lets every event go on to its widget; the filter only watches.
        return false;
    }
};

} // namespace

void InstallScreenFitting()
{
    // The static pointer makes repeated calls install one filter, and nothing is installed before
    // the application object exists.
    static ScreenFitter *fitter = nullptr;
    if (!fitter && qApp) {
        fitter = new ScreenFitter(qApp);
        qApp->installEventFilter(fitter);
    }
}

} // namespace kv
