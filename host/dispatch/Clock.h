// The process's one monotonic clock. The engine's frame time, main-queue delays, run-loop timers and
// worker waits all read it, so a test that installs a ManualClock drives every one of them by advancing
// it instead of sleeping. Real (steady) time by default.
//
// Every wait on a clock can be ended early: by its own stop flag (a cancelled timer source), by the
// process's end (endWaits), so that no worker holds the exit for the rest of its time, or by the clock
// going away (a counted run's stepped clock), which waits for its waits to end before it goes.
#pragma once

#include <atomic>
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
    // Blocks the calling thread until the clock reads at least `deadline` (microseconds), or until the wait
    // is ended early: `stop`, when given, was set and wakeWaits() called after it, the process's end
    // began (endWaits), or the clock is going away. Returns whether the deadline was reached. Any thread.
    bool waitUntil(int64_t deadline, const std::atomic<bool> *stop = nullptr);

    // The installed clock, the real one when none is installed.
    static Clock &current();
    // Installs a clock (not owned; it must outlive its use); null restores real time. A wait that looks the
    // current clock up (host::waitUntil, waitSeconds) takes the one installed before or after, never one
    // in between.
    static void setCurrent(Clock *clock);
    static Clock &real();

    // Wakes every wait in progress, on any clock, to look at its stop flag again. Any thread.
    static void wakeWaits();
    // The process is ending: every wait in progress ends now, and every later one at once, for good. Any
    // thread.
    static void endWaits();
    static bool waitsEnded();

    // Number of threads blocked in waitUntil on this clock (lets a test act only once a worker is waiting).
    int waiterCount() const { return m_waiters.load(); }

protected:
    // Whether the clock moves by itself (real time): a wait then also ends when its time comes. A clock that
    // moves only when told wakes its waits itself (wakeWaits) each time it moves.
    virtual bool movesByItself() const = 0;

    // The clock is going away: it is no longer the current one, every wait on it ends now (answering
    // false) and every later one at once, and this returns once no thread waits on it any more. A clock
    // that can go calls it first thing in its destructor, while what its waits read still exists.
    void endOwnWaits();

private:
    friend bool waitUntil(int64_t deadline, const std::atomic<bool> *stop);
    friend bool waitSeconds(double seconds);

    // The wait itself, with the waits' lock held.
    bool waitLocked(std::unique_lock<std::mutex> &lock, int64_t deadline, const std::atomic<bool> *stop);

    std::atomic<int> m_waiters{0};
    std::atomic<bool> m_gone{false};
};

// A clock that moves only when told to.
class ManualClock : public Clock
{
public:
    // Starts at 1000 s, so that a zero time stored by a fresh object lies far behind it.
    ManualClock();
    // Ends the waits on it first (endOwnWaits): a worker still waiting would otherwise read it once freed.
    ~ManualClock() override;

    int64_t nowMicroseconds() const override;
    // Moves the clock and wakes the waits it reached. A negative step moves it back (for tests of
    // clamped deltas).
    void advance(double seconds);

protected:
    bool movesByItself() const override { return false; }

private:
    std::atomic<int64_t> m_microseconds;
};

// Clock::current().waitUntil(deadline, stop), the clock looked up as the wait begins: a clock that goes
// away (a counted run's end) ends this wait too, however late the worker came to it.
bool waitUntil(int64_t deadline, const std::atomic<bool> *stop = nullptr);

// Blocks the calling worker for `seconds` of the current clock, or until the process's end (false then).
// Never call it on the main thread: the run loop stops while it waits.
bool waitSeconds(double seconds);

// The current clock's time `seconds` from now, for a wait a worker makes later (Clock::waitUntil): a wait
// that starts when something is shown must not grow by the time a busy machine takes to start the worker.
int64_t deadlineIn(double seconds);

// Converts seconds to whole microseconds, rounding to the nearest.
int64_t secondsToMicroseconds(double seconds);

} // namespace host
