// Node bindings against hand-written Lua C code doing the same work.
//  - One million parent:getChildByTag(7) through the generated binding (checks, the engine lookup, the tracked
//    push of a known object) against a plain lua_CFunction that does the same lookup and returns the child's
//    userdata from a weak table keyed by the pointer.
//  - One scheduler update of 1,000 running nodes with Lua update handlers (scheduleUpdateWithPriorityLua)
//    against lua_pcall of the same 1,000 functions from C.
#include <benchmark/benchmark.h>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"
#include "script_support/CCScriptSupport.h"
#include "tern2d_support/CCLuaEngine.h"

#include <vector>

using namespace tern2d;

namespace {

// Only the address matters: it is a registry key that no other code can produce by accident, and
// the value is not read.
const char kPlainCache = 0;

// plainChildByTag(parentUserdata, tag): the child's userdata, made once per child and kept in a weak table.
int plainChildByTag(lua_State *L)
{
    // Argument 1 must be a full userdata whose block begins with a CCNode pointer. The block is
    // read without a type check, which is part of what makes this the cheap side of the
    // comparison.
    CCNode *parent = static_cast<CCNode *>(*static_cast<void **>(lua_touserdata(L, 1)));
    CCNode *child = parent ? parent->getChildByTag(static_cast<int>(lua_tointeger(L, 2))) : nullptr;
    if (!child) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushlightuserdata(L, const_cast<char *>(&kPlainCache));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, child);
    // The cache table now lies under the key, and the raw get replaces the key with the cached
    // userdata or nil.
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        // Dropping the nil leaves the cache on top, so the new userdata lands right above it.
        lua_pop(L, 1);
        *static_cast<void **>(lua_newuserdata(L, sizeof(void *))) = child;
        // The stack becomes cache, userdata, key, userdata, which puts the cache at -4. The raw
        // set takes the top two and leaves the first userdata as the result.
        lua_pushlightuserdata(L, child);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    // Lua takes just the top value, so the cache table left beneath it needs no pop.
    return 1;
}

// Each benchmark function builds its own fixture before its timed loop, and the destructor undoes
// the setup in an order that keeps the node and engine alive while they are needed.
class LuaFixture
{
public:
    LuaFixture()
    {
        CCPoolManager::sharedPoolManager()->push();
        engine = CCLuaEngine::defaultEngine();
        CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        // The key goes on first and stays below the two tables until the lua_rawset at the end
        // stores the cache under it.
        lua_pushlightuserdata(L, const_cast<char *>(&kPlainCache));
        lua_newtable(L);
        lua_newtable(L);
        // Weak values let the collector drop a child's userdata once no script holds it; the next
        // lookup then makes a new one.
        lua_pushliteral(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
        lua_register(L, "plainChildByTag", plainChildByTag);

        parent = CCNode::create();
        // The fixture's own reference, given back by the release() in the destructor.
        parent->retain();
        for (int tag = 1; tag <= 10; ++tag) {
            parent->addChild(CCNode::create(), 0, tag);
        }
        engine->getLuaStack()->pushCCObject(parent, "CCNode");
        lua_setglobal(L, "parent");
    }
    ~LuaFixture()
    {
        // The script's reference goes first, while the node is still alive.
        luaL_dostring(L, "parent = nil");
        // Only a benchmark that called onEnter() needs the matching onExit().
        if (parent->isRunning()) {
            parent->onExit();
        }
        parent->cleanup();
        parent->release();
        // The pool is emptied while the script engine is still set, so objects released here can
        // still reach it.
        CCPoolManager::sharedPoolManager()->pop();
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
    }

    // Compiles `code` once and calls it once per iteration. The chunk must loop one million times
    // and return a number, because the item count below assumes that figure.
    void runLoop(benchmark::State &state, const char *code)
    {
        luaL_loadstring(L, code);
        // luaL_ref pops the chunk, so the stack is level again before the loop.
        const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
        for (auto _ : state) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
            if (lua_pcall(L, 0, 1, 0) != 0) {
                state.SkipWithError(lua_tostring(L, -1));
                lua_pop(L, 1);
                break;
            }
            benchmark::DoNotOptimize(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        luaL_unref(L, LUA_REGISTRYINDEX, loop);
        state.SetItemsProcessed(state.iterations() * 1000000);
    }

    // 1,000 update handlers, each adding dt to a global sum; the functions are left in the global `handlers`.
    void makeHandlers()
    {
        // `sum` is a global, so every handler call costs a global read and a global write on both
        // sides of the comparison.
        luaL_dostring(L, "sum = 0; handlers = {}\n"
                         "for i = 1, 1000 do handlers[i] = function(dt) sum = sum + dt end end");
    }

    CCLuaEngine *engine;
    lua_State *L;
    CCNode *parent;
};

void BM_BoundGetChildByTag(benchmark::State &state)
{
    LuaFixture fixture;
    // `parent` is a local, but the method name is still looked up on the object in every pass;
    // that lookup is part of the measured cost.
    fixture.runLoop(state, "local parent, n = parent, 0\n"
                           "for i = 1, 1000000 do if parent:getChildByTag(7) then n = n + 1 end end\n"
                           "return n");
}
BENCHMARK(BM_BoundGetChildByTag)->Unit(benchmark::kMillisecond);

void BM_PlainGetChildByTag(benchmark::State &state)
{
    LuaFixture fixture;
    // The function is held in a local, so this loop has no method lookup.
    fixture.runLoop(state, "local parent, get, n = parent, plainChildByTag, 0\n"
                           "for i = 1, 1000000 do if get(parent, 7) then n = n + 1 end end\n"
                           "return n");
}
BENCHMARK(BM_PlainGetChildByTag)->Unit(benchmark::kMillisecond);

void BM_SchedulerLuaUpdates(benchmark::State &state)
{
    LuaFixture fixture;
    fixture.makeHandlers();
    luaL_dostring(fixture.L, "for i = 1, 1000 do\n"
                             "  local node = CCNode:create()\n"
                             "  node:scheduleUpdateWithPriorityLua(handlers[i], 0)\n"
                             "  parent:addChild(node)\n"
                             "end");
    // The nodes were scheduled and added before the parent entered; entering it sets the tree
    // running before the timed updates.
    fixture.parent->onEnter();
    CCScheduler *scheduler = CCDirector::sharedDirector()->getScheduler();
    for (auto _ : state) {
        scheduler->update(1.0f / 60);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SchedulerLuaUpdates)->Unit(benchmark::kMicrosecond);

void BM_PcallUpdates(benchmark::State &state)
{
    LuaFixture fixture;
    fixture.makeHandlers();
    lua_State *L = fixture.L;
    std::vector<int> refs;
    lua_getglobal(L, "handlers");
    for (int i = 1; i <= 1000; ++i) {
        // The functions move to integer references beforehand, so the timed loop does no global or
        // string lookups.
        lua_rawgeti(L, -1, i);
        refs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    lua_pop(L, 1);
    for (auto _ : state) {
        for (int ref : refs) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_pushnumber(L, 1.0 / 60);
            // lua_pcall removes the function and its argument. With no results wanted, only a
            // failure leaves something to pop, the error message.
            if (lua_pcall(L, 1, 0, 0) != 0) {
                lua_pop(L, 1);
            }
        }
    }
    for (int ref : refs) {
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PcallUpdates)->Unit(benchmark::kMicrosecond);

} // namespace
