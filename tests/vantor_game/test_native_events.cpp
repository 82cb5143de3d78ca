// The native event queue: first in, first out, one current record, any thread adding while the main
// thread polls, the outside entry Call_back, and the handler table that only keeps handlers alive.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/CorvelPlatform.h"
#include "platform/linux/Corvel_GameCallback.h"
#include "support/RecordingScriptEngine.h"

namespace {

// Tests share one queue for the whole process, so each has to take out all it adds.
class NativeEventTest : public testing::Test
{
protected:
    // The queue lives for the process: every test starts and ends with it empty.
    void SetUp() override { drain(); }
    // Fails a test that left events behind, and still removes them so that the next one is not
    // affected.
    void TearDown() override { EXPECT_EQ(drain(), 0); }

    // Polls until the queue is empty and returns how many events it took. Every poll that is not
    // null removes one event.
    static int drain()
    {
        int taken = 0;
        while (CorvelPlatform::GetCurrentEvent() != nullptr) {
            ++taken;
        }
        return taken;
    }
};

TEST_F(NativeEventTest, EventsComeOutInOrderAndAnEmptyPollKeepsTheRecord)
{
    EXPECT_EQ(CorvelPlatform::GetCurrentEvent(), nullptr);
    CorvelPlatform::AddNativeEvent(2, R"({"roleId":"7"})");
    CorvelPlatform::AddNativeEvent(3, "");

    PlatformEventInfo *first = CorvelPlatform::GetCurrentEvent();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->eventType, 2);
    EXPECT_EQ(first->paramCode, R"({"roleId":"7"})");
    // The second poll overwrites the record that `first` also points to, so its values have to be
    // read or copied before the next poll.
    PlatformEventInfo *second = CorvelPlatform::GetCurrentEvent();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, first); // one record, new contents
    EXPECT_EQ(second->eventType, 3);
    EXPECT_EQ(second->paramCode, "");

    CorvelPlatform::AddNativeEvent(5, "pipe reply");
    PlatformEventInfo *kept = CorvelPlatform::GetCurrentEvent();
    ASSERT_NE(kept, nullptr);
    // A null result leaves the record alone: `kept` still holds 5 and its text afterwards.
    EXPECT_EQ(CorvelPlatform::GetCurrentEvent(), nullptr);
    EXPECT_EQ(kept->eventType, 5);
    EXPECT_EQ(kept->paramCode, "pipe reply");
}

TEST_F(NativeEventTest, CallBackQueuesANullTextAsAnEmptyPayloadAndOtherTextsUnchanged)
{
    Game_CallBack::Call_back(6, nullptr);
    Game_CallBack::Call_back(7, "{\"result\":1}");
    Game_CallBack::Call_back(102, "");
    // Null is tried with two event types, so the empty payload does not depend on the type.
    Game_CallBack::Call_back(103, nullptr);
    const std::vector<std::pair<int, std::string>> expected = {{6, ""}, {7, "{\"result\":1}"}, {102, ""}, {103, ""}};
    for (const auto &want : expected) {
        PlatformEventInfo *event = CorvelPlatform::GetCurrentEvent();
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->eventType, want.first);
        EXPECT_EQ(event->paramCode, want.second);
    }
}

TEST_F(NativeEventTest, FourThreadsAddWhileTheMainThreadPollsEachEventOnceInEachThreadsOrder)
{
    const int kThreads = 4;
    const int kEach = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value, because the loop changes it while the thread may still be
        // starting. It serves as the event type and tells the threads apart on the other side.
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                CorvelPlatform::AddNativeEvent(t, std::to_string(i));
            }
        });
    }
    // The next number expected from each thread. Order is checked only within a thread, since
    // events of different threads may mix freely.
    std::vector<int> next(kThreads, 0);
    int received = 0;
    int outOfOrder = 0;
    while (received < kThreads * kEach) {
        PlatformEventInfo *event = CorvelPlatform::GetCurrentEvent();
        // Null means empty for the moment, not finished, as the threads may still be adding. The
        // loop ends only after 4 x 1000 = 4000 events.
        if (event == nullptr) {
            std::this_thread::yield();
            continue;
        }
        // The type is used as an index into `next` below, so its range is checked first.
        ASSERT_GE(event->eventType, 0);
        ASSERT_LT(event->eventType, kThreads);
        if (event->paramCode != std::to_string(next[event->eventType])) {
            ++outOfOrder;
        }
        ++next[event->eventType];
        ++received;
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(next, std::vector<int>(kThreads, kEach));
    EXPECT_EQ(CorvelPlatform::GetCurrentEvent(), nullptr); // nothing twice
}

TEST(NativeEventHandlers, ASecondHandlerReleasesTheFirstAndNothingIsEverCalled)
{
    testsupport::ScopedRecordingEngine engine;
    const CORVEL_PLATFORM_EVENT kind = CORVEL_PLATFORM_EVENT_NATIVE_CALLBACK;
    // 0 means that no handler is registered. Despite its name, the call only returns the
    // registered id and runs nothing.
    EXPECT_EQ(CorvelPlatform::dispatchScriptHandlerforEvent(kind), 0);

    CorvelPlatform::registerScriptHandler(kind, 11);
    EXPECT_EQ(CorvelPlatform::dispatchScriptHandlerforEvent(kind), 11);
    EXPECT_EQ(engine->count("removeScriptHandler"), 0u);

    CorvelPlatform::registerScriptHandler(kind, 12);
    EXPECT_EQ(CorvelPlatform::dispatchScriptHandlerforEvent(kind), 12);
    // Replacing 11 with 12 tells the engine to remove 11, so a replaced function is not kept
    // alive. Registering 11 on its own made no call.
    EXPECT_EQ(engine->log(), std::vector<std::string>{"removeScriptHandler(11)"});

    // An event does not call the handler: the scripts poll.
    CorvelPlatform::AddNativeEvent(1, "{}");
    ASSERT_NE(CorvelPlatform::GetCurrentEvent(), nullptr);
    // The one call is still the removal of 11, so adding and polling an event never reached the
    // engine.
    EXPECT_EQ(engine->calls().size(), 1u);

    // A kind without a handler unregisters nothing.
    CorvelPlatform::unregisterScriptHandler(CORVEL_PLATFORM_EVENT_MAX);
    EXPECT_EQ(engine->calls().size(), 1u);

    CorvelPlatform::unregisterScriptHandler(kind);
    EXPECT_EQ(CorvelPlatform::dispatchScriptHandlerforEvent(kind), 0);
    EXPECT_EQ(engine->log(), (std::vector<std::string>{"removeScriptHandler(11)", "removeScriptHandler(12)"}));
    // A second unregister finds 0 and does nothing, so the engine is not told twice about handler
    // 12.
    CorvelPlatform::unregisterScriptHandler(kind);
    EXPECT_EQ(engine->calls().size(), 2u);
}

} // namespace
