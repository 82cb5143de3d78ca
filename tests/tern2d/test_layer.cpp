// Layers: input registration tied to the node life cycle, touch modes and priorities, which layer claims
// a touch, forwarding to the script engine, the single accelerometer delegate, and the colour cascade.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCSet.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/linux/CCAccelerometer.h"
#include "support/HeadlessDirector.h"
#include "support/RecordingScriptEngine.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "touch_dispatcher/CCTouchHandler.h"

using namespace tern2d;
using testsupport::ScopedRecordingEngine;

namespace {

using Lines = std::vector<std::string>;

// A layer that logs its one-by-one touch callbacks as "<name> <phase> <id>" and claims the touches whose
// x lies in [claimFrom, claimTo).
class LogLayer : public CCLayer
{
public:
    // The default range [0, 0) is empty, so a layer made without bounds logs touches and claims
    // none. The layer is autoreleased and lives on only while a parent or another owner holds it.
    static LogLayer *create(const std::string &name, Lines *log, float claimFrom = 0, float claimTo = 0)
    {
        LogLayer *layer = new LogLayer();
        layer->init();
        layer->autorelease();
        layer->name = name;
        layer->log = log;
        layer->claimFrom = claimFrom;
        layer->claimTo = claimTo;
        return layer;
    }

    bool ccTouchBegan(CCTouch *touch, CCEvent *) override
    {
        // Logged before the decision, so declined touches show up too and the log gives the order
        // in which layers were asked.
        add("began", touch);
        const float x = touch->getLocationInView().x;
        // The upper bound is excluded, so the neighbouring ranges [10, 20) and [20, 30) never both
        // claim x = 20.
        return x >= claimFrom && x < claimTo;
    }
    // In one-by-one mode the later phases arrive only for touches this layer claimed in
    // ccTouchBegan.
    void ccTouchMoved(CCTouch *touch, CCEvent *) override { add("moved", touch); }
    void ccTouchEnded(CCTouch *touch, CCEvent *) override { add("ended", touch); }

    std::string name;
    // Not owned. It points at the fixture's log, which has to outlive the layer's callbacks.
    Lines *log = nullptr;
    float claimFrom = 0;
    float claimTo = 0;

private:
    void add(const char *phase, CCTouch *touch) { log->push_back(name + " " + phase + " " + std::to_string(touch->getID())); }
};

using testsupport::purgeDirector;

// Each test gets a fresh director, and with it empty dispatchers, plus a scene that it enters and
// exits by hand. No main loop runs, so nothing happens between the calls a test makes.
class LayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        purgeDirector();
        director = CCDirector::sharedDirector();
        // Owned by the director, so the pointer is good only until purgeDirector() runs.
        dispatcher = director->getTouchDispatcher();
        // touches() delivers nothing while dispatching is switched off.
        dispatcher->setDispatchEvents(true);
        root = CCScene::create();
        // The scene is autoreleased. The extra reference keeps it alive if a test drains the pool,
        // and TearDown gives it back.
        root->retain();
    }
    void TearDown() override
    {
        if (root->isRunning()) {
            // A test may end with the scene still running. Exiting takes its layers out of the
            // dispatchers while those still exist, so this comes before the release and the purge.
            root->onExit();
        }
        root->release();
        // Released after the scene has exited, so no registered layer can still be following one
        // of these touches.
        for (CCTouch *touch : touches) {
            touch->release();
        }
        purgeDirector();
    }

    // A touch with the id at view point (x, 0).
    CCTouch *touchAt(int id, float x)
    {
        CCTouch *touch = new CCTouch();
        touch->setTouchInfo(id, x, 0);
        // The vector takes over the reference from new, so callers must not release the touch they
        // get back.
        touches.push_back(touch);
        return touch;
    }
    // Sends one phase of a single touch through the GL view's interface of the director's dispatcher.
    void send(int phase, CCTouch *touch)
    {
        // The set lives for one phase only, while the touch stays the same object across phases.
        // That lets the dispatcher match a move or an end to the layer that claimed the touch.
        CCSet *set = new CCSet();
        set->addObject(touch);
        // The event is null, so callbacks used in these tests must not read it.
        dispatcher->touches(set, nullptr, phase);
        set->release();
    }
    Lines take()
    {
        Lines out;
        // Swapping empties the log, so each expectation sees only the lines added since the
        // previous take().
        out.swap(log);
        return out;
    }

    CCDirector *director = nullptr;
    CCTouchDispatcher *dispatcher = nullptr;
    CCScene *root = nullptr;
    // Holds one reference to each touch made by touchAt(). Its size also serves as the next id in
    // one of the tests.
    std::vector<CCTouch *> touches;
    Lines log;
};

// ---- Registration follows the life cycle ----------------------------------------------------------------

TEST_F(LayerTest, InputIsRegisteredOnlyBetweenEnterAndExit)
{
    CCLayer *layer = CCLayer::create();
    ASSERT_NE(layer, nullptr);
    // A layer is placed by its bottom left corner, yet its anchor stays at the middle, the point
    // about which it scales and rotates.
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(layer->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
    root->addChild(layer);
    CCKeypadDispatcher *keypad = director->getKeypadDispatcher();
    CCAccelerometer *accelerometer = director->getAccelerometer();

    // The parent scene has not been entered, so the layer is not running and the setters only
    // store their flags.
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    layer->setAccelerometerEnabled(true);
    EXPECT_TRUE(layer->isTouchEnabled() && layer->isKeypadEnabled() && layer->isAccelerometerEnabled());
    EXPECT_EQ(dispatcher->findHandler(layer), nullptr) << "not running: only the wish is recorded";
    EXPECT_EQ(keypad->getDelegates()->count(), 0u);
    EXPECT_EQ(accelerometer->getDelegate(), nullptr);

    // Entering the scene enters its children too, and there the layer turns the stored flags into
    // registrations.
    root->onEnter();
    CCTouchHandler *handler = dispatcher->findHandler(layer);
    ASSERT_NE(handler, nullptr);
    EXPECT_NE(dynamic_cast<CCStandardTouchHandler *>(handler), nullptr) << "all at once by default";
    EXPECT_EQ(keypad->getDelegates()->count(), 1u);
    // CCLayer has several base classes, so the cast selects the CCAccelerometerDelegate part, the
    // type in which the accelerometer keeps its delegate.
    EXPECT_EQ(accelerometer->getDelegate(), static_cast<CCAccelerometerDelegate *>(layer));

    // Switching on again changes nothing.
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    // The same handler object shows that the layer was not removed and added again.
    EXPECT_EQ(dispatcher->findHandler(layer), handler);
    EXPECT_EQ(keypad->getDelegates()->count(), 1u);

    root->onExit();
    EXPECT_EQ(dispatcher->findHandler(layer), nullptr);
    EXPECT_EQ(keypad->getDelegates()->count(), 0u);
    EXPECT_EQ(accelerometer->getDelegate(), nullptr);
    EXPECT_TRUE(layer->isTouchEnabled()) << "the wish survives the exit";

    // Switching off while running unregisters at once.
    root->onEnter();
    // The second onEnter registered everything again from the surviving flags, so these calls have
    // something to remove.
    layer->setTouchEnabled(false);
    layer->setKeypadEnabled(false);
    layer->setAccelerometerEnabled(false);
    EXPECT_EQ(dispatcher->findHandler(layer), nullptr);
    EXPECT_EQ(keypad->getDelegates()->count(), 0u);
    EXPECT_EQ(accelerometer->getDelegate(), nullptr);
}

TEST_F(LayerTest, TheScriptEntryOrTheTouchModeDecidesTheRegistration)
{
    // The first fields are what the layer is given; targeted, priority and swallows are what its
    // handler must then report.
    struct Case
    {
        const char *name;
        ccTouchesMode mode;
        int touchPriority;
        bool scriptEntry, multi;
        int entryPriority;
        bool entrySwallows;
        bool targeted;
        int priority;
        // Compared only for targeted handlers, so in the standard rows it has no effect.
        bool swallows;
    };
    // A script entry, when present, outranks the touch mode. In the third row its multi flag gives
    // a standard handler at 0, and -128 and the swallow flag are ignored. In the fourth row the
    // layer is set to all at once with priority 7, but the entry makes it targeted at -5.
    const Case cases[] = {
        {"all at once ignores its priority", kCCTouchesAllAtOnce, 5, false, false, 0, false, false, 0, false},
        {"one by one swallows at its priority", kCCTouchesOneByOne, 7, false, false, 0, false, true, 7, true},
        {"multi-touch entry is standard at 0", kCCTouchesOneByOne, 7, true, true, -128, true, false, 0, false},
        {"single-touch entry uses its own values", kCCTouchesAllAtOnce, 7, true, false, -5, false, true, -5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CCLayer *layer = CCLayer::create();
        layer->setTouchMode(c.mode);
        layer->setTouchPriority(c.touchPriority);
        if (c.scriptEntry) {
            // Registered before the layer enters, because the entry is read when the layer
            // registers with the dispatcher.
            layer->registerScriptTouchHandler(0, c.multi, c.entryPriority, c.entrySwallows);
        }
        layer->setTouchEnabled(true);
        root->addChild(layer);
        // The scene is not running here, so adding the child does not enter it and the test does
        // so itself.
        layer->onEnter();

        CCTouchHandler *handler = dispatcher->findHandler(layer);
        ASSERT_NE(handler, nullptr);
        auto *targeted = dynamic_cast<CCTargetedTouchHandler *>(handler);
        EXPECT_EQ(targeted != nullptr, c.targeted);
        EXPECT_EQ(handler->getPriority(), c.priority);
        if (targeted) {
            EXPECT_EQ(targeted->isSwallowsTouches(), c.swallows);
        }
        // Matches the onEnter above, so the handler is gone before the next case adds its own
        // layer.
        layer->onExit();
        root->removeChild(layer, true);
    }
}

// ---- Which layer claims a touch --------------------------------------------------------------------------

TEST_F(LayerTest, TouchesGoToTheLowestPriorityThenTheLastRegistered)
{
    // parent (0) registers before its children childA (0) and childB (0); front (-10) is asked first.
    LogLayer *parent = LogLayer::create("parent", &log, 0, 1000);
    // The ranges of childA, childB and front do not overlap, but all lie inside parent's [0,
    // 1000). The log therefore shows who was asked first, not merely who could claim.
    LogLayer *childA = LogLayer::create("childA", &log, 20, 30);
    LogLayer *childB = LogLayer::create("childB", &log, 10, 20);
    LogLayer *front = LogLayer::create("front", &log, 0, 10);
    for (LogLayer *layer : {parent, childA, childB, front}) {
        layer->setTouchMode(kCCTouchesOneByOne);
        layer->setTouchEnabled(true);
    }
    // Set before the scene is entered, so front registers once, directly at -10.
    front->setTouchPriority(-10);
    parent->addChild(childA);
    parent->addChild(childB);
    root->addChild(parent);
    root->addChild(front);
    root->onEnter();

    // 5 lies in front's range, 25 in childA's, and 50 only in parent's.
    CCTouch *t0 = touchAt(0, 5), *t1 = touchAt(1, 25), *t2 = touchAt(2, 50);
    send(CCTOUCHBEGAN, t0);
    // Front claims x = 5 and swallows the touch, so no other layer is asked.
    EXPECT_EQ(take(), (Lines{"front began 0"}));
    send(CCTOUCHBEGAN, t1);
    // For x = 25 front [0, 10) and childB [10, 20) decline, then childA [20, 30) claims. Parent
    // would have accepted but is never reached. childB comes before childA because it registered
    // later at the same priority.
    EXPECT_EQ(take(), (Lines{"front began 1", "childB began 1", "childA began 1"}));
    send(CCTOUCHBEGAN, t2);
    EXPECT_EQ(take(), (Lines{"front began 2", "childB began 2", "childA began 2", "parent began 2"}));

    // The rest of each touch goes to its claimer only.
    send(CCTOUCHMOVED, t1);
    send(CCTOUCHENDED, t0);
    send(CCTOUCHENDED, t1);
    send(CCTOUCHENDED, t2);
    // Each layer follows only its own touch, even though three touches are down at once.
    EXPECT_EQ(take(), (Lines{"childA moved 1", "front ended 0", "childA ended 1", "parent ended 2"}));

    // After the exit nobody hears anything.
    root->onExit();
    send(CCTOUCHBEGAN, touchAt(3, 5));
    // x = 5 was front's a moment ago, so the silence comes from the exit and not from the
    // position.
    EXPECT_TRUE(take().empty());
}

TEST_F(LayerTest, OnlyAChangedPriorityOrModeRegistersAgain)
{
    // Both layers have the empty default range, so neither claims and each touch reaches both. The
    // log is then the full order of the handlers.
    LogLayer *a = LogLayer::create("a", &log);
    LogLayer *b = LogLayer::create("b", &log);
    for (LogLayer *layer : {a, b}) {
        layer->setTouchMode(kCCTouchesOneByOne);
        layer->setTouchEnabled(true);
        root->addChild(layer);
    }
    root->onEnter();
    auto order = [&] {
        // The id is the number of touches made so far, so successive calls log 0, 1, 2 and so on.
        // A new touch each time keeps the calls independent.
        send(CCTOUCHBEGAN, touchAt(static_cast<int>(touches.size()), 500));
        return take();
    };
    EXPECT_EQ(order(), (Lines{"b began 0", "a began 0"}));

    // The same values again: no new registration, so b stays ahead of a.
    a->setTouchPriority(0);
    a->setTouchMode(kCCTouchesOneByOne);
    EXPECT_EQ(order(), (Lines{"b began 1", "a began 1"}));

    // A new value removes and re-adds: a then goes first, and again after returning to 0 (registered last).
    a->setTouchPriority(-1);
    // -1 is lower than b's 0, so a is asked first.
    EXPECT_EQ(order(), (Lines{"a began 2", "b began 2"}));
    a->setTouchPriority(0);
    // Both are at 0 again, but a was added last and so stays ahead. Setting the old priority back
    // does not restore the old order.
    EXPECT_EQ(order(), (Lines{"a began 3", "b began 3"}));

    // Back to all at once: a leaves the targeted list.
    a->setTouchMode(kCCTouchesAllAtOnce);
    // LogLayer overrides only the one-by-one callbacks, so a logs nothing once it gets its touches
    // in sets.
    EXPECT_EQ(order(), (Lines{"b began 4"}));
    EXPECT_NE(dynamic_cast<CCStandardTouchHandler *>(dispatcher->findHandler(a)), nullptr);
}

TEST_F(LayerTest, AScriptTouchEntryTakesEffectAtTheNextRegistration)
{
    LogLayer *layer = LogLayer::create("layer", &log);
    // The touch mode stays at its default, all at once, so a targeted handler later in this test
    // can only come from the script entry.
    layer->setTouchEnabled(true);
    root->addChild(layer);
    root->onEnter();
    ASSERT_NE(dynamic_cast<CCStandardTouchHandler *>(dispatcher->findHandler(layer)), nullptr);

    // This only stores the entry. The dispatcher is not told, although the layer is running and
    // registered.
    layer->registerScriptTouchHandler(0, false, -3, true);
    EXPECT_NE(dynamic_cast<CCStandardTouchHandler *>(dispatcher->findHandler(layer)), nullptr)
        << "the old registration stays";

    // Switching off removes the standard handler, and switching on registers again, this time
    // reading the entry.
    layer->setTouchEnabled(false);
    layer->setTouchEnabled(true);
    auto *targeted = dynamic_cast<CCTargetedTouchHandler *>(dispatcher->findHandler(layer));
    ASSERT_NE(targeted, nullptr);
    EXPECT_EQ(targeted->getPriority(), -3);
    EXPECT_TRUE(targeted->isSwallowsTouches());
}

// ---- Script forwarding ----------------------------------------------------------------------------------

TEST_F(LayerTest, TouchEventsReachTheScriptEngineAndItsAnswerClaims)
{
    // The engine has to be in place before the layer is created, because a layer takes its script
    // type when it is constructed.
    ScopedRecordingEngine engine;
    CCLayer *layer = CCLayer::create(); // made with the engine installed: script type 1
    // Names the address in the engine's log. The cast keeps it to the CCLayer pointer that is
    // expected in the recorded calls.
    engine->label(static_cast<CCLayer *>(layer), "layer");
    layer->registerScriptTouchHandler(7, false, 0, true);
    layer->setTouchEnabled(true);
    root->addChild(layer);
    root->onEnter();
    // Drops what the engine recorded while the layer was created and entered, leaving only the
    // touch events to compare.
    engine->clear();

    CCTouch *claimed = touchAt(0, 5), *declined = touchAt(1, 5);
    engine->label(static_cast<CCTouch *>(claimed), "t0");
    engine->label(static_cast<CCTouch *>(declined), "t1");
    // Only one answer is queued. The first began gets 1 and claims the touch, while later calls
    // get 0.
    engine->queueResult("executeLayerTouchEvent", 1);
    send(CCTOUCHBEGAN, claimed);
    send(CCTOUCHBEGAN, declined); // the engine answers 0
    send(CCTOUCHMOVED, claimed);
    // The layer declined this touch, so its move never reaches the engine.
    send(CCTOUCHMOVED, declined);
    send(CCTOUCHENDED, claimed);
    send(CCTOUCHBEGAN, touchAt(2, 5));
    // Labelled after its began was sent, yet the log below shows t2, so names are looked up when
    // the log is read.
    engine->label(static_cast<CCTouch *>(touches.back()), "t2");
    send(CCTOUCHCANCELLED, touches.back());
    // The second argument is the phase: 0 for began, 1 for moved, 2 for ended. The cancel of t2
    // leaves no line because the engine had declined that touch.
    EXPECT_EQ(engine->log("executeLayerTouchEvent"),
              (Lines{"executeLayerTouchEvent(layer, 0, t0)", "executeLayerTouchEvent(layer, 0, t1)",
                     "executeLayerTouchEvent(layer, 1, t0)", "executeLayerTouchEvent(layer, 2, t0)",
                     "executeLayerTouchEvent(layer, 0, t2)"}));
}

TEST_F(LayerTest, MultiTouchEventsReachTheScriptEngineAsSets)
{
    ScopedRecordingEngine engine;
    CCLayer *layer = CCLayer::create();
    engine->label(static_cast<CCLayer *>(layer), "layer");
    // The multi flag gives the layer a standard handler, which has no claiming step, so all four
    // phases arrive whatever the engine answers.
    layer->registerScriptTouchHandler(7, true);
    layer->setTouchEnabled(true);
    root->addChild(layer);
    root->onEnter();
    engine->clear();

    CCTouch *touch = touchAt(0, 5);
    for (int phase : {CCTOUCHBEGAN, CCTOUCHMOVED, CCTOUCHENDED, CCTOUCHCANCELLED}) {
        send(phase, touch);
    }
    const auto calls = engine->callsNamed("executeLayerTouchesEvent");
    // An ASSERT, because the loop below indexes the four calls.
    ASSERT_EQ(calls.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[i].pointerArg(0), static_cast<CCLayer *>(layer));
        // The phases were sent in the order of their codes, so the index is also the expected
        // phase, up to 3 for cancelled.
        EXPECT_EQ(calls[i].intArg(1), i);
    }
}

TEST_F(LayerTest, WithoutAScriptEngineATargetedLayerClaimsEveryTouch)
{
    // Made before any engine: script type 0. A later engine hears nothing from it.
    CCLayer *plain = CCLayer::create();
    ScopedRecordingEngine engine;
    CCLayer *scripted = CCLayer::create(); // script type 1, no touch entry: the engine answers 0
    for (CCLayer *layer : {plain, scripted}) {
        layer->setTouchMode(kCCTouchesOneByOne);
        layer->setTouchEnabled(true);
        root->addChild(layer);
    }
    root->onEnter();

    CCTouch *touch = touchAt(0, 5);
    // The callbacks are called directly, so neither the dispatcher's order nor swallowing can
    // affect the answers.
    EXPECT_FALSE(scripted->ccTouchBegan(touch, nullptr));
    EXPECT_TRUE(plain->ccTouchBegan(touch, nullptr));
    // Removes the calls caused by the scripted layer, so anything recorded from here on would come
    // from plain.
    engine->clear();
    plain->ccTouchMoved(touch, nullptr);
    plain->ccTouchEnded(touch, nullptr);
    plain->keyBackClicked();
    // Null is enough here, because a layer of script type 0 forwards no sample to the engine.
    plain->didAccelerate(nullptr);
    EXPECT_TRUE(engine->calls().empty());
}

TEST_F(LayerTest, KeypadAndAccelerometerEventsReachTheScriptEngine)
{
    ScopedRecordingEngine engine;
    CCLayer *layer = CCLayer::create();
    engine->label(static_cast<CCLayer *>(layer), "layer");
    layer->setKeypadEnabled(true);
    layer->setAccelerometerEnabled(true);
    root->addChild(layer);
    root->onEnter();
    engine->clear();

    // Without a keypad entry the keys are not forwarded.
    director->getKeypadDispatcher()->dispatchKeypadMSG(kTypeBackClicked);
    // Called directly on the layer, while the back key above went through the dispatcher. Neither
    // produces a script call without an entry.
    layer->keyMenuClicked();
    EXPECT_EQ(engine->count("executeLayerKeypadEvent"), 0u);

    // Works at once on a running layer, unlike a touch entry, because it is looked up when a key
    // arrives and not at registration.
    layer->registerScriptKeypadHandler(11);
    director->getKeypadDispatcher()->dispatchKeypadMSG(kTypeBackClicked);
    director->getKeypadDispatcher()->dispatchKeypadMSG(kTypeMenuClicked);
    EXPECT_EQ(engine->log("executeLayerKeypadEvent"),
              (Lines{"executeLayerKeypadEvent(layer, 1)", "executeLayerKeypadEvent(layer, 2)"}));

    // The sample the script engine gets is the accelerometer's, already turned to screen axes.
    layer->registerScriptAccelerateHandler(12);
    // Copied inside the callback, so the checks below do not depend on the sample's pointer
    // staying valid after the call.
    CCAcceleration seen;
    engine->onCall("executeAccelerometerEvent", [&](const testsupport::ScriptCall &call) {
        seen = *static_cast<const CCAcceleration *>(call.pointerArg(1));
        return 0;
    });
    // Delivers one sample through the running layer, which holds the accelerometer since onEnter.
    CCAccelerometer::injectAcceleration(0.25, -0.5, -1.0, 3.5);
    ASSERT_EQ(engine->count("executeAccelerometerEvent"), 1u);
    EXPECT_EQ(engine->callsNamed("executeAccelerometerEvent")[0].pointerArg(0), static_cast<CCLayer *>(layer));
    // The injected numbers have exact binary forms, and they arrive with their signs and order
    // unchanged.
    EXPECT_DOUBLE_EQ(seen.x, 0.25);
    EXPECT_DOUBLE_EQ(seen.y, -0.5);
    EXPECT_DOUBLE_EQ(seen.z, -1.0);
    EXPECT_DOUBLE_EQ(seen.timestamp, 3.5);
}

TEST_F(LayerTest, ScriptEntriesGiveTheirHandlersBack)
{
    ScopedRecordingEngine engine;
    // Entries are autoreleased when made: drain so that the layer holds the only reference.
    auto drain = [] { CCPoolManager::sharedPoolManager()->getCurrentPool()->clear(); };
    // Made with new and not autoreleased, so drain() does not touch it and the release at the end
    // destroys it.
    CCLayer *layer = new CCLayer();
    layer->init();
    layer->registerScriptTouchHandler(21);
    layer->registerScriptKeypadHandler(22);
    layer->registerScriptAccelerateHandler(23);
    // Until the pool is drained it also holds the entries, and replacing one would not yet destroy
    // it or give its handler back.
    drain();
    EXPECT_EQ(layer->getScriptTouchHandlerEntry()->getHandler(), 21);
    EXPECT_FALSE(layer->getScriptTouchHandlerEntry()->isMultiTouches()) << "the binding's defaults";
    EXPECT_EQ(layer->getScriptKeypadHandlerEntry()->getHandler(), 22);
    EXPECT_EQ(layer->getScriptAccelerateHandlerEntry()->getHandler(), 23);

    // Replacing or unregistering gives the old handler back.
    layer->registerScriptTouchHandler(24, true, 3, true);
    // The new entry for 24 is autoreleased as well, so it needs its own drain before the layer's
    // final release can free it.
    drain();
    layer->unregisterScriptKeypadHandler();
    // 21 comes from the replacement and 22 from the unregistering. 23 is absent because its entry
    // is still in use.
    EXPECT_EQ(engine->log("removeScriptHandler"), (Lines{"removeScriptHandler(21)", "removeScriptHandler(22)"}));
    EXPECT_TRUE(layer->getScriptTouchHandlerEntry()->isMultiTouches());
    EXPECT_EQ(layer->getScriptTouchHandlerEntry()->getPriority(), 3);
    EXPECT_EQ(layer->getScriptKeypadHandlerEntry(), nullptr);
    engine->clear();

    // Drops the last reference while the engine is still installed. The touch entry goes first,
    // then the accelerometer entry; 22 was given back earlier and is not repeated.
    layer->release();
    EXPECT_EQ(engine->log("removeScriptHandler"), (Lines{"removeScriptHandler(24)", "removeScriptHandler(23)"}));
}

// ---- The single accelerometer delegate --------------------------------------------------------------------

TEST_F(LayerTest, SwitchingTheAccelerometerOffClearsItOnlyForItsHolder)
{
    CCAccelerometer *accelerometer = director->getAccelerometer();
    CCLayer *a = CCLayer::create();
    CCLayer *b = CCLayer::create();
    root->addChild(a);
    root->addChild(b);
    // With the scene running, each later switch acts on the accelerometer at once.
    root->onEnter();

    a->setAccelerometerEnabled(true);
    EXPECT_EQ(accelerometer->getDelegate(), static_cast<CCAccelerometerDelegate *>(a));
    b->setAccelerometerEnabled(true);
    // There is one delegate slot. b replaces a without a being told, so a's own flag stays on.
    EXPECT_EQ(accelerometer->getDelegate(), static_cast<CCAccelerometerDelegate *>(b)) << "the last one takes it";

    a->setAccelerometerEnabled(false);
    EXPECT_EQ(accelerometer->getDelegate(), static_cast<CCAccelerometerDelegate *>(b)) << "a no longer held it";
    a->setAccelerometerEnabled(true);
    root->removeChild(a, true); // a's exit while it holds the accelerometer
    // The slot stays empty although b is still enabled, because the accelerometer does not go back
    // to an earlier delegate.
    EXPECT_EQ(accelerometer->getDelegate(), nullptr);

    // b's flag is still on, so enabling it again would change nothing. It has to go off first to
    // register anew.
    b->setAccelerometerEnabled(false);
    b->setAccelerometerEnabled(true);
    EXPECT_EQ(accelerometer->getDelegate(), static_cast<CCAccelerometerDelegate *>(b));
}

TEST_F(LayerTest, TheSamplingIntervalPassesOnlyFromARunningEnabledLayer)
{
    AccelerometerDispatcher *device = AccelerometerDispatcher::sharedAccelerometerDispatcher();
    // The device is a shared singleton, so the test sets a known starting value that differs from
    // both intervals used below.
    device->setAccelerometerInterval(0.5f);
    CCLayer *layer = CCLayer::create();
    root->addChild(layer);

    layer->setAccelerometerEnabled(true);
    // Enabled but not running: both conditions are needed, so the call leaves the device alone.
    layer->setAccelerometerInterval(0.1); // not running
    EXPECT_FLOAT_EQ(device->getAccelerometerInterval(), 0.5f);

    root->onEnter();
    layer->setAccelerometerInterval(0.1);
    // The layer takes a double and the device returns a float, so the comparison allows for the
    // narrowing of 0.1.
    EXPECT_FLOAT_EQ(device->getAccelerometerInterval(), 0.1f);

    layer->setAccelerometerEnabled(false);
    layer->setAccelerometerInterval(0.25); // disabled
    // Disabling the layer does not reset the interval, and the 0.25 was dropped, so the last
    // accepted value remains.
    EXPECT_FLOAT_EQ(device->getAccelerometerInterval(), 0.1f);
}

// ---- Colour and opacity cascade ---------------------------------------------------------------------------

TEST_F(LayerTest, CascadedOpacityAndColourMultiplyAndTruncate)
{
    CCLayerRGBA *parent = CCLayerRGBA::create();
    CCLayerRGBA *child = CCLayerRGBA::create();
    ASSERT_TRUE(parent && child);
    EXPECT_EQ(child->getOpacity(), 255);
    EXPECT_FALSE(child->isCascadeOpacityEnabled());
    // Neither layer is in a running scene; the cascade needs only the parent link and the flags.
    parent->addChild(child);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    parent->setOpacity(128);
    parent->setColor(ccc3(128, 255, 0));

    // Without cascading on the child its displayed values are its own.
    child->setOpacity(200);
    // The parent already cascades at 128, but the child's own flag is off, so its 200 is shown
    // unscaled.
    EXPECT_EQ(child->getDisplayedOpacity(), 200);

    // Turning the flag on recomputes nothing until the next set.
    child->setCascadeOpacityEnabled(true);
    child->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    // The value is the same as before, but setting it again makes the child recompute from its
    // parent, now that its flag is on.
    child->setOpacity(200);
    EXPECT_EQ(child->getOpacity(), 200);
    EXPECT_EQ(child->getDisplayedOpacity(), 100) << "200 x 128 / 255 = 100.39, truncated";

    child->setColor(ccc3(200, 100, 255));
    const ccColor3B shown = child->getDisplayedColor();
    // Each channel is scaled by the parent's: 200 x 128 / 255 = 100.39, cut to 100; 100 x 255 /
    // 255 = 100; 255 x 0 / 255 = 0.
    EXPECT_EQ(shown.r, 100);
    EXPECT_EQ(shown.g, 100);
    EXPECT_EQ(shown.b, 0);
    EXPECT_EQ(child->getColor().r, 200) << "the real colour is kept";

    // A change of the parent is pushed down.
    parent->setOpacity(255);
    // 200 x 255 / 255 = 200. The child's stored opacity was never reduced, so no precision is lost
    // when the parent returns to full opacity.
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    child->setOpacityModifyRGB(true);
    // The setter has no effect on this class: the getter still reports false after true was
    // passed.
    EXPECT_FALSE(child->isOpacityModifyRGB());
}

} // namespace
