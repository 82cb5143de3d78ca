// The main dispatch queue: tasks posted from any thread, run in order on the main thread when the run
// loop drains the queue (once per pass, so at least once per frame).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

class MainQueue
{
public:
    using Task = std::function<void()>;

    // The process's queue. Its main thread is the thread that first asks for it, unless
    // bindToCurrentThread() names another.
    static MainQueue &shared();

    // Makes the calling thread the main thread (the run loop's thread).
    void bindToCurrentThread();
    bool isMainThread() const;

    // Appends a task; safe from any thread. An empty task is refused (false).
    bool post(Task task);
    // Queues a task to run at the first drain once `seconds` have passed on the host clock (Clock);
    // safe from any thread. Tasks due at the same time run in posting order.
    bool postAfter(double seconds, Task task);
    // Runs a task on the main thread and blocks the caller until it has run: at once when called on the
    // main thread, otherwise at the next drain. Returns whether the task ran to its end (false when it
    // threw, or was dropped by clear()).
    bool runSync(Task task);

    // Runs the delayed tasks that are due, then, in posting order, the tasks that were queued when the
    // drain began; tasks they post wait for the next drain, so a task that reposts itself cannot hold the
    // loop. A task that throws is logged and the rest still run. Main thread only: from another thread
    // it runs nothing and returns 0. Returns the number of tasks run.
    size_t drain();

    // Queued tasks, delayed ones included.
    size_t pendingCount() const;
    // Drops the queued and delayed tasks without running them, letting go of what they hold on the calling
    // thread; a worker blocked in runSync on one of them is let go (false). A test's clean slate, and the
    // process's end (ProcessExit).
    void clear();

    // Runs a task, logging what it throws instead of letting it through. Returns whether it ran to its
    // end. `what` names the task's kind in the log.
    static bool runGuarded(const Task &task, const char *what);

private:
    struct Delayed
    {
        int64_t due;
        uint64_t order;
        Task task;
    };

    MainQueue();

    mutable std::mutex m_mutex;
    std::deque<Task> m_tasks;
    std::vector<Delayed> m_delayed;
    uint64_t m_delayedCount = 0;
    std::thread::id m_mainThread;
};

} // namespace host
