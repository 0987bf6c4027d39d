/*
 * Draws the assistant as a frameless tool window: an SVG figure, optionally with a speech or
 * thought balloon above it. m_figurePos is the figure's global top-left and m_figureInWidget its
 * offset inside the widget, so relayout can grow the widget for a balloon while the figure stays
 * put. A frame timer repaints only while an animation, talking or a walk is running; one
 * single-shot timer closes the balloon and another drives blinking. An SVG with a "body" element
 * is drawn part by part, turned and shifted by the current AssistantPose; any other SVG is drawn
 * whole.
 */
#include "session/AssistantCharacter.h"

#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QScreen>
#include <QtMath>

namespace kv {

namespace {

constexpr int kFigureHeight = 150; // pixels on the screen
constexpr int kTextWidth = 210;    // widest balloon text line
constexpr int kSpeechTail = 16;    // height of the speech balloon's tail
constexpr int kThoughtTrail = 24;  // height of the thought balloon's trail of bubbles
constexpr qreal kCloudBump = 9;    // radius of the thought balloon's bumps
constexpr int kFrameMs = 33;

// Points of the drawing (user units) the moving parts turn about.
const QPointF kNeck(63, 80);
const QPointF kLeftShoulder(41.5, 92);
const QPointF kRightShoulder(84.5, 92);
const QPointF kHeadTop(63, 16);

// 10 characters give 2500 + 2000 = 4500 ms; 4 characters give 3300, raised to 4000; 100 characters
// give 22500, capped at 20000.
int balloonShowMs(const QString &text)
{
    return qBound(4000, 2500 + 200 * int(text.size()), 20000);
}

// The mouth moves for 90 ms per character, e.g. 900 ms for 10 characters, and for at most 6000 ms
// from 67 characters on.
int talkMs(const QString &text)
{
    return qMin(6000, 90 * int(text.size()));
}

QFont balloonFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(13);
    return font;
}

} // namespace

// Returns null for an empty path, an unreadable file, content without "<svg" or an SVG the
// renderer rejects; a created widget is a child of the host.
AssistantCharacter *AssistantCharacter::create(const QString &svgFile, QWidget *host)
{
    QFile file(svgFile);
    if (svgFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray svg = file.readAll();
    if (!svg.contains("<svg"))
        return nullptr;
    auto *character = new AssistantCharacter(host, svg);
    if (!character->m_renderer.isValid()) {
        delete character;
        return nullptr;
    }
    return character;
}

// Tool keeps the figure above its host, and the no-focus flags and attributes stop it from taking
// focus from the window the user is working in.
AssistantCharacter::AssistantCharacter(QWidget *host, const QByteArray &svg)
    : QWidget(host, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      m_renderer(svg)
{
    setObjectName(QStringLiteral("Agent_1"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFont(balloonFont(font()));

    // Drawing by parts is used only when the SVG has a "body" element.
    m_hasParts = m_renderer.elementExists(QStringLiteral("body"));
    QSizeF drawing = m_renderer.viewBoxF().size();
    if (drawing.isEmpty())
        drawing = QSizeF(130, 170);
    // Scales the figure to 150 pixels high: a 130 x 170 drawing gives 150/170 ≈ 0.88 and a figure
    // of 115 x 150.
    m_scale = kFigureHeight / drawing.height();
    m_figureSize = (drawing * m_scale).toSize();

    m_frameTimer.setInterval(kFrameMs);
    connect(&m_frameTimer, &QTimer::timeout, this, &AssistantCharacter::tick);
    m_balloonTimer.setSingleShot(true);
    connect(&m_balloonTimer, &QTimer::timeout, this, &AssistantCharacter::closeBalloon);
    m_blinkTimer.setSingleShot(true);
    // Closes the eyes for 140 ms and then schedules the next blink, so blinking repeats for the
    // widget's whole life.
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
        m_blinking = true;
        update();
        QTimer::singleShot(140, this, [this] {
            m_blinking = false;
            update();
            scheduleBlink();
        });
    });
    scheduleBlink();

    // Moves the widget so that the figure, not the widget's corner, follows the animated point.
    connect(&m_walk, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_figurePos = value.toPoint();
        move(m_figurePos - m_figureInWidget);
    });
    // m_arrived is cleared before it runs, so the callback may start another walk without its new
    // callback being erased.
    connect(&m_walk, &QVariantAnimation::finished, this, [this] {
        updateTicking();
        if (auto arrived = std::exchange(m_arrived, {}))
            arrived();
    });
    // Gives the widget its first geometry.
    relayout();
}

// Tries the screen under the figure, then the host's, then the primary one; an invalid rect means
// no screen, and callers then skip clamping.
QRect AssistantCharacter::availableScreen() const
{
    QScreen *screen = QGuiApplication::screenAt(m_figurePos);
    if (!screen && parentWidget())
        screen = parentWidget()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// On a screen 0-1919 wide, a 115-pixel figure gets x at most 1805, so its right edge is at 1919.
// It also cancels a running walk and drops that walk's callback uncalled.
void AssistantCharacter::placeFigureAt(const QPoint &globalPos)
{
    m_walk.stop();
    m_arrived = {};
    m_figurePos = globalPos;
    const QRect screen = availableScreen();
    if (screen.isValid()) { // keep the whole figure on the screen
        m_figurePos.setX(qBound(screen.left(), m_figurePos.x(), screen.right() - m_figureSize.width() + 1));
        m_figurePos.setY(qBound(screen.top(), m_figurePos.y(), screen.bottom() - m_figureSize.height() + 1));
    }
    relayout();
}

void AssistantCharacter::walkTo(const QPoint &globalPos, const std::function<void()> &arrived)
{
    const QPoint from = m_figurePos;
    // Besides clamping the target, this cancels any earlier walk, whose callback is then never
    // called; the figure is put back at the start point below.
    placeFigureAt(globalPos); // settles the target on the screen
    const QPoint to = m_figurePos;
    // Hidden or not moving: the callback runs at once.
    if (!isVisible() || from == to) {
        if (arrived)
            arrived();
        return;
    }
    m_figurePos = from;
    move(m_figurePos - m_figureInWidget);
    m_arrived = arrived;
    m_walk.setStartValue(from);
    m_walk.setEndValue(to);
    // 1.5 ms per pixel within 250-1100 ms; 400 pixels take 600 ms.
    m_walk.setDuration(qBound(250, int(QLineF(from, to).length() * 1.5), 1100));
    m_walk.setEasingCurve(QEasingCurve::InOutSine);
    m_walk.start();
    updateTicking();
}

bool AssistantCharacter::isWalking() const
{
    return m_walk.state() == QAbstractAnimation::Running;
}

bool AssistantCharacter::play(const QString &animationName)
{
    // Unknown names return false and leave the current animation running.
    const AssistantAnimation *animation = FindAssistantAnimation(animationName);
    if (!animation)
        return false;
    m_animation = animation;
    m_poseName = animationName;
    // Restarting the clock replays a gesture from its start, even when it is already playing.
    m_animationClock.start();
    updateTicking();
    update();
    return true;
}

void AssistantCharacter::stopAll()
{
    m_animation = nullptr;
    m_walk.stop();
    m_arrived = {};
    m_talkMs = 0;
    closeBalloon();
    updateTicking();
    update();
}

void AssistantCharacter::say(const QString &text, Balloon style)
{
    // Blank text or no style changes nothing, so any balloon already shown stays.
    if (text.trimmed().isEmpty() || style == Balloon::None)
        return;
    m_text = text;
    m_balloon = style;
    // Only speech moves the mouth; the balloon timer restarts so new text gets its full time.
    m_talkMs = style == Balloon::Speech ? talkMs(text) : 0;
    m_talkClock.start();
    m_balloonTimer.start(balloonShowMs(text));
    relayout();
    updateTicking();
}

void AssistantCharacter::closeBalloon()
{
    // The timer is stopped in every case, because this also runs from the timer itself and from
    // hideEvent.
    m_balloonTimer.stop();
    if (m_balloon == Balloon::None)
        return;
    m_balloon = Balloon::None;
    m_text.clear();
    m_talkMs = 0;
    relayout();
}

// For speech text measuring 150 x 32 and a 115 x 150 figure at scale 0.88: pad 11 gives a 172 x 54
// balloon, width 174, headGap int(14.1) - 4 = 10, the figure at (59, 60) in the widget and a
// widget of 174 x 210. Geometry is set from m_figurePos minus that offset, so the figure keeps its
// place on the screen.
void AssistantCharacter::relayout()
{
    m_balloonRect = QRect();
    m_figureInWidget = QPoint(0, 0);
    QSize size = m_figureSize;
    if (m_balloon != Balloon::None) {
        const bool thought = m_balloon == Balloon::Thought;
        const int pad = thought ? int(kCloudBump) + 8 : 11;
        const int trail = thought ? kThoughtTrail : kSpeechTail;
        const QRect text = fontMetrics().boundingRect(QRect(0, 0, kTextWidth, 10000), Qt::TextWordWrap, m_text);
        const QSize balloon(qMax(text.width() + 2 * pad, 70), text.height() + 2 * pad);
        const int width = qMax(m_figureSize.width(), balloon.width() + 2);
        // The balloon opens towards the left unless that would leave the screen.
        const QRect screen = availableScreen();
        // The widget reaches left of the figure by width minus the figure's width; it opens that
        // way while this still fits on the screen, otherwise it reaches to the right.
        const bool towardsLeft = !screen.isValid() || m_figurePos.x() + m_figureSize.width() - width >= screen.left();
        const int headGap = int(kHeadTop.y() * m_scale) - 4;
        m_balloonRect = QRect(QPoint(towardsLeft ? width - balloon.width() - 1 : 1, 1), balloon);
        m_figureInWidget = QPoint(towardsLeft ? width - m_figureSize.width() : 0, balloon.height() + trail - headGap);
        // The tail ends 4 pixels above the top of the head, over the head's centre line.
        m_tailTip = m_figureInWidget + QPoint(int(kHeadTop.x() * m_scale), headGap);
        size = QSize(width, m_figureInWidget.y() + m_figureSize.height());
    }
    setGeometry(QRect(m_figurePos - m_figureInWidget, size));
    update();
}

AssistantPose AssistantCharacter::poseNow() const
{
    AssistantPose pose = m_animation ? AssistantPoseAt(*m_animation, int(m_animationClock.elapsed())) : AssistantPose();
    const bool talking = m_talkMs > 0 && m_talkClock.isValid() && m_talkClock.elapsed() < m_talkMs;
    // While talking, a smiling mouth is swapped for an open one in every other 140 ms slice, so it
    // opens and closes.
    if (talking && pose.mouth == QLatin1String("mouth-smile") && (m_talkClock.elapsed() / 140) % 2 == 0)
        pose.mouth = QStringLiteral("mouth-open");
    if (m_balloon == Balloon::Thought && !m_animation)
        pose.lookY = -1.6; // looks up at the thought
    if (m_blinking && pose.eyes == QLatin1String("eyes-open"))
        pose.eyes = QStringLiteral("eyes-blink");
    // The walk time in ms is used as degrees, so the bob repeats every 180 ms and lifts the figure
    // by up to 3 drawing units.
    if (isWalking())
        pose.lift -= 3 * qAbs(qSin(m_walk.currentTime() * M_PI / 180.0));
    return pose;
}

void AssistantCharacter::tick()
{
    // Dropping a finished animation here lets updateTicking stop the frame timer.
    if (m_animation && m_animationClock.elapsed() >= AssistantAnimationLength(*m_animation))
        m_animation = nullptr;
    updateTicking();
    update();
}

void AssistantCharacter::updateTicking()
{
    // Runs one frame past the talk time, so a last repaint shows the mouth at rest.
    const bool talking = m_talkMs > 0 && m_talkClock.isValid() && m_talkClock.elapsed() < m_talkMs + kFrameMs;
    if (m_animation || talking || isWalking()) {
        if (!m_frameTimer.isActive())
            m_frameTimer.start();
    } else {
        m_frameTimer.stop();
    }
}

void AssistantCharacter::scheduleBlink()
{
    // A random gap of 2.5-6 seconds.
    m_blinkTimer.start(QRandomGenerator::global()->bounded(2500, 6000));
}

void AssistantCharacter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The balloon is painted first, so the figure covers the lower end of the tail.
    if (m_balloon != Balloon::None)
        paintBalloon(p);
    p.translate(m_figureInWidget);
    paintFigure(p, poseNow());
}

// Renders one pose off screen, without the balloon.
QImage AssistantCharacter::figureImage(const AssistantPose &pose) const
{
    QImage image(m_figureSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintFigure(p, pose);
    return image;
}

void AssistantCharacter::paintBalloon(QPainter &p) const
{
    const bool thought = m_balloon == Balloon::Thought;
    QPainterPath shape;
    QRectF body = QRectF(m_balloonRect).adjusted(0.5, 0.5, -0.5, -0.5);
    // The tail base is kept 18 pixels inside each side, so it leaves the straight bottom edge away
    // from the rounded corners.
    const qreal tailX = qBound(body.left() + 18, qreal(m_tailTip.x()), body.right() - 18);
    if (thought) {
        // A cloud: a rounded core with bumps all around its edge, and bubbles trailing down to the head.
        const QRectF core = body.adjusted(kCloudBump, kCloudBump, -kCloudBump, -kCloudBump);
        shape.addRoundedRect(core, kCloudBump, kCloudBump);
        const auto bumpsAlong = [&](QPointF from, QPointF to) {
            // About one bump every 13 units along each side, at least two steps: a 150-unit side
            // gets 11 steps, so 12 bumps from corner to corner.
            const int count = qMax(2, int(QLineF(from, to).length() / (kCloudBump * 1.45)));
            for (int i = 0; i <= count; ++i) {
                QPainterPath bump;
                bump.addEllipse(from + (to - from) * (qreal(i) / count), kCloudBump, kCloudBump);
                shape = shape.united(bump);
            }
        };
        bumpsAlong(core.topLeft(), core.topRight());
        bumpsAlong(core.topRight(), core.bottomRight());
        bumpsAlong(core.bottomRight(), core.bottomLeft());
        bumpsAlong(core.bottomLeft(), core.topLeft());
        const QPointF start(tailX, body.bottom() + 4);
        const QPointF tip = m_tailTip;
        const qreal radii[] = {5.5, 4, 2.6};
        // Bubbles sit at 0.6/3.6, 1.6/3.6 and 2.6/3.6 of the way to the tip, shrinking towards the
        // head.
        for (int i = 0; i < 3; ++i)
            shape.addEllipse(start + (tip - start) * ((i + 0.6) / 3.6), radii[i], radii[i]);
    } else {
        shape.addRoundedRect(body.adjusted(0, 0, 0, 0), 10, 10);
        QPainterPath tail;
        tail.moveTo(tailX - 9, body.bottom() - 2);
        tail.quadTo(QPointF(tailX - 2, body.bottom() + kSpeechTail * 0.4), QPointF(m_tailTip));
        tail.quadTo(QPointF(tailX + 6, body.bottom() + kSpeechTail * 0.3), QPointF(tailX + 7, body.bottom() - 2));
        tail.closeSubpath();
        shape = shape.united(tail);
    }
    p.setPen(QPen(QColor(0x7a, 0x6a, 0x4f), 1.3));
    p.setBrush(thought ? QColor(0xf7, 0xf9, 0xfc) : QColor(0xff, 0xfb, 0xea));
    // simplified() merges the overlapping pieces into one outline, so no inner edges are stroked.
    p.drawPath(shape.simplified());

    // Must match the padding used in relayout, or the text would not fit the measured balloon.
    const int pad = thought ? int(kCloudBump) + 8 : 11;
    p.setPen(thought ? QColor(0x55, 0x5b, 0x6e) : QColor(0x3a, 0x32, 0x26));
    p.drawText(m_balloonRect.adjusted(pad, pad, -pad, -pad), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter,
               m_text);
}

void AssistantCharacter::paintPart(QPainter &p, const QString &id) const
{
    // A missing element is skipped, so a pose may name parts the drawing lacks; rendering into the
    // element's own bounds keeps it at its place in drawing coordinates.
    if (m_renderer.elementExists(id))
        m_renderer.render(&p, id, m_renderer.boundsOnElement(id));
}

void AssistantCharacter::paintFigure(QPainter &p, const AssistantPose &pose) const
{
    p.save();
    p.scale(m_scale, m_scale);
    const QRectF box = m_renderer.viewBoxF();
    if (!m_hasParts) {
        m_renderer.render(&p, QRectF(QPointF(0, 0), box.size()));
        p.restore();
        return;
    }
    // Drawing coordinates from here on, matching the pivot constants.
    p.translate(-box.topLeft());
    const auto turnAbout = [&p](const QPointF &pivot, qreal degrees) {
        p.translate(pivot);
        p.rotate(degrees);
        p.translate(-pivot);
    };

    paintPart(p, QStringLiteral("shadow"));
    paintPart(p, QStringLiteral("boxes"));
    // Shadow and boxes stay on the ground; everything drawn after this moves with lift.
    p.translate(0, pose.lift);
    paintPart(p, QStringLiteral("body"));

    p.save();
    // Head parts turn together about the neck; the eyes also shift by the look offsets within the
    // turned head.
    turnAbout(kNeck, pose.head);
    paintPart(p, QStringLiteral("head"));
    if (pose.props.contains(QLatin1String("blush")))
        paintPart(p, QStringLiteral("blush"));
    p.save();
    p.translate(pose.lookX, pose.lookY);
    paintPart(p, pose.eyes);
    p.restore();
    paintPart(p, pose.brows);
    paintPart(p, pose.mouth);
    paintPart(p, QStringLiteral("glasses"));
    p.restore();

    p.save();
    turnAbout(kLeftShoulder, pose.leftArm);
    paintPart(p, QStringLiteral("arm-left"));
    p.restore();

    p.save();
    turnAbout(kRightShoulder, pose.rightArm);
    // The magnifier is drawn before the arm under the same turn, so it moves with the right arm
    // and the arm is painted over it.
    if (pose.props.contains(QLatin1String("magnifier")))
        paintPart(p, QStringLiteral("magnifier"));
    paintPart(p, QStringLiteral("arm-right"));
    p.restore();

    if (pose.props.contains(QLatin1String("sparkles")))
        paintPart(p, QStringLiteral("sparkles"));
    p.restore();
}

void AssistantCharacter::hideEvent(QHideEvent *event)
{
    // Hiding cancels a walk together with its callback, so a pending preview text is never spoken.
    m_walk.stop();
    m_arrived = {};
    closeBalloon();
    QWidget::hideEvent(event);
}

void AssistantCharacter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        emit rightClicked(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_balloonRect.contains(event->position().toPoint())) {
        closeBalloon(); // a click on the balloon dismisses it
        return;
    }
    m_dragging = true;
    // The offset keeps the grabbed point under the cursor while dragging.
    m_dragOffset = event->globalPosition().toPoint() - m_figurePos;
}

void AssistantCharacter::mouseMoveEvent(QMouseEvent *event)
{
    // placeFigureAt keeps the figure on the screen and stops any walk.
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        placeFigureAt(event->globalPosition().toPoint() - m_dragOffset);
}

void AssistantCharacter::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

void AssistantCharacter::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

} // namespace kv
