// The interval base, which turns elapsed seconds into update(t), and the actions that only keep time:
// CCDelayTime, and ExtraAction, the filler of a sequence or spawn made of one action.
#include "actions/CCActionInterval.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <functional>
#include <type_traits>
#include <typeinfo>

#include "actions/ActionFactory.h"
#include "actions/CCActionEase.h"

namespace tern2d {

namespace {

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

} // namespace tern2d
