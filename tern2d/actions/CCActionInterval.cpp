#include "actions/CCActionInterval.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <functional>
#include <type_traits>
#include <typeinfo>

#include "actions/ActionFactory.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionInstant.h"
#include "base_nodes/CCNode.h"
#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCArray.h"
#include "include/CCProtocols.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "sprite_nodes/CCAnimation.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrame.h"

namespace tern2d {

namespace {

// A colour channel or opacity: truncated toward zero, low 8 bits kept.
GLubyte channel(float value) { return static_cast<GLubyte>(static_cast<int>(value)); }

// Rotation and skew differences go the shorter way round.
float shorterWay(float diff)
{
    if (diff > 180.0f)
        diff -= 360.0f;
    if (diff < -180.0f)
        diff += 360.0f;
    return diff;
}

// One coordinate of a cubic Bezier curve from a through b and c to d.
float bezierAt(float a, float b, float c, float d, float t)
{
    return powf(1 - t, 3) * a + 3 * t * (1 - t) * (1 - t) * b + 3 * t * t * (1 - t) * c + powf(t, 3) * d;
}

CCRGBAProtocol *rgbaOf(CCNode *node) { return node ? dynamic_cast<CCRGBAProtocol *>(node) : nullptr; }

// The class that declares the setter a member pointer names.
template <class C> constexpr C *pointSetterClass(void (C::*)(const CCPoint &)) { return nullptr; }
template <class C> constexpr C *floatSetterClass(void (C::*)(float)) { return nullptr; }

template <class T>
constexpr bool kKeepsNodeSetters = std::is_same<decltype(pointSetterClass(&T::setPosition)), CCNode *>::value &&
                                   std::is_same<decltype(floatSetterClass(&T::setRotationX)), CCNode *>::value &&
                                   std::is_same<decltype(floatSetterClass(&T::setRotationY)), CCNode *>::value;

template <class... T> bool isExactlyNodeOf(const std::type_info &type)
{
    static_assert((kKeepsNodeSetters<T> && ...), "a listed node class overrides a position or rotation setter");
    return ((&type == &typeid(T)) || ...);
}

// Whether the node's exact class keeps CCNode's own setPosition and setRotationX/Y, so that a move or a
// rotation may call those directly. Compared by type_info address: a class not listed takes the virtual call.
bool keepsNodeSetters(CCNode *node)
{
    return isExactlyNodeOf<CCNode, CCNodeRGBA, CCLayer, CCLayerRGBA, CCScene>(typeid(*node));
}

// Stackable moves (move, jump, Bezier) remember where the node started and where they last put it.
void startStackedMove(CCNode *target, bool &plainTarget, CCPoint &start, CCPoint &previous)
{
    if (target) {
        previous = start = target->getPosition();
        plainTarget = keepsNodeSetters(target);
    }
}

// Places the node at start + offset, first carrying over whatever moved it since the previous update, so
// that moves running together add up.
void stepStackedMove(CCNode *target, bool plainTarget, CCPoint &start, CCPoint &previous, const CCPoint &offset)
{
    const CCPoint &current = target->getPosition();
    start = start + (current - previous);
    CCPoint next = start + offset;
    if (plainTarget)
        target->CCNode::setPosition(next);
    else
        target->setPosition(next);
    previous = next;
}

// Sets both rotation axes, as the rotations do, directly when the target keeps CCNode's setters.
void setRotationAxes(CCNode *target, bool plainTarget, float x, float y)
{
    if (plainTarget) {
        target->CCNode::setRotationX(x);
        target->CCNode::setRotationY(y);
    } else {
        target->setRotationX(x);
        target->setRotationY(y);
    }
}

// The left fold shared by the list factories of sequence and spawn. A single action is paired with an
// ExtraAction.
template <class T> T *foldActions(CCFiniteTimeAction *const *actions, unsigned int count)
{
    if (count == 0)
        return nullptr;
    if (count == 1)
        return T::createWithTwoActions(actions[0], ExtraAction::create());
    T *result = T::createWithTwoActions(actions[0], actions[1]);
    for (unsigned int i = 2; i < count && result; ++i)
        result = T::createWithTwoActions(result, actions[i]);
    return result;
}

template <class T> T *foldList(const char *name, CCFiniteTimeAction *first, va_list args)
{
    if (!first) {
        CCLog("%s::create: no first action, refused", name);
        return nullptr;
    }
    CCFiniteTimeAction *prev = first;
    bool single = true;
    while (CCFiniteTimeAction *next = va_arg(args, CCFiniteTimeAction *)) {
        prev = T::createWithTwoActions(prev, next);
        single = false;
    }
    if (single)
        return T::createWithTwoActions(first, ExtraAction::create());
    return static_cast<T *>(prev);
}

template <class T> T *foldArray(const char *name, CCArray *array)
{
    if (!array || array->count() == 0) {
        CCLog("%s::create: no actions, refused", name);
        return nullptr;
    }
    unsigned int count = array->count();
    CCFiniteTimeAction **actions = new CCFiniteTimeAction *[count];
    for (unsigned int i = 0; i < count; ++i) {
        actions[i] = dynamic_cast<CCFiniteTimeAction *>(array->objectAtIndex(i));
        if (!actions[i]) {
            CCLog("%s::create: element %u is not a finite-time action, refused", name, i);
            delete[] actions;
            return nullptr;
        }
    }
    T *result = foldActions<T>(actions, count);
    delete[] actions;
    return result;
}

// The classes whose objects step and finish as CCActionInterval does. Compared by the address of the exact
// class's type_info: a class not listed (or a second copy of a type_info) only takes the virtual path. The
// assertion keeps an override of step or isDone in a listed class from going unnoticed.
template <class T>
constexpr bool kKeepsClock = std::is_same<decltype(&T::step), void (CCActionInterval::*)(float)>::value &&
                             std::is_same<decltype(&T::isDone), bool (CCActionInterval::*)()>::value;

// Sorted once by address, so that the check an action makes at its first start is a binary search.
template <class... T> std::array<const std::type_info *, sizeof...(T)> sortedClasses()
{
    static_assert((kKeepsClock<T> && ...), "a listed class overrides step or isDone");
    std::array<const std::type_info *, sizeof...(T)> classes = {&typeid(T)...};
    std::sort(classes.begin(), classes.end(), std::less<const std::type_info *>());
    return classes;
}

bool keepsIntervalClockByClass(const std::type_info &type)
{
    static const auto classes =
        sortedClasses<CCSequence, CCSpawn, CCMoveTo, CCMoveBy, CCRotateBy, CCRotateTo, CCScaleTo, CCScaleBy,
                      CCSkewTo, CCSkewBy, CCJumpBy, CCJumpTo, CCBezierBy, CCBezierTo, CCFadeIn, CCFadeOut, CCFadeTo,
                      CCTintTo, CCTintBy, CCBlink, CCDelayTime, CCAnimate, CCActionEase, CCEaseRateAction, CCEaseIn,
                      CCEaseOut, CCEaseInOut, CCEaseSineIn, CCEaseSineOut, CCEaseSineInOut, CCEaseBackIn,
                      CCEaseBackOut, CCEaseBackInOut, CCEaseExponentialIn, CCEaseExponentialOut,
                      CCEaseExponentialInOut, CCEaseElasticIn, CCEaseElasticOut, CCEaseElasticInOut, CCEaseBounceIn,
                      CCEaseBounceOut, CCEaseBounceInOut>();
    return std::binary_search(classes.begin(), classes.end(), &type, std::less<const std::type_info *>());
}

} // namespace

// ---- CCActionInterval

CCActionInterval::CCActionInterval() : m_elapsed(0.0f), m_bFirstTick(true) {}

CCActionInterval *CCActionInterval::create(float d)
{
    CCActionInterval *ret = new CCActionInterval();
    return autoreleasedOrNull(ret, ret->initWithDuration(d));
}

bool CCActionInterval::initWithDuration(float d)
{
    m_fDuration = (d == 0.0f) ? FLT_EPSILON : d;
    m_elapsed = 0.0f;
    m_bFirstTick = true;
    return true;
}

void CCActionInterval::setAmplitudeRate(float amp) { (void)amp; }

float CCActionInterval::getAmplitudeRate() { return 0.0f; }

CCObject *CCActionInterval::copyWithZone(CCZone *zone)
{
    CCActionInterval *copy = copyWithBase<CCFiniteTimeAction>(this, zone);
    copy->initWithDuration(m_fDuration);
    return copy;
}

bool CCActionInterval::isDone() { return clockDone(); }

void CCActionInterval::step(float dt) { stepClock(dt); }

void CCActionInterval::startWithTarget(CCNode *target)
{
    CCFiniteTimeAction::startWithTarget(target);
    m_elapsed = 0.0f;
    m_bFirstTick = true;
    if (m_uClock == kClockUnknown)
        m_uClock = keepsIntervalClockByClass(typeid(*this)) ? kIntervalClock : kOwnClock;
}

CCActionInterval *CCActionInterval::reverse() { return nullptr; }

// ---- CCSequence

CCSequence::CCSequence() : m_split(0.0f), m_last(-1) { m_pActions[0] = m_pActions[1] = nullptr; }

CCSequence::~CCSequence()
{
    CC_SAFE_RELEASE(m_pActions[0]);
    CC_SAFE_RELEASE(m_pActions[1]);
}

CCSequence *CCSequence::createWithTwoActions(CCFiniteTimeAction *one, CCFiniteTimeAction *two)
{
    if (!one || !two) {
        CCLog("CCSequence::createWithTwoActions: missing action, refused");
        return nullptr;
    }
    CCSequence *ret = new CCSequence();
    return autoreleasedOrNull(ret, ret->initWithTwoActions(one, two));
}

CCSequence *CCSequence::create(CCFiniteTimeAction *first, ...)
{
    va_list args;
    va_start(args, first);
    CCSequence *ret = foldList<CCSequence>("CCSequence", first, args);
    va_end(args);
    return ret;
}

CCSequence *CCSequence::create(CCArray *actions) { return foldArray<CCSequence>("CCSequence", actions); }

bool CCSequence::initWithTwoActions(CCFiniteTimeAction *one, CCFiniteTimeAction *two)
{
    if (!one || !two)
        return false;
    CCActionInterval::initWithDuration(one->getDuration() + two->getDuration());
    replaceRetained(m_pActions[0], one);
    replaceRetained(m_pActions[1], two);
    return true;
}

CCObject *CCSequence::copyWithZone(CCZone *zone)
{
    CCSequence *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithTwoActions(autoreleasedCopy(m_pActions[0]), autoreleasedCopy(m_pActions[1]));
    return copy;
}

void CCSequence::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    m_split = m_pActions[0]->getDuration() / m_fDuration;
    m_last = -1;
}

void CCSequence::stop()
{
    if (m_last != -1)
        m_pActions[m_last]->stop();
    CCActionInterval::stop();
}

void CCSequence::update(float t)
{
    int found;
    float local;
    if (t < m_split) {
        found = 0;
        local = (m_split != 0.0f) ? t / m_split : 1.0f;
    } else {
        found = 1;
        local = (m_split == 1.0f) ? 1.0f : (t - m_split) / (1.0f - m_split);
    }
    // Most frames stay inside the action that took the previous update.
    if (found == m_last) {
        // Inner actions are driven through update, so an instant action reports done here and runs once.
        CCFiniteTimeAction *action = m_pActions[found];
        if (!actionDone(action))
            action->update(local);
        return;
    }
    switchTo(found, local);
}

void CCSequence::switchTo(int found, float local)
{
    if (found == 1) {
        if (m_last == -1) {
            // Time jumped past the first action (or its share is 0): run it whole.
            m_pActions[0]->startWithTarget(m_pTarget);
            m_pActions[0]->update(1.0f);
            m_pActions[0]->stop();
        } else if (m_last == 0) {
            m_pActions[0]->update(1.0f);
            m_pActions[0]->stop();
        }
    } else if (m_last == 1) {
        // Time went backwards (under a reverse-time): rewind the second action.
        m_pActions[1]->update(0.0f);
        m_pActions[1]->stop();
    }

    m_pActions[found]->startWithTarget(m_pTarget);
    m_pActions[found]->update(local);
    m_last = found;
}

CCActionInterval *CCSequence::reverse()
{
    CCFiniteTimeAction *second = m_pActions[1]->reverse();
    CCFiniteTimeAction *first = m_pActions[0]->reverse();
    if (!second || !first)
        return nullptr;
    return createWithTwoActions(second, first);
}

// ---- CCSpawn

CCSpawn::CCSpawn() : m_pOne(nullptr), m_pTwo(nullptr) {}

CCSpawn::~CCSpawn()
{
    CC_SAFE_RELEASE(m_pOne);
    CC_SAFE_RELEASE(m_pTwo);
}

CCSpawn *CCSpawn::createWithTwoActions(CCFiniteTimeAction *one, CCFiniteTimeAction *two)
{
    if (!one || !two) {
        CCLog("CCSpawn::createWithTwoActions: missing action, refused");
        return nullptr;
    }
    CCSpawn *ret = new CCSpawn();
    return autoreleasedOrNull(ret, ret->initWithTwoActions(one, two));
}

CCSpawn *CCSpawn::create(CCFiniteTimeAction *first, ...)
{
    va_list args;
    va_start(args, first);
    CCSpawn *ret = foldList<CCSpawn>("CCSpawn", first, args);
    va_end(args);
    return ret;
}

CCSpawn *CCSpawn::create(CCArray *actions) { return foldArray<CCSpawn>("CCSpawn", actions); }

bool CCSpawn::initWithTwoActions(CCFiniteTimeAction *one, CCFiniteTimeAction *two)
{
    if (!one || !two)
        return false;
    float d1 = one->getDuration();
    float d2 = two->getDuration();
    CCActionInterval::initWithDuration(d1 > d2 ? d1 : d2);

    // The shorter action is padded with a delay so that both end with the spawn.
    if (d1 > d2)
        two = CCSequence::createWithTwoActions(two, CCDelayTime::create(d1 - d2));
    else if (d1 < d2)
        one = CCSequence::createWithTwoActions(one, CCDelayTime::create(d2 - d1));
    replaceRetained(m_pOne, one);
    replaceRetained(m_pTwo, two);
    return true;
}

CCObject *CCSpawn::copyWithZone(CCZone *zone)
{
    CCSpawn *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithTwoActions(autoreleasedCopy(m_pOne), autoreleasedCopy(m_pTwo));
    return copy;
}

void CCSpawn::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    m_pOne->startWithTarget(target);
    m_pTwo->startWithTarget(target);
}

void CCSpawn::stop()
{
    m_pOne->stop();
    m_pTwo->stop();
    CCActionInterval::stop();
}

void CCSpawn::update(float t)
{
    if (m_pOne)
        m_pOne->update(t);
    if (m_pTwo)
        m_pTwo->update(t);
}

CCActionInterval *CCSpawn::reverse()
{
    CCFiniteTimeAction *one = m_pOne->reverse();
    CCFiniteTimeAction *two = m_pTwo->reverse();
    if (!one || !two)
        return nullptr;
    return createWithTwoActions(one, two);
}

// ---- CCRepeat

CCRepeat::CCRepeat()
    : m_uTimes(0), m_uTotal(0), m_fNextDt(0.0f), m_bActionInstant(false), m_pInnerAction(nullptr),
      m_uRequested(0)
{
}

CCRepeat::~CCRepeat() { CC_SAFE_RELEASE(m_pInnerAction); }

CCRepeat *CCRepeat::create(CCFiniteTimeAction *action, unsigned int times)
{
    if (!action) {
        CCLog("CCRepeat::create: no action to repeat, refused");
        return nullptr;
    }
    CCRepeat *ret = new CCRepeat();
    return autoreleasedOrNull(ret, ret->initWithAction(action, times));
}

bool CCRepeat::initWithAction(CCFiniteTimeAction *action, unsigned int times)
{
    if (!action)
        return false;
    CCActionInterval::initWithDuration(action->getDuration() * times);
    m_uRequested = times;
    m_bActionInstant = dynamic_cast<CCActionInstant *>(action) != nullptr;
    // An instant action runs only at round boundaries, one fewer than the rounds; 0 must not wrap.
    m_uTimes = (m_bActionInstant && times > 0) ? times - 1 : times;
    replaceRetained(m_pInnerAction, action);
    m_uTotal = 0;
    return true;
}

CCObject *CCRepeat::copyWithZone(CCZone *zone)
{
    CCRepeat *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithAction(autoreleasedCopy(m_pInnerAction), m_uRequested);
    return copy;
}

void CCRepeat::advanceSplit()
{
    m_fNextDt += m_pInnerAction->getDuration() / m_fDuration;
    // Summed shares land an ulp either side of 1 (ten shares of 0.1 make 1.0000001): below 1 the last
    // round would be run twice, above 1 the repeat would never finish. The last round of a timed action
    // ends exactly at 1. An instant action has no duration and keeps its split at 0.
    if (!m_bActionInstant && m_uTotal + 1 >= m_uTimes)
        m_fNextDt = 1.0f;
}

void CCRepeat::startWithTarget(CCNode *target)
{
    m_uTotal = 0;
    m_fNextDt = 0.0f;
    advanceSplit();
    CCActionInterval::startWithTarget(target);
    m_pInnerAction->startWithTarget(target);
}

void CCRepeat::stop()
{
    m_pInnerAction->stop();
    CCActionInterval::stop();
}

void CCRepeat::update(float t)
{
    // No rounds: the inner action is left alone.
    if (m_uTimes == 0)
        return;

    const float share = m_pInnerAction->getDuration() / m_fDuration;
    if (t < m_fNextDt) {
        m_pInnerAction->update(fmodf(t * m_uTimes, 1.0f));
        return;
    }

    // Rounds that ended since the previous update. The round that ends the repeat is not restarted, so a
    // time beyond 1 (from an overshooting ease) cannot run a relative action once more.
    bool finishedInLoop = false;
    while (t > m_fNextDt && m_uTotal < m_uTimes) {
        m_pInnerAction->update(1.0f);
        m_uTotal++;
        m_pInnerAction->stop();
        if (m_uTotal < m_uTimes) {
            m_pInnerAction->startWithTarget(m_pTarget);
            advanceSplit();
        } else {
            finishedInLoop = true;
        }
    }

    if (t >= 1.0f && m_uTotal < m_uTimes)
        m_uTotal++;

    // An instant action has done its work at the round boundaries.
    if (m_bActionInstant)
        return;

    if (m_uTotal == m_uTimes) {
        if (!finishedInLoop) {
            m_pInnerAction->update(1.0f);
            m_pInnerAction->stop();
        }
    } else {
        m_pInnerAction->update((t - (m_fNextDt - share)) / share);
    }
}

bool CCRepeat::isDone() { return m_uTotal == m_uTimes; }

CCActionInterval *CCRepeat::reverse()
{
    CCFiniteTimeAction *inner = m_pInnerAction->reverse();
    return inner ? CCRepeat::create(inner, m_uRequested) : nullptr;
}

// ---- CCRepeatForever

CCRepeatForever::CCRepeatForever() : m_pInnerAction(nullptr) {}

CCRepeatForever::~CCRepeatForever() { CC_SAFE_RELEASE(m_pInnerAction); }

CCRepeatForever *CCRepeatForever::create(CCActionInterval *action)
{
    if (!action) {
        CCLog("CCRepeatForever::create: no action to repeat, refused");
        return nullptr;
    }
    CCRepeatForever *ret = new CCRepeatForever();
    return autoreleasedOrNull(ret, ret->initWithAction(action));
}

bool CCRepeatForever::initWithAction(CCActionInterval *action)
{
    if (!action)
        return false;
    replaceRetained(m_pInnerAction, action);
    return true;
}

CCObject *CCRepeatForever::copyWithZone(CCZone *zone)
{
    CCRepeatForever *copy = copyWithBase<CCActionInterval>(this, zone);
    // Its own duration stays 0, as when created (the base copy applied the zero guard).
    copy->setDuration(m_fDuration);
    copy->initWithAction(autoreleasedCopy(m_pInnerAction));
    return copy;
}

void CCRepeatForever::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    m_pInnerAction->startWithTarget(target);
}

void CCRepeatForever::step(float dt)
{
    stepAction(m_pInnerAction, dt);
    if (actionDone(m_pInnerAction)) {
        float overshoot = m_pInnerAction->getElapsed() - m_pInnerAction->getDuration();
        m_pInnerAction->startWithTarget(m_pTarget);
        // The first step of a round drops its time, so the overshoot goes into a second step.
        m_pInnerAction->step(0.0f);
        m_pInnerAction->step(overshoot);
    }
}

bool CCRepeatForever::isDone() { return false; }

CCActionInterval *CCRepeatForever::reverse()
{
    CCActionInterval *inner = m_pInnerAction->reverse();
    return inner ? CCRepeatForever::create(inner) : nullptr;
}

// ---- CCReverseTime

CCReverseTime::CCReverseTime() : m_pOther(nullptr) {}

CCReverseTime::~CCReverseTime() { CC_SAFE_RELEASE(m_pOther); }

CCReverseTime *CCReverseTime::create(CCFiniteTimeAction *action)
{
    if (!action) {
        CCLog("CCReverseTime::create: no action to reverse, refused");
        return nullptr;
    }
    CCReverseTime *ret = new CCReverseTime();
    return autoreleasedOrNull(ret, ret->initWithAction(action));
}

bool CCReverseTime::initWithAction(CCFiniteTimeAction *action)
{
    if (!action)
        return false;
    CCActionInterval::initWithDuration(action->getDuration());
    replaceRetained(m_pOther, action);
    return true;
}

CCObject *CCReverseTime::copyWithZone(CCZone *zone)
{
    CCReverseTime *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithAction(autoreleasedCopy(m_pOther));
    return copy;
}

void CCReverseTime::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    m_pOther->startWithTarget(target);
}

void CCReverseTime::stop()
{
    m_pOther->stop();
    CCActionInterval::stop();
}

void CCReverseTime::update(float t)
{
    if (m_pOther)
        m_pOther->update(1.0f - t);
}

CCActionInterval *CCReverseTime::reverse()
{
    // The wrapped action may be any finite-time action, but the interface answers an interval one: a
    // wrapped instant action has no reverse here (null).
    CCObject *copy = m_pOther->copy();
    copy->autorelease();
    return dynamic_cast<CCActionInterval *>(copy);
}

// ---- CCTargetedAction

CCTargetedAction::CCTargetedAction() : m_pForcedTarget(nullptr), m_pAction(nullptr) {}

CCTargetedAction::~CCTargetedAction()
{
    CC_SAFE_RELEASE(m_pForcedTarget);
    CC_SAFE_RELEASE(m_pAction);
}

CCTargetedAction *CCTargetedAction::create(CCNode *target, CCFiniteTimeAction *action)
{
    if (!action) {
        CCLog("CCTargetedAction::create: no action, refused");
        return nullptr;
    }
    CCTargetedAction *ret = new CCTargetedAction();
    return autoreleasedOrNull(ret, ret->initWithTarget(target, action));
}

bool CCTargetedAction::initWithTarget(CCNode *target, CCFiniteTimeAction *action)
{
    if (!action)
        return false;
    CCActionInterval::initWithDuration(action->getDuration());
    replaceRetained(m_pForcedTarget, target);
    replaceRetained(m_pAction, action);
    return true;
}

CCObject *CCTargetedAction::copyWithZone(CCZone *zone)
{
    CCTargetedAction *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithTarget(m_pForcedTarget, autoreleasedCopy(m_pAction));
    return copy;
}

void CCTargetedAction::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    m_pAction->startWithTarget(m_pForcedTarget);
}

void CCTargetedAction::stop()
{
    m_pAction->stop();
    CCActionInterval::stop();
}

void CCTargetedAction::update(float t) { m_pAction->update(t); }

void CCTargetedAction::setForcedTarget(CCNode *target)
{
    if (m_pForcedTarget != target)
        replaceRetained(m_pForcedTarget, target);
}

// ---- CCDelayTime

CCDelayTime *CCDelayTime::create(float d)
{
    CCDelayTime *ret = new CCDelayTime();
    return autoreleasedOrNull(ret, ret->initWithDuration(d));
}

CCObject *CCDelayTime::copyWithZone(CCZone *zone) { return copyWithBase<CCActionInterval>(this, zone); }

void CCDelayTime::update(float t) { (void)t; }

CCActionInterval *CCDelayTime::reverse() { return CCDelayTime::create(m_fDuration); }

// ---- ExtraAction

ExtraAction *ExtraAction::create() { return autoreleased(new ExtraAction()); }

CCObject *ExtraAction::copyWithZone(CCZone *zone)
{
    // Nothing to carry: the copy is a fresh ExtraAction.
    if (zone && zone->copyObject)
        return zone->copyObject;
    return new ExtraAction();
}

ExtraAction *ExtraAction::reverse() { return ExtraAction::create(); }

void ExtraAction::update(float time) { (void)time; }

void ExtraAction::step(float dt) { (void)dt; }

bool ExtraAction::isDone() { return true; }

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
    copy->CCMoveBy::initWithDuration(m_fDuration, m_positionDelta);
    return copy;
}

void CCMoveBy::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    startStackedMove(target, m_bPlainTarget, m_startPosition, m_previousPosition);
}

void CCMoveBy::update(float t)
{
    if (m_pTarget)
        stepStackedMove(m_pTarget, m_bPlainTarget, m_startPosition, m_previousPosition, m_positionDelta * t);
}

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
    float frac = fmodf(t * m_nJumps, 1.0f);
    float y = m_height * 4 * frac * (1 - frac) + m_delta.y * t;
    float x = m_delta.x * t;
    stepStackedMove(m_pTarget, m_bPlainTarget, m_startPosition, m_previousPos, CCPoint(x, y));
}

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
    m_fStartAngleX = fmodf(target->getRotationX(), 360.0f);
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
    m_fDeltaX = shorterWay(m_fEndSkewX - m_fStartSkewX);
    m_fStartSkewY = fmodf(target->getSkewY(), 360.0f);
    m_fDeltaY = shorterWay(m_fEndSkewY - m_fStartSkewY);
}

void CCSkewTo::update(float t)
{
    if (!m_pTarget)
        return;
    m_pTarget->setSkewX(m_fStartSkewX + m_fDeltaX * t);
    m_pTarget->setSkewY(m_fStartSkewY + m_fDeltaY * t);
}

// ---- CCSkewBy

CCSkewBy *CCSkewBy::create(float duration, float deltaSkewX, float deltaSkewY)
{
    CCSkewBy *ret = new CCSkewBy();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, deltaSkewX, deltaSkewY));
}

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

CCObject *CCScaleBy::copyWithZone(CCZone *zone) { return copyWithBase<CCScaleTo>(this, zone); }

void CCScaleBy::startWithTarget(CCNode *target)
{
    CCScaleTo::startWithTarget(target);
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
    return CCScaleBy::create(m_fDuration, 1.0f / m_fEndScaleX, 1.0f / m_fEndScaleY);
}

// ---- CCBlink

CCBlink::CCBlink() : m_nTimes(0), m_bOriginalState(false) {}

CCBlink *CCBlink::create(float duration, unsigned int times)
{
    CCBlink *ret = new CCBlink();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, times));
}

bool CCBlink::initWithDuration(float duration, unsigned int times)
{
    CCActionInterval::initWithDuration(duration);
    m_nTimes = times;
    return true;
}

CCObject *CCBlink::copyWithZone(CCZone *zone)
{
    CCBlink *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_nTimes);
    return copy;
}

void CCBlink::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    if (target)
        m_bOriginalState = target->isVisible();
}

void CCBlink::stop()
{
    // A composite may stop its inner actions more than once.
    if (m_pTarget)
        m_pTarget->setVisible(m_bOriginalState);
    CCActionInterval::stop();
}

void CCBlink::update(float t)
{
    if (!m_pTarget || isDone())
        return;
    // With times 0 the slice is infinite and the node stays hidden until stop restores it.
    float slice = 1.0f / m_nTimes;
    float m = fmodf(t, slice);
    m_pTarget->setVisible(m > slice / 2);
}

CCActionInterval *CCBlink::reverse() { return CCBlink::create(m_fDuration, m_nTimes); }

// ---- CCFadeIn

CCFadeIn *CCFadeIn::create(float d)
{
    CCFadeIn *ret = new CCFadeIn();
    return autoreleasedOrNull(ret, ret->initWithDuration(d));
}

CCObject *CCFadeIn::copyWithZone(CCZone *zone) { return copyWithBase<CCActionInterval>(this, zone); }

void CCFadeIn::update(float t)
{
    if (CCRGBAProtocol *rgba = rgbaOf(m_pTarget))
        rgba->setOpacity(channel(t * 255));
}

CCActionInterval *CCFadeIn::reverse() { return CCFadeOut::create(m_fDuration); }

// ---- CCFadeOut

CCFadeOut *CCFadeOut::create(float d)
{
    CCFadeOut *ret = new CCFadeOut();
    return autoreleasedOrNull(ret, ret->initWithDuration(d));
}

CCObject *CCFadeOut::copyWithZone(CCZone *zone) { return copyWithBase<CCActionInterval>(this, zone); }

void CCFadeOut::update(float t)
{
    if (CCRGBAProtocol *rgba = rgbaOf(m_pTarget))
        rgba->setOpacity(channel((1 - t) * 255));
}

CCActionInterval *CCFadeOut::reverse() { return CCFadeIn::create(m_fDuration); }

// ---- CCFadeTo

CCFadeTo::CCFadeTo() : m_toOpacity(0), m_fromOpacity(0) {}

CCFadeTo *CCFadeTo::create(float duration, GLubyte opacity)
{
    CCFadeTo *ret = new CCFadeTo();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, opacity));
}

bool CCFadeTo::initWithDuration(float duration, GLubyte opacity)
{
    CCActionInterval::initWithDuration(duration);
    m_toOpacity = opacity;
    return true;
}

CCObject *CCFadeTo::copyWithZone(CCZone *zone)
{
    CCFadeTo *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_toOpacity);
    return copy;
}

void CCFadeTo::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    if (CCRGBAProtocol *rgba = rgbaOf(target))
        m_fromOpacity = rgba->getOpacity();
}

void CCFadeTo::update(float t)
{
    if (CCRGBAProtocol *rgba = rgbaOf(m_pTarget))
        rgba->setOpacity(channel(m_fromOpacity + (m_toOpacity - m_fromOpacity) * t));
}

// ---- CCTintTo

CCTintTo *CCTintTo::create(float duration, GLubyte red, GLubyte green, GLubyte blue)
{
    CCTintTo *ret = new CCTintTo();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, red, green, blue));
}

bool CCTintTo::initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue)
{
    CCActionInterval::initWithDuration(duration);
    m_to = ccc3(red, green, blue);
    return true;
}

CCObject *CCTintTo::copyWithZone(CCZone *zone)
{
    CCTintTo *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_to.r, m_to.g, m_to.b);
    return copy;
}

void CCTintTo::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    if (CCRGBAProtocol *rgba = rgbaOf(target))
        m_from = rgba->getColor();
}

void CCTintTo::update(float t)
{
    if (CCRGBAProtocol *rgba = rgbaOf(m_pTarget))
        rgba->setColor(ccc3(channel(m_from.r + (m_to.r - m_from.r) * t), channel(m_from.g + (m_to.g - m_from.g) * t),
                            channel(m_from.b + (m_to.b - m_from.b) * t)));
}

// ---- CCTintBy

CCTintBy::CCTintBy() : m_deltaR(0), m_deltaG(0), m_deltaB(0), m_fromR(0), m_fromG(0), m_fromB(0) {}

CCTintBy *CCTintBy::create(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue)
{
    CCTintBy *ret = new CCTintBy();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue));
}

bool CCTintBy::initWithDuration(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue)
{
    CCActionInterval::initWithDuration(duration);
    m_deltaR = deltaRed;
    m_deltaG = deltaGreen;
    m_deltaB = deltaBlue;
    return true;
}

CCObject *CCTintBy::copyWithZone(CCZone *zone)
{
    CCTintBy *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_deltaR, m_deltaG, m_deltaB);
    return copy;
}

void CCTintBy::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    if (CCRGBAProtocol *rgba = rgbaOf(target)) {
        const ccColor3B &color = rgba->getColor();
        m_fromR = color.r;
        m_fromG = color.g;
        m_fromB = color.b;
    }
}

void CCTintBy::update(float t)
{
    if (CCRGBAProtocol *rgba = rgbaOf(m_pTarget))
        rgba->setColor(ccc3(channel(m_fromR + m_deltaR * t), channel(m_fromG + m_deltaG * t),
                            channel(m_fromB + m_deltaB * t)));
}

CCActionInterval *CCTintBy::reverse()
{
    return CCTintBy::create(m_fDuration, static_cast<GLshort>(-m_deltaR), static_cast<GLshort>(-m_deltaG),
                            static_cast<GLshort>(-m_deltaB));
}

// ---- CCAnimate

CCAnimate::CCAnimate() : m_pAnimation(nullptr), m_nNextFrame(0), m_pOrigFrame(nullptr), m_uExecutedLoops(0) {}

CCAnimate::~CCAnimate()
{
    CC_SAFE_RELEASE(m_pAnimation);
    CC_SAFE_RELEASE(m_pOrigFrame);
}

CCAnimate *CCAnimate::create(CCAnimation *animation)
{
    CCAnimate *ret = new CCAnimate();
    return autoreleasedOrNull(ret, ret->initWithAnimation(animation));
}

bool CCAnimate::initWithAnimation(CCAnimation *animation)
{
    if (!animation) {
        CCLog("CCAnimate::initWithAnimation: no animation, refused");
        return false;
    }
    const float singleDuration = animation->getDuration();
    CCActionInterval::initWithDuration(singleDuration * animation->getLoops());

    m_nNextFrame = 0;
    setAnimation(animation);
    CC_SAFE_RELEASE_NULL(m_pOrigFrame);
    m_uExecutedLoops = 0;

    const float totalUnits = animation->getTotalDelayUnits();
    const float unit = singleDuration / totalUnits;
    float accumulated = 0.0f;
    m_splitTimes.clear();
    if (CCArray *frames = animation->getFrames()) {
        m_splitTimes.reserve(frames->count());
        for (CCObject *object : *frames) {
            float split = accumulated * unit / singleDuration;
            // A delay of 0 (or frames of 0 units) leaves 0 / 0 above: the frames then share the pass by
            // their units, or all start at once, instead of never being shown.
            if (!std::isfinite(split))
                split = totalUnits > 0.0f ? accumulated / totalUnits : 0.0f;
            if (!std::isfinite(split))
                split = 0.0f;
            m_splitTimes.push_back(split);
            if (CCAnimationFrame *frame = dynamic_cast<CCAnimationFrame *>(object))
                accumulated += frame->getDelayUnits();
        }
    }
    return true;
}

void CCAnimate::setAnimation(CCAnimation *animation)
{
    if (animation != m_pAnimation)
        replaceRetained(m_pAnimation, animation);
}

CCObject *CCAnimate::copyWithZone(CCZone *zone)
{
    CCAnimate *copy = copyWithBase<CCActionInterval>(this, zone);
    if (m_pAnimation)
        copy->initWithAnimation(autoreleasedCopy(m_pAnimation));
    return copy;
}

void CCAnimate::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    CC_SAFE_RELEASE_NULL(m_pOrigFrame);

    CCSprite *sprite = dynamic_cast<CCSprite *>(target);
    if (target && !sprite)
        CCLog("CCAnimate: the target is not a sprite, its frames are left alone");
    if (sprite && m_pAnimation && m_pAnimation->getRestoreOriginalFrame()) {
        m_pOrigFrame = sprite->displayFrame();
        CC_SAFE_RETAIN(m_pOrigFrame);
    }
    m_nNextFrame = 0;
    m_uExecutedLoops = 0;
}

void CCAnimate::stop()
{
    if (m_pAnimation && m_pAnimation->getRestoreOriginalFrame() && m_pOrigFrame) {
        if (CCSprite *sprite = dynamic_cast<CCSprite *>(m_pTarget))
            sprite->setDisplayFrame(m_pOrigFrame);
    }
    CCActionInterval::stop();
}

void CCAnimate::update(float t)
{
    CCSprite *sprite = dynamic_cast<CCSprite *>(m_pTarget);
    if (!sprite || !m_pAnimation)
        return;

    // At t = 1 the time stays 1, so the last pass ends on its last frame.
    if (t < 1.0f) {
        t *= m_pAnimation->getLoops();
        // An eased time may leave [0, 1]; the pass number is kept within what it can count.
        const unsigned int loopNumber =
            t <= 0.0f ? 0u : (t >= 4294967040.0f ? 4294967040u : static_cast<unsigned int>(t));
        if (loopNumber > m_uExecutedLoops) {
            m_nNextFrame = 0;
            ++m_uExecutedLoops;
        }
        t = fmodf(t, 1.0f);
    }

    CCArray *frames = m_pAnimation->getFrames();
    if (!frames)
        return;
    // The animation's frames may have been replaced since the split times were taken.
    const unsigned int count = std::min(frames->count(), static_cast<unsigned int>(m_splitTimes.size()));
    for (unsigned int i = static_cast<unsigned int>(m_nNextFrame); i < count; ++i) {
        if (m_splitTimes[i] > t)
            break;
        if (CCAnimationFrame *frame = dynamic_cast<CCAnimationFrame *>(frames->objectAtIndex(i)))
            sprite->setDisplayFrame(frame->getSpriteFrame());
        m_nNextFrame = static_cast<int>(i) + 1;
    }
}

CCActionInterval *CCAnimate::reverse()
{
    if (!m_pAnimation)
        return nullptr;
    CCArray *frames = m_pAnimation->getFrames();
    CCArray *reversed = CCArray::createWithCapacity(frames ? frames->count() : 0);
    for (unsigned int i = frames ? frames->count() : 0; i > 0; --i) {
        CCAnimationFrame *frame = dynamic_cast<CCAnimationFrame *>(frames->objectAtIndex(i - 1));
        if (!frame)
            break;
        reversed->addObject(autoreleasedCopy(frame));
    }
    CCAnimation *animation =
        CCAnimation::create(reversed, m_pAnimation->getDelayPerUnit(), m_pAnimation->getLoops());
    animation->setRestoreOriginalFrame(m_pAnimation->getRestoreOriginalFrame());
    return CCAnimate::create(animation);
}

} // namespace tern2d
