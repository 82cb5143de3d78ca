/*
 * Moves a progress timer's percentage in a straight line between two stored ends. CCProgressTo is
 * given only its end value and reads the other from the target in startWithTarget, so it must be
 * started before it is updated; CCProgressFromTo has both from init. The target is cast afresh at
 * each use, which leaves other kinds of node untouched.
 */
#include "actions/CCActionProgressTimer.h"

#include "actions/ActionFactory.h"
#include "base_nodes/CCNode.h"
#include "misc_nodes/CCProgressTimer.h"
#include "platform/CCCommon.h"

namespace tern2d {

namespace {

// The target as a progress timer, or null.
CCProgressTimer *progressTimerOf(CCNode *target) { return dynamic_cast<CCProgressTimer *>(target); }

void refuseUnlessProgressTimer(CCNode *target, const char *name)
{
    // A null target passes without a log line; update then finds no timer and changes nothing.
    if (target && !progressTimerOf(target))
        CCLog("%s: the target is not a progress timer, nothing will change", name);
}

} // namespace

// ---- CCProgressTo

CCProgressTo *CCProgressTo::create(float duration, float percent)
{
    CCProgressTo *ret = new CCProgressTo();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, percent));
}

bool CCProgressTo::initWithDuration(float duration, float percent)
{
    if (!CCActionInterval::initWithDuration(duration))
        return false;
    m_fTo = percent;
    return true;
}

CCObject *CCProgressTo::copyWithZone(CCZone *zone)
{
    CCProgressTo *copy = copyWithBase<CCActionInterval>(this, zone);
    // The start value is not handed on, since startWithTarget reads it anew from whatever target
    // the copy gets.
    copy->initWithDuration(m_fDuration, m_fTo);
    return copy;
}

void CCProgressTo::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    refuseUnlessProgressTimer(target, "CCProgressTo");
    CCProgressTimer *timer = progressTimerOf(target);
    // Read once, so later steps do not build on each other: from 40 to 80, time 0.5 gives 60.
    m_fFrom = timer ? timer->getPercentage() : 0.0f;
    // A full timer starts over from empty.
    if (m_fFrom == 100)
        m_fFrom = 0;
}

void CCProgressTo::update(float time)
{
    if (CCProgressTimer *timer = progressTimerOf(m_pTarget))
        timer->setPercentage(m_fFrom + (m_fTo - m_fFrom) * time);
}

// ---- CCProgressFromTo

CCProgressFromTo *CCProgressFromTo::create(float duration, float fromPercentage, float toPercentage)
{
    CCProgressFromTo *ret = new CCProgressFromTo();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, fromPercentage, toPercentage));
}

bool CCProgressFromTo::initWithDuration(float duration, float fromPercentage, float toPercentage)
{
    if (!CCActionInterval::initWithDuration(duration))
        return false;
    m_fFrom = fromPercentage;
    m_fTo = toPercentage;
    return true;
}

CCObject *CCProgressFromTo::copyWithZone(CCZone *zone)
{
    CCProgressFromTo *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_fFrom, m_fTo);
    return copy;
}

void CCProgressFromTo::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    refuseUnlessProgressTimer(target, "CCProgressFromTo");
}

void CCProgressFromTo::update(float time)
{
    // Time is not clamped here: from 20 to 80, an eased time of 1.1 asks the timer for 86.
    if (CCProgressTimer *timer = progressTimerOf(m_pTarget))
        timer->setPercentage(m_fFrom + (m_fTo - m_fFrom) * time);
}

CCActionInterval *CCProgressFromTo::reverse() { return CCProgressFromTo::create(m_fDuration, m_fTo, m_fFrom); }

} // namespace tern2d
