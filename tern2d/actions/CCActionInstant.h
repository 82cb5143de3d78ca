// Base of the actions done in a single step: duration 0, one update(1), done at once.
#pragma once

#include "actions/CCAction.h"

namespace tern2d {

class CCActionInstant : public CCFiniteTimeAction
{
public:
    CCActionInstant() {}
    virtual ~CCActionInstant() {}

    // Fills the zone's copy object, or a new CCActionInstant, with the base fields (the tag).
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual bool isDone();
    virtual void step(float dt);
    virtual void update(float time);
    // An autoreleased copy of this action.
    virtual CCFiniteTimeAction *reverse();
};

} // namespace tern2d
