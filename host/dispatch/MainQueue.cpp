/*
 * Gathers closures from several threads and runs them on one of them, the main thread. Plain tasks
 * go into a queue and delayed ones into a separate list with their due time; drain() takes the due
 * ones and the whole queue out under the mutex, then runs them with the mutex released. runSync()
 * is built on post(): a worker queues a wrapper and sleeps until a drain has run it or the wrapper
 * is destroyed. A blocked worker therefore depends on another thread calling drain() or clear().
 */
#include "dispatch/MainQueue.h"

#include "dispatch/Clock.h"
#include "dispatch/EventPump.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <memory>

namespace host {

MainQueue &MainQueue::shared()
{
    static MainQueue queue;
    return queue;
}

MainQueue::MainQueue()
    : m_mainThread(std::this_thread::get_id())
{
}

void MainQueue::bindToCurrentThread()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mainThread = std::this_thread::get_id();
}

bool MainQueue::isMainThread() const
{
    // The mutex covers the thread id too, as bindToCurrentThread() may change it while workers
    // ask.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mainThread == std::this_thread::get_id();
}

bool MainQueue::post(Task task)
{
    if (!task) {
        std::fprintf(stderr, "host: MainQueue::post: empty task refused\n");
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.push_back(std::move(task));
    return true;
}

bool MainQueue::postAfter(double seconds, Task task)
{
    if (!task) {
        std::fprintf(stderr, "host: MainQueue::postAfter: empty task refused\n");
        return false;
    }
    const int64_t due = Clock::current().nowMicroseconds() + secondsToMicroseconds(std::max(seconds, 0.0));
    std::lock_guard<std::mutex> lock(m_mutex);
    // The running count, taken under the lock, lets drain() break ties between equal due times.
    m_delayed.push_back(Delayed{due, m_delayedCount++, std::move(task)});
    return true;
}

namespace {

// Shared by the blocked caller and the queued wrapper through a shared_ptr, so it lasts until the
// later of the two has let go.
struct SyncWait
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ranToEnd = false;

    void finish(bool ran)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The first result stands: after a task has run, the SyncRelease destructor calls
        // finish(false) as well, and that must not turn a true into false.
        if (!finished) {
            finished = true;
            ranToEnd = ran;
        }
        done.notify_all();
    }
};

// Releases the waiting caller even when its task is dropped unrun (clear(), or the queue's end).
struct SyncRelease
{
    std::shared_ptr<SyncWait> wait;
    ~SyncRelease()
    {
        if (wait) {
            wait->finish(false);
        }
    }
};

} // namespace

bool MainQueue::runSync(Task task)
{
    if (!task) {
        std::fprintf(stderr, "host: MainQueue::runSync: empty task refused\n");
        return false;
    }
    // Queued from the main thread, the task would wait for a drain that this same blocked thread
    // has to make, so it runs directly.
    if (isMainThread()) {
        return runGuarded(task, "main-thread task");
    }
    auto wait = std::make_shared<SyncWait>();
    // std::function needs a copyable closure, so the guard sits behind a shared_ptr: copies of the
    // closure share one guard, which acts when the last copy is gone.
    auto release = std::make_shared<SyncRelease>();
    release->wait = wait;
    post([task = std::move(task), release] { release->wait->finish(runGuarded(task, "main-thread task")); });
    // The caller gives up its own reference before it waits; holding it would keep the guard
    // alive, and a dropped task would then leave the caller blocked.
    release.reset();
    std::unique_lock<std::mutex> lock(wait->mutex);
    // The predicate covers a task that finished before the wait began, as well as spurious
    // wake-ups.
    wait->done.wait(lock, [&] { return wait->finished; });
    return wait->ranToEnd;
}

bool MainQueue::runGuarded(const Task &task, const char *what)
{
    try {
        task();
        return true;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "host: %s threw: %s\n", what, e.what());
    } catch (...) {
        std::fprintf(stderr, "host: %s threw a non-standard exception\n", what);
    }
    return false;
}

size_t MainQueue::drain()
{
    // Every drain is also a turn of the web engine's events, which share this thread (a test's wait drains
    // the queue as the run loop does each frame).
    if (isMainThread())
        EventPump::run();
    std::vector<Delayed> due;
    std::deque<Task> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_mainThread != std::this_thread::get_id()) {
            std::fprintf(stderr, "host: MainQueue::drain called off the main thread, nothing run\n");
            return 0;
        }
        if (!m_delayed.empty()) {
            const int64_t now = Clock::current().nowMicroseconds();
            // Due tasks move to the front, the rest keep their order behind them: with now at 100,
            // due times 150, 80, 100 become 80, 100 | 150, and the first two are taken out.
            auto firstLater = std::stable_partition(m_delayed.begin(), m_delayed.end(),
                                                    [now](const Delayed &d) { return d.due <= now; });
            due.assign(std::make_move_iterator(m_delayed.begin()), std::make_move_iterator(firstLater));
            m_delayed.erase(m_delayed.begin(), firstLater);
        }
        batch.swap(m_tasks);
    }
    std::sort(due.begin(), due.end(), [](const Delayed &a, const Delayed &b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // The lock is not held while tasks run: they may post.
    for (const Delayed &d : due) {
        runGuarded(d.task, "main-queue task");
    }
    for (const Task &task : batch) {
        runGuarded(task, "main-queue task");
    }
    return due.size() + batch.size();
}

size_t MainQueue::pendingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tasks.size() + m_delayed.size();
}

void MainQueue::clear()
{
    // Declared outside the locked block so that the closures are destroyed after the mutex is
    // released: a destructor that posts again would otherwise lock a mutex its own thread already
    // holds.
    std::deque<Task> dropped;
    std::vector<Delayed> droppedDelayed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_tasks);
        droppedDelayed.swap(m_delayed);
    }
}

} // namespace host
