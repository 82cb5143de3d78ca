// Base of the actions spread over a duration: turns elapsed seconds into update(t), t in [0, 1].
#pragma once

#include "actions/CCAction.h"

namespace tern2d {

class CCActionInterval : public CCFiniteTimeAction
{
public:
    CCActionInterval();
    virtual ~CCActionInterval() {}

    // A bare interval action of duration d (its update does nothing), autoreleased.
    static CCActionInterval *create(float d);
    // A duration of exactly 0 becomes 2^-23, so that progress never divides by zero.
    bool initWithDuration(float d);

    float getElapsed() const { return m_elapsed; }
    // Actions without an amplitude ignore the rate and answer 0. Virtual so that an amplitude wrapper
    // holding a CCActionInterval* reaches the rate of the effect it wraps.
    virtual void setAmplitudeRate(float amp);
    virtual float getAmplitudeRate();

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual bool isDone();
    // The first step after a start calls update(0) whatever dt is; later steps add dt to elapsed.
    virtual void step(float dt);
    virtual void startWithTarget(CCNode *target);
    // No reverse at this level: null.
    virtual CCActionInterval *reverse();

protected:
    float m_elapsed;
    bool m_bFirstTick;
};

} // namespace tern2d
