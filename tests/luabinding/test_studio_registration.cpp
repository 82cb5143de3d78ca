// The widget and animation package's registration, call by call, against the listing in
// tests/fixtures/luabinding/studio_registration.txt, and its place among the state's open steps.
#include "LuaTestFixture.h"
#include "RegistrationLog.h"

#include <algorithm>

#include "tern2d_support/LuaStudio.h"

using luatest::LuaTest;
using luatest::RegistrationLog;

namespace {

// Ends with a slash because the listing's file name is appended to it directly.
const std::string kFixtures = std::string(VANTOR_FIXTURES_DIR) + "/luabinding/";

// The type names the package declares, in their order of declaration.
const std::vector<std::string> kTypeNames = {
    "ListView", "PageView", "CCComController", "ActionTimelineCache", "CheckBox", "CCArmatureData", "ccColor3B",
    "RichElementCustomNode", "LayoutParameter", "LabelBMFont", "CCComAudio", "CCTextureAtlas", "CCAnimationData",
    "ActionTimeline", "Button", "CCAction", "LinearLayoutParameter", "CCAffineTransform", "ccBlendFunc",
    "CCComRender", "LoadingBar", "CCComponent", "CCSprite", "CCMovementBoneData", "CCBatchNode", "Widget",
    "CCPoint", "CCLayer", "Label", "UIRelativeLayoutParameter", "ActionObject", "CCDictionary", "CCNodeRGBA",
    "ImageView", "Frame", "CCBlendProtocol", "Timeline", "NodeReader", "CCTween", "CCBaseData", "RichText",
    "CCArmatureDataManager", "RichElementImage", "RichElementText", "CCObject", "ScrollView", "SceneReader",
    "ActionManager", "GUIReader", "ActionNode", "CCComAttribute", "CCTexture2D", "CCTouch", "TextField", "Layout",
    "CCSize", "LabelAtlas", "CCBone", "CCSkin", "CCArmature", "CCArray", "ccColor4B", "CCNode", "rapidjson::Value",
    "CCArmatureAnimation", "CCEvent", "CCProcessBase", "CCRect", "UIHelper", "UIScrollInterface", "RichElement",
    "TouchGroup", "CCDisplayData", "CCInputDelegate", "CCDisplayManager", "Slider"};

// Gives an empty string when both lists agree in content and length, which is what the caller
// compares with. Otherwise the text shows up to three entries before the first mismatch, the
// mismatch and the two after it.
std::string firstDifference(const std::vector<std::string> &expected, const std::vector<std::string> &actual)
{
    size_t at = 0;
    // Stops at the end of the shorter list too, so a list that is just the beginning of the other
    // differs at its first absent entry, printed as "(end)".
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        ++at;
    }
    if (at == expected.size() && at == actual.size()) {
        return "";
    }
    std::string text = "first difference at listed line " + std::to_string(at + 1) + "\n";
    // The index is unsigned, so at - 3 would wrap round for a mismatch in the first three entries.
    // A mismatch at index 1 shows entries 0 to 3, one at index 5 shows 2 to 7.
    const size_t from = at >= 3 ? at - 3 : 0;
    for (size_t i = from; i < at + 3; ++i) {
        text += "  expected: " + (i < expected.size() ? expected[i] : "(end)") + "\n";
        text += "  recorded: " + (i < actual.size() ? actual[i] : "(end)") + "\n";
    }
    return text;
}

TEST(StudioRegistration, CallsMatchTheListingInOrder)
{
    const RegistrationLog log = RegistrationLog::record(tolua_Studio_open);
    EXPECT_EQ(log.shapeProblems(), std::vector<std::string>{});

    const std::vector<std::string> expected = luatest::readListing(kFixtures + "studio_registration.txt");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(firstDifference(expected, log.listing(expected)), "");

    const auto count = [&](const char *prefix) {
        // Searching backwards from position 0 can match at the start alone, so this is a
        // starts-with test. The space that ends each prefix keeps longer words out of the count.
        return std::count_if(log.calls.begin(), log.calls.end(),
                             [&](const std::string &call) { return call.rfind(prefix, 0) == 0; });
    };
    // These totals are written here and not taken from the listing, so changing the package and
    // its listing together still means changing them.
    EXPECT_EQ(count("cclass "), 45);
    EXPECT_EQ(count("function "), 894);
    EXPECT_EQ(count("constant "), 95);
    EXPECT_EQ(count("variable "), 4);
}

TEST(StudioRegistration, TypeNamesAreDeclaredFirstInTheirOrder)
{
    const RegistrationLog log = RegistrationLog::record(tolua_Studio_open);
    std::vector<std::string> declared;
    for (const std::string &call : log.calls) {
        if (call.rfind("usertype ", 0) == 0) {
            // The prefix "usertype " is nine characters long, and what follows it is the type
            // name.
            declared.push_back(call.substr(9));
        }
    }
    // Must be fatal: the range below would run past the end of a shorter list. Names declared
    // after these are allowed.
    ASSERT_GE(declared.size(), kTypeNames.size());
    EXPECT_EQ(std::vector<std::string>(declared.begin(), declared.begin() + kTypeNames.size()), kTypeNames);
}

using StudioApiTest = LuaTest;

// The state opens the package after the engine's, so its classes find the engine bases and every type name
// has its "const " twin.
TEST_F(StudioApiTest, ClassesReachTheEngineBasesAndConstantsHoldTheirValues)
{
    // A class table has its base's table as metatable, so comparing the two shows the link itself,
    // and CCArmature.retain is found by following such links upwards.
    ASSERT_EQ(run(R"(
        record(getmetatable(CCArmature) == CCNodeRGBA, getmetatable(CCBone) == CCNodeRGBA,
               getmetatable(CCSkin) == CCSprite, getmetatable(CCBatchNode) == CCNode,
               getmetatable(CCArmatureDataManager) == CCObject, type(CCArmature.retain))
        record(BRIGHT_NONE, TOUCH_EVENT_CANCELED, RELATIVE_LOCATION_BELOW_RIGHTALIGN, LAYOUT_PARAMETER_RELATIVE,
               DEFAULT, RICH_CUSTOM, SCROLLVIEW_EVENT_BOUNCE_RIGHT, LISTVIEW_ONSELECTEDITEM_END)
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"true true true true true function", "-1 3 21 2 0 2 8 1"}));

    // One byte for each of the 76 names and each twin. tolua keeps its userdata by address, so a
    // shared address could hand back the value pushed for another type.
    static char storage[2 * 76];
    int next = 0;
    for (const std::string &type : kTypeNames) {
        const std::string twin = "const " + type;
        tolua_pushusertype(L, &storage[next++], type.c_str());
        tolua_pushusertype(L, &storage[next++], twin.c_str());
        EXPECT_EQ(lua_type(L, -2), LUA_TUSERDATA) << type;
        EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA) << twin;
        // Emptied on each pass, since 152 values would go beyond the stack slots Lua guarantees
        // without a check.
        lua_settop(L, 0);
    }
}

} // namespace
