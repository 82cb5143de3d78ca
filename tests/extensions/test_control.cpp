// The control base: event dispatch to targets and script handlers, registration and removal, handler
// ownership, state values, and the touch helpers.
#include "GUI/CCControlExtension/CCControl.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cocoa/CCArray.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "sprite_nodes/CCSprite.h"
#include "support/EngineRef.h"
#include "support/RecordingScriptEngine.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "touch_dispatcher/CCTouchHandler.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

using Lines = std::vector<std::string>;

// A control that counts its layouts.
class ProbeControl : public CCControl
{
public:
    // Follows the usual order of construct, init, autorelease, so a test that wants to keep the
    // control past a pool drain must add a reference. The check is an EXPECT because gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    static ProbeControl *create()
    {
        ProbeControl *control = new ProbeControl();
        EXPECT_TRUE(control->init());
        control->autorelease();
        return control;
    }
    // Replaces the base layout without calling it, so the count holds just the requests. Calls
    // made by init() are counted too, since the object is fully constructed by then and virtual
    // calls reach this override.
    void needsLayout() override { ++layouts; }
    int layouts = 0;
};

// Logs "<name>:<event>" for each call it receives; `then` runs after logging.
class Target : public CCObject
{
public:
    // Keeps a pointer to the log without owning it. Several targets write to the same log, which
    // is how the tests see the order of calls between them.
    Target(const char *name, Lines *log) : name(name), log(log) {}
    void onEvent(CCObject *sender, unsigned int event)
    {
        log->push_back(name + ":" + std::to_string(event));
        senders.push_back(sender);
        // Calling an empty std::function throws, so targets without a follow-up skip it. The log
        // entry is already written at this point, so a callback that changes registrations cannot
        // hide the call that triggered it.
        if (then) {
            then();
        }
    }
    // A second action with its own wording, so a log line tells which action of a target ran. It
    // neither records the sender nor runs `then`.
    void onOther(CCObject *, unsigned int event) { log->push_back(name + " other:" + std::to_string(event)); }

    std::string name;
    Lines *log;
    std::vector<CCObject *> senders;
    std::function<void()> then;
};

// Adds a shared call log and two targets to the scene fixture. Tests that expect script calls must
// create the recording engine before the control, because a control made without an engine does
// not call one installed later.
class ControlTest : public controltest::ControlSceneTest
{
protected:
    // Script calls are logged as "script <handler>(<text>, <self|other>, <event>)".
    void logScriptCalls(testsupport::RecordingScriptEngine &engine, CCControl *control)
    {
        // The first call argument is the handler id and the second is an array of text, sender and
        // event, read by position. The array arrives as a const void pointer, hence the two casts.
        // The captured control is only compared by address and never dereferenced.
        engine.onCall("executeEventWithArgs", [this, control](const testsupport::ScriptCall &call) {
            auto *args = static_cast<CCArray *>(const_cast<void *>(call.pointerArg(1)));
            EXPECT_EQ(args->count(), 3u);
            const std::string text = static_cast<CCString *>(args->objectAtIndex(0))->getCString();
            const bool self = args->objectAtIndex(1) == control;
            const int event = static_cast<CCInteger *>(args->objectAtIndex(2))->getValue();
            log.push_back("script " + std::to_string(call.intArg(0)) + "('" + text + "', " +
                          (self ? "self" : "other") + ", " + std::to_string(event) + ")");
            return 0;
        });
    }

    // Declared before the targets that point to it, so it is destroyed after them.
    Lines log;
    Target a{"a", &log};
    Target b{"b", &log};
};

// ---- Dispatch ---------------------------------------------------------------------------------------------

TEST_F(ControlTest, ASendCallsTheBitsTargetsInOrderThenTheHandlerOfTheWholeMask)
{
    testsupport::ScopedRecordingEngine engine;
    ProbeControl *control = ProbeControl::create();
    logScriptCalls(*engine, control);

    // The two targets share one bit, so the log order shows that they are called in the order they
    // were added.
    control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Target::onEvent), CCControlEventTouchUpInside);
    control->addTargetWithActionForControlEvents(&b, cccontrol_selector(Target::onEvent), CCControlEventTouchUpInside);
    control->addHandleOfControlEvent(7, CCControlEventTouchUpInside);
    control->sendActionsForControlEvents(CCControlEventTouchUpInside);
    EXPECT_EQ(log, (Lines{"a:32", "b:32", "script 7('', self, 32)"}));
    EXPECT_EQ(a.senders, (std::vector<CCObject *>{control}));

    // A handler under 33 answers only a send of exactly 33, once per bit, after that bit's targets.
    log.clear();
    // Without this, handler 7 would still answer the plain send of 32 below and blur the check on
    // the combined mask.
    control->removeHandleOfControlEvent(CCControlEventTouchUpInside);
    control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Target::onOther), CCControlEventTouchDown);
    control->addHandleOfControlEvent(9, CCControlEventTouchDown | CCControlEventTouchUpInside);
    control->sendActionsForControlEvents(CCControlEventTouchUpInside);
    EXPECT_EQ(log, (Lines{"a:32", "b:32"}));
    log.clear();
    control->sendActionsForControlEvents(CCControlEventTouchDown | CCControlEventTouchUpInside);
    // The mask 33 is taken apart from its lowest bit up. Bit 1 calls a's other action and then
    // handler 9, and bit 32 calls a, b and then handler 9 again. The handler is looked up by 33
    // but is told the single bit being sent.
    EXPECT_EQ(log, (Lines{"a other:1", "script 9('', self, 1)", "a:32", "b:32", "script 9('', self, 32)"}));

    // Bits above the nine are ignored.
    log.clear();
    // 512 is the tenth bit. The handler is stored under exactly the mask being sent, so the empty
    // log shows that the bit itself is skipped, not that the lookup failed.
    control->addHandleOfControlEvent(11, 512);
    control->sendActionsForControlEvents(512);
    EXPECT_TRUE(log.empty());
}

TEST_F(ControlTest, AControlMadeWithoutAScriptEngineNeverCallsOne)
{
    // Made while no recording engine exists. The handler added later is kept under its mask, yet
    // the send must not reach the engine.
    ProbeControl *control = ProbeControl::create();
    testsupport::ScopedRecordingEngine engine; // installed after the control was made
    control->addHandleOfControlEvent(3, CCControlEventValueChanged);
    control->sendActionsForControlEvents(CCControlEventValueChanged);
    EXPECT_EQ(engine->count("executeEventWithArgs"), 0u);
}

TEST_F(ControlTest, RegistrationAndRemovalRules)
{
    ProbeControl *control = ProbeControl::create();
    const auto onEvent = cccontrol_selector(Target::onEvent);
    const auto onOther = cccontrol_selector(Target::onOther);
    // Takes a single bit, because registrations are kept in one list per bit and not per mask.
    auto count = [control](unsigned int bit) { return control->dispatchListforControlEvent(bit)->count(); };

    // A mask registers once per bit; removing one bit leaves the other.
    control->addTargetWithActionForControlEvents(&a, onEvent, CCControlEventTouchDown | CCControlEventTouchDragInside);
    EXPECT_EQ(count(1), 1u);
    EXPECT_EQ(count(2), 1u);
    // The stored invocation carries its own bit, 2, and not the mask 3 it was registered with.
    // That bit is the event number the target receives.
    EXPECT_EQ(static_cast<CCInvocation *>(control->dispatchListforControlEvent(2)->objectAtIndex(0))->getControlEvent(),
              2u);
    control->removeTargetWithActionForControlEvents(&a, onEvent, CCControlEventTouchDown);
    EXPECT_EQ(count(1), 0u);
    EXPECT_EQ(count(2), 1u);

    // Null target and null action empty each named list.
    control->addTargetWithActionForControlEvents(&b, onOther, CCControlEventTouchDragInside);
    // The list holds a with one action and b with the other, so nothing but a match on everything
    // can empty it in one call.
    control->removeTargetWithActionForControlEvents(nullptr, nullptr, CCControlEventTouchDragInside);
    EXPECT_EQ(count(2), 0u);

    // A target alone matches all of its actions; an action alone matches every target; the same pair
    // registered three times goes in one call.
    for (int i = 0; i < 3; ++i) {
        control->addTargetWithActionForControlEvents(&a, onEvent, CCControlEventValueChanged);
    }
    control->addTargetWithActionForControlEvents(&a, onOther, CCControlEventValueChanged);
    control->addTargetWithActionForControlEvents(&b, onEvent, CCControlEventValueChanged);
    control->addTargetWithActionForControlEvents(&b, onOther, CCControlEventValueChanged);
    // The list holds six entries here: three equal ones for a, one more for a, and two for b.
    // Removing by target takes a's four and leaves b's two.
    control->removeTargetWithActionForControlEvents(&a, nullptr, CCControlEventValueChanged);
    EXPECT_EQ(count(256), 2u);
    control->removeTargetWithActionForControlEvents(nullptr, onOther, CCControlEventValueChanged);
    ASSERT_EQ(count(256), 1u);
    // The count cannot say which entry is left, so a send does. The line without "other" proves
    // that it is b's onEvent.
    control->sendActionsForControlEvents(CCControlEventValueChanged);
    EXPECT_EQ(log, (Lines{"b:256"}));

    // Pairs that are not registered are ignored; so are null parts at call time.
    control->removeTargetWithActionForControlEvents(&a, onEvent, CCControlEventValueChanged);
    EXPECT_EQ(count(256), 1u);
    // Invoked directly, so the null checks are tested in the invocation itself and not in the
    // control's send loop.
    CCInvocation::create(nullptr, onEvent, 1)->invoke(control);
    CCInvocation::create(&a, nullptr, 1)->invoke(control);
    EXPECT_EQ(log, (Lines{"b:256"}));
}

// A send has to survive its own callbacks: targets being removed, a handler being removed, and the
// control losing its last outside reference while the loop is still running.
TEST_F(ControlTest, CallbacksMayChangeRegistrationsOrDropTheControlDuringASend)
{
    testsupport::ScopedRecordingEngine engine;
    ProbeControl *control = ProbeControl::create();
    scene->addChild(control); // the scene's reference is the only one once the pool drains
    logScriptCalls(*engine, control);
    const auto onEvent = cccontrol_selector(Target::onEvent);
    control->addTargetWithActionForControlEvents(&a, onEvent, CCControlEventTouchDown);
    control->addTargetWithActionForControlEvents(&b, onEvent, CCControlEventTouchDown);
    control->addHandleOfControlEvent(5, CCControlEventTouchDown);

    // The first target removes everyone: this send still reaches those registered when it began.
    a.then = [&] { control->removeTargetWithActionForControlEvents(nullptr, nullptr, CCControlEventTouchDown); };
    control->sendActionsForControlEvents(CCControlEventTouchDown);
    // b is called although a has just removed it, so the send must walk a copy of the list made at
    // its start. Removing targets does not touch script handlers, so handler 5 still answers, here
    // and in the next send.
    EXPECT_EQ(log, (Lines{"a:1", "b:1", "script 5('', self, 1)"}));
    log.clear();
    control->sendActionsForControlEvents(CCControlEventTouchDown);
    EXPECT_EQ(log, (Lines{"script 5('', self, 1)"}));

    // The script handler removes itself, and a target removes the control from the scene, dropping its
    // last reference, in the middle of a send.
    engine->onCall("executeEventWithArgs", [control](const testsupport::ScriptCall &) {
        control->removeHandleOfControlEvent(CCControlEventTouchDown);
        return 0;
    });
    a.then = [&] { control->removeFromParentAndCleanup(true); };
    control->addTargetWithActionForControlEvents(&a, onEvent, CCControlEventTouchDown);
    control->addTargetWithActionForControlEvents(&b, onEvent, CCControlEventTouchDown);
    // The drain has to come before the send. While the pool still held its reference, removal from
    // the scene would not drop the last one and the test would prove nothing.
    frame(); // drains the pool
    log.clear();
    engine->clear();
    // The control must stay alive until this returns, which b and the script handler being called
    // after the removal shows. Afterwards the pointer must not be used, and the checks below read
    // only the logs and the engine.
    control->sendActionsForControlEvents(CCControlEventTouchDown);
    EXPECT_EQ(log, (Lines{"a:1", "b:1"}));
    EXPECT_EQ(engine->log("executeEventWithArgs"), (Lines{"executeEventWithArgs(5, ptr)"}));
    // Exactly one entry: the handler is given back when it removes itself, and the control's
    // destruction must not give it back again.
    EXPECT_EQ(engine->log("removeScriptHandler"), (Lines{"removeScriptHandler(5)"}));
}

// ---- Script handlers ---------------------------------------------------------------------------------------

TEST_F(ControlTest, HandlersAreKeyedByTheExactMaskAndGivenBackWhenReplacedRemovedOrDropped)
{
    // Declared outside the inner block so that it outlives the control and can record what the
    // destructor gives back.
    testsupport::ScopedRecordingEngine engine;
    {
        testsupport::Ref<ProbeControl> control(ProbeControl::create());
        // Pays for the release that the Ref makes at the end of the block. The reference from
        // create() belongs to the pool and goes with the next drain.
        control->retain();
        control->addHandleOfControlEvent(1, CCControlEventTouchUpInside);
        control->addHandleOfControlEvent(2, CCControlEventTouchUpInside);
        EXPECT_EQ(control->getHandleOfControlEvent(CCControlEventTouchUpInside), 2);
        // -1 stands for no handler. The next line asks for 33 while the handler sits under 32,
        // which shows that sharing a bit is not enough for a match.
        EXPECT_EQ(control->getHandleOfControlEvent(CCControlEventTouchUpOutside), -1);
        EXPECT_EQ(control->getHandleOfControlEvent(CCControlEventTouchUpInside | CCControlEventTouchDown), -1);
        EXPECT_EQ(engine->log("removeScriptHandler"), (Lines{"removeScriptHandler(1)"}));

        // Storing the same id again keeps it; removing an absent mask does nothing.
        control->addHandleOfControlEvent(2, CCControlEventTouchUpInside);
        control->removeHandleOfControlEvent(CCControlEventTouchCancel);
        // Still the one release from replacing id 1 with id 2. Giving back id 2 when it is stored
        // again would leave the control with a dead handler.
        EXPECT_EQ(engine->count("removeScriptHandler"), 1u);

        control->removeHandleOfControlEvent(CCControlEventTouchUpInside);
        EXPECT_EQ(control->getHandleOfControlEvent(CCControlEventTouchUpInside), -1);
        EXPECT_EQ(engine->log("removeScriptHandler"), (Lines{"removeScriptHandler(1)", "removeScriptHandler(2)"}));

        // Held at destruction: each id once, even when stored under two masks.
        control->addHandleOfControlEvent(3, CCControlEventTouchDown);
        control->addHandleOfControlEvent(4, CCControlEventValueChanged);
        control->addHandleOfControlEvent(4, CCControlEventTouchCancel);
        // Forgets the releases checked above, so the record read after the block holds only those
        // made at destruction.
        engine->clear();
        // Drains the pool, so the Ref holds the last reference and the end of the block destroys
        // the control.
        frame();
    }
    Lines released = engine->log("removeScriptHandler");
    // The order in which handlers are given back is not part of the rule, so it is evened out
    // before comparing. Three masks were in use but only two ids, hence two entries.
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (Lines{"removeScriptHandler(3)", "removeScriptHandler(4)"}));
}

// ---- State and geometry -----------------------------------------------------------------------------------

TEST_F(ControlTest, StateFlagsAndLayoutCalls)
{
    ProbeControl *control = ProbeControl::create();
    EXPECT_EQ(control->getState(), CCControlStateNormal);
    EXPECT_TRUE(control->isEnabled());
    EXPECT_FALSE(control->isSelected());
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_EQ(control->getTouchPriority(), 1);
    EXPECT_FALSE(control->isTouchEnabled());
    // Init sets the enabled, selected and highlighted flags, and each setter asks for a layout.
    EXPECT_EQ(control->layouts, 3) << "init lays out once per flag";

    control->setEnabled(false);
    EXPECT_EQ(control->getState(), CCControlStateDisabled);
    control->setSelected(true);
    control->setHighlighted(true);
    EXPECT_EQ(control->getState(), CCControlStateDisabled) << "selection and highlight leave the state";
    EXPECT_TRUE(control->isSelected());
    EXPECT_TRUE(control->isHighlighted());
    control->setEnabled(true);
    // Enabling sets the state to Normal even though the selected and highlighted flags are still
    // on: the flags and the state are separate values.
    EXPECT_EQ(control->getState(), CCControlStateNormal);
    // Three layouts from init plus one for each of the four setter calls above.
    EXPECT_EQ(control->layouts, 7);
}

TEST_F(ControlTest, OpacityPremultiplicationReachesColourChildrenOnly)
{
    ProbeControl *control = ProbeControl::create();
    CCSprite *sprite = CCSprite::create();
    CCNode *plain = CCNode::create();
    // The plain node goes in first, so the walk over the children has to pass over one that has no
    // colour interface before it reaches the sprite.
    control->addChild(plain);
    control->addChild(sprite);
    control->setOpacityModifyRGB(true);
    EXPECT_TRUE(control->isOpacityModifyRGB());
    EXPECT_TRUE(sprite->isOpacityModifyRGB());
    control->setOpacityModifyRGB(false);
    EXPECT_FALSE(sprite->isOpacityModifyRGB());
}

TEST_F(ControlTest, VisibleParentsTouchGeometryAndRegistration)
{
    CCNode *outer = CCNode::create();
    CCNode *inner = CCNode::create();
    ProbeControl *control = ProbeControl::create();
    scene->addChild(outer);
    outer->addChild(inner);
    inner->addChild(control);
    inner->setPosition(CCPoint(10, 10));
    // With the anchor point honoured and set to the corner, the position places the control's
    // lower left corner, which makes the box below easy to work out: 10 + 5 = 15 on each axis,
    // plus the 20 x 10 size.
    control->ignoreAnchorPointForPosition(false);
    control->setAnchorPoint(CCPoint(0, 0));
    control->setContentSize(CCSize(20, 10));
    control->setPosition(CCPoint(5, 5)); // world box: (15, 15) to (35, 25)

    control->setVisible(false);
    EXPECT_TRUE(control->hasVisibleParents()) << "its own visibility is not a parent's";
    // The hidden node is the grandparent, so the check must climb the whole chain. The control
    // itself stays hidden for the rest of the test, so the geometry checks do not depend on its
    // visibility.
    outer->setVisible(false);
    EXPECT_FALSE(control->hasVisibleParents());
    outer->setVisible(true);

    CCTouch *touch = new CCTouch();
    const float viewHeight = director->getWinSize().height;
    // Touch positions count y from the top of the view while the expectations count from the
    // bottom, so y is flipped here. The one touch object is reused for each point.
    auto at = [&](float x, float y) {
        touch->setTouchInfo(0, x, viewHeight - y);
        return touch;
    };
    // The result is in the control's own space: (20 - 15, 18 - 15) = (5, 3).
    EXPECT_TRUE(control->getTouchLocation(at(20, 18)).equals(CCPoint(5, 3)));
    struct Case
    {
        float x, y;
        bool inside;
    };
    // The edges belong to the box, as the two corner points show. The misses lie half a point
    // beyond the left and top edges.
    for (const Case &c : {Case{15, 15, true}, Case{35, 25, true}, Case{25, 20, true}, Case{14.5f, 20, false},
                          Case{25, 25.5f, false}}) {
        EXPECT_EQ(control->isTouchInside(at(c.x, c.y)), c.inside) << c.x << ", " << c.y;
    }
    touch->release();

    // Touch-enabled and running: a targeted, swallowing delegate at the control's priority.
    CCTouchDispatcher *dispatcher = director->getTouchDispatcher();
    EXPECT_EQ(dispatcher->findHandler(control), nullptr);
    control->setTouchEnabled(true);
    // The cast tells a targeted handler from a standard one, because findHandler returns the
    // common type.
    auto *handler = dynamic_cast<CCTargetedTouchHandler *>(dispatcher->findHandler(control));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getPriority(), 1);
    EXPECT_TRUE(handler->isSwallowsTouches());
    // Leaving the scene has to unregister the control, or the dispatcher would go on sending
    // touches to it. The pool has not been drained in this test, so the pointer is still valid for
    // the lookup.
    control->removeFromParentAndCleanup(true);
    EXPECT_EQ(dispatcher->findHandler(control), nullptr);
}

} // namespace
