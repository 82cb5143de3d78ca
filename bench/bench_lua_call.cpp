// A bound method called from Lua (node:setPosition(x, y), through the generated binding with its checks and
// overload fall-back, also on a derived class) against a plain lua_CFunction doing the same native work, and
// against the least a userdata method can cost. Each benchmark runs a Lua loop of one million calls; the
// ratio of the times is the binding's overhead. Set VANTOR_LUA_NOJIT=1 to compare with the interpreter alone.
#include <benchmark/benchmark.h>

#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "script_support/CCScriptSupport.h"
#include "tern2d_support/CCLuaEngine.h"

using namespace tern2d;

namespace {

// setPosition(x, y) on the node held as the upvalue, with the checks a hand-written binding would make.
int plainSetPosition(lua_State *L)
{
    CCNode *node = static_cast<CCNode *>(lua_touserdata(L, lua_upvalueindex(1)));
    node->setPosition(static_cast<float>(luaL_checknumber(L, 1)), static_cast<float>(luaL_checknumber(L, 2)));
    return 0;
}

// The least a userdata method can do: a userdata holding the pointer, a metatable whose __index is a plain
// table of methods, a checked self and two numbers.
const char *const kPlainNodeType = "bench.PlainNode";

int plainMethodSetPosition(lua_State *L)
{
    CCNode *node = *static_cast<CCNode **>(luaL_checkudata(L, 1, kPlainNodeType));
    node->setPosition(static_cast<float>(luaL_checknumber(L, 2)), static_cast<float>(luaL_checknumber(L, 3)));
    return 0;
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
        node = CCNode::create();
        engine->getLuaStack()->pushCCObject(node, "CCNode");
        lua_setglobal(L, "node");
        scene = CCScene::create();
        engine->getLuaStack()->pushCCObject(scene, "CCScene");
        lua_setglobal(L, "scene");
        lua_pushlightuserdata(L, node);
        lua_pushcclosure(L, plainSetPosition, 1);
        lua_setglobal(L, "setPosition");

        *static_cast<CCNode **>(lua_newuserdata(L, sizeof(CCNode *))) = node;
        luaL_newmetatable(L, kPlainNodeType);
        lua_newtable(L);
        lua_pushcfunction(L, plainMethodSetPosition);
        lua_setfield(L, -2, "setPosition");
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "plainNode");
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
            if (lua_pcall(L, 0, 0, 0) != 0) {
                state.SkipWithError(lua_tostring(L, -1));
                lua_pop(L, 1);
                break;
            }
        }
        luaL_unref(L, LUA_REGISTRYINDEX, loop);
        state.SetItemsProcessed(state.iterations() * 1000000);
    }

    CCLuaEngine *engine;
    lua_State *L;
    CCNode *node;
    CCScene *scene;
};

void BM_BoundMethod(benchmark::State &state)
{
    LuaFixture fixture;
    fixture.runLoop(state, "local node = node\n"
                           "for i = 1, 1000000 do node:setPosition(i, i + 0.5) end");
}
BENCHMARK(BM_BoundMethod)->Unit(benchmark::kMillisecond);

// The same method found on a base class's table.
void BM_InheritedBoundMethod(benchmark::State &state)
{
    LuaFixture fixture;
    fixture.runLoop(state, "local scene = scene\n"
                           "for i = 1, 1000000 do scene:setPosition(i, i + 0.5) end");
}
BENCHMARK(BM_InheritedBoundMethod)->Unit(benchmark::kMillisecond);

void BM_PlainCFunction(benchmark::State &state)
{
    LuaFixture fixture;
    fixture.runLoop(state, "local setPosition = setPosition\n"
                           "for i = 1, 1000000 do setPosition(i, i + 0.5) end");
}
BENCHMARK(BM_PlainCFunction)->Unit(benchmark::kMillisecond);

void BM_PlainUserdataMethod(benchmark::State &state)
{
    LuaFixture fixture;
    fixture.runLoop(state, "local node = plainNode\n"
                           "for i = 1, 1000000 do node:setPosition(i, i + 0.5) end");
}
BENCHMARK(BM_PlainUserdataMethod)->Unit(benchmark::kMillisecond);

} // namespace

