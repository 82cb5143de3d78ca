// The interval actions that change where a node is and how it is turned and sized: moves, jumps,
// Bezier curves, rotations, skews and scales.
#include "actions/CCActionInterval.h"

#include <cmath>
#include <type_traits>
#include <typeinfo>

#include "actions/ActionFactory.h"
#include "base_nodes/CCNode.h"
#include "base_nodes/CCNodeRGBA.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCCommon.h"

namespace tern2d {

namespace {

// Rotation and skew differences go the shorter way round.
float shorterWay(float diff)
{
    // A difference of 270 becomes -90 and one of -200 becomes 160; exactly 180 or -180 stays as it
    // is. Only one full turn is added or taken off, so the result lies within 180 either way only
    // for inputs within 540 either way.
    if (diff > 180.0f)
        diff -= 360.0f;
    if (diff < -180.0f)
        diff += 360.0f;
    return diff;
}

// One coordinate of a cubic Bezier curve from a through b and c to d.
float bezierAt(float a, float b, float c, float d, float t)
{
    // The four weights add up to 1. At t = 0 only a counts and at t = 1 only d, while at 0.5 the
    // weights are 0.125, 0.375, 0.375 and 0.125. The curve is pulled towards b and c but in
    // general does not pass through them.
    return powf(1 - t, 3) * a + 3 * t * (1 - t) * (1 - t) * b + 3 * t * t * (1 - t) * c + powf(t, 3) * d;
}

// The class that declares the setter a member pointer names.
template <class C> constexpr C *pointSetterClass(void (C::*)(const CCPoint &)) { return nullptr; }
template <class C> constexpr C *floatSetterClass(void (C::*)(float)) { return nullptr; }

// A pointer to an inherited member has the type of the class that declares it. For a class without
// its own setter, &T::setPosition therefore names CCNode, and an override changes the deduced
// class and makes this false. Only types are examined; the helpers above are never run.
template <class T>
constexpr bool kKeepsNodeSetters = std::is_same<decltype(pointSetterClass(&T::setPosition)), CCNode *>::value &&
                                   std::is_same<decltype(floatSetterClass(&T::setRotationX)), CCNode *>::value &&
                                   std::is_same<decltype(floatSetterClass(&T::setRotationY)), CCNode *>::value;

template <class... T> bool isExactlyNodeOf(const std::type_info &type)
{
    // Makes the class list in keepsNodeSetters checked by the compiler. If a listed class later
    // gains its own setter, the build stops here; otherwise the direct calls would silently skip
    // that setter.
    static_assert((kKeepsNodeSetters<T> && ...), "a listed node class overrides a position or rotation setter");
    // One type may have more than one type_info object when several shared libraries are loaded. A
    // missed match then costs only the virtual call, and the result is the same.
    return ((&type == &typeid(T)) || ...);
}

// Whether the node's exact class keeps CCNode's own setPosition and setRotationX/Y, so that a move or a
// rotation may call those directly. Compared by type_info address: a class not listed takes the virtual call.
bool keepsNodeSetters(CCNode *node)
{
    // typeid of a dereferenced node gives its run-time class, so a subclass of CCLayer does not
    // count as CCLayer. The node must not be null, as typeid would throw; the callers test it
    // first.
    return isExactlyNodeOf<CCNode, CCNodeRGBA, CCLayer, CCLayerRGBA, CCScene>(typeid(*node));
}

// Stackable moves (move, jump, Bezier) remember where the node started and where they last put it.
void startStackedMove(CCNode *target, bool &plainTarget, CCPoint &start, CCPoint &previous)
{
    if (target) {
        // Both positions begin equal, so the first step finds no outside movement to carry over.
        previous = start = target->getPosition();
        plainTarget = keepsNodeSetters(target);
    }
}

// Places the node at start + offset, first carrying over whatever moved it since the previous update, so
// that moves running together add up.
void stepStackedMove(CCNode *target, bool plainTarget, CCPoint &start, CCPoint &previous, const CCPoint &offset)
{
    // Worked through: the start is (0, 0), this move last put the node at (10, 0), and something
    // else then shifted it to (10, 5). The difference (0, 5) goes into the start, and an offset of
    // (12, 0) places the node at (12, 5). Setting start + offset without this would wipe out the
    // other movement.
    const CCPoint &current = target->getPosition();
    start = start + (current - previous);
    CCPoint next = start + offset;
    if (plainTarget)
        target->CCNode::setPosition(next);
    else
        target->setPosition(next);
    // Remembers the position asked for, not the one the node reports. If an overriding setter
    // alters the value, the next step sees the difference as outside movement and shifts the start
    // by it.
    previous = next;
}

// Sets both rotation axes, as the rotations do, directly when the target keeps CCNode's setters.
void setRotationAxes(CCNode *target, bool plainTarget, float x, float y)
{
    if (plainTarget) {
        // The qualified names bypass virtual dispatch. That is correct only because plainTarget
        // was set by keepsNodeSetters for this same node in startWithTarget.
        target->CCNode::setRotationX(x);
        target->CCNode::setRotationY(y);
    } else {
        target->setRotationX(x);
        target->setRotationY(y);
    }
}

} // namespace

// ---- CCMoveBy

CCMoveBy *CCMoveBy::create(float duration, const CCPoint &delta)
{
    CCMoveBy *ret = new CCMoveBy();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, delta));
}

bool CCMoveBy::initWithDuration(float duration, const CCPoint &delta)
{
    CCActionInterval::initWithDuration(duration);
    m_positionDelta = delta;
    return true;
}

CCObject *CCMoveBy::copyWithZone(CCZone *zone)
{
    CCMoveBy *copy = copyWithBase<CCActionInterval>(this, zone);
    // The qualified call stays at this level. When the object being filled is a CCMoveTo, its own
    // initWithDuration would take the second argument as an end position, but this is a delta.
    copy->CCMoveBy::initWithDuration(m_fDuration, m_positionDelta);
    return copy;
}

void CCMoveBy::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    startStackedMove(target, m_bPlainTarget, m_startPosition, m_previousPosition);
}

// The offset is always computed from the whole delta and t, not added up frame by frame, so uneven
// frames leave no error and t = 1 gives the full delta.
void CCMoveBy::update(float t)
{
    if (m_pTarget)
        stepStackedMove(m_pTarget, m_bPlainTarget, m_startPosition, m_previousPosition, m_positionDelta * t);
}

// Moves back by the same distance from wherever the node stands when the reverse starts, not from
// a remembered end point.
CCActionInterval *CCMoveBy::reverse()
{
    return CCMoveBy::create(m_fDuration, CCPoint(-m_positionDelta.x, -m_positionDelta.y));
}

// ---- CCMoveTo

CCMoveTo *CCMoveTo::create(float duration, const CCPoint &position)
{
    CCMoveTo *ret = new CCMoveTo();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, position));
}

// The delta is unknown until the action has a node, so the base gets a zero one and
// startWithTarget fills it in. Only m_endPosition lasts from one run to the next.
bool CCMoveTo::initWithDuration(float duration, const CCPoint &position)
{
    CCMoveBy::initWithDuration(duration, CCPointZero);
    m_endPosition = position;
    return true;
}

CCObject *CCMoveTo::copyWithZone(CCZone *zone)
{
    CCMoveTo *copy = copyWithBase<CCMoveBy>(this, zone);
    copy->initWithDuration(m_fDuration, m_endPosition);
    return copy;
}

void CCMoveTo::startWithTarget(CCNode *target)
{
    CCMoveBy::startWithTarget(target);
    // From (10, 0) to an end of (50, 20) the delta is (40, 20). After this the base update does
    // the work as a relative move, so another move running at the same time shifts the point where
    // the node ends.
    if (target)
        m_positionDelta = m_endPosition - target->getPosition();
}

// ---- CCJumpBy

CCJumpBy::CCJumpBy() : m_height(0.0f), m_nJumps(0) {}

CCJumpBy *CCJumpBy::create(float duration, const CCPoint &delta, float height, unsigned int jumps)
{
    CCJumpBy *ret = new CCJumpBy();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, delta, height, jumps));
}

bool CCJumpBy::initWithDuration(float duration, const CCPoint &delta, float height, unsigned int jumps)
{
    CCActionInterval::initWithDuration(duration);
    m_delta = delta;
    m_height = height;
    m_nJumps = jumps;
    return true;
}

CCObject *CCJumpBy::copyWithZone(CCZone *zone)
{
    CCJumpBy *copy = copyWithBase<CCActionInterval>(this, zone);
    // Qualified for the same reason as in CCMoveBy: a CCJumpTo being copied gets its destination
    // at its own level afterwards.
    copy->CCJumpBy::initWithDuration(m_fDuration, m_delta, m_height, m_nJumps);
    return copy;
}

void CCJumpBy::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    startStackedMove(target, m_bPlainTarget, m_startPosition, m_previousPos);
}

void CCJumpBy::update(float t)
{
    if (!m_pTarget)
        return;
    // The fraction of the current hop. With two jumps, t = 0.25 gives 0.5, the top of the first
    // hop. With 0 jumps it stays 0 and the node moves in a straight line.
    float frac = fmodf(t * m_nJumps, 1.0f);
    // 4 * frac * (1 - frac) is a parabola that is 0 at both ends of a hop and 1 in its middle, so
    // m_height is the peak itself. At t = 1 the fraction is 0 and only the delta remains, which
    // lands the node exactly.
    float y = m_height * 4 * frac * (1 - frac) + m_delta.y * t;
    float x = m_delta.x * t;
    stepStackedMove(m_pTarget, m_bPlainTarget, m_startPosition, m_previousPos, CCPoint(x, y));
}

// Only the delta changes sign. The height keeps its own, so the hops on the way back rise in the
// same direction.
CCActionInterval *CCJumpBy::reverse()
{
    return CCJumpBy::create(m_fDuration, CCPoint(-m_delta.x, -m_delta.y), m_height, m_nJumps);
}

// ---- CCJumpTo

CCJumpTo *CCJumpTo::create(float duration, const CCPoint &position, float height, unsigned int jumps)
{
    CCJumpTo *ret = new CCJumpTo();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, position, height, jumps));
}

bool CCJumpTo::initWithDuration(float duration, const CCPoint &position, float height, unsigned int jumps)
{
    // The position passed as the delta only holds the place; startWithTarget replaces it with the
    // real distance.
    CCJumpBy::initWithDuration(duration, position, height, jumps);
    m_destination = position;
    return true;
}

CCObject *CCJumpTo::copyWithZone(CCZone *zone)
{
    CCJumpTo *copy = copyWithBase<CCJumpBy>(this, zone);
    copy->initWithDuration(m_fDuration, m_destination, m_height, m_nJumps);
    return copy;
}

void CCJumpTo::startWithTarget(CCNode *target)
{
    CCJumpBy::startWithTarget(target);
    // Must follow the base start, which stores m_startPosition. Since m_destination itself is left
    // alone, the action can be started again from another place.
    if (target)
        m_delta = m_destination - m_startPosition;
}

// ---- CCBezierBy

CCBezierBy *CCBezierBy::create(float duration, const ccBezierConfig &config)
{
    CCBezierBy *ret = new CCBezierBy();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, config));
}

bool CCBezierBy::initWithDuration(float duration, const ccBezierConfig &config)
{
    CCActionInterval::initWithDuration(duration);
    m_sConfig = config;
    return true;
}

CCObject *CCBezierBy::copyWithZone(CCZone *zone)
{
    CCBezierBy *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->CCBezierBy::initWithDuration(m_fDuration, m_sConfig);
    return copy;
}

void CCBezierBy::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    startStackedMove(target, m_bPlainTarget, m_startPosition, m_previousPosition);
}

// The curve starts from 0, so the control points and the end are offsets from the node's start
// position. This is what lets a Bezier move add up with other stacked moves.
void CCBezierBy::update(float t)
{
    if (!m_pTarget)
        return;
    float x = bezierAt(0.0f, m_sConfig.controlPoint_1.x, m_sConfig.controlPoint_2.x, m_sConfig.endPosition.x, t);
    float y = bezierAt(0.0f, m_sConfig.controlPoint_1.y, m_sConfig.controlPoint_2.y, m_sConfig.endPosition.y, t);
    stepStackedMove(m_pTarget, m_bPlainTarget, m_startPosition, m_previousPosition, CCPoint(x, y));
}

CCActionInterval *CCBezierBy::reverse()
{
    // The same curve walked from its end: every point taken relative to the end.
    ccBezierConfig r;
    r.endPosition = CCPoint(-m_sConfig.endPosition.x, -m_sConfig.endPosition.y);
    // The control points change places, as the one nearest the end now comes first. With controls
    // (20, 50) and (80, 50) and an end of (100, 0), the reverse has controls (-20, 50) and (-80,
    // 50) and an end of (-100, 0).
    r.controlPoint_1 = m_sConfig.controlPoint_2 - m_sConfig.endPosition;
    r.controlPoint_2 = m_sConfig.controlPoint_1 - m_sConfig.endPosition;
    return CCBezierBy::create(m_fDuration, r);
}

// ---- CCBezierTo

CCBezierTo *CCBezierTo::create(float duration, const ccBezierConfig &config)
{
    CCBezierTo *ret = new CCBezierTo();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, config));
}

bool CCBezierTo::initWithDuration(float duration, const ccBezierConfig &config)
{
    // The base configuration stays empty until a start. The absolute points are kept apart in
    // m_sToConfig so that starting the action does not overwrite them.
    CCBezierBy::initWithDuration(duration, ccBezierConfig());
    m_sToConfig = config;
    return true;
}

CCObject *CCBezierTo::copyWithZone(CCZone *zone)
{
    CCBezierTo *copy = copyWithBase<CCBezierBy>(this, zone);
    copy->initWithDuration(m_fDuration, m_sToConfig);
    return copy;
}

void CCBezierTo::startWithTarget(CCNode *target)
{
    CCBezierBy::startWithTarget(target);
    if (!target)
        return;
    // Turns absolute points into offsets from the start position the base has just stored. This is
    // done on each start, so a reused action still ends at the same place.
    m_sConfig.controlPoint_1 = m_sToConfig.controlPoint_1 - m_startPosition;
    m_sConfig.controlPoint_2 = m_sToConfig.controlPoint_2 - m_startPosition;
    m_sConfig.endPosition = m_sToConfig.endPosition - m_startPosition;
}

// ---- CCRotateTo

CCRotateTo::CCRotateTo()
    : m_fDstAngleX(0.0f), m_fStartAngleX(0.0f), m_fDiffAngleX(0.0f), m_fDstAngleY(0.0f), m_fStartAngleY(0.0f),
      m_fDiffAngleY(0.0f)
{
}

CCRotateTo *CCRotateTo::create(float duration, float angle)
{
    CCRotateTo *ret = new CCRotateTo();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, angle));
}

bool CCRotateTo::initWithDuration(float duration, float angle) { return initWithDuration(duration, angle, angle); }

bool CCRotateTo::initWithDuration(float duration, float angleX, float angleY)
{
    CCActionInterval::initWithDuration(duration);
    m_fDstAngleX = angleX;
    m_fDstAngleY = angleY;
    return true;
}

CCObject *CCRotateTo::copyWithZone(CCZone *zone)
{
    CCRotateTo *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_fDstAngleX, m_fDstAngleY);
    return copy;
}

void CCRotateTo::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    if (!target)
        return;
    m_bPlainTarget = keepsNodeSetters(target);
    // Drops whole turns from the start angle: 725 becomes 5, which looks the same on screen. fmodf
    // keeps the sign, so -90 stays -90.
    m_fStartAngleX = fmodf(target->getRotationX(), 360.0f);
    // From 10 to 350 the raw difference is 340 and the shorter one -20. The node then finishes at
    // -10, the same direction as 350 but not the same number.
    m_fDiffAngleX = shorterWay(m_fDstAngleX - m_fStartAngleX);
    m_fStartAngleY = fmodf(target->getRotationY(), 360.0f);
    m_fDiffAngleY = shorterWay(m_fDstAngleY - m_fStartAngleY);
}

void CCRotateTo::update(float t)
{
    if (!m_pTarget)
        return;
    setRotationAxes(m_pTarget, m_bPlainTarget, m_fStartAngleX + m_fDiffAngleX * t, m_fStartAngleY + m_fDiffAngleY * t);
}

// ---- CCRotateBy

CCRotateBy::CCRotateBy() : m_fAngleX(0.0f), m_fStartAngleX(0.0f), m_fAngleY(0.0f), m_fStartAngleY(0.0f) {}

CCRotateBy *CCRotateBy::create(float duration, float angle) { return create(duration, angle, angle); }

CCRotateBy *CCRotateBy::create(float duration, float angleX, float angleY)
{
    CCRotateBy *ret = new CCRotateBy();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, angleX, angleY));
}

bool CCRotateBy::initWithDuration(float duration, float angle) { return initWithDuration(duration, angle, angle); }

// The angles are taken as given and never shortened, so 720 means two full turns. This is the
// difference from CCRotateTo, which looks for the nearest way to a direction.
bool CCRotateBy::initWithDuration(float duration, float angleX, float angleY)
{
    CCActionInterval::initWithDuration(duration);
    m_fAngleX = angleX;
    m_fAngleY = angleY;
    return true;
}

CCObject *CCRotateBy::copyWithZone(CCZone *zone)
{
    CCRotateBy *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_fAngleX, m_fAngleY);
    return copy;
}

// The start angles are kept unreduced, because the result is simply start plus amount and a full
// turn in them does no harm.
void CCRotateBy::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    if (!target)
        return;
    m_bPlainTarget = keepsNodeSetters(target);
    m_fStartAngleX = target->getRotationX();
    m_fStartAngleY = target->getRotationY();
}

void CCRotateBy::update(float t)
{
    if (!m_pTarget)
        return;
    setRotationAxes(m_pTarget, m_bPlainTarget, m_fStartAngleX + m_fAngleX * t, m_fStartAngleY + m_fAngleY * t);
}

CCActionInterval *CCRotateBy::reverse() { return CCRotateBy::create(m_fDuration, -m_fAngleX, -m_fAngleY); }

// ---- CCSkewTo

CCSkewTo::CCSkewTo()
    : m_fSkewX(0.0f), m_fSkewY(0.0f), m_fStartSkewX(0.0f), m_fStartSkewY(0.0f), m_fEndSkewX(0.0f), m_fEndSkewY(0.0f),
      m_fDeltaX(0.0f), m_fDeltaY(0.0f)
{
}

CCSkewTo *CCSkewTo::create(float duration, float sx, float sy)
{
    CCSkewTo *ret = new CCSkewTo();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, sx, sy));
}

bool CCSkewTo::initWithDuration(float duration, float sx, float sy)
{
    CCActionInterval::initWithDuration(duration);
    m_fEndSkewX = sx;
    m_fEndSkewY = sy;
    return true;
}

CCObject *CCSkewTo::copyWithZone(CCZone *zone)
{
    CCSkewTo *copy = copyWithBase<CCActionInterval>(this, zone);
    // Not the virtual one: a skew-by copy sets its amounts at its own level.
    copy->CCSkewTo::initWithDuration(m_fDuration, m_fEndSkewX, m_fEndSkewY);
    return copy;
}

void CCSkewTo::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    if (!target)
        return;
    // X is reduced modulo 180 and Y modulo 360; both are the same skew, since tan has period 180.
    m_fStartSkewX = fmodf(target->getSkewX(), 180.0f);
    // From 170 to -170 the raw difference is -340, which is shortened to 20, so the skew passes
    // through 180 and does not sweep back through 0.
    m_fDeltaX = shorterWay(m_fEndSkewX - m_fStartSkewX);
    m_fStartSkewY = fmodf(target->getSkewY(), 360.0f);
    m_fDeltaY = shorterWay(m_fEndSkewY - m_fStartSkewY);
}

void CCSkewTo::update(float t)
{
    if (!m_pTarget)
        return;
    // Skew always goes through the ordinary setters. The compile-time check on the listed classes
    // covers position and rotation only, so no direct call would be justified here.
    m_pTarget->setSkewX(m_fStartSkewX + m_fDeltaX * t);
    m_pTarget->setSkewY(m_fStartSkewY + m_fDeltaY * t);
}

// ---- CCSkewBy

CCSkewBy *CCSkewBy::create(float duration, float deltaSkewX, float deltaSkewY)
{
    CCSkewBy *ret = new CCSkewBy();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, deltaSkewX, deltaSkewY));
}

// The amounts are kept twice. The base end values are overwritten on every start, so copyWithZone
// and reverse read m_fSkewX and m_fSkewY, which stay as they were given.
bool CCSkewBy::initWithDuration(float duration, float deltaSkewX, float deltaSkewY)
{
    CCSkewTo::initWithDuration(duration, deltaSkewX, deltaSkewY);
    m_fSkewX = deltaSkewX;
    m_fSkewY = deltaSkewY;
    return true;
}

CCObject *CCSkewBy::copyWithZone(CCZone *zone)
{
    CCSkewBy *copy = copyWithBase<CCSkewTo>(this, zone);
    copy->initWithDuration(m_fDuration, m_fSkewX, m_fSkewY);
    return copy;
}

// The base start is needed for the start values, but its deltas go the shorter way round. They are
// replaced by the full amounts: a skew by 270 has to stay 270 and not become -90.
void CCSkewBy::startWithTarget(CCNode *target)
{
    CCSkewTo::startWithTarget(target);
    m_fDeltaX = m_fSkewX;
    m_fDeltaY = m_fSkewY;
    m_fEndSkewX = m_fStartSkewX + m_fDeltaX;
    m_fEndSkewY = m_fStartSkewY + m_fDeltaY;
}

CCActionInterval *CCSkewBy::reverse() { return CCSkewBy::create(m_fDuration, -m_fSkewX, -m_fSkewY); }

// ---- CCScaleTo

CCScaleTo::CCScaleTo()
    : m_fStartScaleX(0.0f), m_fStartScaleY(0.0f), m_fEndScaleX(0.0f), m_fEndScaleY(0.0f), m_fDeltaX(0.0f),
      m_fDeltaY(0.0f)
{
}

CCScaleTo *CCScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

CCScaleTo *CCScaleTo::create(float duration, float scaleX, float scaleY)
{
    CCScaleTo *ret = new CCScaleTo();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, scaleX, scaleY));
}

bool CCScaleTo::initWithDuration(float duration, float scale) { return initWithDuration(duration, scale, scale); }

bool CCScaleTo::initWithDuration(float duration, float scaleX, float scaleY)
{
    CCActionInterval::initWithDuration(duration);
    m_fEndScaleX = scaleX;
    m_fEndScaleY = scaleY;
    return true;
}

CCObject *CCScaleTo::copyWithZone(CCZone *zone)
{
    CCScaleTo *copy = copyWithBase<CCActionInterval>(this, zone);
    // Also used while a CCScaleBy is copied. Its factors live in these same end fields, so they
    // are carried over unchanged.
    copy->initWithDuration(m_fDuration, m_fEndScaleX, m_fEndScaleY);
    return copy;
}

void CCScaleTo::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    if (!target)
        return;
    m_fStartScaleX = target->getScaleX();
    m_fStartScaleY = target->getScaleY();
    // The deltas are plain differences: from 1 to 3 the delta is 2, and t = 0.5 gives a scale of
    // 2.
    m_fDeltaX = m_fEndScaleX - m_fStartScaleX;
    m_fDeltaY = m_fEndScaleY - m_fStartScaleY;
}

void CCScaleTo::update(float t)
{
    if (!m_pTarget)
        return;
    m_pTarget->setScaleX(m_fStartScaleX + m_fDeltaX * t);
    m_pTarget->setScaleY(m_fStartScaleY + m_fDeltaY * t);
}

// ---- CCScaleBy (the end scales of the base hold the factors)

CCScaleBy *CCScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

CCScaleBy *CCScaleBy::create(float duration, float scaleX, float scaleY)
{
    CCScaleBy *ret = new CCScaleBy();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, scaleX, scaleY));
}

// Nothing is added after the base copy, since this class has no values of its own to carry over.
CCObject *CCScaleBy::copyWithZone(CCZone *zone) { return copyWithBase<CCScaleTo>(this, zone); }

void CCScaleBy::startWithTarget(CCNode *target)
{
    CCScaleTo::startWithTarget(target);
    // With a start scale of 2 and a factor of 1.5 the delta is 1, so the node ends at 3. The end
    // fields keep the factors and are not turned into end scales, so a second start multiplies
    // again, from 3 to 4.5.
    m_fDeltaX = m_fStartScaleX * m_fEndScaleX - m_fStartScaleX;
    m_fDeltaY = m_fStartScaleY * m_fEndScaleY - m_fStartScaleY;
}

CCActionInterval *CCScaleBy::reverse()
{
    // 1 / 0 would scale the node to infinity, or to NaN from a scale of 0.
    if (m_fEndScaleX == 0.0f || m_fEndScaleY == 0.0f) {
        CCLog("CCScaleBy::reverse: a scale by 0 has no reverse");
        return nullptr;
    }
    // The reverse divides by the factors: 4 becomes 0.25, which takes a node from scale 8 back to
    // 2. Like the forward action, it works from the scale found when it starts.
    return CCScaleBy::create(m_fDuration, 1.0f / m_fEndScaleX, 1.0f / m_fEndScaleY);
}

} // namespace tern2d
