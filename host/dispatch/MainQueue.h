// The main dispatch queue: tasks posted from any thread, run in order on the main thread when the run
// loop drains the queue (once per pass, so at least once per frame).
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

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

    // Runs, in posting order, the tasks that were queued when the drain began; tasks they post wait for
    // the next drain, so a task that reposts itself cannot hold the loop. Main thread only: from another
    // thread it runs nothing and returns 0. Returns the number of tasks run.
    size_t drain();

    size_t pendingCount() const;
    // Drops the queued tasks without running them (a test's clean slate).
    void clear();

private:
    MainQueue();

    mutable std::mutex m_mutex;
    std::deque<Task> m_tasks;
    std::thread::id m_mainThread;
};

} // namespace host
