#include "platform/CCTime.h"

namespace tern2d {

int CCTime::gettimeofdayTern2d(cc_timeval *tv, void *)
{
    if (tv) {
        const long long micros = host::Clock::current().nowMicroseconds();
        // Floor division keeps tv_usec in 0..999999 even for a clock moved below zero.
        long long seconds = micros / 1000000LL;
        long long rest = micros % 1000000LL;
        if (rest < 0) {
            rest += 1000000LL;
            seconds -= 1;
        }
        tv->tv_sec = static_cast<time_t>(seconds);
        tv->tv_usec = static_cast<suseconds_t>(rest);
    }
    return 0;
}

void CCTime::setTimeSource(CCTimeSource *source)
{
    host::Clock::setCurrent(source);
}

CCTimeSource *CCTime::getTimeSource()
{
    return &host::Clock::current();
}

} // namespace tern2d
