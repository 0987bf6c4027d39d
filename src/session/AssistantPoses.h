#pragma once
// The assistant's gestures as keyframes: arm and head angles, a small lift, where the eyes look, which face parts
// and props of the character drawing are shown. Between keyframes the angles are interpolated.
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

struct AssistantPose
{
    qreal leftArm = 0;  // degrees about the shoulder; positive lifts the arm on the viewer's left outwards
    qreal rightArm = 0; // negative lifts the arm on the viewer's right outwards
    qreal head = 0;     // sideways tilt in degrees
    qreal lift = 0;     // vertical offset of the figure, negative is up
    qreal lookX = 0;    // eye offset, in drawing units
    qreal lookY = 0;
    QString eyes = QStringLiteral("eyes-open");
    QString brows = QStringLiteral("brows");
    QString mouth = QStringLiteral("mouth-smile");
    QStringList props; // extra parts: "magnifier" (held in the right hand), "sparkles", "blush"
};

struct AssistantKeyframe
{
    int atMs = 0;
    AssistantPose pose;
};

struct AssistantAnimation
{
    QString name;
    QList<AssistantKeyframe> frames; // ascending times, the first at 0 and the last back at rest
};

// The animation of a gesture name ("wave", "GestureRight", ...); nullptr for an unknown name.
const AssistantAnimation *FindAssistantAnimation(const QString &name);
// The pose `elapsedMs` into the animation: angles interpolated, face parts and props of the last frame reached.
AssistantPose AssistantPoseAt(const AssistantAnimation &animation, int elapsedMs);
int AssistantAnimationLength(const AssistantAnimation &animation);

} // namespace kv
