// The game manager's platform operations against a recording developer layer: area selection and the
// role-name check answer through queued Lua calls in the next update, the other operations pass their
// arguments on unchanged, and an entry the layer has not set is a logged no-op.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "GameManager.h"
#include "LuaVM.h"
#include "platform/CorvelPlatform.h"
#include "platform/Platform_CallBack.h"
#include "support/PlatformCallBackFake.h"
#include "tern2d_support/CCLuaEngine.h"

namespace {

// Each recorder appends "Name(arg,...)" to `calls` and the chunk that called it to `sources`.
const char *const kRecorders = R"(
calls, sources = {}, {}
local function recorder(name)
    return function(...)
        local parts = {}
        for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
        calls[#calls + 1] = name .. '(' .. table.concat(parts, ',') .. ')'
        sources[#sources + 1] = debug.getinfo(2, 'S').source
    end
end
RequestLogin = recorder('RequestLogin')
RoleNameCheckResult = recorder('RoleNameCheckResult')
)";

// Works on the process-wide GameManager and the engine's shared Lua state, neither of which is
// rebuilt between tests. SetUp and TearDown therefore both drain the manager's queue, and tests
// that count products compare with a `before` value instead of zero.
class PlatformBridgeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        L = tern2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
        Singleton<ScriptVM>::GetSingleton().setLuaState(L);
        gm.update(0); // whatever an earlier test queued runs before the recorders
        // Running the chunk again assigns new empty tables to `calls` and `sources`, so each test
        // starts with empty logs.
        ASSERT_EQ(luaL_dostring(L, kRecorders), 0);
    }
    void TearDown() override
    {
        // Runs what the test left queued, so that the stack check below covers those calls too.
        gm.update(0);
        EXPECT_EQ(lua_gettop(L), 0);
    }

    // Copies a global Lua array into a vector. The table stays at the top of the stack while the
    // loop runs, and both it and each element are popped again, which TearDown relies on. Elements
    // must be strings or numbers, since lua_tolstring gives null for other types.
    std::vector<std::string> strings(const char *global)
    {
        std::vector<std::string> out;
        lua_getglobal(L, global);
        for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            size_t length = 0;
            const char *s = lua_tolstring(L, -1, &length);
            out.emplace_back(s, length);
            // Brings the table back to index -1, where the next lua_objlen and lua_rawgeti expect
            // it.
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return out;
    }
    std::vector<std::string> calls() { return strings("calls"); }

    GameManager &gm = GameManager::GetSingleton();
    lua_State *L = nullptr;
};

// Follows one selection through both of its halves: the product list changes inside selectArea,
// while RequestLogin reaches Lua only when update runs the queue.
TEST_F(PlatformBridgeTest, SelectingAnAreaQueuesRequestLoginAndReadsThePriceList)
{
    testsupport::PlatformCallBackFake fake;
    fake.setText("onAreaSelected", R"({"roleId":"r1","roleName":"名字","loginSign":"s1"})");
    fake.setText("getProductConfigs", R"([{"productName":"a","priceName":"6元","productId":"p1","priceType":2}])");
    // Products stay in the manager from test to test, so this is also the index at which the next
    // one is added.
    const int before = gm.getProductNum();

    gm.selectArea(3);
    EXPECT_EQ(fake.log(), (std::vector<std::string>{"onAreaSelected(3)", "getProductConfigs()"}));
    // The price list is read at once; the login answer waits for the next update.
    ASSERT_EQ(gm.getProductNum(), before + 1);
    EXPECT_STREQ(gm.getProductAt(before)->productId, "p1");
    EXPECT_EQ(gm.getProductAt(before)->priceType, 2);
    EXPECT_TRUE(calls().empty());

    gm.update(0);
    EXPECT_EQ(calls(), std::vector<std::string>{"RequestLogin(r1,名字,s1)"});
    // A chunk loaded from a string has its own text as its source, so this pins the exact call
    // that was queued. The long brackets let a value hold quotes or backslashes without escaping.
    EXPECT_EQ(strings("sources"), std::vector<std::string>{"RequestLogin([[r1]],[[名字]],[[s1]])"});

    // Selecting again lists the products again.
    gm.selectArea(3);
    // The same product "p1" is appended a second time, not merged: the count goes from before + 1
    // to before + 2.
    EXPECT_EQ(gm.getProductNum(), before + 2);
    EXPECT_EQ(fake.count("checkRoleName"), 0u);
}

// Each case gives one onAreaSelected answer and the login it must lead to. A member that is
// absent, mistyped or unreadable becomes an empty text and never stops the request.
TEST_F(PlatformBridgeTest, AnswersWithoutUsableFactsStillRequestLoginWithEmptyTexts)
{
    testsupport::PlatformCallBackFake fake;
    struct Case
    {
        const char *answer; // null: the layer returns a null pointer
        // The recorder joins its arguments through tostring, so "(,,)" means three empty strings;
        // a nil would show as "nil".
        const char *login;
    };
    const Case cases[] = {
        {"", "RequestLogin(,,)"},
        {nullptr, "RequestLogin(,,)"},
        {"not json", "RequestLogin(,,)"},
        {"[\"r\",\"n\",\"s\"]", "RequestLogin(,,)"},
        {R"({"roleId":7,"roleName":null,"loginSign":"s"})", "RequestLogin(,,s)"}, // mistyped members read as ""
        {R"(/* comment */ {"roleId":"r", "extra":[1,2]})", "RequestLogin(r,,)"},
        {R"({"ROLEID":"r"})", "RequestLogin(,,)"}, // these names are exact
    };
    std::vector<std::string> expected;
    for (const Case &c : cases) {
        if (c.answer != nullptr) {
            fake.setText("onAreaSelected", c.answer);
        } else {
            fake.setNullText("onAreaSelected");
        }
        // A null price list must add no product, which the unchanged count below confirms.
        fake.setNullText("getProductConfigs");
        const int before = gm.getProductNum();
        gm.selectArea(1);
        EXPECT_EQ(gm.getProductNum(), before) << (c.answer ? c.answer : "null");
        expected.push_back(c.login);
    }
    // A single update runs all the queued logins, in the order in which the areas were selected.
    gm.update(0);
    EXPECT_EQ(calls(), expected);
}

// The answer is always 1 and comes through the queue: nothing reaches Lua before update, and the
// fake's log stays empty.
TEST_F(PlatformBridgeTest, TheRoleNameCheckIsAcceptedAtOnceWithoutAskingTheLayer)
{
    testsupport::PlatformCallBackFake fake;
    fake.setInt("checkRoleName", 0); // the layer would refuse: it is never asked
    gm.checkRoleName("x");
    gm.checkRoleName("");
    // Null must behave like the empty name, so the last two recorded calls are equal.
    gm.checkRoleName(nullptr);
    EXPECT_TRUE(fake.calls().empty());
    EXPECT_TRUE(calls().empty());
    gm.update(0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"RoleNameCheckResult(x,1)", "RoleNameCheckResult(,1)",
                                                  "RoleNameCheckResult(,1)"}));
    // The name is quoted in long brackets but the result is a bare number. The inner spaces belong
    // to the expected text.
    EXPECT_EQ(strings("sources").at(0), "RoleNameCheckResult( [[x]],1 )");
}

TEST_F(PlatformBridgeTest, TheOtherOperationsPassTheirArgumentsOnInOrder)
{
    testsupport::PlatformCallBackFake fake;
    fake.setText("getGameSource", "site-9");
    fake.setText("getResPath", "/home/player/Documents/");
    gm.showAnnounce(10, 20, 300, 400, true, false, 7, 2);
    // Reverses both flags and uses negative and zero numbers, so that swapped, clamped or dropped
    // arguments would show in the log.
    gm.showAnnounce(-1, 0, 0, 0, false, true, -5, 0);
    gm.onPay("gold_60");
    // A null product reaches the log as an empty text, "onPay()".
    gm.onPay(nullptr);
    gm.onBuyToys("toy");
    gm.onPromoteCode(42);
    gm.onOpenMemberCenter();
    gm.closeWebView();
    gm.onExit();
    CorvelPlatform::InstallCrashHandler();
    // These two getters run after the operations above, which is why they close the expected log.
    EXPECT_EQ(gm.getGameSource(), "site-9");
    EXPECT_EQ(gm.getResPath(), "/home/player/Documents/");
    EXPECT_EQ(fake.log(), (std::vector<std::string>{
                              "showAnnounce(10,20,300,400,true,false,7,2)", "showAnnounce(-1,0,0,0,false,true,-5,0)",
                              "onPay(gold_60)", "onPay()", "onBuyToys(toy)", "onPromoteCode(42)",
                              "onOpenMemberCenter()", "closeWebView()", "onExit()", "InstallCrashHandler()",
                              "getGameSource()", "getResPath()"}));

    // The fake's texts stay valid until the next call of the same entry, not only until any call.
    const char *source = Platform_CallBack::getGameSource();
    // Both pointers are fetched before either is compared, so a buffer shared between the entries
    // would make the first check fail.
    const char *path = Platform_CallBack::getResPath();
    EXPECT_STREQ(source, "site-9");
    EXPECT_STREQ(path, "/home/player/Documents/");
}

// No fake is created here, so the calls meet an empty entry table.
TEST_F(PlatformBridgeTest, AnEntryTheLayerHasNotSetIsALoggedNoOp)
{
    // Holds only if every earlier fake cleared the table when it was destroyed; otherwise the rest
    // of the test would prove nothing.
    ASSERT_EQ(Platform_CallBack::onAreaSelected, nullptr);
    const int before = gm.getProductNum();
    testing::internal::CaptureStdout();
    gm.selectArea(4);
    gm.onPay("p");
    const std::string source = gm.getGameSource();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(source, "");
    EXPECT_EQ(gm.getProductNum(), before);
    EXPECT_NE(out.find("CorvelPlatform: platform entry onAreaSelected is not set"), std::string::npos) << out;
    EXPECT_NE(out.find("CorvelPlatform: platform entry getProductConfigs is not set"), std::string::npos) << out;
    EXPECT_NE(out.find("CorvelPlatform: platform entry onPay is not set"), std::string::npos) << out;
    gm.update(0);
    // The login is requested even though no layer answered, with the same empty texts as for an
    // unusable answer.
    EXPECT_EQ(calls(), std::vector<std::string>{"RequestLogin(,,)"});
}

// The fake itself: every entry is filled and records under its own name, in table order, and the table
// is empty again once the fake goes.
TEST(PlatformCallBackFakeTable, AllThirtyFiveEntriesRecordUnderTheirOwnNames)
{
    using P = Platform_CallBack;
    const Json::Value item(Json::objectValue);
    {
        // The inner block ends the fake's life before the null checks at the end of the test.
        testsupport::PlatformCallBackFake fake;
        fake.setInt("IsWifiConnect", 1);
        fake.setText("isAppStore", "0");
        P::getAppKey();
        P::getGameSource();
        P::getAppVersion();
        P::getResVersion();
        P::getSDKVersion();
        P::getResPath();
        P::getGameAreas();
        P::getProductConfigs();
        P::onAreaSelected(1);
        P::onPromoteCode(2);
        P::onBuyToys("t");
        P::onPay("p");
        P::onOpenMemberCenter();
        P::showAnnounce(1, 2, 3, 4, true, true, 5, 6);
        P::closeWebView();
        // No answer was set for this entry, so the fake gives its default of 0.
        EXPECT_EQ(P::checkRoleName("n"), 0);
        P::onExit();
        P::InstallCrashHandler();
        P::GetPlatformInfoByStr("k");
        P::getUserInfos();
        P::getChannel();
        EXPECT_EQ(P::IsWifiConnect(), 1);
        P::SetRoleLevel(3);
        P::RoleLevelUp(4);
        P::UseItem(&item);
        P::BuyItem(nullptr);
        P::ShowWebView("u", 1, 2, 3, 4, false, true, 0, 0);
        P::LoginOut();
        P::ResetPrice();
        P::pipline("a");
        P::weixinShare(&item);
        EXPECT_STREQ(P::isAppStore(), "0");
        P::onEnterGame(&item);
        P::logEvent(&item);
        P::onOpenWebpage("w");
        // Asserted, not just expected, because the loop below indexes 35 calls.
        ASSERT_EQ(fake.calls().size(), 35u);
        // The calls above are made in the order of kEntries, so call i must carry name i. A new
        // entry needs its call at the matching position.
        for (size_t i = 0; i < 35; ++i) {
            EXPECT_EQ(fake.calls()[i].entry, testsupport::PlatformCallBackFake::kEntries[i]);
        }
        EXPECT_EQ(fake.callsNamed("UseItem").at(0).describe(), "UseItem({})");
        EXPECT_EQ(fake.callsNamed("BuyItem").at(0).describe(), "BuyItem(<null>)");
        EXPECT_EQ(fake.callsNamed("ShowWebView").at(0).describe(), "ShowWebView(u,1,2,3,4,false,true,0,0)");
    }
    // Samples the first, a middle and the last entry called above.
    EXPECT_EQ(P::getAppKey, nullptr);
    EXPECT_EQ(P::showAnnounce, nullptr);
    EXPECT_EQ(P::onOpenWebpage, nullptr);
}

// The candidates read from sysfs: up, not the loopback, a 6-byte hardware address.
std::set<std::string> macCandidates()
{
    std::set<std::string> out;
    DIR *dir = opendir("/sys/class/net");
    if (dir == nullptr) {
        // With no readable directory there are no candidates, and the test then expects an empty
        // address.
        return out;
    }
    while (struct dirent *entry = readdir(dir)) {
        const std::string base = std::string("/sys/class/net/") + entry->d_name;
        std::ifstream flagsFile(base + "/flags");
        std::ifstream lengthFile(base + "/addr_len");
        std::ifstream addressFile(base + "/address");
        unsigned int flags = 0;
        int length = 0;
        std::string address;
        // An interface is skipped unless all three values can be read. std::hex accepts the "0x"
        // prefix of the flags and affects that stream alone.
        if (!(flagsFile >> std::hex >> flags) || !(lengthFile >> length) || !(addressFile >> address)) {
            continue;
        }
        // Bit 0x1 means up and 0x8 loopback: flags 0x1003 pass, while 0x9 is up but loopback and
        // is dropped.
        if ((flags & 0x1) == 0 || (flags & 0x8) != 0 || length != 6) {
            continue;
        }
        for (char &c : address) {
            // Sysfs writes the digits in lower case, while the manager's text is upper case. The
            // unsigned char cast keeps toupper's argument in its valid range.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        out.insert(address);
    }
    closedir(dir);
    return out;
}

// Six bytes in upper-case hexadecimal pairs joined by colons, "0A:1B:2C:3D:4E:5F".
bool isMacAddressText(const std::string &text)
{
    // Six pairs and five colons: 6 * 2 + 5 = 17.
    if (text.size() != 17)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Positions 2, 5, 8, 11 and 14 must be colons and the others digits or A to F; lower case
        // is refused.
        const bool ok = i % 3 == 2 ? c == ':' : (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (!ok)
            return false;
    }
    return true;
}

// The expected value depends on the machine, so it is worked out from sysfs at run time.
TEST(PlatformMacAddress, TheFirstUpNonLoopbackHardwareAddressOrNothing)
{
    const std::string mac = GameManager::GetSingleton().getMacAddress();
    const std::set<std::string> candidates = macCandidates();
    if (candidates.empty()) {
        EXPECT_EQ(mac, "");
        return;
    }
    EXPECT_TRUE(isMacAddressText(mac)) << mac;
    // The set keeps no interface order, so the check is membership among the candidates.
    EXPECT_EQ(candidates.count(mac), 1u) << mac;
}

} // namespace
