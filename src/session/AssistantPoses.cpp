/*
 * Holds the fixed table of named gestures, finds a gesture by name and works out the pose at any
 * moment of it. Each gesture is a list of keyframes whose poses are built with P chains, starting
 * from the resting pose or from another pose. FindAssistantAnimation builds the table on its first
 * call and returns pointers into it. AssistantPoseAt finds the keyframe reached and eases every
 * angle, the lift and the eye offset towards the next keyframe on a cosine curve, while face parts
 * and props switch at the keyframe.
 */
#include "session/AssistantPoses.h"

#include <QtMath>

namespace kv {

namespace {

// A pose written as a chain of changes from the resting pose.
struct P
{
    // Starts as the resting pose, or as a copy when written P(other), so a variant only names the
    // fields it changes; each setter returns *this so calls chain, and the conversion below hands
    // back the plain pose.
    AssistantPose pose;
    P &arms(qreal left, qreal right)
    {
        pose.leftArm = left;
        pose.rightArm = right;
        return *this;
    }
    P &head(qreal degrees)
    {
        pose.head = degrees;
        return *this;
    }
    P &lift(qreal offset)
    {
        pose.lift = offset;
        return *this;
    }
    P &look(qreal x, qreal y)
    {
        pose.lookX = x;
        pose.lookY = y;
        return *this;
    }
    // The brows default, so a face() call without brows also puts raised or sad brows back to the
    // plain ones.
    P &face(const QString &eyes, const QString &mouth, const QString &brows = QStringLiteral("brows"))
    {
        pose.eyes = eyes;
        pose.mouth = mouth;
        pose.brows = brows;
        return *this;
    }
    P &props(const QStringList &names)
    {
        pose.props = names;
        return *this;
    }
    operator AssistantPose() const { return pose; }
};

// Names of face parts of the character drawing, shared by several poses.
const QString kOpen = QStringLiteral("eyes-open");
const QString kHappy = QStringLiteral("eyes-happy");
const QString kWide = QStringLiteral("eyes-wide");
const QString kSmile = QStringLiteral("mouth-smile");
const QString kLaugh = QStringLiteral("mouth-open");

AssistantPose rest()
{
    return AssistantPose();
}

QList<AssistantAnimation> buildAnimations()
{
    // Pairs such as cheer and cheerLanded differ only in lift or arm angle, so alternating them
    // makes a bounce or a wave while face and props stay put: cheer is lifted by -8, cheerLanded
    // sits at 0 with the same arms.
    const AssistantPose waving = P().arms(0, -150).face(kHappy, kLaugh);
    const AssistantPose waved = P().arms(0, -122).face(kHappy, kLaugh);
    const AssistantPose cheer = P().arms(150, -150).lift(-8).face(kHappy, kLaugh).props({"sparkles", "blush"});
    const AssistantPose cheerLanded = P(cheer).lift(0);
    const AssistantPose lookRight = P().arms(0, -90).head(6).look(1.5, 0);
    const AssistantPose lookLeft = P().arms(90, 0).head(-6).look(-1.5, 0);
    const AssistantPose lookUp = P().arms(0, -170).head(-3).look(0.3, -1.6).face(kOpen, kSmile, "brows-raised");
    const AssistantPose lookDown = P().arms(0, -35).head(8).look(0.8, 1.6);
    const AssistantPose search1 = P().arms(0, -140).head(5).look(1.6, 0).props({"magnifier"});
    const AssistantPose search2 = P(search1).arms(0, -120).head(-4).look(0.5, 1.2);
    const AssistantPose search3 = P(search1).arms(0, -152).head(6).look(1.6, -0.6);
    const AssistantPose startled = P().arms(35, -35).lift(-6).face(kWide, "mouth-o", "brows-raised");
    const AssistantPose shakeLeft = P().arms(0, -50).head(-10).face(kOpen, "mouth-flat");
    const AssistantPose shakeRight = P(shakeLeft).head(10);
    const AssistantPose explain1 = P().arms(20, -65).head(4).face(kOpen, kLaugh);
    const AssistantPose explain2 = P().arms(14, -52).head(2);
    const AssistantPose sad = P().arms(-6, 6).head(8).lift(3).look(0, 1.5).face(kOpen, "mouth-sad", "brows-sad");
    const AssistantPose pleased = P().arms(-28, 28).lift(-3).face(kHappy, kLaugh).props({"blush"});
    const AssistantPose pleasedLanded = P(pleased).lift(0);

    // Every gesture starts at 0 and ends on rest(). One pose at two times, such as lookRight at
    // 300 and 1600, holds it still between them. A gesture lasts as long as its last time, so wave
    // takes 1400 ms.
    return {
        {QStringLiteral("wave"),
         {{0, rest()}, {250, waving}, {450, waved}, {650, waving}, {850, waved}, {1050, waving}, {1400, rest()}}},
        {QStringLiteral("GestureRight"), {{0, rest()}, {300, lookRight}, {1600, lookRight}, {1900, rest()}}},
        {QStringLiteral("GestureLeft"), {{0, rest()}, {300, lookLeft}, {1600, lookLeft}, {1900, rest()}}},
        {QStringLiteral("GestureUp"), {{0, rest()}, {350, lookUp}, {1600, lookUp}, {1950, rest()}}},
        {QStringLiteral("GestureDown"), {{0, rest()}, {300, lookDown}, {1600, lookDown}, {1900, rest()}}},
        {QStringLiteral("Congratulate"),
         {{0, rest()},
          {200, cheer},
          {400, cheerLanded},
          {600, cheer},
          {800, cheerLanded},
          {1500, cheerLanded},
          {1800, rest()}}},
        {QStringLiteral("Searching"),
         {{0, rest()},
          {300, search1},
          {900, search2},
          {1500, search3},
          {2100, search2},
          {2400, search2},
          {2700, rest()}}},
        {QStringLiteral("Surprised"),
         {{0, rest()}, {120, startled}, {300, P(startled).lift(0)}, {1300, P(startled).lift(0)}, {1600, rest()}}},
        {QStringLiteral("Decline"),
         {{0, rest()},
          {200, shakeLeft},
          {400, shakeRight},
          {600, shakeLeft},
          {800, shakeRight},
          {1000, P(shakeLeft).head(0)},
          {1300, rest()}}},
        {QStringLiteral("Explain"),
         {{0, rest()}, {300, explain1}, {700, explain2}, {1100, explain1}, {1500, explain2}, {1800, rest()}}},
        {QStringLiteral("Sad"), {{0, rest()}, {400, sad}, {2600, sad}, {3000, rest()}}},
        {QStringLiteral("Pleaseed"),
         {{0, rest()},
          {250, pleased},
          {450, pleasedLanded},
          {650, pleased},
          {850, pleasedLanded},
          {1600, pleasedLanded},
          {1900, rest()}}},
    };
}

qreal lerp(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

} // namespace

const AssistantAnimation *FindAssistantAnimation(const QString &name)
{
    // Built once, on the first call; the list is never changed afterwards, so the pointers
    // returned into it stay valid for the rest of the program. Names must match exactly, case
    // included.
    static const QList<AssistantAnimation> animations = buildAnimations();
    for (const AssistantAnimation &animation : animations) {
        if (animation.name == name)
            return &animation;
    }
    return nullptr;
}

int AssistantAnimationLength(const AssistantAnimation &animation)
{
    // A gesture without keyframes lasts 0 ms.
    return animation.frames.isEmpty() ? 0 : animation.frames.constLast().atMs;
}

AssistantPose AssistantPoseAt(const AssistantAnimation &animation, int elapsedMs)
{
    const QList<AssistantKeyframe> &frames = animation.frames;
    if (frames.isEmpty())
        return AssistantPose();
    // Advances to the last keyframe whose time has been reached. For wave at 350 ms the frame at
    // 250 is reached and the one at 450 is not, so i is 1 and the pose lies between waving and
    // waved.
    qsizetype i = 0;
    while (i + 1 < frames.size() && frames.at(i + 1).atMs <= elapsedMs)
        ++i;
    // Past the last keyframe its pose is held, which is the resting pose for every gesture in the
    // table.
    if (i + 1 >= frames.size())
        return frames.constLast().pose;
    const AssistantKeyframe &a = frames.at(i);
    const AssistantKeyframe &b = frames.at(i + 1);
    // At 350 ms into wave, linear is (350-250)/(450-250) = 0.5 and t is (1-cos(0.5π))/2 = 0.5; at
    // linear 0.25, t is only about 0.146, so each move starts and ends slowly.
    const qreal linear = qreal(elapsedMs - a.atMs) / qreal(b.atMs - a.atMs);
    const qreal t = (1 - qCos(linear * M_PI)) / 2; // ease in and out
    // Copying a.pose carries over the eyes, brows, mouth and props of the keyframe reached, so
    // they switch at once instead of blending. The right arm at 350 ms is -150 + (-122+150)×0.5 =
    // -136 degrees.
    AssistantPose pose = a.pose;
    pose.leftArm = lerp(a.pose.leftArm, b.pose.leftArm, t);
    pose.rightArm = lerp(a.pose.rightArm, b.pose.rightArm, t);
    pose.head = lerp(a.pose.head, b.pose.head, t);
    pose.lift = lerp(a.pose.lift, b.pose.lift, t);
    pose.lookX = lerp(a.pose.lookX, b.pose.lookX, t);
    pose.lookY = lerp(a.pose.lookY, b.pose.lookY, t);
    return pose;
}

} // namespace kv
