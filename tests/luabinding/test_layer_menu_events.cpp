// Layer and menu events reaching handlers that scripts register through the generated bindings: a layer's
// touch (one by one and all at once), keypad and accelerometer handlers, and a menu item's tap handler, each
// driven through the director's own dispatchers.
#include "LuaTestFixture.h"

#include "CCDirector.h"
#include "cocoa/CCSet.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "menu_nodes/CCMenu.h"
#include "menu_nodes/CCMenuItem.h"
#include "platform/linux/CCAccelerometer.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

#include <memory>

using namespace tern2d;
using luatest::LuaTest;

namespace {

// Runs each test on a fresh director and publishes a retained scene as the script global root, to
// which the scripts add their layers and menus. A test enters the scene by hand, then feeds events
// straight to the dispatchers, so handlers run inside the call and no frame is needed. Touches
// come from touch() and stay alive until the tear-down, so one object can be sent through several
// phases.
class LayerScriptEventTest : public LuaTest
{
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        // The director is not torn down by end itself but in the next mainLoop, so the pair
        // belongs together. The shared director is fetched again after it rather than kept in a
        // variable.
        CCDirector::sharedDirector()->end();
        CCDirector::sharedDirector()->mainLoop(); // a fresh director with fresh dispatchers
        CCDirector::sharedDirector()->getTouchDispatcher()->setDispatchEvents(true);
        root = CCScene::create();
        root->retain();
        stack->pushCCObject(root, "CCScene");
        lua_setglobal(L, "root");
    }
    void TearDown() override
    {
        // A test that never entered the scene must not leave it. For the others, leaving lets the
        // layers sign off from the dispatchers while the director still has them.
        if (root->isRunning()) {
            root->onExit();
        }
        // The scene and the touches go before the base tear-down, and the director is reset last.
        root->release();
        for (CCTouch *touch : touches) {
            touch->release();
        }
        LuaTest::TearDown();
        CCDirector::sharedDirector()->end();
        CCDirector::sharedDirector()->mainLoop();
    }

    // Sends one phase of the given touches (view points) through the director's touch dispatcher.
    void send(const char *phase, std::initializer_list<CCTouch *> list)
    {
        // The set is reference counted, so the deleter releases it instead of deleting it. The set
        // is needed just for the one call.
        std::unique_ptr<CCSet, void (*)(CCSet *)> set(new CCSet(), [](CCSet *s) { s->release(); });
        for (CCTouch *touch : list) {
            set->addObject(touch);
        }
        CCTouchDispatcher *dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
        const std::string p = phase;
        // Any name other than these three is sent as cancelled, so a misspelt phase would not be
        // noticed here.
        if (p == "began")
            dispatcher->touchesBegan(set.get(), nullptr);
        else if (p == "moved")
            dispatcher->touchesMoved(set.get(), nullptr);
        else if (p == "ended")
            dispatcher->touchesEnded(set.get(), nullptr);
        else
            dispatcher->touchesCancelled(set.get(), nullptr);
    }
    CCTouch *touch(int id, float x, float y)
    {
        CCTouch *t = new CCTouch();
        t->setTouchInfo(id, x, y);
        // Takes over the reference from new; the tear-down releases it, so tests must not.
        touches.push_back(t);
        return t;
    }

    CCScene *root = nullptr;
    std::vector<CCTouch *> touches;
};

TEST_F(LayerScriptEventTest, OneByOneTouchHandlerClaimsByReturningTrue)
{
    // The swallowing layer is asked first (higher priority) and claims only touches left of x = 50.
    ASSERT_EQ(run("local front = CCLayer:create()\n"
                  "front:registerScriptTouchHandler(function(event, x, y)\n"
                  "  record('front', event, x)\n"
                  "  return x < 50\n"
                  "end, false, -1, true)\n"
                  "front:setTouchEnabled(true)\n"
                  "local back = CCLayer:create()\n"
                  "back:registerScriptTouchHandler(function(event, x, y) record('back', event, x); return true end)\n"
                  "back:setTouchEnabled(true)\n"
                  "root:addChild(front)\n"
                  "root:addChild(back)"),
              "");
    // Entering is what signs the enabled layers up with the touch dispatcher, so it follows
    // addChild and comes before the first touch.
    root->onEnter();
    CCTouch *left = touch(0, 10, 0);
    send("began", {left});
    send("ended", {left});
    CCTouch *right = touch(1, 80, 0);
    send("began", {right});
    send("ended", {right});
    // At x = 10 the front layer returns true and back hears nothing. At x = 80 it returns false,
    // so the touch passes on to back, and front gets no ended event for a touch it did not claim.
    EXPECT_EQ(records(), (std::vector<std::string>{"front began 10", "front ended 10", // claimed and swallowed
                                                   "front began 80", "back began 80", "back ended 80"}));
}

TEST_F(LayerScriptEventTest, AllAtOnceHandlerGetsTheTouchesTable)
{
    // The list is flat, with three entries for a touch: x, y and id. One touch at x = 12 with id 4
    // gives a length of 3, 12 first and 4 third. The y value is left out of the record because it
    // is converted from view coordinates.
    ASSERT_EQ(run("local layer = CCLayer:create()\n"
                  "layer:registerScriptTouchHandler(function(event, list)\n"
                  "  record(event, #list, list[1], list[3])\n"
                  "end, true)\n"
                  "layer:setTouchEnabled(true)\n"
                  "root:addChild(layer)"),
              "");
    root->onEnter();
    CCTouch *only = touch(4, 12, 0);
    send("began", {only});
    send("cancelled", {only});
    EXPECT_EQ(records(), (std::vector<std::string>{"began 3 12 4", "cancelled 3 12 4"}));
}

TEST_F(LayerScriptEventTest, KeypadAndAccelerometerReachTheLayersHandlers)
{
    ASSERT_EQ(run("layer = CCLayer:create()\n"
                  "layer:registerScriptKeypadHandler(function(name) record('key', name) end)\n"
                  "layer:registerScriptAccelerateHandler(function(x, y, z, t) record('tilt', x, y, z, t) end)\n"
                  "layer:setKeypadEnabled(true)\n"
                  "layer:setAccelerometerEnabled(true)\n"
                  "root:addChild(layer)"),
              "");
    root->onEnter();
    CCDirector::sharedDirector()->getKeypadDispatcher()->dispatchKeypadMSG(kTypeBackClicked);
    // These fractions are exact in binary, so they come back as the same short text after passing
    // through the layer to the script.
    CCAccelerometer::injectAcceleration(0.5, -0.25, -1.0, 7.0);
    // Unregistered handlers stop the events at once.
    ASSERT_EQ(run("layer:unregisterScriptKeypadHandler(); layer:unregisterScriptAccelerateHandler()"), "");
    // Keypad and accelerometer are still enabled on the layer; just the handlers are gone, so
    // neither of these two events may add a record.
    CCDirector::sharedDirector()->getKeypadDispatcher()->dispatchKeypadMSG(kTypeMenuClicked);
    CCAccelerometer::injectAcceleration(0.0, 0.0, 0.0, 8.0);
    EXPECT_EQ(records(), (std::vector<std::string>{"key backClicked", "tilt 0.5 -0.25 -1 7"}));
}

TEST_F(LayerScriptEventTest, MenuTapReachesTheItemsHandlerWithTagAndItem)
{
    CCMenuItem *item = CCMenuItem::create();
    // A bare item has no image to take a size from, and without a size no touch could hit it.
    item->setContentSize(CCSizeMake(40, 40));
    item->setTag(9);
    stack->pushCCObject(item, "CCMenuItem");
    lua_setglobal(L, "item");
    // The menu is moved to 0,0 so that the item's position of 20,20 is also its position in the
    // scene, which the tap point below relies on.
    ASSERT_EQ(run("item:registerScriptTapHandler(function(tag, sender)\n"
                  "  record('tap', tag, tolua.type(sender), sender == item)\n"
                  "end)\n"
                  "local menu = CCMenu:createWithItem(item)\n"
                  "menu:setPosition(0, 0)\n"
                  "item:setPosition(20, 20)\n"
                  "root:addChild(menu)"),
              "");
    root->onEnter();
    // View coordinates have their origin at the top left: a point of the item in GL coordinates.
    const CCPoint inside = CCDirector::sharedDirector()->convertToUI(CCPoint(20, 20));
    CCTouch *tap = touch(0, inside.x, inside.y);
    // Began selects the item under the touch and ended activates it, which runs the tap handler
    // once.
    send("began", {tap});
    send("ended", {tap});
    // Activating an item without a handler must be harmless and leave the single record as it is.
    ASSERT_EQ(run("item:unregisterScriptTapHandler(); item:activate()"), "");
    EXPECT_EQ(records(), (std::vector<std::string>{"tap 9 CCMenuItem true"}));
}

} // namespace

namespace {

TEST_F(LayerScriptEventTest, AnUnknownTouchModeFromAScriptIsIgnored)
{
    // Mode 1 is kCCTouchesOneByOne. Neither 7 nor -1 replaces it, so the last valid mode is what
    // the layer reports.
    ASSERT_EQ(run("local layer = CCLayer:create()\n"
                  "layer:setTouchMode(kCCTouchesOneByOne)\n"
                  "layer:setTouchMode(7)\n"
                  "layer:setTouchMode(-1)\n"
                  "record(layer:getTouchMode())"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"1"}));
}

} // namespace
