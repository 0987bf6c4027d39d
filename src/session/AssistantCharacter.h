#pragma once
// The assistant's window: a frameless, see-through figure drawn from the character's SVG file, with a speech or
// thought balloon above it. It stays above its host window, never takes the focus, and plays the gestures of
// AssistantPoses. The figure's top-left corner is its position on the screen; the window grows upwards and to one
// side to make room for the balloon.
#include "session/AssistantPoses.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QSvgRenderer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace kv {

class AssistantCharacter : public QWidget
{
    Q_OBJECT
public:
    enum class Balloon
    {
        None,
        Speech,
        Thought
    };

    // nullptr when the file is missing or no SVG drawing.
    static AssistantCharacter *create(const QString &svgFile, QWidget *host);

    QPoint figurePos() const { return m_figurePos; }
    QSize figureSize() const { return m_figureSize; }
    void placeFigureAt(const QPoint &globalPos);
    // Walks to the point (at once while hidden), then runs `arrived`.
    void walkTo(const QPoint &globalPos, const std::function<void()> &arrived = {});
    bool isWalking() const;

    // Plays a gesture by name; an unknown name is ignored. Returns whether it plays.
    bool play(const QString &animationName);
    QString currentPose() const { return m_poseName; }
    bool isAnimating() const { return m_animation != nullptr; }
    // Stops the gesture, the walk and the talking, and closes the balloon.
    void stopAll();

    // Shows the text in a balloon for a while; empty text shows nothing.
    void say(const QString &text, Balloon style);
    void closeBalloon();
    QString balloonText() const { return m_balloon == Balloon::None ? QString() : m_text; }
    Balloon balloon() const { return m_balloon; }

    // The figure alone in a pose, on a transparent image of figureSize().
    QImage figureImage(const AssistantPose &pose) const;

signals:
    void doubleClicked();
    void rightClicked(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    AssistantCharacter(QWidget *host, const QByteArray &svg);
    void relayout();
    QRect availableScreen() const;
    AssistantPose poseNow() const;
    void tick();
    void updateTicking();
    void scheduleBlink();
    void paintBalloon(QPainter &p) const;
    void paintFigure(QPainter &p, const AssistantPose &pose) const;
    void paintPart(QPainter &p, const QString &id) const;

    mutable QSvgRenderer m_renderer; // rendering is not const in Qt
    bool m_hasParts = false;         // the drawing offers the parts the gestures move; otherwise it is drawn whole
    QSize m_figureSize;
    qreal m_scale = 1;
    QPoint m_figurePos; // global top-left of the figure
    QPoint m_figureInWidget;
    QRect m_balloonRect; // in widget coordinates
    QPoint m_tailTip;

    const AssistantAnimation *m_animation = nullptr;
    QString m_poseName;
    QElapsedTimer m_animationClock;
    QTimer m_frameTimer;

    QVariantAnimation m_walk;
    std::function<void()> m_arrived;

    Balloon m_balloon = Balloon::None;
    QString m_text;
    QTimer m_balloonTimer;
    QElapsedTimer m_talkClock;
    int m_talkMs = 0;

    QTimer m_blinkTimer;
    bool m_blinking = false;

    QPoint m_dragOffset;
    bool m_dragging = false;
};

} // namespace kv
