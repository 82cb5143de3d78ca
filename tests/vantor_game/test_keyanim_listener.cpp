// The script listener: section ends and time events of animation nodes reach a Lua function through the
// real Lua runtime, by the handler id of a CCCallFunc made natively.
#include <gtest/gtest.h>

#include <string>

#include "KeyAnimNode.h"
#include "KeyAnimNodeLayer.h"
#include "KeyAnimTestFixture.h"
#include "actions/CCActionInstant.h"
#include "script_support/CCScriptSupport.h"
#include "tern2d_support/CCLuaEngine.h"
#include "tolua/tolua_fix.h"

using namespace KeyAnim;
using namespace tern2d;
using datafiletest::KeyAnimTest;

namespace {

// One frame of walk.sam in seconds, as update() takes elapsed time.
const float kFrame = 1.0f / 30;

// A Lua C function is a plain function and cannot capture anything, so the node reaches it through
// this global. It carries the one hold that dropNode() gives up.
KeyAnimNode *g_dropped = nullptr;

// dropNode(): unschedules the node the test handed over and lets go of it, from inside the Lua function.
int lua_dropNode(lua_State *)
{
    // The flag in Lua stays on for the whole test, so f calls this at every event. Clearing the
    // pointer below makes the second call do nothing instead of releasing twice.
    if (g_dropped) {
        g_dropped->unscheduleUpdate(); // the scheduler's hold goes too
        g_dropped->release();
    }
    g_dropped = nullptr;
    return 0;
}

class KeyAnimListenerTest : public KeyAnimTest
{
protected:
    void SetUp() override
    {
        KeyAnimTest::SetUp();
        engine = CCLuaEngine::defaultEngine();
        CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        // Starts from an empty stack so that TearDown can demand an empty one.
        lua_settop(L, 0);
        lua_register(L, "dropNode", lua_dropNode);
        // f joins its arguments with commas and stores one string a call. It reads the global drop
        // at each call, so a test can switch it on after f has been registered. A result of 0
        // means the chunk compiled and ran.
        ASSERT_EQ(luaL_dostring(L, R"(
            heard = {}
            function f(...)
                local parts = {}
                for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
                heard[#heard + 1] = table.concat(parts, ",")
                if drop then dropNode() end
            end)"),
                  0);
        image("a.png", 8, 8);
        // The one label covers frames 0 to 2, so two frame steps from the start reach the
        // section's end.
        anim("walk.sam", R"({"frame_rate": 30, "images": [{"name": "a.png", "width": 8, "height": 8}],
                            "frames": [{"label": "walk", "add": [{"object": 1, "image": 0}]}, {}, {}]})");
        path = scratch.path("walk.sam");
    }

    void TearDown() override
    {
        // Every native call made by a test must leave the stack as it found it; a forgotten pop
        // shows up here.
        EXPECT_EQ(lua_gettop(L), 0);
        // The default engine is shared between tests, so the globals are cleared to keep them out
        // of the next one.
        luaL_dostring(L, "heard = nil; f = nil; drop = nil");
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
        KeyAnimTest::TearDown();
    }

    // A CCCallFunc carrying the handler id of the global function f.
    CCCallFunc *callF()
    {
        lua_getglobal(L, "f");
        // The reference keeps the function alive after it is popped; the id is what the CCCallFunc
        // carries.
        const int handler = toluafix_ref_function(L, -1, 0);
        lua_pop(L, 1);
        EXPECT_GT(handler, 0);
        return CCCallFunc::create(handler);
    }

    // What f heard, one call a line.
    std::string heard()
    {
        luaL_dostring(L, "return table.concat(heard, '|')");
        // The text is copied before the pop, since Lua may free the characters once the value is
        // off the stack. Calls are joined by "|".
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return text;
    }

    CCLuaEngine *engine = nullptr;
    lua_State *L = nullptr;
    std::string path;
};

TEST_F(KeyAnimListenerTest, SectionEndsAndEventsOfTwoNodesReachTheFunctionWithTheirIds)
{
    KeyAnimNodeLayer *layer = KeyAnimNodeLayer::create();
    // Both nodes report to the same layer, so the id is the one thing that tells their calls
    // apart.
    KeyAnimNode *one = KeyAnimNode::create(path, 1, layer);
    KeyAnimNode *two = KeyAnimNode::create(path, 2, layer);
    one->update(kFrame);
    EXPECT_EQ(heard(), "") << "without a function nothing is called";

    layer->setFunc(callF());
    two->registerTimeEvent("walk", 0.5f, 42);
    ASSERT_TRUE(one->PlaySection("walk", true));
    ASSERT_TRUE(two->PlaySection("walk", false));
    for (int step = 0; step < 2; ++step) {
        one->update(kFrame);
        two->update(kFrame);
    }
    // The event comes first, so it fell in the first step; both ends fall in the second, in the
    // order of the update calls. An event passes its number, 42, as a fourth argument, while an
    // end passes three.
    EXPECT_EQ(heard(), "event,walk,2,42|end,walk,1|end,walk,2");

    layer->setFunc(nullptr);
    one->update(2 * kFrame);
    EXPECT_EQ(heard(), "event,walk,2,42|end,walk,1|end,walk,2") << "setFunc(nil) silences";
}

TEST_F(KeyAnimListenerTest, TheCallKeepsTheValuesOfACallerBelowIt)
{
    KeyAnimNodeLayer *layer = KeyAnimNodeLayer::create();
    layer->setFunc(callF());
    // Stands for a script that is in the middle of a call when the listener runs. The layer may
    // pop only what it pushed itself.
    lua_pushstring(L, "caller's");
    layer->OnTimeEvent(4, "walk", 9);
    layer->OnAnimSectionEnd(4, "");
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "caller's");
    // Removes the test's own value, which TearDown would otherwise count as a leak.
    lua_settop(L, 0);
    EXPECT_EQ(heard(), "event,walk,4,9|end,,4");
}

TEST_F(KeyAnimListenerTest, AFunctionMadeNativelyHasNoHandlerAndCallsNothing)
{
    KeyAnimNodeLayer *layer = KeyAnimNodeLayer::create();
    // 0 is the id of no Lua function, so the layer has to skip the call rather than look it up.
    layer->setFunc(CCCallFunc::create(0));
    layer->OnAnimSectionEnd(1, "walk");
    EXPECT_EQ(heard(), "");
}

TEST_F(KeyAnimListenerTest, SetFuncReleasesTheFunctionItHeld)
{
    KeyAnimNodeLayer *layer = KeyAnimNodeLayer::create();
    CCCallFunc *first = callF();
    // This extra hold keeps the object alive after the layer lets go of it, so that its count can
    // still be read.
    first->retain();
    layer->setFunc(first);
    EXPECT_EQ(first->retainCount(), 3u); // the pool's, ours, the layer's
    layer->setFunc(first);
    EXPECT_EQ(first->retainCount(), 3u) << "the same function again keeps one hold";
    layer->setFunc(callF());
    // Replacing the function gives up the layer's hold, leaving the pool's and ours.
    EXPECT_EQ(first->retainCount(), 2u);
    first->release();
}

TEST_F(KeyAnimListenerTest, ANodeReleasedByTheScriptSurvivesUntilTheCallReturns)
{
    KeyAnimNodeLayer *layer = KeyAnimNodeLayer::create();
    layer->setFunc(callF());
    // new starts with a count of one, and that single hold passes to g_dropped below.
    KeyAnimNode *n = new KeyAnimNode(); // only the script's hold, no pool
    ASSERT_TRUE(n->Init(path, 5, layer));
    g_dropped = n;
    luaL_dostring(L, "drop = true");
    // Time 0 makes the event fire at the start of the section, ahead of the end, within the same
    // update.
    n->registerTimeEvent("walk", 0, 1);
    ASSERT_TRUE(n->PlaySection("walk", false));
    // Three frames pass the section's end at frame 2, so one update makes two calls. The script
    // releases the node in the first, and update() still needs its id and listener for the second,
    // so it must hold the node until it returns. The test does not touch n afterwards.
    n->update(3 * kFrame); // an event, then (on a dropped node) the end
    EXPECT_EQ(g_dropped, nullptr);
    EXPECT_EQ(heard(), "event,walk,5,1|end,walk,5");
}

} // namespace
