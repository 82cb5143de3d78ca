// Nodes and layers driven from Lua on a running scene: node events and per-frame updates while the director
// steps frames, touches sent through the GL view, a layer gradient drawn into the headless surface, and the
// ownership rules of objects scripts make with new, new_local and delete.
#include "DirectorLuaTest.h"
#include "CoverageGroups.h"

#include "CCDirector.h"
#include "base_nodes/CCNode.h"
#include "gl/GLSurface.h"
#include "cocoa/CCAutoreleasePool.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCTime.h"
#include "platform/linux/CCEGLView.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/ImageCompare.h"
#include "textures/CCTextureCache.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "actions/CCActionInterval.h"

#include <GLES2/gl2.h>

#include <memory>

using namespace tern2d;
using luatest::LuaTest;

namespace {

// Lua scripts build nodes and layers in a scene run by a headless director, and C++ moves things
// on between scripts: frame() steps a hand-driven clock and the main loop, touch() feeds touch
// phases to the GL view. Handlers and scripts record what they see into one ordered list that the
// tests compare. The order of set-up matters, since one node must exist before the script engine
// does, and tear-down lets go of Lua's references before the native ones. The helpers in this
// string build colours and cut an error to its first line.
const char *kHelpers = R"(
function c4(r, g, b, a) local c = ccColor4B() c.r, c.g, c.b, c.a = r, g, b, a return c end
function c3(r, g, b) local c = ccColor3B() c.r, c.g, c.b = r, g, b return c end
-- The first line of the error a call raises.
function fails(f, ...) local ok, err = pcall(f, ...) return ok and "no error" or (tostring(err):match("^[^\n]*")) end
)";

// Holds one counted reference each to `early` and `nativeTouch`, given back in TearDown;
// `director` and `scene` are plain pointers that it does not release.
class NodeLayerTest : public LuaTest
{
protected:
    void SetUp() override
    {
        // Made while no script engine is installed: its node events never reach scripts.
        ASSERT_EQ(CCScriptEngineManager::sharedManager()->getScriptEngine(), nullptr);
        // Made with new and not create, so the reference belongs to the fixture and the node
        // outlives the autorelease pool.
        early = new CCNode();
        early->init();

        // Surface and clock are the fixture's own members, because frame() advances the clock and
        // the gradient test reads the surface back.
        director = luatest::startHeadlessDirector(surface, clock);
        ASSERT_NE(director, nullptr);

        LuaTest::SetUp();
        ASSERT_EQ(run(kHelpers), "");
        stack->pushCCObject(early, "CCNode");
        lua_setglobal(L, "early");
        scene = CCScene::create();
        director->runWithScene(scene);
        // runWithScene only queues the scene; this first frame makes it the running one, so nodes
        // that a test adds are entered at once.
        frame();
        stack->pushCCObject(scene, "CCScene");
        lua_setglobal(L, "scene");
        // Actions and touches have no script constructors yet: these are made natively.
        CCAction *delay = CCDelayTime::create(1);
        delay->setTag(3);
        stack->pushCCObject(delay, "CCAction");
        lua_setglobal(L, "action");
        nativeTouch = new CCTouch();
        stack->pushCCObject(nativeTouch, "CCTouch");
        lua_setglobal(L, "touch");
    }
    void TearDown() override
    {
        // One nil on the right clears all four globals. They are collected while the native
        // objects still exist, before the releases below.
        run("early, scene, action, touch = nil; collectgarbage('collect')");
        nativeTouch->release();
        early->release();
        // Lets go of what still waits in the autorelease pool before the script side is taken
        // down.
        CCPoolManager::sharedPoolManager()->pop();
        LuaTest::TearDown();
        CCDirector::sharedDirector()->end();
        // end() only marks the director for shutdown; the next pass of the main loop carries it
        // out. The caches are purged after that, when the scene no longer uses their textures and
        // shaders.
        CCDirector::sharedDirector()->mainLoop();
        CCTextureCache::purgeSharedTextureCache();
        CCShaderCache::purgeSharedShaderCache();
        // The clock dies with the fixture, so the process-wide time source must not go on pointing
        // to it.
        CCTime::setTimeSource(nullptr);
        // Goes last, because deleting the cached textures and shaders needs the GL context.
        surface.reset();
    }

    void frame(double dt = 0.25)
    {
        // The clock moves before the loop runs, so this frame sees exactly dt. The default 0.25 is
        // exact in binary, and scripts record it as "0.25".
        clock.advance(dt);
        director->mainLoop();
    }

    // One touch phase through the GL view, in view points (origin top left).
    void touch(const char *phase, int id, float x, float y)
    {
        int ids[] = {id};
        float xs[] = {x}, ys[] = {y};
        CCEGLView *view = static_cast<CCEGLView *>(director->getOpenGLView());
        const std::string p = phase;
        if (p == "began")
            view->handleTouchesBegin(1, ids, xs, ys);
        else if (p == "moved")
            view->handleTouchesMove(1, ids, xs, ys);
        else if (p == "ended")
            view->handleTouchesEnd(1, ids, xs, ys);
        else
            view->handleTouchesCancel(1, ids, xs, ys);
    }

    std::unique_ptr<host::GLSurface> surface;
    CCManualTimeSource clock;
    CCDirector *director = nullptr;
    CCScene *scene = nullptr;
    CCNode *early = nullptr;
    CCTouch *nativeTouch = nullptr;
};

TEST_F(NodeLayerTest, NodeEventsFollowTheRunningScene)
{
    // The second handler replaces the first, so no line starts with "first". `early` also enters
    // and leaves the scene, yet adds no line.
    ASSERT_EQ(run(R"(
        node = CCNode:create()
        node:registerScriptHandler(function(e) record("first", e) end)
        node:registerScriptHandler(function(e) record(e, node:isRunning()) end)
        early:registerScriptHandler(function(e) record("early", e) end)
        scene:addChild(node)
        scene:addChild(early)
    )"),
              "");
    frame();
    ASSERT_EQ(run("node:removeFromParentAndCleanup(true); early:removeFromParentAndCleanup(true)"), "");
    // Removal runs exitTransitionStart while the node is still running, then exit and cleanup once
    // it has stopped.
    EXPECT_EQ(records(), (std::vector<std::string>{"enter true", "enterTransitionFinish true",
                                                   "exitTransitionStart true", "exit false", "cleanup false"}));
}

TEST_F(NodeLayerTest, UpdateHandlersRunOnceEnteredInPriorityOrder)
{
    // The nodes are globals because later scripts add and unschedule them. Their priorities decide
    // the order: c (-1), a (0), b (1.9), although they are added as b, a, c.
    ASSERT_EQ(run(R"(
        a, b, c = CCNode:create(), CCNode:create(), CCNode:create()
        a:scheduleUpdateWithPriorityLua(function(dt) record("a", dt) end, 0)
        b:scheduleUpdateWithPriorityLua(function(dt) record("b", dt) end, 1.9)
        c:scheduleUpdateWithPriorityLua(function(dt) record("c", dt) end, -1)
    )"),
              "");
    frame();
    // The updates are scheduled but the nodes are in no scene, so nothing may run yet. front() is
    // evaluated only when the check fails, that is, when there is a record.
    EXPECT_TRUE(records().empty()) << records().front();
    ASSERT_EQ(run("scene:addChild(b); scene:addChild(a); scene:addChild(c)"), "");
    frame();
    EXPECT_EQ(records(), (std::vector<std::string>{"c 0.25", "a 0.25", "b 0.25"}));
    records().clear();
    ASSERT_EQ(run("a:unscheduleUpdate(); c:unscheduleUpdate()"), "");
    frame();
    EXPECT_EQ(records(), (std::vector<std::string>{"b 0.25"}));
}

// A handler that removes its own node from the tree during exit, cleanup or an update: the node lives on
// until the call returns.
TEST_F(NodeLayerTest, HandlersRemovingTheirOwnNodeAreSafe)
{
    // `n1` removes itself in its first update, `n2` during exit and cleanup, and `n3` when the
    // cleanup of `holder` reaches it. Only `n1` and `n2` record their tag, -1 by default, so the
    // two bare "cleanup" lines are from `n3`. Its handler removes first and records afterwards, so
    // the nested call writes its line before the outer one.
    ASSERT_EQ(run(R"(
        local n1 = CCNode:create()
        n1:scheduleUpdateWithPriorityLua(function(dt) record("update", n1:getTag()); n1:removeFromParentAndCleanup(true) end, 0)
        scene:addChild(n1)
        local n2 = CCNode:create()
        n2:registerScriptHandler(function(e)
            if e == "exit" or e == "cleanup" then record(e, n2:getTag()); n2:removeFromParentAndCleanup(true) end
        end)
        scene:addChild(n2)
        holder = CCNode:create()
        scene:addChild(holder)
        local n3 = CCNode:create()
        n3:registerScriptHandler(function(e) if e == "cleanup" then n3:removeFromParentAndCleanup(true); record(e) end end)
        holder:addChild(n3)
    )"),
              "");
    frame();
    ASSERT_EQ(run("scene:removeAllChildrenWithCleanup(true)"), "");
    // Two more frames show that no handler of a removed node is called again.
    frame();
    frame();
        // Removal with cleanup from inside the cleanup call runs the cleanup step once more.
    EXPECT_EQ(records(), (std::vector<std::string>{"update -1", "exit -1", "cleanup -1", "cleanup", "cleanup"}));
}

TEST_F(NodeLayerTest, ChildrenTagsAndValueResults)
{
    // A number in a string is accepted as a tag, and -3.9 is cut towards zero to -3. removeChild
    // without its cleanup argument raises an error. getChildren() is nil before the first child is
    // added, but stays an empty array after all are removed.
    ASSERT_EQ(run(R"(
        local parent, child = CCLayerColor:create(c4(0, 0, 0, 0), 10, 20), CCNode:create()
        record(parent:getChildren())
        parent:addChild(child, 1, 7)
        record(child:getTag(), child:getZOrder(), rawequal(parent:getChildByTag(7), child))
        parent:addChild(CCNode:create(), 2)
        child:setTag("12"); child:setZOrder(-3.9)
        record(child:getTag(), child:getZOrder())
        record(fails(parent.removeChild, parent, child))
        parent:removeAllChildrenWithCleanup(true)
        record(tolua.type(parent:getChildren()), parent:getChildren():count())
        parent:setPosition(CCPoint(3, 4)); local x, y = parent:getPosition(); record(x, y)
        parent:setPosition(5, 6); record(parent:getPosition())
        record(parent:getAnchorPointInPoints().y, parent:boundingBox().size.height,
               parent:convertToNodeSpace(CCPoint(3, 4)).x, parent:convertToWorldSpaceAR(CCPoint(0, 0)).y,
               parent:nodeToParentTransform().tx)
        record(rawequal(parent:runAction(action), action), parent:numberOfRunningActions())
        parent:stopAction(action)
        record(parent:numberOfRunningActions(), parent:getGrid(), parent:getUserData(), parent:getComponent("none"))
        record(#parent:description() > 0, tolua.type(parent:getShaderProgram()))
        anchor = early:getAnchorPoint()
    )"),
              "");
    // `anchor` was read before this change and still answers 0, so getAnchorPoint() gives scripts
    // a copy.
    early->setAnchorPoint(CCPoint(0.25f, 1));
    ASSERT_EQ(run("record(anchor.x, early:getAnchorPoint().x)"), "");
    // The third geometry line is a 10 x 20 layer placed at 5,6, whose position marks its lower
    // left corner: the anchor lies at 20 / 2 = 10, x 3 becomes 3 - 5 = -2 in its space, and the
    // anchor's world y is 6 + 10 = 16.
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "nil", "7 1 true", "12 -3", "error in function 'removeChild'.", "CCArray 0", "3 4",
                             "5 6", "10 20 -2 16 5", "true 1", "0 nil nil nil", "true CCGLProgram", "0 0.25"}));
}

// Null where an object is needed does nothing; refused calls name their function.
TEST_F(NodeLayerTest, NilObjectsAreRefusedQuietly)
{
    // An error in any of these calls would end the script and come back as text from run(), so the
    // empty result is itself part of the check.
    ASSERT_EQ(run(R"(
        local node = CCNode:create()
        node:addChild(nil); node:addChild(nil, 1); node:addChild(nil, 1, 2)
        node:removeChild(nil, true); node:reorderChild(nil, 3)
        record(node:getChildrenCount(), node:runAction(nil)); node:stopAction(nil)
        local mux = CCLayerMultiplex:create()
        mux:addLayer(nil)
        record(CCLayerMultiplex:createWithLayer(nil), CCLayerMultiplex:createWithArray(nil))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"0 nil", "nil nil"}));
}

TEST_F(NodeLayerTest, ColourViewsFollowTheNodeAndDetachWhenItDies)
{
    // The node's colour is a const view that follows setColor and raises an error once the node is
    // deleted. A const view is refused as the argument of setColor. CCLayerColor hands out a copy
    // instead, which still reads 0 after the layer has changed to 1.
    ASSERT_EQ(run(R"(
        local node = CCNodeRGBA:new()
        color = node:getColor()
        record(tolua.type(color), tolua.type(node.__CCRGBAProtocol__))
        node:setColor(c3(10, 20, 30))
        record(color.r, color.g, node:getDisplayedColor().b)
        record(fails(node.setColor, node, nil))
        local layer = CCLayerColor:create()
        record(fails(layer.setColor, layer, color))
        local copy = layer:getColor()
        layer:setColor(c3(1, 2, 3))
        record(tolua.type(copy), copy.r, layer:getColor().r)
        node:delete()
        record(fails(function() return color.r end))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "const ccColor3B CCRGBAProtocol", "10 20 30", "error in function 'setColor'.",
                             "error in function 'setColor'.", "ccColor3B 0 1",
                             "invalid 'self' in accessing variable 'r'"}));
}

// `top` is asked first and claims a touch by returning true, which it does for x below 32. Touch 1
// at x 10 is therefore never seen by `low`. Touch 2 at x 40 is declined, so `low` gets it, claims
// it by returning 1 and alone receives its end.
TEST_F(NodeLayerTest, OneByOneTouchesThroughTheView)
{
    // The view is 64 x 64 points: view y 14 is GL y 50.
    ASSERT_EQ(run(R"(
        local top = CCLayer:create()
        top:registerScriptTouchHandler(function(e, x, y) record("top", e, x, y); return x < 32 end, false, -5, true)
        top:setTouchEnabled(true)
        local low = CCLayer:create()
        low:registerScriptTouchHandler(function(e, x, y) record("low", e, x, y); return e == "began" and 1 or nil end)
        low:setTouchEnabled(true)
        scene:addChild(top); scene:addChild(low)
        record(fails(top.registerScriptTouchHandler, top, function() end, nil, nil))
    )"),
              "");
    touch("began", 1, 10, 14);
    touch("moved", 1, 12, 14);
    touch("ended", 1, 12, 14);
    touch("began", 2, 40, 14);
    touch("ended", 2, 40, 14);
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "error in function 'registerScriptTouchHandler'.", "top began 10 50",
                             "top moved 12 50", "top ended 12 50", "top began 40 50", "low began 40 50",
                             "low ended 40 50"}));
    records().clear();
    // fails() keeps just the first line, so the whole message is fetched here. The layer itself
    // counts as argument 1 and the function as 2; the nil in place 3 is accepted, the one in place
    // 4 is not.
    ASSERT_EQ(run("record(select(2, pcall(CCLayer.registerScriptTouchHandler, CCLayer:create(), function() end, nil, nil)))"),
              "");
    EXPECT_NE(records().at(0).find("argument #4 is 'nil'; 'number' expected."), std::string::npos) << records()[0];
}

TEST_F(NodeLayerTest, MultiTouchAndDeferredOptions)
{
    // The second registration comes while the layer is already enabled for all-at-once touches.
    // Its function has to cope with both forms, a table or plain x and y, and no "multi" line may
    // appear.
    ASSERT_EQ(run(R"(
        layer = CCLayer:create()
        layer:registerScriptTouchHandler(function(e, t) record("multi", e, t[1], t[2], t[3]) end, true, 99)
        layer:setTouchEnabled(true)
        scene:addChild(layer)
        -- Changes the function now, the mode only when the layer registers again.
        layer:registerScriptTouchHandler(function(e, x, y)
            if type(x) == "table" then record("one", e, #x, x[1], x[2], x[3]) else record("one", e, x, y) end
            return true
        end)
    )"),
              "");
    touch("began", 3, 5, 4);
    // Switching off and on makes the layer register again, and only then does the one-by-one mode
    // apply.
    ASSERT_EQ(run("layer:setTouchEnabled(false); layer:setTouchEnabled(true)"), "");
    // Adds no record: the layer did not claim this touch in its new mode, so its end is not
    // delivered.
    touch("ended", 3, 5, 4);
    touch("began", 4, 6, 4);
    // The first touch still arrives all at once, as x, y, id triples (the view numbers its touches from 0);
    // the second one by one.
    EXPECT_EQ(records(), (std::vector<std::string>{"one began 3 5 60 0", "one began 6 60"}));
}

TEST_F(NodeLayerTest, LayerColourVariantsAndMultiplex)
{
    // The opacity comes from the colour's fourth value, and without a size the layer is as wide as
    // the view, 64. The multiplexer holds two layers, 0 and 1, so switching to 5, -1 or 2 changes
    // nothing and `l1` stays its child. Switching to 1 then takes `l1` out and puts `l2` in. Two
    // bare numbers match none of the create forms and raise an error.
    ASSERT_EQ(run(R"(
        local a = CCLayerColor:create(c4(1, 2, 3, 4))
        local b = CCLayerColor:create(c4(1, 2, 3, 4), 100, 50)
        local c = CCLayerColor:create()
        record(a:getOpacity(), a:getContentSize().width, b:getContentSize().width, b:getContentSize().height,
               c:getOpacity(), c:getColor().r)
        b:setBlendFunc(ccBlendFunc()); local f = b:getBlendFunc(); record(tolua.type(f))
        local g = CCLayerGradient:create(c4(255, 0, 0, 255), c4(0, 0, 255, 255), CCPoint(0, 1))
        record(g:getStartColor().r, g:getEndColor().b, g:getVector().y, tolua.type(CCLayerGradient:create()))
        local l1, l2 = CCLayer:create(), CCLayer:create()
        local mux = CCLayerMultiplex:createWithLayer(l1)
        mux:addLayer(l2)
        mux:switchTo(5); mux:switchTo(-1); mux:switchToAndReleaseMe(2)
        record(rawequal(l1:getParent(), mux), l2:getParent())
        mux:switchTo(1)
        record(l1:getParent(), rawequal(l2:getParent(), mux))
        record(fails(CCLayerColor.create, CCLayerColor, 1, 2))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"4 64 100 50 0 0", "ccBlendFunc", "255 255 1 CCLayerGradient",
                                                   "true nil", "nil true", "error in function 'create'."}));
}

TEST_F(NodeLayerTest, VerticalGradientGolden)
{
    ASSERT_EQ(run(R"(
        scene:addChild(CCLayerGradient:create(c4(255, 0, 0, 255), c4(0, 0, 255, 255), CCPoint(0, 1)))
    )"),
              "");
    // The surface has to be captured after a drawn frame, as adding the layer draws nothing.
    frame();
    const host::RgbaImage image = testsupport::captureSurface(*surface);
    EXPECT_TRUE(testsupport::matchesGolden(image, "luabinding/gradient_vertical.png", 2));
    // The start colour at the bottom row, the end colour at the top (rows are stored top first).
    const auto at = [&](int row) { return &image.pixels[static_cast<size_t>(row) * image.width * 4]; };
    // Row 63 is the last of 64 and so the bottom one; index 0 is red and index 2 is blue. Pixel
    // centres lie slightly inside the ends of the gradient, so the limits 240 and 15 leave room
    // around 255 and 0.
    EXPECT_GT(at(63)[0], 240);
    EXPECT_LT(at(63)[2], 15);
    EXPECT_LT(at(0)[0], 15);
    EXPECT_GT(at(0)[2], 240);
}

// A layer made with create and never added dies with the frame; a script-owned node follows the script's
// reference; delete refuses an object something else holds.
TEST_F(NodeLayerTest, OwnershipOfScriptMadeObjects)
{
    ASSERT_EQ(run("loose = CCLayerRGBA:create()"), "");
    // Ends the only hold on the layer, the autorelease pool's, so the Lua global `loose` now
    // refers to a dead object and the next call on it fails.
    frame();
    ASSERT_EQ(run("record(fails(loose.setTouchEnabled, loose, true))"), "");
    // new_local ties the node to the script's reference: the first one dies when collected, and
    // its colour view with it. `kept` has a count of 2 once the scene holds it, which makes delete
    // refuse; after collection only the scene's reference is left, hence "42 1". An object from
    // new has no other holder, so delete works, while one from create is still held by the pool.
    ASSERT_EQ(run(R"(
        local view
        do local n = CCNodeRGBA:new_local(); view = n:getColor(); record(n:retainCount()) end
        collectgarbage("collect"); collectgarbage("collect")
        record(fails(function() return view.r end))
        kept = CCNodeRGBA:new_local(); kept:setTag(42)
        scene:addChild(kept)
        record(kept:retainCount(), fails(kept.delete, kept))
        kept = nil
        collectgarbage("collect"); collectgarbage("collect")
        local again = scene:getChildByTag(42)
        record(again:getTag(), again:retainCount())
        local owned = CCNodeRGBA:new()
        owned:delete()
        record(fails(owned.getTag, owned))
        local pooled = CCLayerRGBA:create()
        record(fails(pooled.delete, pooled))
    )"),
              "");
    frame();
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "invalid 'self' in function 'setTouchEnabled'", "1",
                             "invalid 'self' in accessing variable 'r'",
                             "2 object still held elsewhere, not destroyed in function 'delete'", "42 1",
                             "invalid 'self' in function 'getTag'",
                             "object still held elsewhere, not destroyed in function 'delete'"}));
}

TEST_F(NodeLayerTest, CoverageCallsEveryName)
{
    // The same group name picks the classes and is handed to the run. An empty list means success,
    // and a failure prints every problem at once.
    const std::vector<std::string> problems = coverageRun(luatest::coverageClasses("nodes_layers"), "nodes_layers");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

} // namespace
