#include "dispatch/MainQueue.h"

#include <cstdio>
#include <iterator>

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

size_t MainQueue::drain()
{
    std::deque<Task> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_mainThread != std::this_thread::get_id()) {
            std::fprintf(stderr, "host: MainQueue::drain called off the main thread, nothing run\n");
            return 0;
        }
        batch.swap(m_tasks);
    }
    // The lock is not held while tasks run: they may post.
    size_t ran = 0;
    try {
        for (; ran < batch.size(); ++ran) {
            batch[ran]();
        }
    } catch (...) {
        // The tasks after the failing one keep their turn at the head of the queue.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.insert(m_tasks.begin(), std::make_move_iterator(batch.begin() + ran + 1),
                       std::make_move_iterator(batch.end()));
        throw;
    }
    return ran;
}

size_t MainQueue::pendingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tasks.size();
}

void MainQueue::clear()
{
    std::deque<Task> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_tasks);
    }
}

} // namespace host
