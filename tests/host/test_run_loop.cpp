// The run loop's refresh passes and the display link that stands in for the display's frame timer.
#include "dispatch/MainQueue.h"
#include "dispatch/RunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Links made through link() are held here and invalidated after each test. The main run loop
// outlives the tests, so a link left scheduled would fire a callback whose captured locals are
// gone.
class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override { host::MainQueue::shared().bindToCurrentThread(); }
    void TearDown() override
    {
        for (auto& link : links)
            link->invalidate();
    }

    // Makes and registers a link but does not schedule it; the test calls addToRunLoop itself.
    std::shared_ptr<host::DisplayLink> link(std::function<void()> callback, int interval = 1)
    {
        auto l = host::DisplayLink::create(std::move(callback));
        l->setFrameInterval(interval);
        links.push_back(l);
        return l;
    }
    // The refreshes (1-based, counted from now) at which `fired` grew.
    static std::vector<int> firingsOver(int refreshes, const int& fired)
    {
        // `fired` is a reference to the counter that the link's callback raises, so comparing it
        // around refresh() shows whether that pass fired. Two firings in one pass would still give
        // one entry.
        std::vector<int> at;
        for (int r = 1; r <= refreshes; ++r) {
            const int before = fired;
            loop.refresh();
            if (fired != before)
                at.push_back(r);
        }
        return at;
    }

    static host::RunLoop& loop;
    std::vector<std::shared_ptr<host::DisplayLink>> links;
};

host::RunLoop& RunLoopTest::loop = host::RunLoop::main();

TEST_F(RunLoopTest, ALinkFiresEveryIntervalRefreshesStartingAtTheNext)
{
    struct Case { int interval; std::vector<int> firings; };
    // Interval 3 over six refreshes: the first firing is at 1, the next at 1 + 3 = 4, and the one
    // after, at 7, lies outside the range.
    const Case cases[] = {
        {1, {1, 2, 3, 4, 5, 6}},
        {2, {1, 3, 5}},
        {3, {1, 4}},
        {0, {1, 2, 3, 4, 5, 6}},  // below one refresh: every refresh, never more
        {-5, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        int fired = 0;
        auto l = link([&fired] { ++fired; }, c.interval);
        EXPECT_GE(l->frameInterval(), 1);
        ASSERT_TRUE(l->addToRunLoop(loop));
        EXPECT_FALSE(l->addToRunLoop(loop)) << "scheduled once";
        EXPECT_EQ(firingsOver(6, fired), c.firings) << "interval " << c.interval;
        l->invalidate();
        EXPECT_EQ(firingsOver(3, fired), std::vector<int>{}) << "an invalidated link stays silent";
        EXPECT_FALSE(l->addToRunLoop(loop)) << "and cannot be scheduled again";
    }
}

TEST_F(RunLoopTest, CallbacksMayInvalidateAndAddLinksDuringAPass)
{
    std::vector<std::string> order;
    std::shared_ptr<host::DisplayLink> second;
    std::shared_ptr<host::DisplayLink> late;
    // The callback captures `second` by reference while it is still empty; that works because it
    // runs only in refresh(), after `second` is assigned. The check on `late` keeps the second
    // pass from adding another link.
    auto first = link([&] {
        order.push_back("first");
        second->invalidate();  // later in the same pass: not fired
        if (!late) {
            late = link([&] { order.push_back("late"); });
            late->addToRunLoop(loop);  // starts at the next pass
        }
    });
    second = link([&] { order.push_back("second"); });
    first->addToRunLoop(loop);
    second->addToRunLoop(loop);

    loop.refresh();
    // Both absences count: `second` was due in this pass but had been invalidated, and `late` was
    // added while the pass was running.
    EXPECT_EQ(order, std::vector<std::string>{"first"});
    loop.refresh();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "first", "late"}));

    // A link that invalidates itself while it fires, with nobody else holding it.
    int selfFired = 0;
    std::weak_ptr<host::DisplayLink> weak;
    {
        // Created directly, since the fixture's list would hold a reference and the link could
        // never expire. The callback captures a weak pointer for the same reason: a shared one
        // would make the link own itself. Once the block ends, only the run loop keeps it alive.
        auto self = host::DisplayLink::create([&] {
            ++selfFired;
            weak.lock()->invalidate();
        });
        weak = self;
        self->addToRunLoop(loop);
    }
    loop.refresh();
    loop.refresh();
    EXPECT_EQ(selfFired, 1);
    EXPECT_TRUE(weak.expired()) << "the run loop let go of it";
}

TEST_F(RunLoopTest, EachPassDrainsTheMainQueueBeforeTheLinksFire)
{
    std::vector<std::string> order;
    // With interval 2 the link is due at the first refresh and not at the second, which leaves the
    // second task alone in its pass.
    auto l = link([&] { order.push_back("frame"); }, 2);
    l->addToRunLoop(loop);
    host::MainQueue::shared().post([&] { order.push_back("task"); });
    loop.refresh();
    host::MainQueue::shared().post([&] { order.push_back("task"); });
    loop.refresh();  // no frame due, the queue still drains
    EXPECT_EQ(order, (std::vector<std::string>{"task", "frame", "task"}));
}

} // namespace
