// The global-queue timer source on the manual clock, the class-by-name registry, and the responder walk
// from a view to the controller that owns it.
#include "dispatch/Clock.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/GlobalTimerSource.h"
#include "dispatch/MainQueue.h"
#include "ui/ClassRegistry.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using host::GlobalQueue;
using host::GlobalTimerSource;

// Polls against the real steady clock, so it makes progress while the manual clock stands still. A
// condition that does not come true gives false after ten seconds instead of hanging the run.
template <typename Pred> bool waitFor(Pred done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class TimerSourceTest : public ::testing::Test
{
protected:
    void SetUp() override { host::Clock::setCurrent(&clock); }
    // Drains the queue before the clock is taken away, since a worker may still be waiting on
    // `clock`, which dies with the fixture. Time moves a second per round, and just when something
    // waits on it, until the queue is idle.
    void TearDown() override
    {
        while (!GlobalQueue::shared().isIdle()) {
            if (clock.waiterCount() > 0)
                clock.advance(1.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        host::Clock::setCurrent(nullptr);
    }
    host::ManualClock clock;
};

TEST_F(TimerSourceTest, FiresAtOnceThenEveryIntervalOffTheMainThreadUntilCancelled)
{
    std::atomic<int> firings{0};
    std::atomic<bool> onWorker{true};
    // With start 0 and interval 1.0 the firings fall at 0, 1 and 2 seconds of manual time. The
    // third cancels the source from inside its own callback, which must be enough for the queue to
    // go idle.
    auto timer = GlobalTimerSource::create(0, 1.0, [&](GlobalTimerSource &source) {
        onWorker = onWorker && GlobalQueue::shared().isWorkerThread();
        if (++firings == 3)
            source.cancel();
    });
    EXPECT_TRUE(timer->resume());
    EXPECT_FALSE(timer->resume()) << "once only";
    // Waiting for the waiter count as well as the firing means the worker is parked for its next
    // due time before the clock moves.
    ASSERT_TRUE(waitFor([&] { return firings == 1 && clock.waiterCount() == 1; }));
    clock.advance(0.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // time for a firing that comes too early to come
    EXPECT_EQ(firings, 1) << "half an interval";
    clock.advance(0.5);
    ASSERT_TRUE(waitFor([&] { return firings == 2 && clock.waiterCount() == 1; }));
    clock.advance(1.0);
    ASSERT_TRUE(waitFor([] { return GlobalQueue::shared().isIdle(); }));
    EXPECT_EQ(firings, 3);
    EXPECT_TRUE(onWorker);
    EXPECT_TRUE(timer->isCancelled());
    EXPECT_FALSE(timer->resume());
}

TEST_F(TimerSourceTest, FiringsTheClockPassedOverAreMadeUpAndACancelEndsTheWaitForTheNext)
{
    std::atomic<int> firings{0};
    auto timer = GlobalTimerSource::create(2.0, 1.0, [&](GlobalTimerSource &) { ++firings; });
    timer->resume();
    ASSERT_TRUE(waitFor([&] { return clock.waiterCount() == 1; }));
    EXPECT_EQ(firings, 0) << "the first firing waits for its start";
    clock.advance(4.0); // due at 2, 3 and 4
    ASSERT_TRUE(waitFor([&] { return firings == 3 && clock.waiterCount() == 1; }));
    // The clock stands still: only the cancel lets the worker go.
    timer->cancel();
    ASSERT_TRUE(waitFor([] { return GlobalQueue::shared().isIdle(); }));
    EXPECT_EQ(clock.waiterCount(), 0);
    EXPECT_EQ(firings, 3);
}

TEST_F(TimerSourceTest, ItsFirstDueTimeStaysOnTheClockItWasResumedOnThoughItsWorkerStartsLate)
{
    // Every worker busy, so each source's worker starts after its clock has changed.
    std::atomic<bool> release{false};
    // One blocking job per worker keeps the sources' own jobs queued until `release` is set, by
    // which time the current clock has been switched and then ended.
    for (int i = 0; i < GlobalQueue::kWorkers; ++i)
        GlobalQueue::shared().post([&] {
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    std::atomic<int> firings{0};
    std::atomic<int> firingsOnEnded{0};
    // The clock moves by just 1.0 before the cancel, so the 60-second interval keeps a second
    // firing out of reach and the count can be compared with exactly 1.
    auto onFixture = GlobalTimerSource::create(1.0, 60.0, [&](GlobalTimerSource &) { ++firings; });
    auto onEnded = GlobalTimerSource::create(1.0, 60.0, [&](GlobalTimerSource &) { ++firingsOnEnded; });
    ASSERT_TRUE(onFixture->resume());
    host::ManualClock run;
    host::Clock::setCurrent(&run);
    ASSERT_TRUE(onEnded->resume());
    run.end(); // real time is current now
    release = true;

    // The source resumed on the clock that ended lets its worker go; the other waits on the fixture's.
    const bool settled =
        waitFor([&] { return clock.waiterCount() == 1 && GlobalQueue::shared().runningCount() == 1; });
    clock.advance(1.0);
    const bool fired = waitFor([&] { return firings == 1; });
    // The two waits are held in bools and checked after the cancels: an assertion that returned
    // early would leave sources running whose callbacks write to this test's locals.
    onFixture->cancel();
    onEnded->cancel();
    EXPECT_TRUE(settled);
    EXPECT_TRUE(fired);
    EXPECT_EQ(firingsOnEnded, 0);
}

struct Shape
{
    virtual ~Shape() = default;
    virtual int corners() const = 0;
};
struct Square : Shape
{
    int corners() const override { return 4; }
};

TEST_F(TimerSourceTest, AWaitCountedFromWhenItWasAskedForEndsThoughItsWorkerStartsLate)
{
    // Two seconds from the moment something is shown; the clock moves past them before the worker runs.
    const host::Deadline due = host::deadlineIn(2.0);
    // 2.1 is past the deadline of 2.0, so the wait must return at once. One counted from the
    // worker's start would need the clock at 4.1, which the test does not reach before its check.
    clock.advance(2.1);
    std::atomic<bool> waited{false};
    GlobalQueue::shared().post([&, due] {
        host::waitUntil(due);
        waited = true;
    });
    EXPECT_TRUE(waitFor([&] { return waited.load(); })) << "the wait began again when the worker started";
}

TEST(ClassRegistry, MakesRegisteredClassesByNameOnly)
{
    using Registry = host::ui::ClassRegistry<Shape>;
    EXPECT_TRUE(Registry::registerClass("Square", [] { return std::make_shared<Square>(); }));
    // The refused factory would return null, so the successful create below also shows that the
    // first registration was not replaced.
    EXPECT_FALSE(Registry::registerClass("Square", [] { return nullptr; })) << "the first stays";
    EXPECT_FALSE(Registry::registerClass("", [] { return std::make_shared<Square>(); }));
    EXPECT_FALSE(Registry::registerClass("Empty", nullptr));
    ASSERT_TRUE(Registry::create("Square"));
    EXPECT_EQ(Registry::create("Square")->corners(), 4);
    // Both objects live until the end of the full expression, so different pointers prove two
    // separate instances rather than a reused address.
    EXPECT_NE(Registry::create("Square"), Registry::create("Square"));
    EXPECT_FALSE(Registry::create("square"));
    EXPECT_FALSE(Registry::hasClass("Circle"));
}

TEST(ResponderWalk, FindsTheNearestOwningControllerUpTheSuperviews)
{
    host::MainQueue::shared().bindToCurrentThread();
    auto outer = host::ui::ViewController::create();
    auto inner = host::ui::ViewController::create();
    auto loose = host::ui::View::create();
    auto deep = host::ui::View::create();
    EXPECT_FALSE(loose->owningViewController());
    // Builds the chain outer's view, `loose`, inner's view, `deep`. `loose` has no controller of
    // its own, so a walk from it has to go on up to `outer`.
    outer->view()->addSubview(loose);
    loose->addSubview(inner->view());
    inner->view()->addSubview(deep);
    EXPECT_EQ(deep->owningViewController(), inner);
    EXPECT_EQ(inner->view()->owningViewController(), inner);
    EXPECT_EQ(loose->owningViewController(), outer);
    // A controller that has gone owns nothing any more.
    std::shared_ptr<host::ui::View> kept = inner->view();
    // `kept` holds the view while its controller goes, so the walk from `deep` still passes
    // through that view, finds no owner there and goes on to `outer`.
    inner.reset();
    EXPECT_EQ(deep->owningViewController(), outer);
}

} // namespace
