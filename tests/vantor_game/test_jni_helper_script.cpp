// The platform bridge through Lua on the real runtime: making and ending bridge objects, the method name
// shared by every object, the typed calls with their fixed results and returned texts, the one overload
// chain, and the commands whose answers the scripts then poll.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameScriptTest.h"
#include "platform/CorvelPlatform.h"
#include "platform/JniHelperForLua.h"
#include "support/PlatformCallBackFake.h"
#include "tolua/VantorExtensionNatives.h"

using ::testing::HasSubstr;

namespace {

// Runs Lua scripts against JniHelperForLua and compares what they record with what a fake platform
// layer saw. A script first names a method with getStaticMethodInfo, which stores it in the static
// NowMathodName; a later CallStatic... call on any object goes by that name, and a command's
// answers wait as events until GetCurrentEvent takes them. The name, the event queue and this list
// outlive a test, so SetUp empties all three. The list holds objects that native code has
// retained, and a test that adds to it releases them itself.
std::vector<JniHelperForLua *> g_held;

// hold(obj): a native reference to a bridge object, as a container or a parent would keep; returns the
// object's index in g_held.
int luaHold(lua_State *L)
{
    // tolua_tousertype converts without checking the type, so scripts must pass a JniHelperForLua
    // here.
    auto *object = static_cast<JniHelperForLua *>(tolua_tousertype(L, 1, nullptr));
    // Without this the stored pointer would dangle as soon as the collector gave up the script's
    // reference.
    object->retain();
    g_held.push_back(object);
    lua_pushinteger(L, static_cast<lua_Integer>(g_held.size() - 1));
    return 1;
}

// Adds the bridge's Lua classes, `hold` and the fake to the base fixture, and treats an event left
// unpolled at the end of a test as a failure.
class JniHelperScriptTest : public GameScriptTest
{
protected:
    void SetUp() override
    {
        // Comes first because the lines below use the Lua state L.
        GameScriptTest::SetUp();
        ASSERT_EQ(tolua_VantorExtension_open(L), 1);
        // Clears what opening the package left on the stack.
        lua_settop(L, 0);
        lua_register(L, "hold", luaHold);
        // Each call takes one event off the queue, so the loop ends when nothing from earlier
        // tests is left.
        while (CorvelPlatform::GetCurrentEvent() != nullptr) {
        }
        // The name is shared by all objects, so one left by an earlier test would decide what a
        // call does here before a script has chosen its own.
        JniHelperForLua::NowMathodName.clear();
        // Forgets the pointers without releasing them; the tests have given their references back
        // by then.
        g_held.clear();
    }
    void TearDown() override
    {
        // This check already takes one event if there is one; the loop then removes the rest, so
        // that one failing test does not upset the next.
        EXPECT_EQ(CorvelPlatform::GetCurrentEvent(), nullptr) << "an event the test did not expect";
        while (CorvelPlatform::GetCurrentEvent() != nullptr) {
        }
        GameScriptTest::TearDown();
    }

    // Supplies the platform's answers and logs the calls that reach it, with a new one for each
    // test.
    testsupport::PlatformCallBackFake fake;
};

// The script keeps the objects in globals, because the next run has to be able to drop them.
TEST_F(JniHelperScriptTest, TheThreeWaysOfMakingAnObjectAndWhichOnesTheCollectorEnds)
{
    ASSERT_EQ(run(R"(
        a = JniHelperForLua()
        b = JniHelperForLua:new_local()
        c = JniHelperForLua:new()
        record(tolua.type(a), tolua.type(b), tolua.type(c), rawequal(a, b), rawequal(b, c), rawequal(a, c))
        hold(a) hold(b) hold(c)
    )"),
              "");
    EXPECT_EQ(takeRecords(), std::vector<std::string>{"JniHelperForLua JniHelperForLua JniHelperForLua false false false"});
    ASSERT_EQ(g_held.size(), 3u);
    for (JniHelperForLua *object : g_held) {
        // One reference from making the object and one from hold().
        EXPECT_EQ(object->retainCount(), 2u);
    }

    // Collecting gives up the script's reference of the first two only; c's userdata goes too, but nothing
    // ends an object made by new except delete.
    ASSERT_EQ(run("a, b, c = nil, nil, nil collectgarbage('collect') collectgarbage('collect')"), "");
    // The script's reference is gone and the one from hold() remains, which is why the pointer can
    // still be read.
    EXPECT_EQ(g_held[0]->retainCount(), 1u);
    EXPECT_EQ(g_held[1]->retainCount(), 1u);
    EXPECT_EQ(g_held[2]->retainCount(), 2u);
    // Gives back the references of hold(). This was the last one for the first two objects, while
    // the third still has the one it was made with.
    g_held[0]->release();
    g_held[1]->release();
    g_held[2]->release();
    g_held[2]->release(); // the reference the script lost with its userdata
}

// Command 11 is sent twice. The first call is wrapped in select('#') to count its results, and its
// event is polled at once; the second runs while the record arguments are evaluated, and its event
// is polled on the next line, followed by nil.
TEST_F(JniHelperScriptTest, ACommandReturnsItsTextAndItsAnswerIsPolledAfterwards)
{
    fake.setInt("IsWifiConnect", 1);
    ASSERT_EQ(run(R"(
        local j = JniHelperForLua:new_local()
        record(j:getStaticMethodInfo("x", "gameCall", "s"))
        local n = select('#', j:CallStaticVoidMethod(11, "{}"))
        local e = CorvelPlatform:GetCurrentEvent()
        record(n, j:CallStaticVoidMethod(11, "{}"), e.eventType, e.paramCode)
        record(CorvelPlatform:GetCurrentEvent().eventType, CorvelPlatform:GetCurrentEvent())
    )"),
              "");
    // The text returned is the JSON that was passed in, while the answer travels as an event of
    // type 4 whose payload ends in a line break.
    EXPECT_EQ(takeRecords(), (std::vector<std::string>{"true", "1 {} 4 {\"isConnected\":1}\n", "4 nil"}));
    // One question to the platform per command; polling asks nothing further.
    EXPECT_EQ(fake.count("IsWifiConnect"), 2u);
}

// The commands as scripts send them: each case is one CallStaticVoidMethod under "gameCall", then every
// event the script can poll, recorded as "type:payload".
TEST_F(JniHelperScriptTest, CommandsFromTheScriptReachTheLayerAndAnswerAsPolledEvents)
{
    // The method name is chosen once and holds for all the commands that follow. `send` is global
    // so that the loop below can fetch it, and it polls until nil, so no event is carried over
    // into the next case.
    ASSERT_EQ(run(R"(
        local j = JniHelperForLua:new_local()
        j:getStaticMethodInfo("", "gameCall", "")
        function send(id, json)
            j:CallStaticVoidMethod(id, json)
            local event = CorvelPlatform:GetCurrentEvent()
            while event do
                record(event.eventType .. ":" .. event.paramCode)
                event = CorvelPlatform:GetCurrentEvent()
            end
        end
    )"),
              "");

    struct Case
    {
        int id;
        const char *json;
        const char *facts;  // what onAreaSelected answers; null: a null text
        const char *prices; // what getProductConfigs answers; null: a null text
        // The platform calls the command must make, in order and with their arguments as the fake
        // logs them.
        std::vector<std::string> calls;
        // What `send` must record, in the order the events are polled.
        std::vector<std::string> events;
    };
    // Command 1 asks both questions whatever the answers are, so its four cases share this list.
    const std::vector<std::string> area = {"onAreaSelected(4)", "getProductConfigs()"};
    // For command 1 an empty or null text raises no event, whereas 20 sends its empty prices as
    // "3:" and 15 its null text as "5:". Missing fields read as 0, false or an empty text, as 2
    // and 9 show, and 21 passes on "null" for text that is not JSON. The ids 7, 55 and -1 reach
    // nothing, although answers are ready for them.
    const Case cases[] = {
        {1, R"({"areaId":4})", "F", "P", area, {"2:F", "3:P"}},
        {1, R"({"areaId":4})", "", "P", area, {"3:P"}},
        {1, R"({"areaId":4})", "F", "", area, {"2:F"}},
        {1, R"({"areaId":4})", nullptr, nullptr, area, {}},
        {2, "{}", "", "", {"checkRoleName()"}, {"1:{\"result\":0,\"roleName\":\"\"}\n"}},
        {9, "", "", "", {"ShowWebView(,0,0,0,0,false,false,0,0)"}, {}},
        {15, R"({"action":"a"})", "", "", {"pipline(a)"}, {"5:"}},
        {20, "{}", "", "", {"ResetPrice()", "getProductConfigs()"}, {"3:"}},
        {3, R"({"s":1})", "", "", {R"(weixinShare({"s":1}))"}, {}},
        {18, R"({"i":[2]})", "", "", {R"(UseItem({"i":[2]}))"}, {}},
        {19, "5", "", "", {"BuyItem(5)"}, {}},
        {21, "oops", "", "", {"onEnterGame(null)"}, {}},
        {22, R"({"e":"x"})", "", "", {R"(logEvent({"e":"x"}))"}, {}},
        {7, R"({"areaId":4})", "F", "P", {}, {}},
        {55, R"({"areaId":4})", "F", "P", {}, {}},
        {-1, "{}", "F", "P", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.json);
        // Drops the calls logged for the case before, so that c.calls is compared with this case
        // alone.
        fake.clear();
        c.facts ? fake.setText("onAreaSelected", c.facts) : fake.setNullText("onAreaSelected");
        c.prices ? fake.setText("getProductConfigs", c.prices) : fake.setNullText("getProductConfigs");
        fake.setNullText("pipline");
        // The function goes on the stack before its two arguments. After a failed call the message
        // is on top, where the assertion reads it.
        lua_getglobal(L, "send");
        lua_pushinteger(L, c.id);
        lua_pushstring(L, c.json);
        ASSERT_EQ(lua_pcall(L, 2, 0, 0), 0) << lua_tostring(L, -1);
        EXPECT_EQ(fake.log(), c.calls);
        EXPECT_EQ(takeRecords(), c.events);
    }
}

TEST_F(JniHelperScriptTest, TheOneTextVariantIsTriedFirst)
{
    // The answer is prepared so that a command run by mistake would show up as a logged call.
    fake.setInt("IsWifiConnect", 1);
    // A single number is read as text: the one-text variant runs, and under "gameCall" it does nothing.
    ASSERT_EQ(run(R"(
        local j = JniHelperForLua()
        j:getStaticMethodInfo("x", "gameCall", "s")
        local r = j:CallStaticVoidMethod(5)
        record(type(r), r, j:CallStaticVoidMethod("{}"), j:CallStaticVoidMethod(7, "{}"))
    )"),
              "");
    // The number 5 comes back as the string "5". With two arguments the call goes to the command
    // variant, which returns its JSON text, and id 7 does nothing more.
    EXPECT_EQ(takeRecords(), std::vector<std::string>{"string 5 {} {}"});
    EXPECT_TRUE(fake.calls().empty());

    // Under the three void names the one-text variant calls the entry; the command variant does nothing.
    ASSERT_EQ(run(R"(
        local j = JniHelperForLua()
        for _, name in ipairs({"onExit", "closeWebView", "onOpenMemberCenter", "getChannel", ""}) do
            j:getStaticMethodInfo("x", name, "s")
            j:CallStaticVoidMethod("t")
            j:CallStaticVoidMethod(11, "{}")
        end
    )"),
              "");
    // Five names were tried with both variants, yet three calls are logged: getChannel and the
    // empty name start nothing, and command 11 works under "gameCall" alone.
    EXPECT_EQ(fake.log(), (std::vector<std::string>{"onExit()", "closeWebView()", "onOpenMemberCenter()"}));

    // A nil JSON text reads as "", which is not JSON: the command still runs.
    ASSERT_EQ(run(R"(
        local j = JniHelperForLua()
        j:getStaticMethodInfo("x", "gameCall", "s")
        record(j:CallStaticVoidMethod(11, nil) == "", CorvelPlatform:GetCurrentEvent().paramCode)
    )"),
              "");
    // The nil comes back as an empty text, and the wifi answer is still raised as an event.
    EXPECT_EQ(takeRecords(), std::vector<std::string>{"true {\"isConnected\":1}\n"});

    // A table fits neither variant. The message comes from the last one tried, so it asks for a
    // number, and it says #2 because self counts as the first argument.
    const std::string error = run("JniHelperForLua():CallStaticVoidMethod({})");
    EXPECT_THAT(error, HasSubstr("error in function 'CallStaticVoidMethod'.\n     argument #2 is 'table'; 'number' expected."));
}

// The name is set through `a` and the text is read through `b`, which works because the name
// belongs to the class and not to the object.
TEST_F(JniHelperScriptTest, APlatformTextIsReadByTheMethodNameChosenOnAnyObject)
{
    // Must list the same names in the same order as the script below, since the expected lines are
    // built from it.
    const char *const names[] = {"getGameAreas", "getResVersion", "getResPath",   "getUserInfos", "getChannel",
                                 "getGameSource", "isAppStore",   "getAppKey",    "getAppVersion", "getSDKVersion"};
    std::vector<std::string> expected;
    for (const char *name : names) {
        fake.setText(name, std::string("text of ") + name);
        expected.push_back(std::string(name) + " text of " + name + " arg");
    }
    ASSERT_EQ(run(R"(
        local a, b = JniHelperForLua(), JniHelperForLua:new_local()
        for _, name in ipairs({"getGameAreas", "getResVersion", "getResPath", "getUserInfos", "getChannel",
                               "getGameSource", "isAppStore", "getAppKey", "getAppVersion", "getSDKVersion"}) do
            a:getStaticMethodInfo("c", name, "s")
            local text, arg = b:CallStaticObjectMethod("arg")
            record(name, text, arg)
        end
    )"),
              "");
    EXPECT_EQ(takeRecords(), expected);

    fake.setNullText("getChannel");
    // Starts the call counts afresh: the loop above did read getResPath, and the last check needs
    // its count to be 0.
    fake.clear();
    ASSERT_EQ(run(R"(
        local j = JniHelperForLua()
        j:getStaticMethodInfo("c", "getChannel", "s")
        record('[' .. j:CallStaticObjectMethod(nil) .. ']', select(2, j:CallStaticObjectMethod(nil)) == "")
        j:getStaticMethodInfo("c", "getFoo", "s")
        record('[' .. j:CallStaticObjectMethod(1) .. ']', select(2, j:CallStaticObjectMethod(1)))
        j:getStaticMethodInfo("c", "getResPath", "s")
        j:getStaticMethodInfo("c", nil, "s")
        record('[' .. j:CallStaticObjectMethod("x") .. ']')
    )"),
              "");
    // A null platform text, a name without a text and a nil name all read as an empty string. The
    // second result is the argument as text: nil gives "" and the number 1 gives "1".
    EXPECT_EQ(takeRecords(), (std::vector<std::string>{"[] true", "[] 1", "[]"}));
    // The nil replaced getResPath with an empty name; it did not leave the earlier one standing.
    EXPECT_EQ(JniHelperForLua::NowMathodName, "");
    EXPECT_EQ(fake.count("getResPath"), 0u) << "a nil name names no method";
}

// `show` puts the number of results in front of them, which tells a call that returns nothing
// ("0") from one that returns nil or an empty text.
TEST_F(JniHelperScriptTest, TheOtherTypedCallsGiveFixedResultsAndTheirStringTexts)
{
    ASSERT_EQ(run(R"(
        local j = JniHelperForLua()
        j:getStaticMethodInfo("c", "getChannel", "s")
        local function show(...) record(select('#', ...), ...) end
        show(j:CallStaticBooleanMethod("t"))
        for _, name in ipairs({"Byte", "Char", "Short", "Int", "Long", "Float", "Double"}) do
            show(j["CallStatic" .. name .. "Method"](j, "t"))
        end
        show(j:CallObjectMethod("c", "m", "t"))
        show(j:CallBooleanMethod("c", "m", "t"))
        for _, name in ipairs({"Byte", "Char", "Short", "Int", "Long", "Float", "Double"}) do
            show(j["Call" .. name .. "Method"](j, "c", "m", "t"))
        end
        show(j:CallVoidMethod("c", "m", "t"))
        show(j:FindClass("c"))
        show(j:GetMethodID("c", "m", "s"))
        show(j:NewObject("c", "m", "s", "t"))
        show(j:GetObjectClass("c", "m"))
        show(j:getMethodInfo("c", "getResPath", "s"))
        show(JniHelperForLua:ClearException(nil, "t"))
        show(JniHelperForLua:CheckException(nil, "t"))
        show(j:CallStaticIntMethod(12))
        show(j:CallStaticIntMethod(nil))
    )"),
              "");
    std::vector<std::string> expected = {"2 true t"};
    // Seven equal lines for the loop from Byte to Double. The whole list follows the order of the
    // calls in the script.
    expected.insert(expected.end(), 7, "2 0 t");
    // The two spaces in "2  t" surround the empty text that CallObjectMethod returns before its
    // argument.
    expected.insert(expected.end(), {"2  t", "2 true t"});
    expected.insert(expected.end(), 7, "2 0 t");
    expected.insert(expected.end(), {"1 t", "0", "0", "1 t", "0", "1 true", "0", "0", "2 0 12", "2 0 "});
    EXPECT_EQ(takeRecords(), expected);
    // getChannel was the chosen name throughout, yet none of these typed calls asked the platform
    // for it.
    EXPECT_TRUE(fake.calls().empty());
    EXPECT_EQ(JniHelperForLua::NowMathodName, "getChannel") << "getMethodInfo changes nothing";
}

// Argument numbers in the messages count self as #1, so in ClearException(nil) the nil is #2 and
// the absent text is #3.
TEST_F(JniHelperScriptTest, ArgumentAndSelfErrorsNameTheirEntry)
{
    struct Case
    {
        const char *code;
        const char *error;
    };
    // A nil is accepted both as the JNIEnv and as the text, while leaving the text out is an
    // error. All three ways of making an object report 'new' as the function.
    const Case cases[] = {
        {"JniHelperForLua:ClearException(nil, nil)", ""},
        {"JniHelperForLua:ClearException(nil)",
         "error in function 'ClearException'.\n     argument #3 is '[no object]'; 'string' expected."},
        {"JniHelperForLua:ClearException(JniHelperForLua(), 't')",
         "error in function 'ClearException'.\n     argument #2 is 'JniHelperForLua'; 'JNIEnv' expected."},
        {"JniHelperForLua:CheckException(1, 't')",
         "error in function 'CheckException'.\n     argument #2 is 'number'; 'JNIEnv' expected."},
        {"JniHelperForLua:new_local(1)", "error in function 'new'."},
        {"JniHelperForLua(1)", "error in function 'new'."},
        {"JniHelperForLua:new(1)", "error in function 'new'."},
        {"JniHelperForLua.CallStaticIntMethod(nil, 'x')", "invalid 'self' in function 'CallStaticIntMethod'"},
        {"JniHelperForLua():CallObjectMethod('c', 'm')",
         "error in function 'CallObjectMethod'.\n     argument #4 is '[no object]'; 'string' expected."},
        {"JniHelperForLua():getStaticMethodInfo('c', {}, 's')",
         "error in function 'getStaticMethodInfo'.\n     argument #3 is 'table'; 'string' expected."},
    };
    for (const Case &c : cases) {
        const std::string error = run(c.code);
        // Compared for equality, because a search for an empty substring would succeed on any
        // error text.
        if (*c.error == '\0') {
            EXPECT_EQ(error, "") << c.code;
        } else {
            EXPECT_THAT(error, HasSubstr(c.error)) << c.code;
        }
    }
}

// After delete the script's variable still refers to its userdata, so a further call is turned
// away as an invalid self and does not reach the ended object.
TEST_F(JniHelperScriptTest, DeleteEndsAnObjectOnceAndRefusesOneHeldElsewhere)
{
    // delete twice, and any call after delete: the self error.
    ASSERT_EQ(run("o = JniHelperForLua:new() o:delete()"), "");
    EXPECT_THAT(run("o:delete()"), HasSubstr("invalid 'self' in function 'delete'"));
    EXPECT_THAT(run("o:getMethodInfo('a', 'b', 'c')"), HasSubstr("invalid 'self' in function 'getMethodInfo'"));
    EXPECT_THAT(run("o:CallStaticVoidMethod(11, '{}')"), HasSubstr("invalid 'self' in function 'CallStaticVoidMethod'"));

    // A script-owned object deleted: the collector then has nothing left to end.
    ASSERT_EQ(run("l = JniHelperForLua:new_local() l:delete()"), "");
    EXPECT_THAT(run("l:CallStaticObjectMethod('x')"), HasSubstr("invalid 'self' in function 'CallStaticObjectMethod'"));
    // Runs the collector over userdata whose objects are already ended; were an object still tied
    // to its userdata, it would be released a second time here.
    ASSERT_EQ(run("l = nil o = nil collectgarbage('collect') collectgarbage('collect')"), "");

    // Held by native code: delete refuses and the object lives on.
    ASSERT_EQ(run("h = JniHelperForLua:new_local() hold(h)"), "");
    // Two references exist, the script's and the one from hold(), so delete raises an error and
    // changes nothing.
    EXPECT_THAT(run("h:delete()"), HasSubstr("in function 'delete'"));
    ASSERT_EQ(g_held.size(), 1u);
    EXPECT_EQ(g_held[0]->retainCount(), 2u);
    // The refused delete must leave the script's variable usable as well, not just the count.
    ASSERT_EQ(run("record(h:getMethodInfo('a', 'b', 'c'))"), "");
    EXPECT_EQ(takeRecords(), std::vector<std::string>{"true"});
    // Leaves the script's reference as the only one, which lets the next delete succeed. The
    // pointer in g_held is not used after that.
    g_held[0]->release();
    ASSERT_EQ(run("h:delete()"), "");
    EXPECT_THAT(run("h:delete()"), HasSubstr("invalid 'self' in function 'delete'"));
    // The script owned this object, so this collection also checks that a delete refused once and
    // then granted leaves the collector nothing to end.
    ASSERT_EQ(run("h = nil collectgarbage('collect')"), "");
}

} // namespace
