// The process's one monotonic clock. The engine's frame time, main-queue delays, run-loop timers and
// worker waits all read it, so a test that installs a ManualClock drives every one of them by advancing
// it instead of sleeping. Real (steady) time by default.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace host {

class Clock
{
public:
    virtual ~Clock() = default;

    // Monotonic time in microseconds. Any thread.
    virtual int64_t nowMicroseconds() const = 0;
    double nowSeconds() const { return static_cast<double>(nowMicroseconds()) / 1e6; }
    // Blocks the calling thread until the clock reads at least `deadline` (microseconds). Any thread.
    virtual void waitUntil(int64_t deadline) = 0;

    // The installed clock, the real one when none is installed.
    static Clock &current();
    // Installs a clock (not owned; it must outlive its use); null restores real time.
    static void setCurrent(Clock *clock);
    static Clock &real();
};

// A clock that moves only when told to.
class ManualClock : public Clock
{
public:
    // Starts at 1000 s, so that a zero time stored by a fresh object lies far behind it.
    ManualClock();

    int64_t nowMicroseconds() const override;
    void waitUntil(int64_t deadline) override;
    // Moves the clock and wakes the waits it reached. A negative step moves it back (for tests of
    // clamped deltas).
    void advance(double seconds);
    // Number of threads blocked in waitUntil (lets a test advance only once a worker is waiting).
    int waiterCount() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int64_t m_microseconds;
    int m_waiters = 0;
};

// Blocks the calling worker for `seconds` of the current clock. Never call it on the main thread: the
// run loop stops while it waits.
void waitSeconds(double seconds);

// The current clock's time `seconds` from now, for a wait a worker makes later (Clock::waitUntil): a wait
// that starts when something is shown must not grow by the time a busy machine takes to start the worker.
int64_t deadlineIn(double seconds);

// Converts seconds to whole microseconds, rounding to the nearest.
int64_t secondsToMicroseconds(double seconds);

} // namespace host
