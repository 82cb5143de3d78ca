// Script-owned values: one million CCPoint(i, i) made through the generated constructor (the class table's
// call, the checks, a native allocation, the cached push and the collector) with a read of .x through the
// field getter, against a plain lua_CFunction that builds the same two floats in a full userdata with a
// __gc metatable and a C __index. The ratio of the times is the cost of the binding's value path.
#include <benchmark/benchmark.h>


#include "cocoa/CCAutoreleasePool.h"
#include "script_support/CCScriptSupport.h"
#include "tern2d_support/CCLuaEngine.h"

using namespace tern2d;

namespace {

struct PlainPoint
{
    float x;
    float y;
};

const char *const kPlainPointType = "bench.PlainPoint";

int plainPointIndex(lua_State *L)
{
    const PlainPoint *point = static_cast<const PlainPoint *>(lua_touserdata(L, 1));
    size_t length = 0;
    const char *key = lua_tolstring(L, 2, &length);
    if (point && key && length == 1 && (key[0] == 'x' || key[0] == 'y')) {
        lua_pushnumber(L, key[0] == 'x' ? point->x : point->y);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// The floats live in the userdata's block: nothing else to free, but Lua still runs the finalizer.
int plainPointGc(lua_State *L)
{
    static_cast<PlainPoint *>(lua_touserdata(L, 1))->x = 0;
    return 0;
}

int plainPoint(lua_State *L)
{
    const float x = static_cast<float>(luaL_checknumber(L, 1));
    const float y = static_cast<float>(luaL_checknumber(L, 2));
    PlainPoint *point = static_cast<PlainPoint *>(lua_newuserdata(L, sizeof(PlainPoint)));
    point->x = x;
    point->y = y;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_setmetatable(L, -2);
    return 1;
}

class LuaFixture
{
public:
    LuaFixture()
    {
        CCPoolManager::sharedPoolManager()->push();
        engine = CCLuaEngine::defaultEngine();
        CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        luaL_newmetatable(L, kPlainPointType);
        lua_pushcfunction(L, plainPointIndex);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, plainPointGc);
        lua_setfield(L, -2, "__gc");
        lua_pushcclosure(L, plainPoint, 1);
        lua_setglobal(L, "plainPoint");
    }
    ~LuaFixture()
    {
        CCPoolManager::sharedPoolManager()->pop();
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
    }

    void runLoop(benchmark::State &state, const char *code)
    {
        luaL_loadstring(L, code);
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
        lua_gc(L, LUA_GCCOLLECT, 0);
        state.SetItemsProcessed(state.iterations() * 1000000);
    }

    CCLuaEngine *engine;
    lua_State *L;
};

void BM_BoundPointValue(benchmark::State &state)
{
    LuaFixture fixture;
    fixture.runLoop(state, "local CCPoint, sum = CCPoint, 0\n"
                           "for i = 1, 1000000 do sum = sum + CCPoint(i, i).x end\n"
                           "return sum");
}
BENCHMARK(BM_BoundPointValue)->Unit(benchmark::kMillisecond);

void BM_PlainPointValue(benchmark::State &state)
{
    LuaFixture fixture;
    fixture.runLoop(state, "local plainPoint, sum = plainPoint, 0\n"
                           "for i = 1, 1000000 do sum = sum + plainPoint(i, i).x end\n"
                           "return sum");
}
BENCHMARK(BM_PlainPointValue)->Unit(benchmark::kMillisecond);

} // namespace
