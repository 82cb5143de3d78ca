// The engine's time of day: read from one injectable clock, the system's monotonic clock by default,
// so frame deltas never jump with wall-clock changes and tests can step time by hand.
#pragma once

#include <sys/time.h>

namespace tern2d {

// Seconds and microseconds, laid out as the system's timeval.
struct cc_timeval
{
    time_t tv_sec;
    suseconds_t tv_usec;
};

static_assert(sizeof(cc_timeval) == sizeof(timeval), "cc_timeval must match timeval");

// Where the engine's time comes from. Implementations are read on the main thread only.
class CCTimeSource
{
public:
    virtual ~CCTimeSource() {}
    virtual void now(cc_timeval &tv) = 0;
};

// A clock that moves only when told: tests step frames with it instead of sleeping.
class CCManualTimeSource : public CCTimeSource
{
public:
    // Starts at 1000 s so that a fresh director's zero time lies far behind it.
    CCManualTimeSource() : m_microseconds(1000LL * 1000000LL) {}

    virtual void now(cc_timeval &tv);
    // A negative step moves the clock back (to check that deltas are clamped).
    void advance(double seconds);

private:
    long long m_microseconds;
};

class CCTime
{
public:
    // Fills tv (when not null) from the installed source; tz is ignored. Returns 0.
    static int gettimeofdayTern2d(cc_timeval *tv, void *tz);
    // Installs a source (not owned; it must outlive its use); null restores the monotonic clock.
    static void setTimeSource(CCTimeSource *source);
    static CCTimeSource *getTimeSource();
};

} // namespace tern2d
