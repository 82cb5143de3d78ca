// An interval action that flashes a node between its own colour and a blink colour. Main thread only.
#pragma once

#include "actions/CCActionInterval.h"
#include "include/ccTypes.h"

class CCColorBlink : public tern2d::CCActionInterval
{
public:
    CCColorBlink();

    // `times` blinks over `duration` seconds; each blink shows `colour` for its first half.
    static CCColorBlink *create(float duration, unsigned int times, const tern2d::ccColor3B &colour);
    bool initWithDuration(float duration, unsigned int times, const tern2d::ccColor3B &colour);

    virtual tern2d::CCObject *copyWithZone(tern2d::CCZone *zone) override;
    virtual void update(float t) override;
    virtual void startWithTarget(tern2d::CCNode *target) override;
    virtual void stop() override;
    virtual tern2d::CCActionInterval *reverse() override;

private:
    unsigned int m_times;
    tern2d::ccColor3B m_savedColour;
    tern2d::ccColor3B m_blinkColour;
};
