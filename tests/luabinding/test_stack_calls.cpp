// Calls from native code into Lua: result conversion, the scripts' message handler, silent print, assertions,
// values returned as an array, pushed values, and the configuration hook.
#include "LuaTestFixture.h"

#include <climits>

#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCBool.h"
#include "cocoa/CCDouble.h"
#include "cocoa/CCString.h"

using namespace tern2d;
using luatest::LuaTest;

namespace {

using StackCallTest = LuaTest;

TEST_F(StackCallTest, FunctionResultsBecomeIntegers)
{
    // The expected values fix the conversion rules: booleans become 1 or 0, fractions are cut
    // towards zero (-2.9 gives -2, not -3), numeric strings are parsed with blanks and hex
    // allowed, out-of-range numbers stop at the int limits, and NaN, nil and tables give 0.
    struct Case
    {
        const char *returned;
        int expected;
    } cases[] = {
        {"true", 1},  {"false", 0},   {"'12'", 12},   {"2.9", 2},      {"-2.9", -2},         {"nil", 0},
        {"", 0},      {"'abc'", 0},   {"{}", 0},      {"1e300", INT_MAX}, {"-1e300", INT_MIN}, {"0/0", 0},
        {"' 7 '", 7}, {"'0x10'", 16},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(engine->executeString((std::string("return ") + c.returned).c_str()), c.expected) << c.returned;
        EXPECT_EQ(lua_gettop(L), 0) << c.returned;
    }
}

TEST_F(StackCallTest, RunTimeErrorsReachTheScriptsMessageHandlerAndYieldZero)
{
    // The handler has to open this chunk: Lua names a string chunk after its first source line,
    // and the check on records()[0] looks for that name.
    ASSERT_EQ(run("function __G__TRACKBACK__(message) record('trackback', message) end\n"
                  "function fails() error('boom') end\n"
                  "function succeeds() return 5 end"),
              "");
    // A failed call yields the same 0 as a script returning 0 or false, so only the handler's
    // record tells them apart.
    EXPECT_EQ(engine->executeGlobalFunction("fails"), 0);
    EXPECT_EQ(engine->executeGlobalFunction("succeeds"), 5);
    EXPECT_EQ(engine->executeString("local t = nil; return t.field"), 0);
    // Three calls ran but succeeds() raised nothing, hence two records.
    ASSERT_EQ(records().size(), 2u);
    EXPECT_NE(records()[0].find("trackback [string \"function __G__TRACKBACK__"), std::string::npos) << records()[0];
    EXPECT_NE(records()[0].find("boom"), std::string::npos);
    EXPECT_NE(records()[1].find("attempt to index local 't'"), std::string::npos) << records()[1];

    // Compile errors are dropped without the handler; so are errors when no handler is defined.
    records().clear();
    EXPECT_EQ(engine->executeString("this is not lua"), 0);
    EXPECT_TRUE(records().empty());
    ASSERT_EQ(run("__G__TRACKBACK__ = nil"), "");
    EXPECT_EQ(engine->executeGlobalFunction("fails"), 0);
    EXPECT_EQ(engine->executeGlobalFunction("no_such_function"), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(StackCallTest, PrintIsSilentAndReturnsNothing)
{
    testing::internal::CaptureStdout();
    // select('#') counts nils too, so 0 proves that print returns no value at all rather than a
    // nil.
    ASSERT_EQ(run("assert(select('#', print('hello', 1, nil, true, 2.5)) == 0)\nprint()"), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(StackCallTest, AssertionsAbortOnlyARunningScriptCall)
{
    // With no script call running there is nothing to abort, so the assertion is only reported as
    // unhandled.
    EXPECT_FALSE(engine->handleAssert("outside"));

    // The engine pointer travels as an upvalue because a lambda with captures cannot become a
    // lua_CFunction.
    lua_pushlightuserdata(L, engine);
    lua_pushcclosure(
        L,
        [](lua_State *L) {
            // The Lua error raised in here leaves the lambda and asserts() at once, so 'not
            // reached' is never recorded.
            static_cast<CCLuaEngine *>(lua_touserdata(L, lua_upvalueindex(1)))->handleAssert("checked");
            return 0;
        },
        1);
    lua_setglobal(L, "nativeAssert");
    ASSERT_EQ(run("function __G__TRACKBACK__(message) record(message) end\n"
                  "function asserts() nativeAssert(); record('not reached') end"),
              "");
    EXPECT_EQ(engine->executeGlobalFunction("asserts"), 0);
    EXPECT_EQ(records(), std::vector<std::string>{"ASSERT FAILED ON LUA EXECUTE: checked"});
}

TEST_F(StackCallTest, ReturnedValuesAreCollectedLastFirst)
{
    CCNode *node = CCNode::create();
    stack->pushCCObject(node, "CCNode");
    lua_setglobal(L, "theNode");
    ASSERT_EQ(run("function answers(a) return a, true, 3.5, 'text', theNode, {} end\n"
                  "function fails() error('no') end"),
              "");

    CCArray *results = CCArray::create();
    // Arguments go on the stack before the call, and the 1 after the handler tells how many there
    // are; 6 is the number of results wanted.
    stack->pushInt(41);
    EXPECT_EQ(stack->executeFunctionReturnArray(refGlobalFunction("answers"), 1, 6, results), 1);
    // The table result is skipped; the others arrive from the last to the first.
    ASSERT_EQ(results->count(), 5u);
    EXPECT_EQ(results->objectAtIndex(0), node);
    EXPECT_STREQ(static_cast<CCString *>(results->objectAtIndex(1))->getCString(), "text");
    EXPECT_EQ(static_cast<CCDouble *>(results->objectAtIndex(2))->getValue(), 3.5);
    EXPECT_TRUE(static_cast<CCBool *>(results->objectAtIndex(3))->getValue());
    // The 41 pushed as an int comes back as a CCDouble, just as 3.5 does, so casting it to an
    // integer class would be wrong.
    EXPECT_EQ(static_cast<CCDouble *>(results->objectAtIndex(4))->getValue(), 41.0);

    CCArray *untouched = CCArray::create();
    stack->pushInt(1);
    EXPECT_EQ(stack->executeFunctionReturnArray(refGlobalFunction("fails"), 1, 1, untouched), 0);
    stack->pushInt(1);
    // An unknown handler returns 1, like a successful call, so the return value alone does not
    // prove that a function ran.
    EXPECT_EQ(stack->executeFunctionReturnArray(987654, 1, 1, untouched), 1); // nothing to call
    EXPECT_EQ(untouched->count(), 0u);
    stack->pushInt(1);
    // Without an array to fill the call reports 0, although answers itself would succeed.
    EXPECT_EQ(stack->executeFunctionReturnArray(refGlobalFunction("answers"), 1, 1, nullptr), 0);
    lua_settop(L, 0);
}

TEST_F(StackCallTest, TaggedValuesArriveAsLuaValues)
{
    CCNode *node = CCNode::create();
    CCLuaValueDict dict;
    dict["flag"] = CCLuaValue::booleanValue(true);
    // 0.5 is exact in a float; 0.1f would reach Lua as a slightly different double and print with
    // extra digits.
    dict["ratio"] = CCLuaValue::floatValue(0.5f);
    dict["node"] = CCLuaValue::ccobjectValue(node, "CCNode");
    CCLuaValueArray array;
    array.push_back(CCLuaValue::intValue(3));
    array.push_back(CCLuaValue::stringValue("two"));
    array.push_back(CCLuaValue::dictValue(dict));

    ASSERT_EQ(run("function show(list)\n"
                  "  record(#list, list[1], list[2], list[3].flag, list[3].ratio, tolua.type(list[3].node),\n"
                  "         list[3].node:getTag())\n"
                  "end"),
              "");
    // The whole nested list is one Lua table on the stack, hence one argument for show. Calling
    // getTag on the node proves that the userdata is usable as well as correctly typed.
    stack->pushCCLuaValue(CCLuaValue::arrayValue(array));
    stack->executeFunctionByHandler(refGlobalFunction("show"), 1);
    EXPECT_EQ(records(), std::vector<std::string>{"3 3 two true 0.5 CCNode -1"});
}

TEST_F(StackCallTest, ConfigurationGoesToTheScriptsHookWhenThereIsOne)
{
    EXPECT_FALSE(engine->parseConfig(kConfigTypeTriggers, "[]"));
    ASSERT_EQ(run("function __onParseConfig(kind, text) record(kind, text) end"), "");
    // This hook runs and records but returns nothing, which counts as false.
    EXPECT_FALSE(engine->parseConfig(kConfigTypeTriggers, "{\"a\":1}"));
    ASSERT_EQ(run("function __onParseConfig(kind, text) return #text > 2 end"), "");
    // "[1]" has three characters, so the hook returns true. It replaced the recording one, which
    // is why a single record remains.
    EXPECT_TRUE(engine->parseConfig(kConfigTypeTriggers, "[1]"));
    EXPECT_EQ(records(), std::vector<std::string>{"1 {\"a\":1}"});
}

} // namespace
