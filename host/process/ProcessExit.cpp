#include "process/ProcessExit.h"

#include "dispatch/Clock.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/JoinedThreads.h"
#include "dispatch/MainQueue.h"
#include "dispatch/WorkerThread.h"
#include "http/HttpClient.h"
#include "log/LogLevel.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

namespace {

std::mutex &hookMutex()
{
    static std::mutex mutex;
    return mutex;
}

ProcessExit::Hook &hook()
{
    static ProcessExit::Hook installed;
    return installed;
}

std::vector<std::function<void()>> &endSteps()
{
    static std::vector<std::function<void()>> steps;
    return steps;
}

// No task runs on the global queue, and every thread of its own (HTTP transfers, worker threads, the
// analytics' upload) has ended, its thread-exit cleanup included, and is joined.
bool atRest()
{
    return GlobalQueue::shared().runningCount() == 0 && HttpClient::shared().runningThreads() == 0 &&
           WorkerThread::running() == 0 && JoinedThreads::joinEnded() == 0;
}

// Whether the background work came to rest within kRestSeconds.
bool waitForRest()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(ProcessExit::kRestSeconds);
    while (!atRest()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        // A polling step: the work counted lives in three places, and this lasts a moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace

void ProcessExit::exit(int status)
{
    Hook replacement;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        replacement = hook();
    }
    if (replacement) {
        replacement(status);
        return;
    }
    end(status);
}

void ProcessExit::end(int status)
{
    std::vector<std::function<void()>> steps;
    steps.swap(endSteps());
    for (const std::function<void()> &step : steps)
        step();
    std::fflush(stdout);
    // Nothing waits any more: no request for its server, no worker or timer source for its time.
    HttpClient::closeForTermination();
    Clock::endWaits();
    GlobalQueue::shared().stop();
    // A worker waiting for the main thread (runSync) is let go too.
    MainQueue::shared().clear();
    const bool rested = waitForRest();
    // What the woken workers handed to the main thread is let go here, while all it may reach still exists.
    MainQueue::shared().clear();
    if (!rested) {
        debugLog("host: work still running at the end (a download, a patch being put in place) is cut off");
        std::fflush(stdout);
        std::fflush(stderr);
        // As a kill ends it: no destructor of a static runs while the work may still use it.
        std::_Exit(status);
    }
    // The workers it stopped have ended before any exit handler runs (a library's cleanup would otherwise
    // race a worker's own thread-local cleanup); the threads of their own are joined already.
    GlobalQueue::shared().joinWorkers();
    std::exit(status);
}

void ProcessExit::atEnd(std::function<void()> step)
{
    endSteps().push_back(std::move(step));
}

void ProcessExit::setHook(Hook replacement)
{
    std::lock_guard<std::mutex> lock(hookMutex());
    hook() = std::move(replacement);
}

} // namespace host
