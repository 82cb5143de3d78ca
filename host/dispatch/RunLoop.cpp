/*
 * Paces the main thread at a fixed refresh rate and does one pass of work per refresh. A pass
 * drains the main queue, fires due timers, then counts down each display link and calls those that
 * reach zero. The loop and a scheduled link refer to each other: the loop owns the link, while the
 * link holds a plain pointer back that also marks it as scheduled. There is no locking, so these
 * calls belong on one thread.
 */
#include "dispatch/RunLoop.h"

#include "dispatch/MainQueue.h"
#include "dispatch/Timer.h"

#include <algorithm>
#include <thread>

namespace host {

namespace {

const std::chrono::steady_clock::duration kRefreshPeriod =
    std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / RunLoop::kRefreshRate));

} // namespace

RunLoop &RunLoop::main()
{
    static RunLoop loop;
    return loop;
}

void RunLoop::refresh()
{
    ++m_refreshes;
    MainQueue::shared().drain();
    Timer::fireDueTimers();

    // A snapshot keeps every link alive for the pass, even one that a callback invalidates.
    const std::vector<std::shared_ptr<DisplayLink>> links = m_links;
    for (const std::shared_ptr<DisplayLink> &link : links) {
        // An invalidated link is still in the snapshot but has a null m_loop; testing that first
        // also leaves its countdown untouched.
        if (link->m_loop != this || !link->countRefresh()) {
            continue;
        }
        link->m_callback();
    }
}

void RunLoop::waitForNextRefresh()
{
    const auto now = std::chrono::steady_clock::now();
    if (m_nextRefresh > now) {
        std::this_thread::sleep_until(m_nextRefresh);
        // Stepping from the due time rather than the wake-up time keeps a late wake-up from
        // shifting later refreshes.
        m_nextRefresh += kRefreshPeriod;
    } else {
        m_nextRefresh = now + kRefreshPeriod;
    }
}

void RunLoop::add(std::shared_ptr<DisplayLink> link)
{
    m_links.push_back(std::move(link));
}

void RunLoop::remove(const DisplayLink *link)
{
    m_links.erase(std::remove_if(m_links.begin(), m_links.end(),
                                 [link](const std::shared_ptr<DisplayLink> &l) { return l.get() == link; }),
                  m_links.end());
}

std::shared_ptr<DisplayLink> DisplayLink::create(std::function<void()> callback)
{
    return std::shared_ptr<DisplayLink>(new DisplayLink(std::move(callback)));
}

DisplayLink::DisplayLink(std::function<void()> callback)
    : m_callback(std::move(callback))
{
}

DisplayLink::~DisplayLink() = default;

void DisplayLink::setFrameInterval(int interval)
{
    m_interval = std::max(interval, 1);
    // A shorter interval takes effect at once (5 to go becomes 2 for an interval of 2); a longer
    // one starts after the next call.
    m_refreshesToGo = std::min(m_refreshesToGo, m_interval);
}

bool DisplayLink::addToRunLoop(RunLoop &loop)
{
    if (!m_valid || m_loop || !m_callback) {
        return false;
    }
    m_loop = &loop;
    // One to go makes the next counted refresh fire, whatever the interval.
    m_refreshesToGo = 1;
    loop.add(shared_from_this());
    return true;
}

void DisplayLink::invalidate()
{
    m_valid = false;
    if (RunLoop *loop = m_loop) {
        // The run loop may hold the last reference: keep this alive until the removal is over.
        const std::shared_ptr<DisplayLink> self = shared_from_this();
        m_loop = nullptr;
        loop->remove(this);
    }
}

bool DisplayLink::countRefresh()
{
    // With an interval of 3 the count goes 3, 2, 1, 0 and fires on the third refresh.
    if (--m_refreshesToGo > 0) {
        return false;
    }
    m_refreshesToGo = m_interval;
    return true;
}

} // namespace host
