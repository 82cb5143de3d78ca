#include "dispatch/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace host {

namespace {

class RealClock : public Clock
{
public:
    int64_t nowMicroseconds() const override
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void waitUntil(int64_t deadline) override
    {
        const int64_t now = nowMicroseconds();
        if (deadline > now) {
            std::this_thread::sleep_for(std::chrono::microseconds(deadline - now));
        }
    }
};

RealClock s_real;
std::atomic<Clock *> s_current{nullptr};

} // namespace

Clock &Clock::current()
{
    Clock *clock = s_current.load();
    return clock ? *clock : s_real;
}

void Clock::setCurrent(Clock *clock)
{
    s_current.store(clock);
}

Clock &Clock::real()
{
    return s_real;
}

ManualClock::ManualClock()
    : m_microseconds(1000LL * 1000000LL)
{
}

int64_t ManualClock::nowMicroseconds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_microseconds;
}

void ManualClock::waitUntil(int64_t deadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_waiters;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_microseconds >= deadline; });
    --m_waiters;
}

void ManualClock::advance(double seconds)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_microseconds += secondsToMicroseconds(seconds);
    }
    m_changed.notify_all();
}

int ManualClock::waiterCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waiters;
}

void waitSeconds(double seconds)
{
    Clock &clock = Clock::current();
    clock.waitUntil(clock.nowMicroseconds() + secondsToMicroseconds(seconds));
}

int64_t deadlineIn(double seconds)
{
    return Clock::current().nowMicroseconds() + secondsToMicroseconds(seconds);
}

int64_t secondsToMicroseconds(double seconds)
{
    // Beyond about 30,000 years a time is as good as never; the bound keeps sums from overflowing.
    const double limit = 1e15;
    if (std::isnan(seconds)) {
        return 0;
    }
    return std::llround(std::fmax(-limit, std::fmin(limit, seconds)) * 1e6);
}

} // namespace host
