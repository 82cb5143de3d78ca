// The main dispatch queue: posts from any thread, run in order on the main thread at each drain.
#include "dispatch/MainQueue.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

class MainQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        queue.bindToCurrentThread();
        queue.clear();
    }
    void TearDown() override { queue.clear(); }
    host::MainQueue& queue = host::MainQueue::shared();
};

TEST_F(MainQueueTest, RunsTasksInPostingOrderOnTheMainThreadIncludingWorkersPosts)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> ran;
    bool allOnMain = true;
    auto task = [&](std::string name) {
        return [&, name] {
            allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
            ran.push_back(name);
        };
    };
    queue.post(task("main 1"));
    std::thread worker([&] {
        EXPECT_FALSE(queue.isMainThread());
        for (int i = 1; i <= 3; ++i)
            queue.post(task("worker " + std::to_string(i)));
        EXPECT_EQ(queue.drain(), 0u) << "a worker cannot drain";
    });
    worker.join();
    queue.post(task("main 2"));
    EXPECT_TRUE(ran.empty()) << "nothing runs before the drain";

    EXPECT_EQ(queue.drain(), 5u);
    EXPECT_EQ(ran, (std::vector<std::string>{"main 1", "worker 1", "worker 2", "worker 3", "main 2"}));
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(queue.drain(), 0u);
}

TEST_F(MainQueueTest, ManyWorkersKeepEachOnesOrder)
{
    const int kWorkers = 4, kTasks = 500;
    std::vector<std::vector<int>> seen(kWorkers);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < kTasks; ++i)
                queue.post([&seen, w, i] { seen[w].push_back(i); });
        });
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(queue.drain(), size_t(kWorkers * kTasks));
    for (int w = 0; w < kWorkers; ++w) {
        ASSERT_EQ(seen[w].size(), size_t(kTasks));
        for (int i = 0; i < kTasks; ++i)
            ASSERT_EQ(seen[w][i], i) << "worker " << w;
    }
}

TEST_F(MainQueueTest, TasksPostedWhileDrainingWaitForTheNextDrain)
{
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        queue.post(again);
    };
    queue.post(again);
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(queue.pendingCount(), 1u);
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(runs, 2);
}

TEST_F(MainQueueTest, RefusesEmptyTasksAndGoesOnWhenOneThrows)
{
    EXPECT_FALSE(queue.post(nullptr));
    EXPECT_EQ(queue.pendingCount(), 0u);

    std::vector<int> ran;
    queue.post([&] { ran.push_back(1); });
    queue.post([] { throw std::runtime_error("task failed"); });
    queue.post([&] { ran.push_back(3); });
    testing::internal::CaptureStderr();
    EXPECT_EQ(queue.drain(), 3u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ran, (std::vector<int>{1, 3})) << "the task after the failing one still runs";
    EXPECT_NE(log.find("task failed"), std::string::npos) << log;
}

} // namespace
