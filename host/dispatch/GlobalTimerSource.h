// A timer whose handler runs on the global queue (GlobalQueue) instead of the main run loop: first
// `start` seconds of the host clock after resume(), then every `interval` seconds, with no leeway.
// Firings never overlap; firings the clock passed over while one ran are made up one after another.
// The source keeps itself alive (and what its handler holds) until it is cancelled, the process's end
// ends the waits of the clock (Clock::endWaits) or the clock it was resumed on ends; it holds a worker
// while it runs.
// Results go back to the main thread through MainQueue.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace host {

class Deadline;

class GlobalTimerSource : public std::enable_shared_from_this<GlobalTimerSource>
{
public:
    using Handler = std::function<void(GlobalTimerSource &)>;

    static std::shared_ptr<GlobalTimerSource> create(double start, double interval, Handler handler);

    // Starts the timer; once only (false afterwards, and for a cancelled source).
    bool resume();
    // Any thread, the handler included: no firing starts afterwards, and a wait in progress for the next
    // one ends at once, letting its worker go.
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    uint64_t firingCount() const { return m_firings; }

private:
    GlobalTimerSource(double start, double interval, Handler handler);
    void run(Deadline firstDue);

    int64_t m_start;
    int64_t m_interval;
    Handler m_handler;
    std::atomic<bool> m_resumed{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<uint64_t> m_firings{0};
};

} // namespace host
