#include "dispatch/GlobalTimerSource.h"

#include "dispatch/Clock.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "dispatch/Timer.h"

#include <algorithm>

namespace host {

std::shared_ptr<GlobalTimerSource> GlobalTimerSource::create(double start, double interval, Handler handler)
{
    return std::shared_ptr<GlobalTimerSource>(new GlobalTimerSource(start, interval, std::move(handler)));
}

GlobalTimerSource::GlobalTimerSource(double start, double interval, Handler handler)
    : m_start(std::max<int64_t>(0, secondsToMicroseconds(start)))
    , m_interval(std::max(secondsToMicroseconds(interval), secondsToMicroseconds(Timer::kMinimumInterval)))
    , m_handler(std::move(handler))
{
}

bool GlobalTimerSource::resume()
{
    if (m_cancelled || m_resumed.exchange(true) || !m_handler) {
        return false;
    }
    // The first due time counts from now, not from when a worker takes the task, on the clock of now.
    const Deadline firstDue = Clock::current().after(m_start);
    std::shared_ptr<GlobalTimerSource> self = shared_from_this();
    return GlobalQueue::shared().post([self, firstDue] { self->run(firstDue); });
}

void GlobalTimerSource::cancel()
{
    m_cancelled = true;
    Clock::wakeWaits();
}

void GlobalTimerSource::run(Deadline firstDue)
{
    Deadline due = std::move(firstDue);
    while (!m_cancelled) {
        if (!waitUntil(due, &m_cancelled)) {
            break;
        }
        ++m_firings;
        m_handler(*this);
        due += m_interval;
    }
    if (!m_cancelled) {
        // Stopped by the process's end or by its clock's end (a counted run's): what the handler holds
        // (views, often) is let go on the main thread, which lets go of what is left queued there before
        // the statics go.
        MainQueue::shared().post([handler = std::move(m_handler)] {});
        return;
    }
    // What the handler holds is let go on the worker, as the queue lets go of its tasks.
    m_handler = nullptr;
}

} // namespace host
