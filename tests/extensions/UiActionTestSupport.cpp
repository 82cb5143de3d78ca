/*
 * Supplies an interval action that stores the times passed to update instead of changing a target,
 * so tests can see how other actions drive it.
 */
#include "UiActionTestSupport.h"

using namespace tern2d;

namespace uiactiontest {

ProbeAction *ProbeAction::create(bool reversible)
{
    ProbeAction *probe = new ProbeAction();
    probe->initWithDuration(1.0f);
    probe->reversible = reversible;
    probe->autorelease();
    return probe;
}

CCObject *ProbeAction::copyWithZone(CCZone *zone)
{
    CCZone ownZone;
    ProbeAction *copy = copyObjectFor<ProbeAction>(zone, ownZone);
    CCActionInterval::copyWithZone(zone);
    // The recorded times and the origin pointer are not carried over here.
    copy->reversible = reversible;
    return copy;
}

void ProbeAction::update(float time) { times.push_back(time); }

CCActionInterval *ProbeAction::reverse()
{
    if (!reversible)
        return nullptr;
    ProbeAction *reversed = create(true);
    // A plain pointer without a retain, so it is valid only while the original lives.
    reversed->reversedFrom = this;
    return reversed;
}

} // namespace uiactiontest
