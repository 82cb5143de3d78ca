// The small binding runtime: number conversions, exceptions turned into Lua errors, tolua.isnull, the
// stack check, and the JIT switch.
#include "LuaTestFixture.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "base_nodes/CCNode.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "tern2d_support/LuaStackGuard.h"
#include "tolua/tolua_catch.h"
#include "tolua/tolua_fast.h"
#include "tolua/tolua_number.h"

using namespace tern2d;
using luatest::LuaTest;

namespace {

TEST(ToluaNumberCast, IntegersTruncateAndSaturateBytesWrap)
{
    EXPECT_EQ(tolua_number_cast<int>(3.9), 3);
    EXPECT_EQ(tolua_number_cast<int>(-3.9), -3);
    EXPECT_EQ(tolua_number_cast<int>(1e20), INT_MAX);
    EXPECT_EQ(tolua_number_cast<int>(-1e20), INT_MIN);
    EXPECT_EQ(tolua_number_cast<int>(NAN), 0);
    EXPECT_EQ(tolua_number_cast<unsigned int>(-5), 0u);
    EXPECT_EQ(tolua_number_cast<unsigned int>(4294967296.0), UINT_MAX);
    EXPECT_EQ(tolua_number_cast<int64_t>(1e30), INT64_MAX);
    EXPECT_EQ(tolua_number_cast<uint64_t>(1e30), UINT64_MAX);
    EXPECT_EQ(tolua_number_cast<short>(40000), SHRT_MAX);
    EXPECT_EQ(tolua_number_cast<unsigned char>(256), 0);
    EXPECT_EQ(tolua_number_cast<unsigned char>(-1), 255);
    EXPECT_EQ(tolua_number_cast<unsigned char>(255.9), 255);
    EXPECT_EQ(tolua_number_cast<signed char>(200), static_cast<signed char>(-56));
    EXPECT_EQ(tolua_number_cast<bool>(2), true);
}

TEST(ToluaNumberCast, FloatsRoundToNearestAndEnumsConvertLikeIntegers)
{
    EXPECT_EQ(tolua_number_cast<float>(16777217.0), 16777216.0f);
    EXPECT_EQ(tolua_number_cast<float>(0.1), 0.1f);
    EXPECT_EQ(tolua_number_cast<float>(1e300), FLT_MAX);
    EXPECT_EQ(tolua_number_cast<float>(-1e300), -FLT_MAX);
    EXPECT_TRUE(std::isinf(tolua_number_cast<float>(HUGE_VAL)));
    EXPECT_EQ(tolua_number_cast<double>(0.1), 0.1);
    enum Small { kZero, kOne };
    enum class Wide : unsigned int { kLow };
    EXPECT_EQ(tolua_number_cast<Small>(1.7), kOne);
    EXPECT_EQ(static_cast<unsigned int>(tolua_number_cast<Wide>(-3)), 0u);
}

using BindingRuntimeTest = LuaTest;

struct Tracker
{
    explicit Tracker(int *count) : count(count) {}
    ~Tracker() { ++*count; }
    int *count;
};

int g_destroyed = 0;

int throwingBinding(lua_State *L)
{
    return tolua_catchexcept(L, "throwing", [&]() -> int {
        Tracker tracker(&g_destroyed);
        if (lua_toboolean(L, 1)) {
            throw std::runtime_error("native failure");
        }
        lua_pushstring(L, "fine");
        return 1;
    });
}

TEST_F(BindingRuntimeTest, ExceptionsBecomeLuaErrorsAfterTheirScopeIsLeft)
{
    g_destroyed = 0;
    lua_register(L, "throwing", throwingBinding);
    ASSERT_EQ(run("record(throwing(false)); record(pcall(throwing, true))"), "");
    EXPECT_EQ(records(), (std::vector<std::string>{"fine", "false error in function 'throwing': native failure"}));
    EXPECT_EQ(g_destroyed, 2);
}

TEST_F(BindingRuntimeTest, IsNullTellsDeadAndMissingObjects)
{
    ASSERT_EQ(run("n = CCNode:create(); record(tolua.isnull(n), tolua.isnull(nil), tolua.isnull(5))"), "");
    EXPECT_EQ(records(), std::vector<std::string>{"false true false"});
}

TEST_F(BindingRuntimeTest, TheStackCheckCountsAnUnbalancedScope)
{
    const int before = LuaStackCheck::failures();
    {
        LuaStackCheck balanced(L, 1, "balanced");
        lua_pushnil(L);
    }
    lua_settop(L, 0);
    EXPECT_EQ(LuaStackCheck::failures(), before);
#ifndef NDEBUG
    testing::internal::CaptureStdout();
    {
        LuaStackCheck unbalanced(L, 0, "unbalanced");
        lua_pushnil(L);
    }
    lua_settop(L, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Tern2d: Lua stack check failed in unbalanced: expected height 0, found 1\n");
    EXPECT_EQ(LuaStackCheck::failures(), before + 1);
    LuaStackCheck::resetFailures(before);
#endif
}

TEST_F(BindingRuntimeTest, TheJitCompilerIsOnUnlessTheEnvironmentTurnsItOff)
{
    ASSERT_EQ(run("record((jit.status()))"), "");
    EXPECT_EQ(records().back(), "true");

    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    setenv("VANTOR_LUA_NOJIT", "1", 1);
    engine = CCLuaEngine::defaultEngine();
    unsetenv("VANTOR_LUA_NOJIT");
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    stack = engine->getLuaStack();
    L = stack->getLuaState();
    lua_register(L, "record", [](lua_State *L) {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        lua_setglobal(L, "recorded");
        return 0;
    });
    ASSERT_EQ(run("record((jit.status()))"), "");
    EXPECT_EQ(global("recorded"), "false");
}

} // namespace

namespace {

// The fast lookup and type checks answer what the binding runtime answers.
TEST_F(BindingRuntimeTest, MethodLookupKeepsPeersFieldsAndInheritance)
{
    ASSERT_EQ(run("scene = CCScene:create()\n"
                  "record(scene:getTag(), tolua.type(scene))\n"                  // a base class's method
                  "scene.getTag = function() return 'peer' end\n"
                  "record(scene:getTag(), CCNode:create():getTag())\n"         // a peer shadows for one userdata
                  "local p = CCPoint(3, 4); p.x = 5; record(p.x, p.y, p.z)\n"  // fields through their accessors
                  "local plain = CCNode:create()\n"
                  "tolua.setpeer(plain, setmetatable({}, {__index = {extra = 'inherited'}}))\n"
                  "record(plain.extra, plain:getTag(), tolua.getpeer(plain) ~= nil)\n"
                  "record(pcall(function() return plain:noSuchMethod() end))"),
              "");
    ASSERT_EQ(records().size(), 5u);
    EXPECT_EQ(records()[0], "-1 CCScene");
    EXPECT_EQ(records()[1], "peer -1");
    EXPECT_EQ(records()[2], "5 4 nil");
    EXPECT_EQ(records()[3], "inherited -1 true");
    EXPECT_NE(records()[4].find("attempt to call method 'noSuchMethod' (a nil value)"), std::string::npos)
        << records()[4];
}

TEST_F(BindingRuntimeTest, CachedTypeChecksAcceptAndRefuseAsTheRuntimeDoes)
{
    // Each call twice: the second answer comes from the cache.
    ASSERT_EQ(run("scene = CCScene:create(); node = CCNode:create()\n"
                  "for i = 1, 2 do\n"
                  "  node:addChild(scene)\n"                                   // a derived type where a base is asked
                  "  scene:removeFromParentAndCleanup(true)\n"
                  "  record(select(2, pcall(CCScene.create, node)))\n"          // a base where the class table is asked
                  "  record(select(2, pcall(node.addChild, node, CCPoint(1, 2))))\n"
                  "  record(node:isEqual(node), node:retainCount())\n"         // const CCObject checks
                  "end"),
              "");
    ASSERT_EQ(records().size(), 6u);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(records()[3 * round], "error in function 'create'.\n     argument #1 is 'CCNode'; 'CCScene' expected.\n");
        EXPECT_EQ(records()[3 * round + 1],
                  "error in function 'addChild'.\n     argument #2 is 'CCPoint'; 'CCNode' expected.\n");
        EXPECT_EQ(records()[3 * round + 2], "true 1");
    }
}

} // namespace

namespace {

// Lookups of a userdata without a peer take the Lua handler; one with a peer takes the runtime's. Both must
// give the same value for every kind of key, before and after the JIT compiler has recorded the lookups.
TEST_F(BindingRuntimeTest, LookupsWithoutAPeerAnswerWhatTheRuntimeAnswers)
{
    ASSERT_EQ(run("rawset(CCNode, '12', function() end)\n"
                  "local keys = {'getTag', 'create', 'setPosition', 'retain', '__index', '.get', 'x', 'y', 'nosuch',\n"
                  "              '12', 'inf', 1, true}\n"
                  "local pairsToCompare = {{CCNode:create(), CCNode:create()},\n"
                  "  {CCScene:create(), CCScene:create()}, {CCPoint(1, 2), CCPoint(1, 2)}}\n"
                  "for _, pair in ipairs(pairsToCompare) do pair[2].marker = true end\n"
                  "local differences = {}\n"
                  "for round = 1, 200 do\n"
                  "  for _, pair in ipairs(pairsToCompare) do\n"
                  "    for _, key in ipairs(keys) do\n"
                  "      local plain, peered = pair[1][key], pair[2][key]\n"
                  "      if not rawequal(plain, peered) then\n"
                  "        differences[tolua.type(pair[1]) .. '.' .. tostring(key)] = true\n"
                  "      end\n"
                  "    end\n"
                  "  end\n"
                  "end\n"
                  "local list = {}\n"
                  "for k in pairs(differences) do list[#list + 1] = k end\n"
                  "table.sort(list)\n"
                  "record(#list, table.concat(list, ' '))"),
              "");
    EXPECT_EQ(records(), std::vector<std::string>{"0 "});
}

// Changes made while a hot loop runs: a peer value, a method added to a derived class table, and peer tables
// given through tolua.setpeer and debug.setfenv all take effect at once.
TEST_F(BindingRuntimeTest, PeersAndClassTableChangesReachCompiledLookups)
{
    ASSERT_EQ(run("local node, scene, other = CCNode:create(), CCScene:create(), CCNode:create()\n"
                  "local seen = {}\n"
                  "for i = 1, 500 do\n"
                  "  if i == 100 then node.getTag = function() return 'peer' end end\n"
                  "  if i == 200 then rawset(CCScene, 'getTag', function() return 'class' end) end\n"
                  "  if i == 300 then\n"
                  "    tolua.setpeer(scene, setmetatable({}, {__index = {getTag = function() return 'setpeer' end}}))\n"
                  "  end\n"
                  "  if i == 400 then debug.setfenv(other, {getTag = function() return 'fenv' end}) end\n"
                  "  local line = tostring(node:getTag()) .. ' ' .. tostring(scene:getTag()) .. ' '\n"
                  "    .. tostring(other:getTag())\n"
                  "  if seen[#seen] ~= line then seen[#seen + 1] = line end\n"
                  "end\n"
                  "rawset(CCScene, 'getTag', nil)\n"
                  "record(table.concat(seen, ', '))\n"
                  "record(select(2, pcall(function() debug.setfenv(node, 5) end)))"),
              "");
    ASSERT_EQ(records().size(), 2u);
    EXPECT_EQ(records()[0], "-1 -1 -1, peer -1 -1, peer class -1, peer setpeer -1, peer setpeer fenv");
    // The wrapped functions still name themselves in their errors.
    EXPECT_NE(records()[1].find("bad argument #2 to 'setfenv' (table expected, got number)"), std::string::npos)
        << records()[1];
}

// A class registered after the state opened keeps the runtime's handlers until the fast lookup is installed
// again; a peer given in between still shadows the class's methods afterwards.
TEST_F(BindingRuntimeTest, InstallingAgainCoversLaterClassesAndKeepsTheirPeers)
{
    luatest::registerLateClass(L, "LateNode", "CCNode");
    stack->pushCCObject(CCNode::create(), "LateNode");
    lua_setglobal(L, "late");
    ASSERT_EQ(run("late.getTag = function() return 'peer' end; late.extra = 'kept'\n"
                  "record(debug.getinfo(getmetatable(late).__index, 'S').what)"),
              "");

    tolua_fast_index_open(L);
    ASSERT_EQ(run("record(debug.getinfo(getmetatable(late).__index, 'S').what, late:getTag(), late.extra,\n"
                  "       late:getChildrenCount(), tolua.type(late))"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"C", "Lua peer kept 0 LateNode"}));
}

// The usertype check reads a userdata's metatable from the userdata itself: it follows a metatable that
// changed or went away after the pair was accepted, and refuses userdata without one and light userdata.
TEST_F(BindingRuntimeTest, UsertypeCheckFollowsTheUserdatasOwnMetatable)
{
    ASSERT_TRUE(tolua_fast_reads_metatables());
    stack->pushCCObject(CCNode::create(), "CCNode");
    const int node = lua_gettop(L);
    tolua_Error err;
    const auto accepts = [&](int index, const char *type) { return tolua_isusertype_cached(L, index, type, 0, &err); };
    ASSERT_TRUE(accepts(node, "CCNode"));
    ASSERT_TRUE(accepts(node, "CCObject"));
    EXPECT_FALSE(accepts(node, "CCScene"));

    lua_getmetatable(L, node);
    const int original = lua_gettop(L);
    struct Case
    {
        const char *what;
        std::function<void()> setMetatable;
        bool isNode;
    } cases[] = {
        {"a plain table", [&] { lua_newtable(L); }, false},
        {"an unrelated class", [&] { luaL_getmetatable(L, "CCPoint"); }, false},
        {"none", [&] { lua_pushnil(L); }, false},
        {"its own again", [&] { lua_pushvalue(L, original); }, true},
    };
    for (const Case &c : cases) {
        c.setMetatable();
        lua_setmetatable(L, node);
        for (int asked = 0; asked < 2; ++asked) {
            EXPECT_EQ(accepts(node, "CCNode"), c.isNode) << c.what;
        }
        EXPECT_EQ(lua_gettop(L), original) << c.what;
    }

    lua_newuserdata(L, sizeof(void *));
    EXPECT_FALSE(accepts(-1, "CCNode"));
    lua_pushlightuserdata(L, &err);
    EXPECT_FALSE(accepts(-1, "CCNode"));
    EXPECT_EQ(lua_gettop(L), original + 2);
    lua_settop(L, 0);
}

// The overload chains and an enumeration argument of the generated bindings after their post-processing.
TEST_F(BindingRuntimeTest, OverloadsAndEnumerationArgumentsKeepTheirRules)
{
    struct Case
    {
        const char *code;
        const char *expected; // the recorded value, or the error text
    } cases[] = {
        // Variant 01 fits the arguments but not the instance: variant 00 reports the instance.
        {"CCNode.setPosition(CCPoint(1, 2), CCPoint(3, 4))",
         "error in function 'setPosition'.\n     argument #1 is 'CCPoint'; 'CCNode' expected.\n"},
        {"n = CCNode:create(); n:addChild(CCNode:create(), 4, 7); record(n:getChildByTag(7):getZOrder())", "4"},
        // A number where an upper variant wants an object goes straight to the variant below, which still
        // checks everything and reports what does not fit.
        {"n = CCNode:create(); n:setPosition(3, 4.5); record(n:getPosition())", "3 4.5"},
        {"n = CCNode:create(); n:setPosition(CCPoint(5, 6)); record(n:getPosition())", "5 6"},
        {"CCNode.setPosition(1, 2, 3)", "error in function 'setPosition'.\n     argument #1 is 'number'; 'CCNode' expected.\n"},
        {"CCNode:create():addChild(5)", "error in function 'addChild'.\n     argument #2 is 'number'; 'CCNode' expected.\n"},
        {"record(CCPoint:new_local(1, 2).y)", "2"},
        {"CCPoint.new_local(1, 2)", "error in function 'new'.\n     argument #1 is 'number'; 'CCPoint' expected.\n"},
        {"l = CCLayer:create(); l:setTouchMode(1.9); record(l:getTouchMode())", "1"},
    };
    for (const Case &c : cases) {
        records().clear();
        const std::string error = run(c.code);
        if (error.empty()) {
            EXPECT_EQ(records(), std::vector<std::string>{c.expected}) << c.code;
        } else {
            EXPECT_NE(error.find(c.expected), std::string::npos) << c.code << "\n" << error;
        }
    }
}

} // namespace
