#include "actions/CCActionProgressTimer.h"

#include "base_nodes/CCNode.h"
#include "misc_nodes/CCProgressTimer.h"
#include "platform/CCCommon.h"

namespace tern2d {

namespace {

// The target as a progress timer, or null.
CCProgressTimer *progressTimerOf(CCNode *target) { return dynamic_cast<CCProgressTimer *>(target); }

void refuseUnlessProgressTimer(CCNode *target, const char *name)
{
    if (target && !progressTimerOf(target))
        CCLog("%s: the target is not a progress timer, nothing will change", name);
}

} // namespace

// ---- CCProgressTo

CCProgressTo *CCProgressTo::create(float duration, float percent)
{
    CCProgressTo *ret = new CCProgressTo();
    ret->initWithDuration(duration, percent);
    ret->autorelease();
    return ret;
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
    CCZone ownZone;
    CCProgressTo *copy;
    if (zone && zone->copyObject) {
        copy = static_cast<CCProgressTo *>(zone->copyObject);
    } else {
        copy = new CCProgressTo();
        ownZone.copyObject = copy;
        zone = &ownZone;
    }
    CCActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_fTo);
    return copy;
}

void CCProgressTo::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    refuseUnlessProgressTimer(target, "CCProgressTo");
    CCProgressTimer *timer = progressTimerOf(target);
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
    ret->initWithDuration(duration, fromPercentage, toPercentage);
    ret->autorelease();
    return ret;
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
    CCZone ownZone;
    CCProgressFromTo *copy;
    if (zone && zone->copyObject) {
        copy = static_cast<CCProgressFromTo *>(zone->copyObject);
    } else {
        copy = new CCProgressFromTo();
        ownZone.copyObject = copy;
        zone = &ownZone;
    }
    CCActionInterval::copyWithZone(zone);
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
    if (CCProgressTimer *timer = progressTimerOf(m_pTarget))
        timer->setPercentage(m_fFrom + (m_fTo - m_fFrom) * time);
}

CCActionInterval *CCProgressFromTo::reverse() { return CCProgressFromTo::create(m_fDuration, m_fTo, m_fFrom); }

} // namespace tern2d
