#include "actions/CCActionInstant.h"

namespace tern2d {

CCObject *CCActionInstant::copyWithZone(CCZone *zone)
{
    CCZone ownZone;
    CCActionInstant *copy;
    if (zone && zone->copyObject) {
        copy = static_cast<CCActionInstant *>(zone->copyObject);
    } else {
        copy = new CCActionInstant();
        ownZone.copyObject = copy;
        zone = &ownZone;
    }
    CCFiniteTimeAction::copyWithZone(zone);
    return copy;
}

bool CCActionInstant::isDone() { return true; }

void CCActionInstant::step(float dt)
{
    (void)dt;
    update(1.0f);
}

void CCActionInstant::update(float time) { (void)time; }

CCFiniteTimeAction *CCActionInstant::reverse()
{
    CCObject *copy = this->copy();
    copy->autorelease();
    return static_cast<CCFiniteTimeAction *>(copy);
}

} // namespace tern2d
