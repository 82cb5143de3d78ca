// The global queue: background work on a small pool of worker threads, in no guaranteed order between
// workers. Results go back to the main thread through MainQueue (post, or runSync to wait for it).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

class GlobalQueue
{
public:
    using Task = std::function<void()>;

    // Four workers: enough for the few concurrent jobs of the game (requests, unpacking, log upload)
    // without competing with the main thread.
    static constexpr int kWorkers = 4;

    static GlobalQueue &shared();
    // Ends the clock's waits (Clock::endWaits), stops and joins the workers: a process that ends without
    // the app's exit (ProcessExit) is not held by a worker's wait either.
    ~GlobalQueue();

    // Queues a task; safe from any thread. An empty task is refused (false). A task that throws is
    // logged and the worker goes on. Work that makes engine objects keeps its own autorelease pool.
    bool post(Task task);
    // Blocks until every task queued so far has finished (tests). Not from a worker.
    void waitUntilIdle();
    // No task queued or running now (tests that step a clock until background waits are over).
    bool isIdle() const;
    bool isWorkerThread() const;
    // Workers running a task now.
    int runningCount() const;

    // The process is ending: no task is taken any more (post refuses them), those queued are dropped
    // unrun, and each worker ends once its task is done. Any thread; for good.
    void stop();
    // After stop(), once no task runs: waits until every worker thread has ended, its thread-local data
    // let go too, so that none is still ending while the process's exit handlers run. Main thread.
    void joinWorkers();

private:
    GlobalQueue();
    void work();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Task> m_tasks;
    std::vector<std::thread> m_workers;
    int m_running = 0;
    bool m_stopping = false;
};

} // namespace host
