// The main thread's run loop and the display link that stands in for the display's refresh-synchronised
// timer. One pass of the loop is one display refresh (60 a second): it drains the main queue, then fires
// the display links whose frame is due.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace host {

class DisplayLink;

// Main thread only.
class RunLoop
{
public:
    // The assumed display refresh rate.
    static constexpr double kRefreshRate = 60.0;

    static RunLoop &main();

    // One refresh: drains the main queue (MainQueue), fires the run-loop timers that are due (Timer),
    // then fires every display link of this loop whose frame is due, in the order they were added.
    // Links added during the pass start at the next one; links invalidated during the pass are not fired.
    void refresh();
    // Sleeps until the next refresh is due, 1/60 s after the previous one; a late caller is not made to
    // catch up (missed refreshes are skipped, as a display does).
    void waitForNextRefresh();

    uint64_t refreshCount() const { return m_refreshes; }
    size_t displayLinkCount() const { return m_links.size(); }

private:
    friend class DisplayLink;
    RunLoop() = default;
    void add(std::shared_ptr<DisplayLink> link);
    void remove(const DisplayLink *link);

    std::vector<std::shared_ptr<DisplayLink>> m_links;
    uint64_t m_refreshes = 0;
    std::chrono::steady_clock::time_point m_nextRefresh{};
};

// Calls its callback once every `frameInterval` refreshes of the run loop it was added to, the first time
// at the first refresh after being added. The run loop keeps it alive while it is scheduled.
class DisplayLink : public std::enable_shared_from_this<DisplayLink>
{
public:
    static std::shared_ptr<DisplayLink> create(std::function<void()> callback);
    ~DisplayLink();

    // Refreshes per call of the callback; a value below 1 is taken as 1 (a display cannot fire more often
    // than it refreshes).
    void setFrameInterval(int interval);
    int frameInterval() const { return m_interval; }

    // Schedules the link; a link already scheduled or invalidated is not added again (false).
    bool addToRunLoop(RunLoop &loop);
    // Unschedules it for good; the callback is not called again. Safe from inside the callback.
    void invalidate();
    bool isValid() const { return m_valid; }

private:
    friend class RunLoop;
    explicit DisplayLink(std::function<void()> callback);
    // One refresh of the run loop; returns whether the callback is due now.
    bool countRefresh();

    std::function<void()> m_callback;
    int m_interval = 1;
    int m_refreshesToGo = 1;
    RunLoop *m_loop = nullptr;
    bool m_valid = true;
};

} // namespace host
