#include "actions/CCActionInterval.h"

#include <cfloat>
#include <cmath>

namespace tern2d {

CCActionInterval::CCActionInterval() : m_elapsed(0.0f), m_bFirstTick(true) {}

CCActionInterval *CCActionInterval::create(float d)
{
    CCActionInterval *ret = new CCActionInterval();
    ret->initWithDuration(d);
    ret->autorelease();
    return ret;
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
    CCZone ownZone;
    CCActionInterval *copy;
    if (zone && zone->copyObject) {
        copy = static_cast<CCActionInterval *>(zone->copyObject);
    } else {
        copy = new CCActionInterval();
        ownZone.copyObject = copy;
        zone = &ownZone;
    }
    CCFiniteTimeAction::copyWithZone(zone);
    copy->initWithDuration(m_fDuration);
    return copy;
}

bool CCActionInterval::isDone() { return m_elapsed >= m_fDuration; }

void CCActionInterval::step(float dt)
{
    if (m_bFirstTick) {
        m_bFirstTick = false;
        m_elapsed = 0.0f;
    } else {
        m_elapsed += dt;
    }

    // The divisor guard covers a duration set to 0 (or below) after initialisation. A comparison rather
    // than fmax, which is a library call on the per-frame path.
    float t = m_elapsed / (m_fDuration > FLT_EPSILON ? m_fDuration : FLT_EPSILON);
    if (std::isnan(t))
        t = 1.0f;
    else if (t <= 0.0f)
        t = 0.0f;
    else if (t >= 1.0f)
        t = 1.0f;
    update(t);
}

void CCActionInterval::startWithTarget(CCNode *target)
{
    CCFiniteTimeAction::startWithTarget(target);
    m_elapsed = 0.0f;
    m_bFirstTick = true;
}

CCActionInterval *CCActionInterval::reverse() { return nullptr; }

} // namespace tern2d
