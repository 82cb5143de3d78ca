// The engine's time of day: read from the host's one injectable clock (real monotonic time by default),
// so frame deltas never jump with wall-clock changes and tests can step time by hand. The same clock
// drives main-queue delays, run-loop timers and worker waits.
#pragma once

#include "dispatch/Clock.h"

#include <sys/time.h>

namespace tern2d {

// Seconds and microseconds, laid out as the system's timeval.
struct cc_timeval
{
    time_t tv_sec;
    suseconds_t tv_usec;
};

static_assert(sizeof(cc_timeval) == sizeof(timeval), "cc_timeval must match timeval");

// Where the engine's time comes from: the host clock.
typedef host::Clock CCTimeSource;
// A clock that moves only when told: tests step frames with it instead of sleeping. It starts at
// 1000 s so that a fresh director's zero time lies far behind it.
typedef host::ManualClock CCManualTimeSource;

class CCTime
{
public:
    // Fills tv (when not null) from the installed clock; tz is ignored. Returns 0.
    static int gettimeofdayTern2d(cc_timeval *tv, void *tz);
    // Installs a clock for the whole process (not owned; it must outlive its use); null restores the
    // monotonic clock.
    static void setTimeSource(CCTimeSource *source);
    static CCTimeSource *getTimeSource();
};

} // namespace tern2d
