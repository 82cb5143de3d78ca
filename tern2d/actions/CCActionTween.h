// Tween action: feeds an interpolated float, with a key naming the property, to a target that
// implements CCActionTweenDelegate. Main thread only.
#pragma once

#include <string>

#include "actions/CCActionInterval.h"

namespace tern2d {

// Implemented beside a node base by classes whose properties can be tweened by key.
class CCActionTweenDelegate
{
public:
    virtual ~CCActionTweenDelegate() {}
    virtual void updateTweenAction(float value, const char *key) = 0;
};

class CCActionTween : public CCActionInterval
{
public:
    CCActionTween() : m_fFrom(0.0f), m_fTo(0.0f), m_fDelta(0.0f) {}

    // Null (logged) when key is null.
    static CCActionTween *create(float duration, const char *key, float from, float to);
    // The key is copied; false for a null key.
    bool initWithDuration(float duration, const char *key, float from, float to);

    const std::string &getKey() const { return m_strKey; }

    virtual CCObject *copyWithZone(CCZone *zone);
    // A target that is not a tween delegate is refused with a log line; the action then does nothing.
    virtual void startWithTarget(CCNode *target);
    // Gives the delegate `to` exactly at the end.
    virtual void update(float time);
    // The same key from `to` back to `from`.
    virtual CCActionInterval *reverse();

protected:
    std::string m_strKey;
    float m_fFrom;
    float m_fTo;
    float m_fDelta;
};

} // namespace tern2d
