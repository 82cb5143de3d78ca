#include "dispatch/WorkerThread.h"

#include "dispatch/JoinedThreads.h"
#include "dispatch/MainQueue.h"

#include <atomic>
#include <cstdio>

namespace host {

namespace {

// Trivially destroyed: a work still running while the statics are torn down at exit counts itself out.
std::atomic<int> s_running{0};

} // namespace

bool WorkerThread::start(std::function<void()> work)
{
    if (!work) {
        std::fprintf(stderr, "host: WorkerThread::start: empty work refused\n");
        return false;
    }
    // Counted before the thread exists: an end that begins in between still sees it.
    ++s_running;
    // Joined at the process's end (JoinedThreads): its thread-exit cleanup (the autorelease pool's reaper,
    // the TLS library's state) ends before any exit handler runs.
    const bool started = JoinedThreads::start([work = std::move(work)]() mutable {
        MainQueue::runGuarded(work, "worker thread");
        work = nullptr;
        --s_running;
    }) != 0;
    if (!started)
        --s_running;
    return started;
}

int WorkerThread::running()
{
    return s_running.load();
}

} // namespace host
