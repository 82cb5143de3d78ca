// The keypad dispatcher (handlers, duplicates, changes asked for during a delivery) and the accelerometer
// (one delegate, axes turned by the interface orientation, samples injected by the host).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "keypad_dispatcher/CCKeypadHandler.h"
#include "platform/linux/CCAccelerometer.h"

using namespace tern2d;

namespace {

using Lines = std::vector<std::string>;

// Logs "<name> back" / "<name> menu"; the hook runs test code inside the callback.
class KeyRecorder : public CCObject, public CCKeypadDelegate
{
public:
    KeyRecorder(std::string name, Lines *log) : name(std::move(name)), log(log) {}
    // The key is logged before the hook runs, so lines from a delivery started inside the hook
    // come after this one, as in "a back", "a menu".
    void keyBackClicked() override
    {
        log->push_back(name + " back");
        if (onKey) {
            onKey();
        }
    }
    void keyMenuClicked() override { log->push_back(name + " menu"); }

    std::string name;
    Lines *log;
    std::function<void()> onKey;
};

// A delegate the dispatcher cannot keep alive.
class BareKeyDelegate : public CCKeypadDelegate
{
};

// Each recorder starts with the one reference that SetUp gets from new. A test may add and remove
// it as it likes, but by TearDown the count must be back at 1, which shows that the dispatcher and
// its handlers gave back what they took.
class KeypadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pushed before anything else, so that objects autoreleased during the test go into a pool
        // that TearDown pops.
        CCPoolManager::sharedPoolManager()->push();
        dispatcher = new CCKeypadDispatcher();
        a = new KeyRecorder("a", &log);
        b = new KeyRecorder("b", &log);
        c = new KeyRecorder("c", &log);
    }
    void TearDown() override
    {
        // The dispatcher goes first and the pool second: a handler may be held by either, and both
        // must let go before the counts below mean anything.
        dispatcher->release();
        CCPoolManager::sharedPoolManager()->pop();
        for (KeyRecorder *r : {a, b, c}) {
            EXPECT_EQ(r->retainCount(), 1u) << r->name << " leaked or over-released";
            r->release();
        }
    }
    // Delivers one back key and returns a copy of the lines it caused, including those of nested
    // deliveries. The check is EXPECT because gtest's ASSERT macros need a function that returns
    // void.
    Lines back()
    {
        log.clear();
        EXPECT_TRUE(dispatcher->dispatchKeypadMSG(kTypeBackClicked));
        return log;
    }

    CCKeypadDispatcher *dispatcher = nullptr;
    KeyRecorder *a = nullptr, *b = nullptr, *c = nullptr;
    Lines log;
};

TEST_F(KeypadTest, DelegatesAreKeptAliveAndServedInOrder)
{
    dispatcher->addDelegate(a);
    dispatcher->addDelegate(b);
    // One reference from new in SetUp and one taken by registering.
    EXPECT_EQ(a->retainCount(), 2u) << "the handler holds a reference";
    EXPECT_EQ(back(), (Lines{"a back", "b back"}));

    log.clear();
    EXPECT_TRUE(dispatcher->dispatchKeypadMSG(kTypeMenuClicked));
    EXPECT_EQ(log, (Lines{"a menu", "b menu"}));
    // 7 is no known key event: the result is false even though two delegates are registered.
    EXPECT_FALSE(dispatcher->dispatchKeypadMSG(static_cast<ccKeypadEvent>(7)));

    dispatcher->removeDelegate(a);
    // The pool may still hold the removed handler, and with it the reference to a, so it is
    // emptied before the count is read.
    CCPoolManager::sharedPoolManager()->getCurrentPool()->clear();
    EXPECT_EQ(a->retainCount(), 1u) << "removal drops the reference";
    EXPECT_EQ(back(), (Lines{"b back"}));
}

TEST_F(KeypadTest, AddingTwiceGivesTwoHandlersAndRemovalTakesTheFirst)
{
    dispatcher->addDelegate(a);
    dispatcher->addDelegate(b);
    dispatcher->addDelegate(a);
    EXPECT_EQ(back(), (Lines{"a back", "b back", "a back"}));
    // The handlers are a, b, a. Taking out the first leaves b, a; taking the last would leave a,
    // b, and taking both only b.
    dispatcher->removeDelegate(a);
    EXPECT_EQ(dispatcher->getDelegates()->count(), 2u);
    EXPECT_EQ(back(), (Lines{"b back", "a back"}));
}

TEST_F(KeypadTest, RefusedInputChangesNothing)
{
    // It is no CCObject and so has no reference count to hold. It also lives on the stack and is
    // gone before TearDown releases the dispatcher.
    BareKeyDelegate bare;
    dispatcher->addDelegate(nullptr);
    dispatcher->addDelegate(&bare);
    dispatcher->removeDelegate(nullptr);
    dispatcher->removeDelegate(c); // never added
    EXPECT_EQ(dispatcher->getDelegates()->count(), 0u);
    EXPECT_EQ(CCKeypadHandler::handlerWithDelegate(nullptr), nullptr);
    EXPECT_EQ(CCKeypadHandler::handlerWithDelegate(&bare), nullptr);
}

TEST_F(KeypadTest, ChangesDuringADeliveryWaitUntilItEnds)
{
    dispatcher->addDelegate(a);
    dispatcher->addDelegate(b);
    // a removes b and adds c while the key is delivered: b still hears this key, c does not.
    a->onKey = [&] {
        EXPECT_TRUE(dispatcher->isLocked());
        dispatcher->removeDelegate(b);
        dispatcher->addDelegate(c);
        EXPECT_EQ(dispatcher->getDelegates()->count(), 2u) << "queued, not applied";
    };
    EXPECT_EQ(back(), (Lines{"a back", "b back"}));
    EXPECT_FALSE(dispatcher->isLocked());
    // Without this the second delivery would ask for the same removal and addition again.
    a->onKey = nullptr;
    EXPECT_EQ(back(), (Lines{"a back", "c back"}));
}

TEST_F(KeypadTest, ARemovalDuringADeliveryTakesBackAnEarlierAddition)
{
    dispatcher->addDelegate(a);
    // c is added and removed again within one delivery: it must not stay registered.
    a->onKey = [&] {
        dispatcher->addDelegate(c);
        dispatcher->removeDelegate(c);
    };
    // Only run for the hook's effect; the delivery after it shows the resulting list.
    back();
    a->onKey = nullptr;
    EXPECT_EQ(back(), (Lines{"a back"}));

    // Removed and then added again within one delivery: registered once, at the end.
    dispatcher->addDelegate(b);
    // The list is a, b here. The removal takes the old entry and the addition appends a new one,
    // giving b, a.
    a->onKey = [&] {
        dispatcher->removeDelegate(a);
        dispatcher->addDelegate(a);
    };
    back();
    a->onKey = nullptr;
    EXPECT_EQ(back(), (Lines{"b back", "a back"}));
}

TEST_F(KeypadTest, ANestedDeliveryLeavesTheQueueToTheOuterOne)
{
    dispatcher->addDelegate(a);
    dispatcher->addDelegate(b);
    int depth = 0;
    // The inner delivery sends the menu key, whose callback runs no hook, so the nesting stops
    // there. b is already queued for removal but still hears the inner menu key and then the outer
    // back key. If the inner delivery unlocked the dispatcher or applied the queue, the list would
    // change while the outer one is still walking it, and "b back" would be lost.
    a->onKey = [&] {
        if (depth++ == 0) {
            dispatcher->removeDelegate(b);
            dispatcher->dispatchKeypadMSG(kTypeMenuClicked);
            EXPECT_TRUE(dispatcher->isLocked()) << "still inside the outer delivery";
            EXPECT_EQ(dispatcher->getDelegates()->count(), 2u);
        }
    };
    EXPECT_EQ(back(), (Lines{"a back", "a menu", "b menu", "b back"}));
    a->onKey = nullptr;
    EXPECT_EQ(back(), (Lines{"a back"}));
}

// ---- Accelerometer ---------------------------------------------------------------------------------------

class SampleRecorder : public CCAccelerometerDelegate
{
public:
    // The sample is copied because the object behind the pointer is reused for the next one. The
    // pointer is kept only to compare addresses.
    void didAccelerate(CCAcceleration *acceleration) override
    {
        samples.push_back(*acceleration);
        last = acceleration;
    }
    std::vector<CCAcceleration> samples;
    CCAcceleration *last = nullptr;
};

class AccelerometerTest : public ::testing::Test
{
protected:
    // The orientation is static and outlives this accelerometer, so it is put back for the next
    // test. Clearing the delegate also stops the shared device, which another test expects to find
    // idle.
    void TearDown() override
    {
        accelerometer.setDelegate(nullptr);
        CCAccelerometer::setInterfaceOrientation(kCCInterfaceOrientationPortrait);
    }
    CCAccelerometer accelerometer;
};

TEST_F(AccelerometerTest, AxesTurnWithTheInterfaceOrientation)
{
    // With a reading of (x, y), upside down gives (-y, -x), landscape right (-y, x) and landscape
    // left (y, -x); z and the timestamp pass through. x and y differ in size, so a missing swap
    // shows as clearly as a wrong sign.
    struct Case
    {
        int orientation;
        double x, y;
    };
    // The device reads (0.5, 0.2, -1).
    const Case cases[] = {
        {kCCInterfaceOrientationPortrait, 0.5, 0.2},
        {kCCInterfaceOrientationPortraitUpsideDown, -0.2, -0.5},
        {kCCInterfaceOrientationLandscapeRight, -0.2, 0.5},
        {kCCInterfaceOrientationLandscapeLeft, 0.2, -0.5},
        {0, 0.5, 0.2}, // unknown: as portrait
    };
    SampleRecorder recorder;
    accelerometer.setDelegate(&recorder);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.orientation);
        CCAccelerometer::setInterfaceOrientation(c.orientation);
        CCAccelerometer::injectAcceleration(0.5, 0.2, -1.0, 42.0);
        // Fatal, because back() on an empty vector is undefined.
        ASSERT_FALSE(recorder.samples.empty());
        const CCAcceleration &got = recorder.samples.back();
        EXPECT_DOUBLE_EQ(got.x, c.x);
        EXPECT_DOUBLE_EQ(got.y, c.y);
        EXPECT_DOUBLE_EQ(got.z, -1.0);
        EXPECT_DOUBLE_EQ(got.timestamp, 42.0);
    }
    // One sample for each injection, none doubled or dropped.
    EXPECT_EQ(recorder.samples.size(), 5u);
}

TEST_F(AccelerometerTest, OneDelegateAtATimeAndNullStopsDelivery)
{
    SampleRecorder first, second;
    AccelerometerDispatcher *device = AccelerometerDispatcher::sharedAccelerometerDispatcher();
    EXPECT_FALSE(device->isUpdating());

    accelerometer.setDelegate(&first);
    accelerometer.setDelegate(&second);
    EXPECT_EQ(accelerometer.getDelegate(), &second);
    CCAccelerometer::injectAcceleration(1, 2, 3, 4);
    EXPECT_TRUE(first.samples.empty());
    ASSERT_EQ(second.samples.size(), 1u);

    accelerometer.setDelegate(nullptr);
    EXPECT_FALSE(device->isUpdating());
    CCAccelerometer::injectAcceleration(1, 2, 3, 5);
    EXPECT_EQ(second.samples.size(), 1u) << "dropped without a delegate";

    // The sample stamped 5 was dropped, not saved up: the new delegate gets only the one stamped
    // 6.
    accelerometer.setDelegate(&first);
    CCAccelerometer::injectAcceleration(1, 2, 3, 6);
    ASSERT_EQ(first.samples.size(), 1u);
    EXPECT_DOUBLE_EQ(first.samples[0].timestamp, 6.0);
    // A delegate that wants to keep a sample must therefore copy it.
    EXPECT_EQ(first.last, second.last) << "one sample object, reused";

    accelerometer.setAccelerometerInterval(1.0f / 30);
    EXPECT_FLOAT_EQ(device->getAccelerometerInterval(), 1.0f / 30);
}

TEST(DirectorInputServices, TheDirectorOwnsAKeypadDispatcherAndAnAccelerometer)
{
    CCDirector *director = CCDirector::sharedDirector();
    CCKeypadDispatcher *keypad = director->getKeypadDispatcher();
    CCAccelerometer *accelerometer = director->getAccelerometer();
    ASSERT_NE(keypad, nullptr);
    ASSERT_NE(accelerometer, nullptr);

    // Null is refused; another dispatcher is retained and the old one let go.
    director->setKeypadDispatcher(nullptr);
    director->setAccelerometer(nullptr);
    EXPECT_EQ(director->getKeypadDispatcher(), keypad);
    EXPECT_EQ(director->getAccelerometer(), accelerometer);

    CCKeypadDispatcher *other = new CCKeypadDispatcher();
    director->setKeypadDispatcher(other);
    // One reference is the test's and one the director's. After the release below, the director
    // alone keeps the dispatcher alive.
    EXPECT_EQ(other->retainCount(), 2u);
    other->release();
    EXPECT_EQ(director->getKeypadDispatcher(), other);
    // No release follows, unlike for the dispatcher: the director takes over the accelerometer
    // itself.
    director->setAccelerometer(new CCAccelerometer()); // the old one is deleted: the leak checker would see it otherwise
    EXPECT_NE(director->getAccelerometer(), nullptr);

    // The director is shared by the whole process. One turn of the loop after end() lets the
    // shutdown run, so the replaced services do not reach later tests.
    director->end();
    director->mainLoop();
}

} // namespace
