// An interval action that reports its progress to a Lua function every frame. Main thread only.
#pragma once

#include "actions/CCActionInterval.h"

class TimeTickAction : public tern2d::CCActionInterval
{
public:
    TimeTickAction();
    // Releases the Lua handler it owns.
    virtual ~TimeTickAction();

    // An autoreleased action of `duration` seconds that owns `handler` (0 = none).
    static TimeTickAction *create(float duration, int handler);
    bool initWithDuration(float duration, int handler);

    // Calls the handler with the progress t, from 0 to 1.
    virtual void update(float t) override;

    int getHandler() const { return m_handler; }

private:
    int m_handler;
};
