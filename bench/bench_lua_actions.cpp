// Creating and running actions from Lua against the same work in C++, in one process: per item, a sequence
// of a move and a delay made with CCSequence:createWithTwoActions and run on a node. Each iteration makes
// 1,000 such sequences, then stops them and drains the autorelease pool, in both cases.
#include <benchmark/benchmark.h>

#include "CCDirector.h"
#include "actions/CCActionInterval.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"
#include "script_support/CCScriptSupport.h"
#include "tern2d_support/CCLuaEngine.h"

using namespace tern2d;

namespace {

const int kPerIteration = 1000;

class ActionFixture
{
public:
    ActionFixture()
    {
        CCPoolManager::sharedPoolManager()->push();
        engine = CCLuaEngine::defaultEngine();
        CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        node = CCNode::create();
        node->retain();
        engine->getLuaStack()->pushCCObject(node, "CCNode");
        lua_setglobal(L, "node");
    }
    ~ActionFixture()
    {
        luaL_dostring(L, "node = nil");
        node->stopAllActions();
        node->release();
        CCPoolManager::sharedPoolManager()->pop();
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
    }

    // Ends an iteration as a frame would: the actions go, and the pool drains.
    void endIteration()
    {
        node->stopAllActions();
        CCPoolManager::sharedPoolManager()->pop();
        CCPoolManager::sharedPoolManager()->push();
    }

    CCLuaEngine *engine;
    lua_State *L;
    CCNode *node;
};

void BM_LuaCreateAndRunSequence(benchmark::State &state)
{
    ActionFixture fixture;
    luaL_loadstring(fixture.L, "local node, ccp = node, ccp\n"
                               "local Sequence, MoveBy, DelayTime = CCSequence, CCMoveBy, CCDelayTime\n"
                               "for i = 1, 1000 do\n"
                               "  node:runAction(Sequence:createWithTwoActions(MoveBy:create(0.1, ccp(1, 1)),\n"
                               "                                               DelayTime:create(0.1)))\n"
                               "end");
    const int loop = luaL_ref(fixture.L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(fixture.L, LUA_REGISTRYINDEX, loop);
        if (lua_pcall(fixture.L, 0, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(fixture.L, -1));
            lua_pop(fixture.L, 1);
            break;
        }
        state.PauseTiming();
        fixture.endIteration();
        lua_gc(fixture.L, LUA_GCSTEP, 0);
        state.ResumeTiming();
    }
    luaL_unref(fixture.L, LUA_REGISTRYINDEX, loop);
    state.SetItemsProcessed(state.iterations() * kPerIteration);
}
BENCHMARK(BM_LuaCreateAndRunSequence)->Unit(benchmark::kMicrosecond);

void BM_NativeCreateAndRunSequence(benchmark::State &state)
{
    ActionFixture fixture;
    for (auto _ : state) {
        for (int i = 0; i < kPerIteration; ++i) {
            fixture.node->runAction(
                CCSequence::createWithTwoActions(CCMoveBy::create(0.1f, CCPoint(1, 1)), CCDelayTime::create(0.1f)));
        }
        state.PauseTiming();
        fixture.endIteration();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPerIteration);
}
BENCHMARK(BM_NativeCreateAndRunSequence)->Unit(benchmark::kMicrosecond);

} // namespace
