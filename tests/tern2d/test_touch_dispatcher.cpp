// Touches and the touch dispatcher: claiming, swallowing, priority order, registration changes made
// during a dispatch, refused input, and touch locations through the director's GL conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCSet.h"
#include "platform/linux/CCEGLView.h"
#include "support/HeadlessDirector.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "touch_dispatcher/CCTouchHandler.h"

using namespace tern2d;

namespace {

using Lines = std::vector<std::string>;

// The ids of a set's touches, ascending, as "[0 1]".
std::string idsOf(CCSet *set)
{
    // The set is walked by address, so the ids are collected first and sorted afterwards to make
    // the text independent of where the touches were allocated.
    std::vector<int> ids;
    for (CCSetIterator it = set->begin(); it != set->end(); ++it) {
        CCTouch *touch = dynamic_cast<CCTouch *>(*it);
        // An object that is not a touch shows up as -1, so a mixed set can still be logged and
        // compared; a lone plain CCObject gives "[-1]".
        ids.push_back(touch ? touch->getID() : -1);
    }
    std::sort(ids.begin(), ids.end());
    std::string text = "[";
    for (size_t i = 0; i < ids.size(); ++i) {
        // The separator goes before every id but the first: ids 0 and 1 give "[0 1]", and an empty
        // set gives "[]".
        text += (i ? " " : "") + std::to_string(ids[i]);
    }
    return text + "]";
}

// Logs every callback as "<name> <phase> <touch id or set>". Claims on began when `claims` says so;
// the hooks run test code inside a callback.
class Recorder : public CCObject, public CCTouchDelegate
{
public:
    // The log is borrowed, not owned. Recorders made by one test share the fixture's log, so its
    // lines show the order of callbacks across delegates.
    Recorder(std::string name, Lines *log) : name(std::move(name)), log(log) {}

    bool ccTouchBegan(CCTouch *touch, CCEvent *) override
    {
        // Recorded before the hook runs, so whatever the hook sets off in other delegates is
        // logged after this line.
        record("began", touch);
        if (onBegan) {
            onBegan(touch);
        }
        // The claim is decided only after the hook returns. While onBegan runs, the dispatcher
        // does not yet know whether this handler takes the touch.
        return claims(touch);
    }
    void ccTouchMoved(CCTouch *touch, CCEvent *) override { record("moved", touch); }
    void ccTouchEnded(CCTouch *touch, CCEvent *) override { record("ended", touch); }
    void ccTouchCancelled(CCTouch *touch, CCEvent *) override
    {
        record("cancelled", touch);
        if (onCancelled) {
            onCancelled(touch);
        }
    }

    void ccTouchesBegan(CCSet *touches, CCEvent *) override
    {
        recordSet("touches-began", touches);
        if (onTouchesBegan) {
            onTouchesBegan();
        }
    }
    void ccTouchesMoved(CCSet *touches, CCEvent *) override { recordSet("touches-moved", touches); }
    void ccTouchesEnded(CCSet *touches, CCEvent *) override { recordSet("touches-ended", touches); }
    void ccTouchesCancelled(CCSet *touches, CCEvent *) override { recordSet("touches-cancelled", touches); }

    std::string name;
    Lines *log;
    // Claims everything unless a test replaces it. It is read at callback time, so it can be set
    // after the delegate is registered.
    std::function<bool(CCTouch *)> claims = [](CCTouch *) { return true; };
    std::function<void(CCTouch *)> onBegan;
    std::function<void(CCTouch *)> onCancelled;
    std::function<void()> onTouchesBegan;
    // Set by the touches-* callbacks and not retained, so it may dangle once the dispatch is over.
    // Compare it by address only.
    CCSet *lastSet = nullptr;

private:
    void record(const char *phase, CCTouch *touch)
    {
        log->push_back(name + " " + phase + " " + std::to_string(touch->getID()));
    }
    void recordSet(const char *phase, CCSet *touches)
    {
        lastSet = touches;
        log->push_back(name + " " + phase + " " + idsOf(touches));
    }
};

// Sees every callback of one dying object; set by DyingRecorder.
std::vector<std::string> g_destroyed;

// Lets a test see when the dispatcher drops the last reference to a delegate. The name goes into a
// global because the object itself can no longer be asked.
class DyingRecorder : public Recorder
{
public:
    using Recorder::Recorder;
    ~DyingRecorder() override { g_destroyed.push_back(name); }
};

// A delegate that is not a CCObject, which the dispatcher cannot keep alive.
class BareDelegate : public CCTouchDelegate
{
};

// Each test gets its own dispatcher, an autorelease pool and three touches with ids 0 to 2.
// Recorders made through recorder() are released in TearDown, which also checks that the
// dispatcher left no reference behind on delegates or touches.
class TouchDispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A pool of the test's own catches the autoreleased handlers, so that popping it in
        // TearDown, or drainPool() earlier, gives up their references at a known moment.
        CCPoolManager::sharedPoolManager()->push();
        dispatcher = new CCTouchDispatcher();
        ASSERT_TRUE(dispatcher->init());
        // The touches are made first and numbered later, because the ids depend on the order of
        // the addresses.
        for (int i = 0; i < 3; ++i) {
            touches.push_back(new CCTouch());
        }
        // Sets walk by address: ids in address order make a set's order the order of its ids.
        std::sort(touches.begin(), touches.end(), std::less<CCTouch *>());
        for (int id = 0; id < 3; ++id) {
            // Gives touch 0 the point (0, 0), touch 1 (10, 20) and touch 2 (20, 40).
            touches[id]->setTouchInfo(id, 10.0f * id, 20.0f * id);
        }
        // The list is global and would otherwise carry names over from an earlier test.
        g_destroyed.clear();
    }
    void TearDown() override
    {
        // The order matters: the dispatcher and then the pool give up their handlers, and with
        // them the references to delegates and claimed touches. Only after both is a count of 1,
        // the test's own reference, to be expected below.
        dispatcher->release();
        CCPoolManager::sharedPoolManager()->pop();
        for (Recorder *r : recorders) {
            EXPECT_EQ(1u, r->retainCount()) << r->name << " leaked or over-released";
            r->release();
        }
        for (CCTouch *t : touches) {
            EXPECT_EQ(1u, t->retainCount()) << "touch " << t->getID();
            t->release();
        }
    }

    // Owned by the test (one reference).
    Recorder *recorder(const std::string &name)
    {
        Recorder *r = new Recorder(name, &log);
        recorders.push_back(r);
        return r;
    }
    Recorder *targeted(const std::string &name, int priority, bool swallows)
    {
        Recorder *r = recorder(name);
        // The recorder is returned already registered; tests set its claims and hooks afterwards,
        // which works because they are looked up at each callback.
        dispatcher->addTargetedDelegate(r, priority, swallows);
        return r;
    }
    Recorder *standard(const std::string &name, int priority)
    {
        Recorder *r = recorder(name);
        dispatcher->addStandardDelegate(r, priority);
        return r;
    }

    // Dispatches one phase through the GL view's interface and returns what the delegates logged.
    Lines send(int phase, std::initializer_list<int> ids)
    {
        // A fresh set per call, as a test may compare its address and its count after the
        // dispatch.
        CCSet *set = new CCSet();
        for (int id : ids) {
            set->addObject(touches[id]);
        }
        lastSentCount = -1;
        // Each call returns only its own phase's lines. Code running inside a callback must
        // therefore not call send(), which would wipe the log of the dispatch under way.
        log.clear();
        // Going through the base interface exercises the entry points the view uses, not the
        // dispatcher's general touches() call.
        EGLTouchDelegate *view = dispatcher;
        switch (phase) {
        case CCTOUCHBEGAN:
            view->touchesBegan(set, nullptr);
            break;
        case CCTOUCHMOVED:
            view->touchesMoved(set, nullptr);
            break;
        case CCTOUCHENDED:
            view->touchesEnded(set, nullptr);
            break;
        case CCTOUCHCANCELLED:
            view->touchesCancelled(set, nullptr);
            break;
        }
        lastSent = set;
        // Counted after the dispatch and before the release, so a test can tell whether the
        // dispatcher took touches out of the caller's set.
        lastSentCount = set->count();
        set->release();
        return log;
    }

    // Handlers are autoreleased when made; this lets go of the pool's references.
    void drainPool() { CCPoolManager::sharedPoolManager()->getCurrentPool()->clear(); }

    int claimedBy(Recorder *r)
    {
        // Returns -1 when the delegate has no handler or its handler is not a targeted one, which
        // keeps that apart from 0, a targeted handler holding no touch.
        auto *handler = dynamic_cast<CCTargetedTouchHandler *>(dispatcher->findHandler(r));
        return handler ? handler->getClaimedTouches()->count() : -1;
    }

    CCTouchDispatcher *dispatcher = nullptr;
    std::vector<CCTouch *> touches;
    std::vector<Recorder *> recorders;
    Lines log;
    CCSet *lastSent = nullptr; // dangling after send(); compared by address only
    int lastSentCount = -1;
};

// ---- claiming and swallowing

struct TwoHandlerCase
{
    const char *what;
    bool aSwallows;
    bool aClaims;
    Lines began;
    Lines moved;
};

TEST_F(TouchDispatcherTest, ClaimingAndSwallowingBetweenTwoTargetedHandlers)
{
    // A always has priority -128 and B 0, so A is asked first. Only A's two flags vary.
    const TwoHandlerCase cases[] = {
        {"A claims and swallows: B never sees the touch", true, true, {"A began 0"}, {"A moved 0"}},
        {"A declines: B is asked and alone gets the moves", true, false, {"A began 0", "B began 0"}, {"B moved 0"}},
        {"A claims without swallowing: both get every phase", false, true, {"A began 0", "B began 0"},
         {"A moved 0", "B moved 0"}},
    };
    for (const TwoHandlerCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The recorders of earlier cases stay in the list until TearDown, so they must be
        // unregistered here or they would log into this case too. Their handlers' claims on touch
        // 0 go with them.
        dispatcher->removeAllDelegates();
        Recorder *a = targeted("A", -128, c.aSwallows);
        a->claims = [&c](CCTouch *) { return c.aClaims; };
        targeted("B", 0, true);

        EXPECT_EQ(c.began, send(CCTOUCHBEGAN, {0}));
        // The touch is not ended here; the moves alone show who holds it after the began.
        EXPECT_EQ(c.moved, send(CCTOUCHMOVED, {0}));
    }
}

TEST_F(TouchDispatcherTest, OnlyTheClaimedTouchReachesAHandlerUntilItEndsOrIsCancelled)
{
    Recorder *a = targeted("A", 0, false);
    // A takes touches 0 and 2 and declines 1.
    a->claims = [](CCTouch *t) { return t->getID() != 1; };

    send(CCTOUCHBEGAN, {0, 1, 2});
    EXPECT_EQ(2, claimedBy(a));
    EXPECT_EQ((Lines{"A moved 0", "A moved 2"}), [&] {
        Lines l = send(CCTOUCHMOVED, {0, 1, 2});
        // Sorted so that the check concerns which touches arrive, not in which order.
        std::sort(l.begin(), l.end());
        return l;
    }());

    // Touch 1 was declined at its began, so its end is not delivered although it is in the same
    // set.
    EXPECT_EQ((Lines{"A ended 0"}), send(CCTOUCHENDED, {0, 1}));
    EXPECT_EQ((Lines{"A cancelled 2"}), send(CCTOUCHCANCELLED, {2}));
    EXPECT_EQ(0, claimedBy(a));
    // Once ended, the touch is no longer the handler's.
    EXPECT_EQ(Lines{}, send(CCTOUCHMOVED, {0}));
    // A cancel drops the claim just as an end does: touch 2 was cancelled above, so its later end
    // reaches nobody.
    EXPECT_EQ(Lines{}, send(CCTOUCHENDED, {2}));
}

TEST_F(TouchDispatcherTest, StandardHandlersGetWhatNoSwallowingHandlerTook)
{
    Recorder *a = targeted("A", 0, true);
    // A takes only touch 0, and as it swallows, touch 1 is all that is left for the standard
    // handler.
    a->claims = [](CCTouch *t) { return t->getID() == 0; };
    // A lower priority does not put a standard handler before the targeted ones.
    standard("S", -1000);

    EXPECT_EQ((Lines{"A began 0", "A began 1", "S touches-began [1]"}), send(CCTOUCHBEGAN, {0, 1}));
    EXPECT_EQ(2, lastSentCount) << "the given set is never changed";
    // The split made at the began holds for later phases: touch 0 is A's by its claim and is taken
    // out again before S is called.
    EXPECT_EQ((Lines{"A moved 0", "S touches-moved [1]"}), send(CCTOUCHMOVED, {0, 1}));
    // Every touch swallowed: the standard handler is not called at all.
    EXPECT_EQ((Lines{"A ended 0"}), send(CCTOUCHENDED, {0}));
}

TEST_F(TouchDispatcherTest, NonSwallowingClaimStillReachesStandardHandlers)
{
    targeted("A", 0, false);
    standard("S", 0);
    // A claims both touches, yet S gets the full set: only a claim by a swallowing handler removes
    // a touch.
    EXPECT_EQ((Lines{"A began 0", "A began 1", "S touches-began [0 1]"}), send(CCTOUCHBEGAN, {0, 1}));
}

TEST_F(TouchDispatcherTest, SetIsCopiedOnlyWhenBothKindsAreRegistered)
{
    Recorder *s = standard("S", 0);
    send(CCTOUCHBEGAN, {0, 1});
    // Both pointers are only compared, never followed, as the set has been released by now.
    EXPECT_EQ(lastSent, s->lastSet) << "no targeted handlers: the given set itself";

    Recorder *a = targeted("A", 0, true);
    send(CCTOUCHMOVED, {0, 1}); // nothing claimed yet: every touch goes on to S
    // The addresses are sure to differ for a copy, because send() keeps the given set alive for
    // the whole dispatch.
    EXPECT_NE(lastSent, s->lastSet) << "both kinds: a copy that swallowing may shrink";

    // With S gone only the targeted list is left, which is the other case where no copy is needed.
    dispatcher->removeDelegate(s);
    send(CCTOUCHBEGAN, {0, 1});
    EXPECT_EQ(2, claimedBy(a));
    EXPECT_EQ(2, lastSentCount) << "swallowing without standard handlers leaves the set alone";
}

// ---- a touch cancelled during its own began

TEST_F(TouchDispatcherTest, ATouchCancelledDuringItsOwnBeganIsCancelledOnceForEachHandlerThatTookItAfterTheBegan)
{
    struct Case
    {
        const char *what;
        bool byA, byS1; // whose began cancels touch 0, with the touches down before
        bool aSwallows, aClaims;
        bool pRecancels; // P's cancel of touch 0 cancels touches 0 and 1 again
        std::initializer_list<int> downBefore;
        std::initializer_list<int> ids;
        Lines heard;
    };
    // Each case lists what the handlers hear in order. P (priority -1) is asked before A (0) and B
    // (1), then S0, S1 and S2 follow. A cancel of a touch whose began is still being delivered is
    // held back until that began has reached everyone it should.
    const Case cases[] = {
        {"A claims and swallows it", true, false, true, true, false, {}, {0},
         {"P began 0", "A began 0", "P cancelled 0", "A cancelled 0"}},
        {"A declines it: it goes on to the others, who hear the cancel after it", true, false, true, false, false, {},
         {0},
         {"P began 0", "A began 0", "B began 0", "S0 touches-began [0]", "S1 touches-began [0]",
          "S2 touches-began [0]", "P cancelled 0", "B cancelled 0", "S0 touches-cancelled [0]",
          "S1 touches-cancelled [0]", "S2 touches-cancelled [0]"}},
        {"A claims it without swallowing", true, false, false, true, false, {}, {0},
         {"P began 0", "A began 0", "B began 0", "S0 touches-began [0]", "S1 touches-began [0]",
          "S2 touches-began [0]", "P cancelled 0", "A cancelled 0", "B cancelled 0", "S0 touches-cancelled [0]",
          "S1 touches-cancelled [0]", "S2 touches-cancelled [0]"}},
        {"a standard handler: the one after it still hears the began, the other touch goes on", false, true, false,
         true, false, {}, {0, 1},
         {"P began 0", "A began 0", "B began 0", "P began 1", "A began 1", "B began 1", "S0 touches-began [0 1]",
          "S1 touches-began [0 1]", "S2 touches-began [0 1]", "P cancelled 0", "A cancelled 0", "B cancelled 0",
          "S0 touches-cancelled [0]", "S1 touches-cancelled [0]", "S2 touches-cancelled [0]"}},
        {"cancelled by A and again by S1: once each", true, true, false, true, false, {}, {0},
         {"P began 0", "A began 0", "B began 0", "S0 touches-began [0]", "S1 touches-began [0]",
          "S2 touches-began [0]", "P cancelled 0", "A cancelled 0", "B cancelled 0", "S0 touches-cancelled [0]",
          "S1 touches-cancelled [0]", "S2 touches-cancelled [0]"}},
        {"a touch down before is cancelled there and then, the one beginning after its began", true, false, true,
         true, false, {1}, {0},
         {"P began 0", "A began 0", "P cancelled 1", "A cancelled 1", "P cancelled 0", "A cancelled 0"}},
        {"cancelled again as its cancel is delivered: once each, the other touch of that began there and then",
         true, false, false, true, true, {}, {0, 1},
         {"P began 0", "A began 0", "B began 0", "P began 1", "A began 1", "B began 1", "S0 touches-began [0 1]",
          "S1 touches-began [0 1]", "S2 touches-began [0 1]", "P cancelled 0", "P cancelled 1", "A cancelled 1",
          "B cancelled 1", "S0 touches-cancelled [1]", "S1 touches-cancelled [1]", "S2 touches-cancelled [1]",
          "A cancelled 0", "B cancelled 0", "S0 touches-cancelled [0]", "S1 touches-cancelled [0]",
          "S2 touches-cancelled [0]"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dispatcher->removeAllDelegates();
        // P comes before A and never swallows, so it has already claimed touch 0 when A's began
        // cancels it and must hear that cancel.
        Recorder *p = targeted("P", -1, false);
        Recorder *a = targeted("A", 0, c.aSwallows);
        a->claims = [&c](CCTouch *) { return c.aClaims; };
        // B comes after A and shows whether the touch went on: it hears nothing of touch 0 when A
        // claims and swallows it.
        targeted("B", 1, false);
        standard("S0", 0);
        Recorder *s1 = standard("S1", 1);
        standard("S2", 2);
        // Sent before the hooks are set, so this began cancels nothing. With an empty list it
        // reaches nobody, and the log is cleared again by the send() under test.
        send(CCTOUCHBEGAN, c.downBefore);
        // As the GL view cancels them when the handler shows an alert from its began: inside that began.
        const auto cancel = [this, &c] {
            CCSet *set = new CCSet();
            set->addObject(touches[0]);
            for (int id : c.downBefore) {
                set->addObject(touches[id]);
            }
            // Calls the dispatcher directly, since send() would clear the log in the middle of the
            // outer began.
            dispatcher->touchesCancelled(set, nullptr);
            set->release();
        };
        if (c.byA) {
            a->onBegan = [&](CCTouch *touch) {
                // Only touch 0 sets off the cancel; without the check, A's began for touch 1 would
                // cancel touch 0 a second time.
                if (touch->getID() == 0) {
                    cancel();
                }
            };
        }
        if (c.byS1) {
            // No id check is needed here: a standard handler is called once for the whole set, not
            // once per touch.
            s1->onTouchesBegan = cancel;
        }
        if (c.pRecancels) {
            p->onCancelled = [this](CCTouch *touch) {
                // Keeps the nesting finite. Cancelling touch 1 calls this hook again with id 1,
                // which does nothing more.
                if (touch->getID() == 0) {
                    CCSet *set = new CCSet();
                    set->addObject(touches[0]);
                    set->addObject(touches[1]);
                    // Touch 0 is already being cancelled and is not delivered anew. Touch 1 is
                    // delivered to everyone at once, inside P's callback, before the cancel of
                    // touch 0 goes on to A.
                    dispatcher->touchesCancelled(set, nullptr);
                    set->release();
                }
            };
        }

        EXPECT_EQ(c.heard, send(CCTOUCHBEGAN, c.ids));
        // The touches of this began minus the cancelled ones: 2 - 1 = 1 when S1 cancels touch 0 of
        // two, 2 - 2 = 0 when P's hook cancels touch 1 as well, and 1 - 1 = 0 where only touch 0
        // began.
        const int stillDown = static_cast<int>(c.ids.size()) - (c.pRecancels ? 2 : 1);
        EXPECT_EQ(stillDown, claimedBy(p)) << "P still holds a cancelled touch";
        // A handler that declined the touch holds no claim in any case, so 0 is expected there.
        EXPECT_EQ(c.aClaims ? stillDown : 0, claimedBy(a));
        // The touch still down goes on to its end.
        if (stillDown > 0) {
            // Reached only by the case of two touches where S1 cancels touch 0. Touch 1 must still
            // have its claims and end normally for all six delegates.
            EXPECT_EQ((Lines{"P ended 1", "A ended 1", "B ended 1", "S0 touches-ended [1]", "S1 touches-ended [1]",
                             "S2 touches-ended [1]"}),
                      send(CCTOUCHENDED, {1}));
        }
    }
}

// ---- priorities

TEST_F(TouchDispatcherTest, LowerPriorityFirstAndTheNewestOfEqualsFirst)
{
    struct Entry
    {
        const char *name;
        int priority;
    };
    // By priority this gives -5: E, B; 0: F, C, A; 10: D. Within one priority the order is the
    // reverse of the order of adding.
    const Entry added[] = {{"A", 0}, {"B", -5}, {"C", 0}, {"D", 10}, {"E", -5}, {"F", 0}};
    for (const Entry &e : added) {
        targeted(e.name, e.priority, false);
        // The same priorities in the standard list show that each list is ordered on its own and
        // that the targeted one is served first throughout.
        standard(std::string(e.name) + "s", e.priority);
    }
    EXPECT_EQ((Lines{"E began 0", "B began 0", "F began 0", "C began 0", "A began 0", "D began 0",
                     "Es touches-began [0]", "Bs touches-began [0]", "Fs touches-began [0]",
                     "Cs touches-began [0]", "As touches-began [0]", "Ds touches-began [0]"}),
              send(CCTOUCHBEGAN, {0}));
}

TEST_F(TouchDispatcherTest, SetPriorityReordersAndIgnoresUnknownDelegates)
{
    Recorder *a = targeted("A", 0, false);
    targeted("B", 5, false);
    Recorder *c = targeted("C", 10, false);
    Recorder *s = standard("S", 0);
    standard("T", 5);

    dispatcher->setPriority(20, a);
    dispatcher->setPriority(-1, c);
    dispatcher->setPriority(7, s);
    // Neither an unregistered delegate nor null may disturb the lists or be added by this call.
    dispatcher->setPriority(-50, recorder("unknown"));
    dispatcher->setPriority(-50, nullptr);

    // The targeted priorities are now C -1, B 5 and A 20; the standard ones T 5 and S 7.
    EXPECT_EQ((Lines{"C began 0", "B began 0", "A began 0", "T touches-began [0]", "S touches-began [0]"}),
              send(CCTOUCHBEGAN, {0}));
    EXPECT_EQ(20, dispatcher->findHandler(a)->getPriority());
}

TEST_F(TouchDispatcherTest, PriorityRunsAcrossSeveralTouchesOneTouchAtATime)
{
    Recorder *a = targeted("A", 1, true);
    // A declines touches 0 and 2, which then go on to B, and swallows touch 1, for which B is not
    // asked.
    a->claims = [](CCTouch *t) { return t->getID() == 1; };
    targeted("B", 2, true);
    // Each touch walks the handlers before the next touch starts.
    EXPECT_EQ((Lines{"A began 0", "B began 0", "A began 1", "A began 2", "B began 2"}),
              send(CCTOUCHBEGAN, {0, 1, 2}));
}

// ---- registration changes during a dispatch

TEST_F(TouchDispatcherTest, RemovingItselfDuringADispatchTakesEffectAfterIt)
{
    Recorder *a = targeted("A", 0, false);
    targeted("B", 1, false);
    // Runs for both touches, so the second call asks for a removal that is already pending, which
    // must change nothing.
    a->onBegan = [&](CCTouch *) { dispatcher->removeDelegate(a); };

    // A is still asked for touch 1 after its removal was requested: the list stays as it was until
    // the whole dispatch is over.
    EXPECT_EQ((Lines{"A began 0", "B began 0", "A began 1", "B began 1"}), send(CCTOUCHBEGAN, {0, 1}));
    EXPECT_EQ(nullptr, dispatcher->findHandler(a));
    // The pool still holds the autoreleased handler, and that handler holds A. Without this the
    // count below would include that reference.
    drainPool();
    EXPECT_EQ(1u, a->retainCount());
    // B's claim from the began is untouched by the removal of its neighbour.
    EXPECT_EQ((Lines{"B moved 0"}), send(CCTOUCHMOVED, {0}));
}

TEST_F(TouchDispatcherTest, ReAddingAfterRemovalInTheSameDispatchKeepsTheOldRegistration)
{
    Recorder *a = targeted("A", 0, true);
    a->onBegan = [&](CCTouch *) {
        dispatcher->removeDelegate(a);
        // Adding a delegate whose removal is pending only withdraws the removal. The new kind and
        // the priority 99 are dropped, as the checks below show.
        dispatcher->addStandardDelegate(a, 99);
    };
    send(CCTOUCHBEGAN, {0});

    auto *handler = dynamic_cast<CCTargetedTouchHandler *>(dispatcher->findHandler(a));
    ASSERT_NE(nullptr, handler) << "the removal was cancelled";
    EXPECT_EQ(0, handler->getPriority());
    EXPECT_TRUE(handler->isSwallowsTouches());
    EXPECT_EQ(nullptr, dispatcher->findHandler(nullptr));
    // Otherwise the next began would remove and re-add A once more.
    a->onBegan = nullptr;
    EXPECT_EQ((Lines{"A began 1"}), send(CCTOUCHBEGAN, {1})) << "nothing was added to the standard list";
}

TEST_F(TouchDispatcherTest, AddedDuringADispatchIsServedFromTheNextOne)
{
    Recorder *a = targeted("A", 0, false);
    Recorder *b = recorder("B");
    Recorder *s = recorder("S");
    a->onBegan = [&](CCTouch *) {
        // Priority -10 would put B before A, so the second began also shows that a queued add is
        // sorted in and not merely appended.
        dispatcher->addTargetedDelegate(b, -10, false);
        dispatcher->addStandardDelegate(s, 0);
    };

    EXPECT_EQ((Lines{"A began 0"}), send(CCTOUCHBEGAN, {0}));
    a->onBegan = nullptr;
    // A and B claim without swallowing, so touch 1 also reaches S.
    EXPECT_EQ((Lines{"B began 1", "A began 1", "S touches-began [1]"}), send(CCTOUCHBEGAN, {1}));
}

TEST_F(TouchDispatcherTest, AddedAndRemovedInTheSameDispatchIsNeverAdded)
{
    Recorder *a = targeted("A", 0, false);
    Recorder *b = recorder("B");
    a->onBegan = [&](CCTouch *) {
        dispatcher->addTargetedDelegate(b, 0, false);
        // B has no registration yet, only a queued add, and the removal has to find and drop that.
        dispatcher->removeDelegate(b);
    };
    send(CCTOUCHBEGAN, {0});
    EXPECT_EQ(nullptr, dispatcher->findHandler(b));
    drainPool();
    // Handlers are made when the add is requested, so even one that was never registered must give
    // back its reference to B.
    EXPECT_EQ(1u, b->retainCount()) << "the queued handler let go of B";
}

TEST_F(TouchDispatcherTest, LastRequestWinsWhenTheQueuedChangeWasMoot)
{
    // A registered delegate re-added and then removed in one dispatch ends up removed; an unregistered
    // one removed and then added ends up added.
    Recorder *a = targeted("A", 0, false);
    Recorder *b = recorder("B");
    a->onBegan = [&](CCTouch *) {
        // A is already registered, so this add has nothing to do and leaves no trace that could
        // outlive the removal after it.
        dispatcher->addTargetedDelegate(a, 5, false);
        dispatcher->removeDelegate(a);
        // B is not registered, so this removal is moot and must not cancel the add that follows.
        dispatcher->removeDelegate(b);
        dispatcher->addTargetedDelegate(b, 3, false);
    };
    send(CCTOUCHBEGAN, {0});
    EXPECT_EQ(nullptr, dispatcher->findHandler(a));
    ASSERT_NE(nullptr, dispatcher->findHandler(b));
    EXPECT_EQ(3, dispatcher->findHandler(b)->getPriority());
}

TEST_F(TouchDispatcherTest, RemoveAllDuringADispatchLetsItFinishAndWinsOverQueuedAdds)
{
    Recorder *a = targeted("A", 0, false);
    targeted("B", 1, false);
    standard("S", 0);
    Recorder *c = recorder("C");
    a->onBegan = [&](CCTouch *) {
        dispatcher->removeAllDelegates();
        // Requested after the removal of all, yet dropped with everything else when the dispatch
        // ends.
        dispatcher->addTargetedDelegate(c, 0, false);
    };

    EXPECT_EQ((Lines{"A began 0", "B began 0", "S touches-began [0]"}), send(CCTOUCHBEGAN, {0}));
    // The list also holds C, so this checks the queued delegate along with the three registered
    // ones.
    for (Recorder *r : recorders) {
        EXPECT_EQ(nullptr, dispatcher->findHandler(r)) << r->name;
    }
    EXPECT_EQ(Lines{}, send(CCTOUCHBEGAN, {1}));

    // Outside a dispatch it empties both lists at once.
    targeted("D", 0, false);
    standard("E", 0);
    dispatcher->removeAllDelegates();
    EXPECT_EQ(Lines{}, send(CCTOUCHBEGAN, {2}));
}

TEST_F(TouchDispatcherTest, DelegateOwnedOnlyByTheDispatcherDiesAfterTheDispatch)
{
    // Made without recorder(), because TearDown reads and releases the recorders in its list and
    // this one is gone by then.
    DyingRecorder *d = new DyingRecorder("D", &log);
    dispatcher->addTargetedDelegate(d, 0, false);
    // Gives up the creating reference; from here on D lives only through its handler.
    d->release();
    targeted("B", 1, false);
    drainPool(); // the handler's reference is now the only one
    d->onBegan = [this, d](CCTouch *) {
        // The running hook is a member of D itself. If the removal took effect at once, D would be
        // destroyed while its own code is still executing.
        dispatcher->removeDelegate(d);
        EXPECT_TRUE(g_destroyed.empty()) << "still alive inside its own callback";
    };

    EXPECT_EQ((Lines{"D began 0", "B began 0"}), send(CCTOUCHBEGAN, {0}));
    // D is destroyed by the end of the dispatch, when the queued removal is carried out and its
    // handler is released.
    EXPECT_EQ(Lines{"D"}, g_destroyed);
}

TEST_F(TouchDispatcherTest, NestedDispatchLeavesQueuedChangesToTheOuterOne)
{
    Recorder *a = targeted("A", 0, false);
    targeted("B", 1, false);
    a->onBegan = [&](CCTouch *touch) {
        dispatcher->removeDelegate(a);
        CCSet *again = new CCSet();
        again->addObject(touch);
        // A has not yet returned from its began and B has not been asked, so nobody holds the
        // touch and this move logs nothing. What matters is that the end of this inner dispatch
        // does not carry out A's removal while the outer one is still walking the list.
        dispatcher->touchesMoved(again, nullptr);
        again->release();
    };

    EXPECT_EQ((Lines{"A began 0", "B began 0"}), send(CCTOUCHBEGAN, {0}))
        << "B is still asked although a nested dispatch ended inside A's callback";
    EXPECT_EQ(nullptr, dispatcher->findHandler(a));
}

// ---- switching dispatch off

TEST_F(TouchDispatcherTest, DispatchSwitchedOffDeliversNothingAndKeepsClaims)
{
    Recorder *a = targeted("A", 0, true);
    standard("S", 0);
    send(CCTOUCHBEGAN, {0});
    ASSERT_EQ(1, claimedBy(a));

    dispatcher->setDispatchEvents(false);
    EXPECT_FALSE(dispatcher->isDispatchEvents());
    for (int phase : {CCTOUCHBEGAN, CCTOUCHMOVED, CCTOUCHENDED, CCTOUCHCANCELLED}) {
        EXPECT_EQ(Lines{}, send(phase, {0, 1})) << "phase " << phase;
    }
    // The ended and cancelled phases sent while switched off did not touch the claim on touch 0.
    EXPECT_EQ(1, claimedBy(a));

    dispatcher->setDispatchEvents(true);
    // After switching on again, A still owns touch 0 and swallows its end. Touch 1 has no claim,
    // so only S hears of it.
    EXPECT_EQ((Lines{"A ended 0", "S touches-ended [1]"}), send(CCTOUCHENDED, {0, 1}));
}

// ---- refused and odd input

TEST_F(TouchDispatcherTest, NullAndForeignDelegatesAreRefused)
{
    dispatcher->addTargetedDelegate(nullptr, 0, true);
    dispatcher->addStandardDelegate(nullptr, 0);
    dispatcher->removeDelegate(nullptr);
    // On the stack and without a reference count, so no handler may ever hold it.
    BareDelegate bare;
    dispatcher->addTargetedDelegate(&bare, 0, true);
    dispatcher->addStandardDelegate(&bare, 0);
    EXPECT_EQ(nullptr, dispatcher->findHandler(&bare));
    // The factories refuse by returning null, both for a null delegate and for one that is not a
    // CCObject.
    EXPECT_EQ(nullptr, CCTargetedTouchHandler::handlerWithDelegate(nullptr, 0, false));
    EXPECT_EQ(nullptr, CCStandardTouchHandler::handlerWithDelegate(&bare, 0));

    standard("S", 0);
    EXPECT_EQ((Lines{"S touches-began [0]"}), send(CCTOUCHBEGAN, {0}));
    // Removing a delegate that was never added leaves the registered one in place, as the next
    // move shows.
    dispatcher->removeDelegate(recorder("unknown"));
    EXPECT_EQ((Lines{"S touches-moved [0]"}), send(CCTOUCHMOVED, {0}));
}

TEST_F(TouchDispatcherTest, SameDelegateTwiceInOneListIsIgnoredButBothListsMayHoldIt)
{
    Recorder *a = targeted("A", 0, false);
    dispatcher->addTargetedDelegate(a, -10, true);
    // The first registration stands: neither the priority -10 nor the swallowing of the second
    // call is taken over.
    EXPECT_EQ(0, dispatcher->findHandler(a)->getPriority());
    EXPECT_FALSE(static_cast<CCTargetedTouchHandler *>(dispatcher->findHandler(a))->isSwallowsTouches());

    dispatcher->addStandardDelegate(a, 0);
    dispatcher->addStandardDelegate(a, 0);
    // One line of each kind shows that the repeated standard add was ignored too. A does not
    // swallow, so its own claim leaves the touch for its standard registration.
    EXPECT_EQ((Lines{"A began 0", "A touches-began [0]"}), send(CCTOUCHBEGAN, {0}));

    // One removal takes it out of both lists.
    dispatcher->removeDelegate(a);
    EXPECT_EQ(nullptr, dispatcher->findHandler(a));
    EXPECT_EQ(Lines{}, send(CCTOUCHBEGAN, {1}));
}

TEST_F(TouchDispatcherTest, TouchesThatWereNeverBegunAreSkippedByTargetedHandlers)
{
    // A swallows, but without a began it holds no claim, so nothing is taken away from S in the
    // phases below.
    targeted("A", 0, true);
    standard("S", 0);
    // Standard handlers keep no claims: they see every touch of the phase.
    EXPECT_EQ((Lines{"S touches-moved [1]"}), send(CCTOUCHMOVED, {1}));
    EXPECT_EQ((Lines{"S touches-ended [1]"}), send(CCTOUCHENDED, {1}));
    EXPECT_EQ((Lines{"S touches-cancelled [2]"}), send(CCTOUCHCANCELLED, {2}));
}

TEST_F(TouchDispatcherTest, EmptyNullAndMalformedSetsAreHarmless)
{
    targeted("A", 0, false);
    standard("S", 0);
    EXPECT_EQ(Lines{}, send(CCTOUCHENDED, {})) << "an empty set reaches nobody";
    // A null set must return without reaching a delegate, through the view's entry point as well
    // as through touches().
    dispatcher->touchesBegan(nullptr, nullptr);
    dispatcher->touches(nullptr, nullptr, CCTOUCHBEGAN);

    CCSet *set = new CCSet();
    set->addObject(touches[0]);
    log.clear();
    // Called directly, because the switch in send() has no case for this value and would not
    // dispatch at all.
    dispatcher->touches(set, nullptr, 4);
    EXPECT_EQ(Lines{}, log) << "phase out of range";

    // An object that is not a touch is offered to no targeted handler; standard handlers get the set as
    // it came.
    CCObject *stranger = new CCObject();
    CCSet *mixed = new CCSet();
    mixed->addObject(stranger);
    dispatcher->touches(mixed, nullptr, CCTOUCHBEGAN);
    // The -1 is how idsOf() writes an object that is no touch. A logs nothing, although it would
    // claim any touch offered.
    EXPECT_EQ((Lines{"S touches-began [-1]"}), log);
    mixed->release();
    stranger->release();
    set->release();
}

TEST_F(TouchDispatcherTest, HandlersHoldTheirDelegateAndAnEmptyClaimedSet)
{
    Recorder *r = recorder("R");
    {
        // Made with new instead of the factory, so no pool reference blurs the counts: the test's
        // reference and the handler's make exactly 2.
        CCTargetedTouchHandler *h = new CCTargetedTouchHandler();
        ASSERT_TRUE(h->initWithDelegate(r, 3, true));
        EXPECT_EQ(2u, r->retainCount());
        EXPECT_EQ(r, h->getDelegate());
        EXPECT_EQ(3, h->getPriority());
        EXPECT_EQ(0, h->getClaimedTouches()->count());
        h->release();
    }
    EXPECT_EQ(1u, r->retainCount());

    // The two-argument init still gives a targeted handler its claimed set.
    CCTouchHandler *plain = new CCTargetedTouchHandler();
    // Called through the base type with no swallow flag, as code that knows only CCTouchHandler
    // would.
    ASSERT_TRUE(plain->initWithDelegate(r, 0));
    EXPECT_NE(nullptr, static_cast<CCTargetedTouchHandler *>(plain)->getClaimedTouches());
    plain->release();
    EXPECT_EQ(1u, r->retainCount());
}

// ---- touch locations through the director

// Exposes the start point, which only the touch itself keeps.
class InspectableTouch : public CCTouch
{
public:
    // The members are reachable from a derived class only, hence this subclass instead of a plain
    // CCTouch.
    bool startCaptured() const { return m_startPointCaptured; }
    CCPoint startPoint() const { return m_startPoint; }
};

void expectNear(const CCPoint &expected, const CCPoint &actual, const char *what, float tolerance = 1e-3f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
}

// A 96 x 64 window: a view point (x, y) is the GL point (x, 64 - y).
class TouchLocationTest : public testsupport::HeadlessDirectorTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {96, 64}; }

    void SetUp() override
    {
        // The base sets up the director, so the view can be fetched only after it.
        HeadlessDirectorTest::SetUp();
        view = director->getOpenGLView();
    }

    CCEGLView *view = nullptr;
};

TEST_F(TouchLocationTest, LocationsAreViewPointsTurnedIntoGLPointsUnderEitherProjection)
{
    for (ccDirectorProjection projection : {kCCDirectorProjection2D, kCCDirectorProjection3D}) {
        SCOPED_TRACE(projection == kCCDirectorProjection2D ? "2D" : "3D");
        // The perspective inverse in single precision is a few hundredths of a point off.
        const float tol = projection == kCCDirectorProjection2D ? 1e-3f : 0.1f;
        director->setProjection(projection);
        InspectableTouch *touch = new InspectableTouch();
        EXPECT_FALSE(touch->startCaptured());

        // The first call moves the old point, still (0, 0), into the previous one and fixes the
        // start point.
        touch->setTouchInfo(3, 10, 20);
        EXPECT_EQ(3, touch->getID());
        expectNear(CCPoint(10, 20), touch->getLocationInView(), "in view");
        expectNear(CCPoint(0, 0), touch->getPreviousLocationInView(), "previous in view");
        // 64 - 20 = 44, and the previous point (0, 0) becomes (0, 64) in the same way.
        expectNear(CCPoint(10, 44), touch->getLocation(), "location", tol);
        expectNear(CCPoint(0, 64), touch->getPreviousLocation(), "previous location", tol);
        // The first delta is taken against the GL point of (0, 0).
        expectNear(CCPoint(10, -20), touch->getDelta(), "first delta", tol);
        EXPECT_TRUE(touch->startCaptured());

        touch->setTouchInfo(3, 15, 30);
        expectNear(CCPoint(10, 20), touch->getPreviousLocationInView(), "previous in view");
        expectNear(CCPoint(15, 34), touch->getLocation(), "location", tol);
        // (15, 34) - (10, 44) = (5, -10), where 34 is 64 - 30.
        expectNear(CCPoint(5, -10), touch->getDelta(), "delta", tol);
        expectNear(CCPoint(10, 20), touch->startPoint(), "the start point stays the first point");
        touch->release();
    }
}

TEST_F(TouchLocationTest, ConversionFollowsTheDesignResolution)
{
    // The height used for turning y over is now the design's: 128 - 20 = 108, not 64 - 20 = 44.
    // The window itself keeps its 96 x 64.
    view->setDesignResolutionSize(192, 128, kResolutionShowAll);
    director->setProjection(kCCDirectorProjection2D);
    CCTouch *touch = new CCTouch();
    touch->setTouchInfo(0, 10, 20);
    expectNear(CCPoint(10, 108), touch->getLocation(), "in a 192 x 128 design");
    touch->release();
}

TEST_F(TouchLocationTest, NodesConvertTouchesIntoTheirOwnSpace)
{
    director->setProjection(kCCDirectorProjection2D);
    CCNode *node = CCNode::create();
    node->setContentSize(CCSize(20, 10));
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    node->setPosition(CCPoint(30, 40)); // the node's origin lies at (20, 35)
    CCTouch *touch = new CCTouch();
    touch->setTouchInfo(0, 35, 64 - 45); // the GL point (35, 45)

    // (35, 45) - (20, 35) = (15, 10).
    expectNear(CCPoint(15, 10), node->convertTouchToNodeSpace(touch), "from the origin");
    // Measured from the anchor at (30, 40) instead: (35, 45) - (30, 40) = (5, 5).
    expectNear(CCPoint(5, 5), node->convertTouchToNodeSpaceAR(touch), "from the anchor point");
    node->setScale(2.0f);
    // At scale 2 the node covers 40 x 20 around (30, 40), so its origin moves to (10, 30). The
    // touch lies (25, 15) from there, which is (12.5, 7.5) in the node's unscaled units.
    expectNear(CCPoint(12.5f, 7.5f), node->convertTouchToNodeSpace(touch), "scaled about the anchor");
    // A null touch gives the zero point from both conversions.
    expectNear(CCPoint(0, 0), node->convertTouchToNodeSpace(nullptr), "no touch");
    expectNear(CCPoint(0, 0), node->convertTouchToNodeSpaceAR(nullptr), "no touch");
    touch->release();
}

TEST_F(TouchLocationTest, TheDirectorsDispatcherReceivesTheViewsTouches)
{
    CCTouchDispatcher *dispatcher = director->getTouchDispatcher();
    ASSERT_NE(nullptr, dispatcher);
    EXPECT_TRUE(dispatcher->isDispatchEvents());
    // The cast selects the dispatcher's EGLTouchDelegate base, the type the view stores, so both
    // sides compare the same pointer.
    EXPECT_EQ(static_cast<EGLTouchDelegate *>(dispatcher), view->getTouchDelegate());
}

} // namespace
