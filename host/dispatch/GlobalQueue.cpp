/*
 * Runs posted tasks on a fixed set of worker threads that share one queue, one mutex and two
 * conditions. post() wakes one worker, which takes the oldest task and runs it with the lock
 * released. The queue is idle only when no task is queued and the running count is zero. Shutdown
 * goes in order: stop() drops what is queued, then joinWorkers() waits for the threads.
 */
#include "dispatch/GlobalQueue.h"

#include "dispatch/Clock.h"
#include "dispatch/MainQueue.h"

#include <algorithm>
#include <cstdio>

namespace host {

GlobalQueue &GlobalQueue::shared()
{
    // The main queue outlives it: tasks still running at exit may post there.
    MainQueue::shared();
    static GlobalQueue queue;
    return queue;
}

GlobalQueue::GlobalQueue()
{
    for (int i = 0; i < kWorkers; ++i) {
        m_workers.emplace_back([this] { work(); });
    }
}

GlobalQueue::~GlobalQueue()
{
    // Comes before the join, which would otherwise last as long as a worker's clock wait.
    Clock::endWaits();
    stop();
    joinWorkers();
}

void GlobalQueue::joinWorkers()
{
    for (std::thread &worker : m_workers) {
        if (worker.joinable()) {
            worker.join();
        }
    }
}

void GlobalQueue::stop()
{
    // Declared outside the locked block so that the dropped tasks are destroyed after the mutex is
    // released; a destructor that calls back into this queue would otherwise deadlock.
    std::deque<Task> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_tasks);
    }
    m_wake.notify_all();
    m_idle.notify_all();
}

int GlobalQueue::runningCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

bool GlobalQueue::post(Task task)
{
    if (!task) {
        std::fprintf(stderr, "host: GlobalQueue::post: empty task refused\n");
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) {
            return false;
        }
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
    return true;
}

void GlobalQueue::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_tasks.empty() && m_running == 0; });
}

bool GlobalQueue::isIdle() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tasks.empty() && m_running == 0;
}

bool GlobalQueue::isWorkerThread() const
{
    const std::thread::id self = std::this_thread::get_id();
    return std::any_of(m_workers.begin(), m_workers.end(), [self](const std::thread &t) { return t.get_id() == self; });
}

void GlobalQueue::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        if (m_stopping) {
            return;
        }
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        ++m_running;
        lock.unlock();
        MainQueue::runGuarded(task, "global-queue task");
        // Lets go of the task's captures without the lock and while it still counts as running, so
        // idle also means they are released.
        task = nullptr;
        lock.lock();
        --m_running;
        if (m_tasks.empty() && m_running == 0) {
            m_idle.notify_all();
        }
    }
}

} // namespace host
