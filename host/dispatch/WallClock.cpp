/*
 * Answers the time of day from the system clock, or from a stored value while the clock is fixed.
 * The flag and the value share one mutex, so readers see them change together.
 */
#include "dispatch/WallClock.h"

#include <chrono>
#include <mutex>

namespace host {

namespace {

std::mutex s_mutex;
bool s_fixed = false;
double s_seconds = 0;

double realNow()
{
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

} // namespace

double WallClock::nowSeconds()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_fixed ? s_seconds : realNow();
}

void WallClock::set(double epochSeconds)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_fixed = true;
    s_seconds = epochSeconds;
}

void WallClock::advance(double seconds)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    // Fixed at the present first: at 1000.0, advance(5) leaves the clock standing at 1005.0.
    if (!s_fixed) {
        s_fixed = true;
        s_seconds = realNow();
    }
    s_seconds += seconds;
}

void WallClock::reset()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_fixed = false;
}

bool WallClock::isFixed()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_fixed;
}

} // namespace host
