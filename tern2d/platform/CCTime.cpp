#include "platform/CCTime.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace tern2d {

namespace {

class MonotonicTimeSource : public CCTimeSource
{
public:
    virtual void now(cc_timeval &tv)
    {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        tv.tv_sec = ts.tv_sec;
        tv.tv_usec = static_cast<suseconds_t>(ts.tv_nsec / 1000);
    }
};

MonotonicTimeSource s_monotonic;
std::atomic<CCTimeSource *> s_source{nullptr};

} // namespace

void CCManualTimeSource::now(cc_timeval &tv)
{
    // Floor division keeps tv_usec in 0..999999 even for a clock moved below zero.
    long long seconds = m_microseconds / 1000000LL;
    long long micros = m_microseconds % 1000000LL;
    if (micros < 0) {
        micros += 1000000LL;
        seconds -= 1;
    }
    tv.tv_sec = static_cast<time_t>(seconds);
    tv.tv_usec = static_cast<suseconds_t>(micros);
}

void CCManualTimeSource::advance(double seconds)
{
    m_microseconds += std::llround(seconds * 1000000.0);
}

int CCTime::gettimeofdayTern2d(cc_timeval *tv, void *)
{
    if (tv) {
        CCTimeSource *source = s_source.load();
        (source ? source : &s_monotonic)->now(*tv);
    }
    return 0;
}

void CCTime::setTimeSource(CCTimeSource *source)
{
    s_source.store(source);
}

CCTimeSource *CCTime::getTimeSource()
{
    CCTimeSource *source = s_source.load();
    return source ? source : &s_monotonic;
}

} // namespace tern2d
