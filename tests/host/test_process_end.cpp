// The process's end as the app runs it when the window closes (ProcessExit::end): a worker's long wait on
// the real clock and a timer source counting down a minute do not hold it, and the statics are then torn
// down as usual, once the threads of their own have ended, their exit cleanup included; work that no wake
// ends is cut off as a kill would cut it, without the statics' teardown running under it. The end is for
// good, so each one runs in a process of its own (a death test).
#include "dispatch/Clock.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/GlobalTimerSource.h"
#include "dispatch/WorkerThread.h"
#include "http/HttpClient.h"
#include "process/ProcessExit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

using host::Clock;
using host::GlobalQueue;
using host::GlobalTimerSource;
using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point s_endBegan;

// Runs at std::exit, before the statics' destructors: says how long the end took from its start.
void sayHowLongTheEndTook()
{
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - s_endBegan).count();
    std::fprintf(stderr, "the statics were torn down %s\n", seconds < 2.0 ? "within 2 s" : "after more than 2 s");
}

// Polls until `done` holds (a polling step, not a timed wait), for up to 30 s.
template <typename Pred> bool pollUntil(Pred done)
{
    const auto end = SteadyClock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (SteadyClock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(ProcessEndTest, AWorkersLongWaitAndACountdownDoNotHoldTheEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A registration screen's indicator wait of 20 s, on a worker of the global queue.
            GlobalQueue::shared().post([] {
                const bool reached = host::waitUntil(host::deadlineIn(20));
                std::fprintf(stderr, "the 20 s wait %s\n", reached ? "reached its deadline" : "was ended by the end");
            });
            // The phone registration's countdown: a firing at once, then one a second for a minute.
            auto firings = std::make_shared<std::atomic<int>>(0);
            GlobalTimerSource::create(0, 1.0, [firings](GlobalTimerSource &) { ++*firings; })->resume();
            // Both workers asleep in their waits on the real clock.
            if (!pollUntil([&] { return *firings == 1 && Clock::real().waiterCount() == 2; }))
                std::_Exit(3);
            std::atexit(sayHowLongTheEndTook);
            s_endBegan = SteadyClock::now();
            host::ProcessExit::end(0);
        },
        ::testing::ExitedWithCode(0), "the 20 s wait was ended by the end(.|\n)*the statics were torn down within 2 s");
}

TEST(ProcessEndTest, WorkThatNoWakeEndsIsCutOffWithoutTearingDownTheStatics)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto began = SteadyClock::now();
    EXPECT_EXIT(
        {
            // Stands for a download or a patch being put in place: busy for a minute, deaf to every wake.
            std::atomic<bool> busy{false};
            host::WorkerThread::start([&busy] {
                busy = true;
                std::this_thread::sleep_for(std::chrono::seconds(60));
                std::fputs("the work ran to its end\n", stderr);
            });
            if (!pollUntil([&] { return busy.load(); }))
                std::_Exit(3);
            // Had the statics been torn down (std::exit), this would change the status.
            std::atexit([] { _exit(9); });
            host::ProcessExit::end(7);
        },
        ::testing::ExitedWithCode(7), "");
    // The child process's start included; far below the minute the work would have taken.
    EXPECT_LT(std::chrono::duration<double>(SteadyClock::now() - began).count(), 30.0);
}

// Stands for what a thread's exit cleans up after its work has returned (a library's per-thread state, an
// autorelease pool's reaper): a moment of work, done.
std::atomic<bool> s_threadCleanedUp{false};
struct ThreadCleanup
{
    ~ThreadCleanup()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        s_threadCleanedUp = true;
    }
};

void sayWhetherTheThreadCleanedUp()
{
    std::fprintf(stderr, "the exit handlers ran %s\n",
                 s_threadCleanedUp ? "after the thread's cleanup" : "beside the thread's cleanup");
}

TEST(ProcessEndTest, TheExitHandlersRunOnceTheThreadsOfTheirOwnHaveEnded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char *what;
        std::function<void(std::function<void()>)> start;
    };
    const std::vector<Case> cases = {
        {"a worker thread", [](std::function<void()> work) { host::WorkerThread::start(std::move(work)); }},
        {"an HTTP transfer's thread",
         [](std::function<void()> work) {
             host::HttpClient::shared().startThread(std::make_shared<host::HttpTask>(), std::move(work));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                std::atomic<bool> ran{false};
                c.start([&ran] {
                    thread_local ThreadCleanup cleanup;
                    static_cast<void>(cleanup);
                    ran = true;
                });
                if (!pollUntil([&] { return ran.load(); }))
                    std::_Exit(3);
                std::atexit(sayWhetherTheThreadCleanedUp);
                host::ProcessExit::end(0);
            },
            ::testing::ExitedWithCode(0), "the exit handlers ran after the thread's cleanup");
    }
}

} // namespace
