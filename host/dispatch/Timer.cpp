/*
 * Keeps scheduled timers in one list that owns them and calls those whose fire time has passed.
 * schedule() adds a timer, fireDueTimers() picks the due ones and runs their callbacks, and
 * invalidate() takes a timer out. The list is unlocked and belongs to the main thread.
 */
#include "dispatch/Timer.h"

#include "dispatch/Clock.h"
#include "dispatch/MainQueue.h"

#include <algorithm>
#include <vector>

namespace host {

namespace {

std::vector<std::shared_ptr<Timer>> &scheduled()
{
    static std::vector<std::shared_ptr<Timer>> timers;
    return timers;
}

} // namespace

std::shared_ptr<Timer> Timer::schedule(double interval, bool repeats, Callback callback)
{
    if (!callback) {
        return nullptr;
    }
    // The lower bound also keeps the interval above zero, which the division in fireDueTimers()
    // relies on.
    const int64_t micros = std::max(secondsToMicroseconds(interval), secondsToMicroseconds(kMinimumInterval));
    std::shared_ptr<Timer> timer(new Timer(micros, repeats, std::move(callback)));
    timer->m_fireTime = Clock::current().nowMicroseconds() + micros;
    scheduled().push_back(timer);
    return timer;
}

Timer::Timer(int64_t interval, bool repeats, Callback callback)
    : m_callback(std::move(callback))
    , m_interval(interval)
    , m_repeats(repeats)
{
}

void Timer::invalidate()
{
    if (!m_valid) {
        return;
    }
    m_valid = false;
    // The list may hold the last reference: keep this alive until the removal is over.
    const std::shared_ptr<Timer> self = shared_from_this();
    auto &timers = scheduled();
    timers.erase(std::remove(timers.begin(), timers.end(), self), timers.end());
}

void Timer::fireDueTimers()
{
    // Read once for the whole pass: a timer that falls due while callbacks run waits for the next
    // pass.
    const int64_t now = Clock::current().nowMicroseconds();
    // Callbacks may schedule or invalidate timers and so change the list; the copy can be walked
    // regardless and keeps each due timer alive.
    std::vector<std::shared_ptr<Timer>> due;
    for (const std::shared_ptr<Timer> &timer : scheduled()) {
        if (timer->m_fireTime <= now) {
            due.push_back(timer);
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const std::shared_ptr<Timer> &a, const std::shared_ptr<Timer> &b) {
        return a->m_fireTime < b->m_fireTime;
    });
    for (const std::shared_ptr<Timer> &timer : due) {
        // An earlier callback may have invalidated it.
        if (!timer->m_valid) {
            continue;
        }
        if (timer->m_repeats) {
            // The next due time after now, on the timer's own grid.
            const int64_t behind = now - timer->m_fireTime;
            // With an interval of 100, a fire time of 1000 and now at 1250, behind is 250, so 3
            // intervals are added and the next time is 1300.
            timer->m_fireTime += (behind / timer->m_interval + 1) * timer->m_interval;
        }
        Timer &self = *timer;
        MainQueue::runGuarded([&self] { self.m_callback(self); }, "timer callback");
        // Reached even when the callback threw, as runGuarded() catches that; a no-op if the
        // callback invalidated the timer itself.
        if (!timer->m_repeats) {
            timer->invalidate();
        }
    }
}

size_t Timer::scheduledCount()
{
    return scheduled().size();
}

void Timer::invalidateAll()
{
    // A copy, because invalidate() erases from the list itself.
    const std::vector<std::shared_ptr<Timer>> timers = scheduled();
    for (const std::shared_ptr<Timer> &timer : timers) {
        timer->invalidate();
    }
}

} // namespace host
