// Run-loop timers: a callback on the main thread once a time on the host clock (Clock) has passed,
// once or repeatedly. The main run loop fires them on each pass, after draining the main queue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace host {

// Main thread only.
class Timer : public std::enable_shared_from_this<Timer>
{
public:
    using Callback = std::function<void(Timer &)>;

    // The shortest interval a timer keeps (0.1 ms); a smaller or negative one is raised to it.
    static constexpr double kMinimumInterval = 0.0001;

    // Creates a timer that first fires `interval` seconds from now and schedules it on the main run
    // loop, which keeps it alive until it is invalidated (a one-shot timer invalidates itself once it
    // has fired). A repeating timer's next time is counted from its previous due time, not from when it
    // ran, so it does not drift; the times it missed while the loop was held are skipped, not made up.
    static std::shared_ptr<Timer> schedule(double interval, bool repeats, Callback callback);

    // Stops the timer for good: its callback is not called again. Safe from inside its own callback.
    void invalidate();
    bool isValid() const { return m_valid; }
    bool repeats() const { return m_repeats; }
    double interval() const { return static_cast<double>(m_interval) / 1e6; }
    // When it next fires, in host-clock microseconds.
    int64_t fireTime() const { return m_fireTime; }

    // Fires every scheduled timer that is due, in due-time order. Called by the run loop.
    static void fireDueTimers();
    static size_t scheduledCount();
    // Invalidates every scheduled timer (a test's clean slate).
    static void invalidateAll();

private:
    Timer(int64_t interval, bool repeats, Callback callback);

    Callback m_callback;
    int64_t m_interval;
    int64_t m_fireTime = 0;
    bool m_repeats;
    bool m_valid = true;
};

} // namespace host
