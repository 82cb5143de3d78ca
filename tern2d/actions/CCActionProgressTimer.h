// Progress actions: animate the percentage (0 to 100) of a CCProgressTimer. On any other target they
// log once at start and then do nothing. Main thread only.
#pragma once

#include "actions/CCActionInterval.h"

namespace tern2d {

// Runs the target's percentage from where it is (a full 100 counts as 0) to a given value.
class CCProgressTo : public CCActionInterval
{
public:
    CCProgressTo() : m_fTo(0.0f), m_fFrom(0.0f) {}

    static CCProgressTo *create(float duration, float percent);
    bool initWithDuration(float duration, float percent);

    virtual CCObject *copyWithZone(CCZone *zone);
    // A target that is not a progress timer is refused with a log line; the action then does nothing.
    virtual void startWithTarget(CCNode *target);
    virtual void update(float time);
    // No reverse: null.

protected:
    float m_fTo;
    float m_fFrom;
};

// Runs the target's percentage between two given values.
class CCProgressFromTo : public CCActionInterval
{
public:
    CCProgressFromTo() : m_fTo(0.0f), m_fFrom(0.0f) {}

    static CCProgressFromTo *create(float duration, float fromPercentage, float toPercentage);
    bool initWithDuration(float duration, float fromPercentage, float toPercentage);

    virtual CCObject *copyWithZone(CCZone *zone);
    // A target that is not a progress timer is refused with a log line; the action then does nothing.
    virtual void startWithTarget(CCNode *target);
    virtual void update(float time);
    // From and to swapped.
    virtual CCActionInterval *reverse();

protected:
    float m_fTo;
    float m_fFrom;
};

} // namespace tern2d
