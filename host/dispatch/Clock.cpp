#include "dispatch/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace host {

namespace {

// One lock and one condition for the waits of every clock: a manual clock's move, a stop flag and the
// process's end wake them alike, whichever clock each reads. Never destroyed, as the real clock is not:
// a worker may still wait while the statics are torn down at exit.
struct Waits
{
    std::mutex mutex;
    std::condition_variable changed;
};

Waits &waits()
{
    static Waits *const shared = new Waits;
    return *shared;
}

std::atomic<bool> s_ended{false};

// The longest a real wait sleeps before it looks at the time again: a far deadline stays far from the
// limits of the condition's own clock.
constexpr int64_t kLongestSleep = 3600LL * 1000000LL;

class RealClock : public Clock
{
public:
    int64_t nowMicroseconds() const override
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

protected:
    bool movesByItself() const override { return true; }
};

std::atomic<Clock *> s_current{nullptr};
std::atomic<uint64_t> s_installation{0};

} // namespace

Clock::Clock()
    : m_link(std::make_shared<Link>(Link{this}))
{
}

Clock &Clock::current()
{
    Clock *clock = s_current.load();
    return clock ? *clock : real();
}

void Clock::setCurrent(Clock *clock)
{
    // Under the waits' lock: a wait that looked the clock up under it has counted itself on that clock
    // before a clock taken out here can see its waiters.
    std::lock_guard<std::mutex> lock(waits().mutex);
    s_current.store(clock);
    ++s_installation;
}

uint64_t Clock::installation()
{
    return s_installation.load();
}

Deadline Clock::after(int64_t microseconds) const
{
    return Deadline(m_link, nowMicroseconds() + microseconds);
}

Clock &Clock::real()
{
    static RealClock *const clock = new RealClock;
    return *clock;
}

bool Clock::waitUntil(int64_t deadline, const std::atomic<bool> *stop)
{
    std::unique_lock<std::mutex> lock(waits().mutex);
    return waitLocked(lock, deadline, stop);
}

bool Clock::waitLocked(std::unique_lock<std::mutex> &lock, int64_t deadline, const std::atomic<bool> *stop)
{
    Waits &shared = waits();
    ++m_waiters;
    bool reached = false;
    for (;;) {
        if (s_ended.load() || m_gone.load() || (stop && stop->load())) {
            break;
        }
        const int64_t now = nowMicroseconds();
        if (now >= deadline) {
            reached = true;
            break;
        }
        if (movesByItself()) {
            shared.changed.wait_for(lock, std::chrono::microseconds(std::min(deadline - now, kLongestSleep)));
        } else {
            shared.changed.wait(lock);
        }
    }
    // The last touch of the clock: a clock that ends waits for this count.
    --m_waiters;
    if (m_gone.load()) {
        shared.changed.notify_all();
    }
    return reached;
}

void Clock::endOwnWaits()
{
    Waits &shared = waits();
    std::unique_lock<std::mutex> lock(shared.mutex);
    Clock *self = this;
    s_current.compare_exchange_strong(self, nullptr);
    m_gone.store(true);
    m_link->clock = nullptr;
    shared.changed.notify_all();
    shared.changed.wait(lock, [this] { return m_waiters.load() == 0; });
}

void Clock::wakeWaits()
{
    Waits &shared = waits();
    // Taken once, so that a wait that has just found nothing to end it is already asleep when told.
    { std::lock_guard<std::mutex> lock(shared.mutex); }
    shared.changed.notify_all();
}

void Clock::endWaits()
{
    s_ended.store(true);
    wakeWaits();
}

bool Clock::waitsEnded()
{
    return s_ended.load();
}

ManualClock::ManualClock()
    : m_microseconds(1000LL * 1000000LL)
{
}

ManualClock::~ManualClock()
{
    endOwnWaits();
}

int64_t ManualClock::nowMicroseconds() const
{
    return m_microseconds.load();
}

void ManualClock::advance(double seconds)
{
    m_microseconds.fetch_add(secondsToMicroseconds(seconds));
    wakeWaits();
}

bool waitUntil(const Deadline &deadline, const std::atomic<bool> *stop)
{
    std::unique_lock<std::mutex> lock(waits().mutex);
    // Read under the lock: a clock that has not ended yet cannot end, nor go, before this wait counts
    // itself on it.
    Clock *const clock = deadline.m_link->clock;
    if (!clock) {
        return false;
    }
    return clock->waitLocked(lock, deadline.m_at, stop);
}

bool Deadline::passed() const
{
    // Under the waits' lock, as a wait reads it: a clock cannot end, nor go, while it is read here.
    std::lock_guard<std::mutex> lock(waits().mutex);
    const Clock *const clock = m_link->clock;
    return !clock || clock->nowMicroseconds() >= m_at;
}

bool waitSeconds(double seconds)
{
    std::unique_lock<std::mutex> lock(waits().mutex);
    Clock &clock = Clock::current();
    return clock.waitLocked(lock, clock.nowMicroseconds() + secondsToMicroseconds(seconds), nullptr);
}

Deadline deadlineIn(double seconds)
{
    return Clock::current().after(secondsToMicroseconds(seconds));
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
