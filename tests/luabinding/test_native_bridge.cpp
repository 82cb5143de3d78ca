// Scripts calling registered native class methods by name through CCLuaObjcBridge.callStaticMethod.
#include "LuaTestFixture.h"

#include <stdexcept>

#include "tern2d_support/CCLuaBridge.h"
#include "tern2d_support/platform/linux/CCLuaObjcBridge.h"

using namespace tern2d;
using luatest::LuaTest;

namespace {

// The fixture registers a native class "Store" in the shared registry, each method being a
// selector, a return type code and a lambda. A script call names class and method, its table
// arrives as a dictionary, and the lambda's result is converted back by the registered code; the
// script gets a success flag followed by the value or a negative failure code. call() packs one
// such round trip into a single string, while tests with structured results run their own scripts.
// The last test also takes function ids from CCLuaBridge directly.
class NativeBridgeTest : public LuaTest
{
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        CCNativeClassRegistry *registry = CCNativeClassRegistry::sharedRegistry();
        // Answers its arguments as a dictionary of their descriptions.
        registry->registerMethod("Store", "echo:", "@", [](const CCNativeValue::Dictionary *args) {
            CCNativeValue::Dictionary described;
            // Dereferences args, so echo has to be called with a table, as both tests that use it
            // do.
            for (const auto &entry : *args) {
                const CCNativeValue &v = entry.second;
                // A number is answered as its type code and six decimals, 0.1 as "f:0.100000",
                // which lets a script see how the bridge coded it. Other kinds go back unchanged.
                described[entry.first] =
                    v.kind() == CCNativeValue::kNumber
                        ? CCNativeValue::string(std::string(1, v.typeCode()) + ":" + std::to_string(v.numberValue()))
                        : v;
            }
            return CCNativeValue::dictionary(described);
        });
        registry->registerMethod("Store", "count", "i", [](const CCNativeValue::Dictionary *args) {
            // The -1 would show that a dictionary arrived, so an answer of 42 also proves that a
            // nil table reaches the method as null.
            return CCNativeValue::integer(args ? -1 : 42);
        });
        registry->registerMethod("Store", "ready", "c", [](const CCNativeValue::Dictionary *) {
            return CCNativeValue::boolean(true);
        });
        registry->registerMethod("Store", "scale:", "f", [](const CCNativeValue::Dictionary *args) {
            // at() throws when the key "value" is absent, so callers must pass it.
            return CCNativeValue::floating(static_cast<float>(args->at("value").numberValue()));
        });
        // Returns 1 although its code is v; the script receives nil, so the code decides and not
        // the value.
        registry->registerMethod("Store", "reset", "v", [](const CCNativeValue::Dictionary *) {
            return CCNativeValue::integer(1);
        });
        // The code d has no conversion: the call still counts as a success, the value is nil and a
        // line goes to stderr.
        registry->registerMethod("Store", "wide", "d", [](const CCNativeValue::Dictionary *) {
            return CCNativeValue::number(2.5, 'd');
        });
        registry->registerMethod("Store", "profile", "@", [](const CCNativeValue::Dictionary *) {
            return CCNativeValue::dictionary({{"name", CCNativeValue::string("player")},
                                              {"level", CCNativeValue::integer(3)},
                                              {"vip", CCNativeValue::boolean(false)},
                                              {"since", CCNativeValue::other("<date 2024-01-01>")}});
        });
        // The return type is written out because a lambda that only throws would be deduced to
        // return void.
        registry->registerMethod("Store", "explode", "v", [](const CCNativeValue::Dictionary *) -> CCNativeValue {
            throw std::runtime_error("store closed");
        });
    }
    void TearDown() override
    {
        // The registry is shared by the whole process, so the class would otherwise stay
        // registered after this test.
        CCNativeClassRegistry::sharedRegistry()->removeClass("Store");
        LuaTest::TearDown();
    }

    // `call` is the argument list of callStaticMethod; records "ok result".
    std::string call(const std::string &arguments)
    {
        // Tests make several calls in a row, and the check below accepts exactly one record.
        records().clear();
        const std::string error = run("record(CCLuaObjcBridge.callStaticMethod(" + arguments + "))");
        // A script error or a wrong number of records becomes a string starting with "error: ",
        // which equals none of the expected results and appears in the failure text.
        return error.empty() && records().size() == 1 ? records()[0] : "error: " + error;
    }
};

TEST_F(NativeBridgeTest, FailuresAnswerFalseAndACode)
{
    // The codes in order: -1 for a wrong argument count or type, -2 for an unknown class, -3 for
    // an empty method name, -5 for a selector that is not registered. The exception case, -4, is
    // tested apart because it also writes to stderr.
    struct Case
    {
        const char *arguments;
        const char *expected;
    } cases[] = {
        {"'Store', 'count'", "false -1"},            // the third argument must be written
        {"'Store', 'count', nil, nil", "false -1"},
        {"{}, 'count', nil", "false -1"},
        {"'Nobody', 'count', nil", "false -2"},
        {"'Store', '', nil", "false -3"},
        {"'Store', 'missing', nil", "false -5"},
        {"'Store', 'count:', {}", "false -5"},     // the colon is added, never doubled
        {"'Store', 'reset', {}", "false -5"},      // a table asks for the selector with arguments
    };
    for (const Case &c : cases) {
        EXPECT_EQ(call(c.arguments), c.expected) << c.arguments;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(call("'Store', 'explode', nil"), "false -4");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "EXCEPTION THROW: store closed\n");
}

TEST_F(NativeBridgeTest, ResultsConvertByTheirTypeCode)
{
    EXPECT_EQ(call("'Store', 'count', nil"), "true 42");
    EXPECT_EQ(call("'Store', 12, nil"), "false -5"); // a number is a name too
    EXPECT_EQ(call("'Store', 'ready', nil"), "true true");
    EXPECT_EQ(call("'Store', 'reset', nil"), "true nil");
    // 16777217 is 2^24 + 1, which a float cannot hold, so it is rounded to 16777216.
    EXPECT_EQ(call("'Store', 'scale', {value = 16777217}"), "true 16777216"); // float precision both ways
    testing::internal::CaptureStderr();
    EXPECT_EQ(call("'Store', 'wide', nil"), "true nil");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "not support return type = d\n");

    ASSERT_EQ(run("ok, p = CCLuaObjcBridge.callStaticMethod('Store', 'profile', nil)\n"
                  "record(ok, p.name, p.level, p.vip, p.since, type(p.level))"),
              "");
    // The list still holds the record of the "wide" call, so only the last entry is compared.
    EXPECT_EQ(records().back(), "true player 3 false <date 2024-01-01> number");
}

TEST_F(NativeBridgeTest, ArgumentTablesBecomeDictionaries)
{
    // pairs() has no fixed order, so the entries are sorted before they are joined. Six of the
    // eight keys come back.
    ASSERT_EQ(run("callback = function() end\n"
                  "ok, args = CCLuaObjcBridge.callStaticMethod('Store', 'echo', {\n"
                  "  name = 'gold', amount = 0.1, flag = true, cb = callback, skipped = {}, [7] = 'seven',\n"
                  "  [true] = 'ignored', [2.5] = 'half'})\n"
                  "local keys = {} for k, v in pairs(args) do keys[#keys + 1] = k .. '=' .. v end\n"
                  "table.sort(keys); record(ok, table.concat(keys, ' '))"),
              "");
    ASSERT_EQ(records().size(), 1u);
    // Number keys arrive as text; the boolean key and the table value are left out; the function is its
    // bridge id (an integer number object).
    const std::string &line = records()[0];
    // The function's id depends on how many were handed out before, so the line is matched in two
    // parts around it.
    EXPECT_NE(line.find("true 2.5=half 7=seven amount=f:0.100000 cb=i:"), std::string::npos) << line;
    EXPECT_NE(line.find(" flag=c:1.000000 name=gold"), std::string::npos) << line;
}

TEST_F(NativeBridgeTest, AFunctionKeepsOneBridgeIdWhoseRetainCountGrows)
{
    ASSERT_EQ(run("f = function() end; g = function() end"), "");
    int count = 0;
    lua_getglobal(L, "f");
    const int id = CCLuaBridge::retainLuaFunction(L, -1, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(CCLuaBridge::retainLuaFunction(L, -1, &count), id);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_getglobal(L, "g");
    // `g` sits above `f` at index 2. A new function gets the next id, and the count pointer may be
    // null.
    EXPECT_EQ(CCLuaBridge::retainLuaFunction(L, 2, nullptr), id + 1);
    lua_settop(L, 0);

    // Passing `f` in a table retains it once more under the same id, which brings its count to 3.
    ASSERT_EQ(run("ok, a = CCLuaObjcBridge.callStaticMethod('Store', 'echo', {cb = f})"), "");
    ASSERT_EQ(run("record(a.cb)"), "");
    EXPECT_EQ(records().back(), "i:" + std::to_string(id) + ".000000");
    lua_getglobal(L, "f");
    CCLuaBridge::retainLuaFunction(L, -1, &count);
    EXPECT_EQ(count, 4); // two direct retains, the call's, this one
    lua_settop(L, 0);
}

} // namespace
