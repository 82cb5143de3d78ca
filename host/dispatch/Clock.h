// The process's one monotonic clock. The engine's frame time, main-queue delays, run-loop timers and
// worker waits all read it, so a test that installs a ManualClock drives every one of them by advancing
// it instead of sleeping. Real (steady) time by default.
//
// Every wait on a clock can be ended early: by its own stop flag (a cancelled timer source), by the
// process's end (endWaits), so that no worker holds the exit for the rest of its time, or by the clock's
// end (a counted run's stepped clock, or a manual clock going away), which waits for its waits to end.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace host {

class Deadline;

class Clock
{
public:
    virtual ~Clock() = default;

    // Monotonic time in microseconds. Any thread.
    virtual int64_t nowMicroseconds() const = 0;
    double nowSeconds() const { return static_cast<double>(nowMicroseconds()) / 1e6; }
    // Blocks the calling thread until the clock reads at least `deadline` (microseconds), or until the wait
    // is ended early: `stop`, when given, was set and wakeWaits() called after it, the process's end
    // began (endWaits), or the clock ended. Returns whether the deadline was reached. Any thread.
    bool waitUntil(int64_t deadline, const std::atomic<bool> *stop = nullptr);

    // The installed clock, the real one when none is installed.
    static Clock &current();
    // This clock's time `microseconds` from now, bound to this clock for a later wait (host::waitUntil).
    Deadline after(int64_t microseconds) const;
    // Installs a clock (not owned; it must outlive its use); null restores real time. A wait that looks the
    // current clock up (waitSeconds) takes the one installed before or after, never one in between.
    static void setCurrent(Clock *clock);
    static Clock &real();
    // Counts the installations (setCurrent): a time read from the current clock and kept belongs to the
    // installation it was read in, and means nothing once another clock, reading another time, is current.
    static uint64_t installation();

    // Wakes every wait in progress, on any clock, to look at its stop flag again. Any thread.
    static void wakeWaits();
    // The process is ending: every wait in progress ends now, and every later one at once, for good. Any
    // thread.
    static void endWaits();
    static bool waitsEnded();

    // Number of threads blocked in waitUntil on this clock (lets a test act only once a worker is waiting).
    int waiterCount() const { return m_waiters.load(); }

protected:
    Clock();

    // Whether the clock moves by itself (real time): a wait then also ends when its time comes. A clock that
    // moves only when told wakes its waits itself (wakeWaits) each time it moves.
    virtual bool movesByItself() const = 0;

    // The clock ends: it is no longer the current one, every wait on it ends now (answering false) and
    // every later one at once, a wait on a deadline read from it included, and this returns once no
    // thread waits on it any more. A clock that can go calls it first thing in its destructor, while what
    // its waits read still exists. Calling it again does nothing more.
    void endOwnWaits();

private:
    friend class Deadline;
    friend bool waitUntil(const Deadline &deadline, const std::atomic<bool> *stop);
    friend bool waitSeconds(double seconds);

    // What a deadline holds of its clock: the clock until it ends, null after (set under the waits'
    // lock), so that a deadline that outlives its clock finds it ended instead of reading freed memory.
    struct Link
    {
        Clock *clock;
    };

    // The wait itself, with the waits' lock held.
    bool waitLocked(std::unique_lock<std::mutex> &lock, int64_t deadline, const std::atomic<bool> *stop);

    std::atomic<int> m_waiters{0};
    std::atomic<bool> m_gone{false};
    const std::shared_ptr<Link> m_link;
};

// A time on the clock it was read from, for a wait that begins later, perhaps on another thread once
// another clock is current: the wait still uses that clock.
class Deadline
{
public:
    // Whether its own clock, current or not, has reached it; true too once that clock has ended, as a wait
    // on it then answers at once. Its time is not shown: compared with a time read from another clock (the
    // current one, since replaced) it would mean nothing. Any thread.
    bool passed() const;
    // Moves the deadline later (or earlier, for a negative step) on the same clock.
    Deadline &operator+=(int64_t microseconds)
    {
        m_at += microseconds;
        return *this;
    }

private:
    friend class Clock;
    friend bool waitUntil(const Deadline &deadline, const std::atomic<bool> *stop);

    Deadline(std::shared_ptr<const Clock::Link> link, int64_t at)
        : m_link(std::move(link))
        , m_at(at)
    {
    }

    std::shared_ptr<const Clock::Link> m_link;
    int64_t m_at;
};

// A clock that moves only when told to.
class ManualClock : public Clock
{
public:
    // Starts at 1000 s, so that a zero time stored by a fresh object lies far behind it.
    ManualClock();
    // Ends the clock first (end): a worker still waiting would otherwise read it once freed.
    ~ManualClock() override;

    // Ends the clock for good (endOwnWaits): no wait on it, or on a deadline read from it, lasts past this
    // or is reached afterwards. It can still be read, and reads the time it had. A clock that threads may
    // still read after its use (a counted run's) is ended and kept rather than freed.
    void end() { endOwnWaits(); }

    int64_t nowMicroseconds() const override;
    // Moves the clock and wakes the waits it reached. A negative step moves it back (for tests of
    // clamped deltas).
    void advance(double seconds);

protected:
    bool movesByItself() const override { return false; }

private:
    std::atomic<int64_t> m_microseconds;
};

// Waits on the deadline's own clock, whichever is current now (Clock::waitUntil). When that clock has
// ended (a counted run's end), it answers false at once, however late the worker came to it and whatever
// the real clock reads.
bool waitUntil(const Deadline &deadline, const std::atomic<bool> *stop = nullptr);

// Blocks the calling worker for `seconds` of the current clock, or until the process's end (false then).
// Never call it on the main thread: the run loop stops while it waits.
bool waitSeconds(double seconds);

// The current clock's time `seconds` from now, for a wait a worker makes later (host::waitUntil): a wait
// that starts when something is shown must not grow by the time a busy machine takes to start the worker.
Deadline deadlineIn(double seconds);

// Converts seconds to whole microseconds, rounding to the nearest.
int64_t secondsToMicroseconds(double seconds);

} // namespace host
