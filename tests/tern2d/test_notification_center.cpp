// Named notifications: script observers by target and name, delivery through the script engine, and the
// snapshot a posting works on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cocoa/CCAutoreleasePool.h"
#include "support/CCNotificationCenter.h"
#include "support/RecordingScriptEngine.h"

using namespace tern2d;
using testsupport::ScopedRecordingEngine;
using testsupport::ScriptCall;

namespace {

class NotificationCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCNotificationCenter::purgeNotificationCenter();
        center = CCNotificationCenter::sharedNotificationCenter();
        targetA = new CCObject();
        targetB = new CCObject();
        // Stands in for the Lua engine: it runs the handler the center names for the notification.
        engine->onCall("executeNotificationEvent", [this](const ScriptCall &call) {
            CCNotificationCenter *from =
                static_cast<CCNotificationCenter *>(const_cast<void *>(call.pointerArg(0)));
            int handler = from->getObserverHandlerByName(call.textArg(1).c_str());
            handled.push_back(handler);
            if (reaction) {
                reaction();
            }
            return 0;
        });
    }
    void TearDown() override
    {
        CCNotificationCenter::purgeNotificationCenter();
        CCPoolManager::sharedPoolManager()->pop();
        targetA->release();
        targetB->release();
    }

    size_t deliveries() const { return engine->count("executeNotificationEvent"); }

    ScopedRecordingEngine engine;
    CCNotificationCenter *center = nullptr;
    CCObject *targetA = nullptr;
    CCObject *targetB = nullptr;
    std::vector<int> handled;
    std::function<void()> reaction;
};

TEST_F(NotificationCenterTest, PostReachesTheObserversOfThatNameThroughTheEngine)
{
    center->registerScriptObserver(targetA, 11, "start");
    center->registerScriptObserver(targetA, 12, "stop");

    center->postNotification("start");
    ASSERT_EQ(deliveries(), 1u);
    const ScriptCall call = engine->callsNamed("executeNotificationEvent")[0];
    EXPECT_EQ(call.pointerArg(0), static_cast<const void *>(center));
    EXPECT_EQ(call.textArg(1), "start");
    EXPECT_EQ(handled, (std::vector<int>{11}));

    // Names match byte for byte: no prefix, no case folding.
    center->postNotification("sta");
    center->postNotification("START");
    center->postNotification("nobody");
    EXPECT_EQ(deliveries(), 1u);

    // Script observers have no sender filter, so a sender does not keep them out.
    CCObject sender;
    center->postNotification("stop", &sender);
    EXPECT_EQ(handled, (std::vector<int>{11, 12}));
}

TEST_F(NotificationCenterTest, OneObserverPerTargetAndName)
{
    center->registerScriptObserver(targetA, 1, "n");
    center->registerScriptObserver(targetA, 2, "n"); // ignored: the pair exists, so its handler goes back
    ASSERT_EQ(engine->count("removeScriptHandler"), 1u);
    EXPECT_EQ(engine->callsNamed("removeScriptHandler")[0].intArg(0), 2);
    EXPECT_TRUE(center->observerExisted(targetA, "n"));
    EXPECT_FALSE(center->observerExisted(targetB, "n"));
    EXPECT_FALSE(center->observerExisted(targetA, "N"));
    center->postNotification("n");
    EXPECT_EQ(deliveries(), 1u);
    EXPECT_EQ(center->getObserverHandlerByName("n"), 1) << "the first registration is kept";

    // The same name for another target, and another name for the same target, are observers of their own.
    center->registerScriptObserver(targetB, 3, "n");
    center->registerScriptObserver(targetA, 4, "m");
    engine->clear();
    center->postNotification("n");
    EXPECT_EQ(deliveries(), 2u);
    // Each delivery runs the handler of the observer it serves.
    EXPECT_EQ(handled, (std::vector<int>{1, 1, 3}));

    engine->clear();
    center->unregisterScriptObserver(targetA, "n");
    CCPoolManager::sharedPoolManager()->pop(); // the last posting's snapshot held it too
    // The removed observer gave its handler back.
    ASSERT_EQ(engine->count("removeScriptHandler"), 1u);
    EXPECT_EQ(engine->callsNamed("removeScriptHandler")[0].intArg(0), 1);
    EXPECT_FALSE(center->observerExisted(targetA, "n"));
    EXPECT_TRUE(center->observerExisted(targetA, "m"));
    EXPECT_EQ(center->getObserverHandlerByName("n"), 3);
    center->unregisterScriptObserver(targetA, "n"); // gone already: nothing
    center->unregisterScriptObserver(targetA, nullptr);
    EXPECT_TRUE(center->observerExisted(targetB, "n"));
}

TEST_F(NotificationCenterTest, HandlerByNameIsMinusOneWhenNothingMatches)
{
    EXPECT_EQ(center->getObserverHandlerByName("n"), -1) << "no observers at all";
    center->registerScriptObserver(targetA, 5, "n");
    EXPECT_EQ(center->getObserverHandlerByName(""), -1);
    EXPECT_EQ(center->getObserverHandlerByName(nullptr), -1);
    EXPECT_EQ(center->getObserverHandlerByName("other"), -1);
    EXPECT_EQ(center->getObserverHandlerByName("n"), 5);
}

TEST_F(NotificationCenterTest, RemoveAllObserversCountsWhatItRemoved)
{
    EXPECT_EQ(center->removeAllObservers(targetA), 0);
    center->registerScriptObserver(targetA, 1, "x");
    center->registerScriptObserver(targetB, 2, "x");
    center->registerScriptObserver(targetA, 3, "y");
    EXPECT_EQ(center->removeAllObservers(targetA), 2);
    EXPECT_EQ(center->removeAllObservers(targetA), 0);
    center->postNotification("x");
    center->postNotification("y");
    EXPECT_EQ(handled, (std::vector<int>{2}));
}

// What a handler changes during a posting takes effect from the next posting on.
TEST_F(NotificationCenterTest, APostingWalksTheObserversAsTheyWereWhenItStarted)
{
    struct Case
    {
        const char *what;
        std::function<void(CCNotificationCenter *, CCObject *, CCObject *)> change;
        size_t duringPost; // deliveries of the posting that made the change
        size_t nextPost;
    };
    const Case cases[] = {
        {"unregister the other", [](CCNotificationCenter *c, CCObject *, CCObject *b) { c->unregisterScriptObserver(b, "n"); }, 2, 1},
        {"unregister itself", [](CCNotificationCenter *c, CCObject *a, CCObject *) { c->unregisterScriptObserver(a, "n"); }, 2, 1},
        // Two more outgrow the center's first storage: the posting must not be walking that storage.
        {"register two more", [](CCNotificationCenter *c, CCObject *, CCObject *) {
             static CCObject third;
             static CCObject fourth;
             c->registerScriptObserver(&third, 9, "n");
             c->registerScriptObserver(&fourth, 10, "n");
         }, 2, 4},
        {"remove everything", [](CCNotificationCenter *c, CCObject *a, CCObject *b) {
             c->removeAllObservers(a);
             c->removeAllObservers(b);
         }, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CCNotificationCenter::purgeNotificationCenter();
        center = CCNotificationCenter::sharedNotificationCenter();
        center->registerScriptObserver(targetA, 1, "n");
        center->registerScriptObserver(targetB, 2, "n");
        engine->clear();
        bool changed = false;
        reaction = [&] {
            if (!changed) {
                changed = true;
                c.change(center, targetA, targetB);
            }
        };

        center->postNotification("n");
        EXPECT_EQ(deliveries(), c.duringPost);
        // Observers removed during the posting lived until the pool drained; the next posting does not see them.
        CCPoolManager::sharedPoolManager()->pop();
        engine->clear();
        center->postNotification("n");
        EXPECT_EQ(deliveries(), c.nextPost);
    }
    reaction = nullptr;
    CCNotificationCenter::purgeNotificationCenter();
}

TEST_F(NotificationCenterTest, AHandlerMayPurgeTheCenterMidPosting)
{
    center->registerScriptObserver(targetA, 1, "n");
    center->registerScriptObserver(targetB, 2, "n");
    reaction = [] { CCNotificationCenter::purgeNotificationCenter(); };
    center->postNotification("n");
    EXPECT_EQ(deliveries(), 2u) << "every observer of the posting is visited once";
    reaction = nullptr;

    CCNotificationCenter *fresh = CCNotificationCenter::sharedNotificationCenter();
    EXPECT_EQ(fresh->getObserverHandlerByName("n"), -1);
    engine->clear();
    fresh->postNotification("n");
    EXPECT_EQ(deliveries(), 0u);
}

TEST_F(NotificationCenterTest, BadInputIsRefusedWithoutHarm)
{
    center->registerScriptObserver(targetA, 1, nullptr);
    EXPECT_EQ(center->removeAllObservers(targetA), 0);
    center->postNotification(nullptr);
    center->postNotification(nullptr, targetA);
    EXPECT_FALSE(center->observerExisted(targetA, nullptr));
    EXPECT_EQ(deliveries(), 0u);
}

TEST(NotificationCenterWithoutEngine, ScriptObserversAreSkippedWhenNoEngineIsInstalled)
{
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    CCNotificationCenter *center = CCNotificationCenter::sharedNotificationCenter();
    CCObject target;
    center->registerScriptObserver(&target, 1, "n");
    center->postNotification("n"); // must not crash
    CCNotificationCenter::purgeNotificationCenter();
    CCPoolManager::sharedPoolManager()->pop();
}

// Receives what an observer's selector is called with.
class Listener : public CCObject
{
public:
    void heard(CCObject *sender) { senders.push_back(sender); }
    std::vector<CCObject *> senders;
};

TEST(NotificationObserver, PerformSelectorPassesTheSenderOrItsOwnObject)
{
    Listener listener;
    CCObject own;
    CCObject sender;
    CCNotificationObserver observer(&listener, static_cast<SEL_CallFuncO>(&Listener::heard), "n", &own);
    EXPECT_STREQ(observer.getName(), "n");
    EXPECT_EQ(observer.getHandler(), 0);
    observer.performSelector(&sender);
    observer.performSelector(nullptr);
    EXPECT_EQ(listener.senders, (std::vector<CCObject *>{&sender, &own}));

    CCNotificationObserver targetless(nullptr, static_cast<SEL_CallFuncO>(&Listener::heard), "n", nullptr);
    targetless.performSelector(&sender); // nothing to call
    EXPECT_EQ(listener.senders.size(), 2u);
}

} // namespace
