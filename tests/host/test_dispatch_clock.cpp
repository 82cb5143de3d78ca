// Main-queue delays, run-loop timers, worker waits and the blocking hop to the main thread, all driven
// by advancing one manual clock.
#include "dispatch/Clock.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "dispatch/RunLoop.h"
#include "dispatch/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using host::Clock;
using host::GlobalQueue;
using host::MainQueue;
using host::RunLoop;
using host::Timer;

class DispatchClockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The queue takes the thread bound here as the main one, and the tests drain it from this
        // thread. Clearing it drops tasks that an earlier test may have left.
        MainQueue::shared().bindToCurrentThread();
        MainQueue::shared().clear();
        Clock::setCurrent(&clock);
    }
    void TearDown() override
    {
        // Timer and queue callbacks hold references to locals of the finished test, so none may
        // survive it. The clock is detached before the fixture destroys it.
        Timer::invalidateAll();
        MainQueue::shared().clear();
        Clock::setCurrent(nullptr);
    }
    // Advances the clock in 60 Hz frames, one run-loop pass per frame.
    void runFrames(double seconds)
    {
        // Adding 0.5 rounds to the nearest frame, so a product that falls just below a whole
        // number does not lose one.
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            clock.advance(1.0 / 60.0);
            RunLoop::main().refresh();
        }
    }
    // Waits (really) until a worker blocks on the manual clock.
    bool waitForWaiters(int n)
    {
        // The limit is in real time, because the manual clock stands still while this loop polls.
        // A worker that never blocks gives false after ten seconds, not a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (clock.waiterCount() < n) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    host::ManualClock clock;
};

TEST_F(DispatchClockTest, AOneShotTimerFiresAtItsTimeNotBefore)
{
    int fired = 0;
    std::shared_ptr<Timer> timer = Timer::schedule(2.0, false, [&](Timer &) { ++fired; });
    // One millisecond short of the due time; the next step of 0.001 s lands on it.
    clock.advance(1.999);
    RunLoop::main().refresh();
    EXPECT_EQ(fired, 0);
    clock.advance(0.001);
    RunLoop::main().refresh();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
    clock.advance(5.0);
    RunLoop::main().refresh();
    EXPECT_EQ(fired, 1) << "a one-shot timer fires once";
    EXPECT_EQ(Timer::scheduledCount(), 0u);
}

TEST_F(DispatchClockTest, ARepeatingTimerFiresTenTimesASecondAtATenthWithoutDrift)
{
    int fired = 0;
    std::vector<int64_t> times;
    Timer::schedule(0.1, true, [&](Timer &) {
        ++fired;
        times.push_back(clock.nowMicroseconds());
    });
    // The clock has not moved since the timer was scheduled, so this is also the start of its 0.1
    // s grid.
    const int64_t start = clock.nowMicroseconds();
    runFrames(1.0);
    EXPECT_EQ(fired, 10);
    runFrames(9.0);
    EXPECT_EQ(fired, 100) << "no drift over ten seconds of frames";
    // In microseconds: the hundredth firing is due at 10 s and may be served up to one frame,
    // 16667, late.
    EXPECT_LE(times.back() - start, 10000000 + 16667);
}

TEST_F(DispatchClockTest, ARepeatingTimerSkipsWhatItMissedAndInvalidatesFromItsOwnCallback)
{
    int fired = 0;
    std::shared_ptr<Timer> timer = Timer::schedule(0.1, true, [&](Timer &self) {
        if (++fired == 3) {
            self.invalidate();
        }
    });
    // Passes the due times 0.1 to 0.5 in one step, five in all, yet the single pass below fires
    // once.
    clock.advance(0.55);
    RunLoop::main().refresh();
    EXPECT_EQ(fired, 1) << "a held loop does not make up missed firings";
    // The manual clock starts at 1000000000 microseconds. After 0.55 s the next grid point is 0.6
    // s; counting from the late firing would give 0.65 s.
    EXPECT_EQ(timer->fireTime(), 1000000000 + 600000) << "the next firing stays on the timer's grid";
    // Brings the firings at 0.6 s and 0.7 s. The second of them is the third in all and ends the
    // timer from inside its own callback.
    runFrames(1.0);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer->isValid());
    runFrames(1.0);
    EXPECT_EQ(fired, 3);
}

TEST_F(DispatchClockTest, TimerCallbacksThatThrowAreLoggedAndOthersStillFire)
{
    int other = 0;
    // Scheduled first and due at the same time as the next one, so the pass has to get beyond the
    // exception to reach the other timer.
    Timer::schedule(0.5, false, [](Timer &) { throw std::runtime_error("timer broke"); });
    Timer::schedule(0.5, false, [&](Timer &) { ++other; });
    testing::internal::CaptureStderr();
    runFrames(1.0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(other, 1);
    EXPECT_NE(log.find("timer broke"), std::string::npos);
}

TEST_F(DispatchClockTest, DispatchAfterRunsOnTheMainQueueOnceTheClockPassesItsTime)
{
    std::vector<int> order;
    // Posted out of time order on purpose. The expected order is by due time, and the two tasks
    // due at 0.5 s keep the order in which they were posted.
    MainQueue::shared().postAfter(0.5, [&] { order.push_back(2); });
    MainQueue::shared().postAfter(0.25, [&] { order.push_back(1); });
    MainQueue::shared().postAfter(0.5, [&] { order.push_back(3); });
    clock.advance(0.249);
    MainQueue::shared().drain();
    EXPECT_TRUE(order.empty());
    // The clock now stands at 0.549 s, past both delays, so one drain has to sort out all three.
    clock.advance(0.3);
    MainQueue::shared().drain();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(MainQueue::shared().pendingCount(), 0u);
}

TEST_F(DispatchClockTest, AWorkersWaitEndsWhenTheClockIsAdvanced)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        host::waitSeconds(2.0);
        done = true;
    });
    // The worker must already be waiting before the clock moves. A wait begun after the advance
    // would count its 2 s from the later time and not end when expected.
    ASSERT_TRUE(waitForWaiters(1));
    clock.advance(1.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // time for a wait that ends too early to end
    EXPECT_FALSE(done) << "1.5 s of a 2.0 s wait";
    clock.advance(0.5);
    worker.join();
    EXPECT_TRUE(done);
}

TEST_F(DispatchClockTest, AWaitOnADeadlineUsesTheClockItWasReadFromAndEndsWithIt)
{
    // Read while the manual clock is current, waited on once real time is.
    const host::Deadline due = host::deadlineIn(2.0);
    Clock::setCurrent(nullptr);
    EXPECT_FALSE(due.passed()) << "2 s ahead on its own clock, whatever real time reads";
    std::atomic<bool> reached{false};
    std::atomic<bool> release{false};
    // The flag gives the wait a second way to end, needed below if the worker turns out to be
    // waiting on another clock.
    std::thread worker([&] { reached = host::waitUntil(due, &release); });
    const bool waitsOnIt = waitForWaiters(1);
    if (waitsOnIt) {
        clock.advance(2.0);
    } else {
        // Advancing the manual clock would not end a wait on another clock. Setting the flag and
        // waking the waits lets the worker finish, so join returns and the check below fails
        // instead of hanging.
        release = true;
        Clock::wakeWaits();
    }
    worker.join();
    EXPECT_TRUE(waitsOnIt) << "the wait is on the clock the deadline came from";
    EXPECT_TRUE(reached);
    EXPECT_TRUE(due.passed());

    // A deadline already reached on a clock that has since gone: the wait answers false, and reads
    // nothing of the freed clock. One not reached counts as passed, as a wait on it answers at once.
    auto gone = std::make_unique<host::ManualClock>();
    // A delay of 0 is reached as soon as it is made, so the false below comes from the clock being
    // gone, not from time still to run.
    const host::Deadline onGone = gone->after(0);
    const host::Deadline farOnGone = gone->after(host::secondsToMicroseconds(3600));
    gone.reset();
    EXPECT_FALSE(host::waitUntil(onGone));
    EXPECT_TRUE(farOnGone.passed());
}

TEST_F(DispatchClockTest, TheBlockingHopRunsOnTheMainThreadFromAWorkerAndAtOnceOnTheMainThread)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    bool ranHere = false;
    // Nobody is draining the queue at this point, so a task that was only queued would never run.
    EXPECT_TRUE(MainQueue::shared().runSync([&] { ranHere = true; }));
    EXPECT_TRUE(ranHere) << "on the main thread the task runs at once, without deadlock";

    std::thread::id ranOn;
    std::atomic<bool> returned{false};
    bool result = false;
    std::thread worker([&] {
        result = MainQueue::shared().runSync([&] { ranOn = std::this_thread::get_id(); });
        returned = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The worker stays blocked in runSync until this thread drains the queue, so joining it
    // straight away would wait for ever. The task may be posted after any one drain, hence the
    // loop.
    while (!returned && std::chrono::steady_clock::now() < deadline) {
        MainQueue::shared().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    // Read after the join, which makes the worker's plain writes to result and ranOn visible here.
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn, mainThread);
}

TEST_F(DispatchClockTest, TheBlockingHopReturnsWhenItsTaskThrowsOrIsDropped)
{
    std::future<bool> thrown = std::async(std::launch::async, [] {
        return MainQueue::shared().runSync([] { throw std::runtime_error("hop failed"); });
    });
    // A drain made before the worker has posted would find nothing, and thrown.get() would then
    // block with no one left to run the task.
    while (MainQueue::shared().pendingCount() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    testing::internal::CaptureStderr();
    MainQueue::shared().drain();
    testing::internal::GetCapturedStderr();
    // The caller learns of the failure by the false. Had the exception crossed to the worker,
    // get() would rethrow it here.
    EXPECT_FALSE(thrown.get());

    std::future<bool> dropped = std::async(std::launch::async, [] { return MainQueue::shared().runSync([] {}); });
    while (MainQueue::shared().pendingCount() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    MainQueue::shared().clear();
    EXPECT_FALSE(dropped.get()) << "a dropped task releases its caller instead of blocking it for ever";
}

TEST_F(DispatchClockTest, TheGlobalQueueRunsWorkOffTheMainThreadAndSurvivesAThrowingTask)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> ran{0};
    std::atomic<bool> onMain{false};
    testing::internal::CaptureStderr();
    // Posted ahead of the counting tasks, so all 20 of them have to run on a queue that has
    // already met an exception.
    GlobalQueue::shared().post([] { throw std::runtime_error("worker task failed"); });
    for (int i = 0; i < 20; ++i) {
        GlobalQueue::shared().post([&] {
            onMain = onMain || std::this_thread::get_id() == mainThread;
            ++ran;
        });
    }
    // Has to come before the checks and the end of the capture: the tasks write to this test's
    // locals, and the error text must have been logged by then.
    GlobalQueue::shared().waitUntilIdle();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ran, 20);
    EXPECT_FALSE(onMain);
    EXPECT_NE(log.find("worker task failed"), std::string::npos);
    // An empty task is refused at the call, with false, and not left for a worker to run.
    EXPECT_FALSE(GlobalQueue::shared().post(nullptr));
}

} // namespace
