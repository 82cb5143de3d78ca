// The game's binding sets: the calls tolua__open and tolua_CCRemoveSelf_open make, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RegistrationLog.h"
#include "tolua/CCRemoveSelfLua.h"
#include "tolua/VantorToLua.h"

namespace {

// Compares the calls two binding functions make while registering classes with Lua against lists
// written out here, order included. RegistrationLog::record runs an open function and returns its
// calls as lines of text, such as "function create". The tables and appendBlock build the expected
// lines in the same form. For the game's set, the type names are compared first and the class
// blocks after them, so a changed binding has to be matched at its exact place. Repeated names in
// a table are deliberate, since one script name can be registered several times to form an
// overload chain.
const char *const kEntries[] = {
    "connectServer", "disConnect", "isConnected", "sendMsg", "loadFile", "deleteFile", "getTableWidth",
    "getTableHeight", "getTableString", "SetZorder", "setGray", "setGray", "setHalfColor", "GetLowByteVal",
    "GetHighByteVal", "setTouchPriority", "setTouchPriority", "actionPause", "setNodeOpacity", "setServerData",
    "getServerNum", "getServer", "selectArea", "onPromoteCode", "onBuyToys", "onOpenMemberCenter", "isFileExist",
    "bitAnd", "bitOr", "bit_lshift", "bit_rshift", "bitXor", "getBoolForKey", "getProductNum", "getProductAt",
    "onPay", "utf8_to_utf16", "CreateLineNode", "PrintLog", "showAnnounce", "closeWebView", "checkRoleName",
    "UnLoadAllSam", "addImageAsync", "GetAsyncCount", "GetMemorySize", "removeAllBattleRes", "getGameSource",
    "onExit", "getResPath", "ReSendDisconnectMsg", "getTickTime", "getLocalIP", "getMacAddress",
    "getPrevMsgTime"};

// The platform bridge's 33 entries; CallStaticVoidMethod twice, as one overload chain.
const char *const kBridgeEntries[] = {
    "new", "new_local", ".call", "delete", "getStaticMethodInfo", "getMethodInfo", "CallStaticVoidMethod",
    "CallStaticObjectMethod", "CallStaticBooleanMethod", "CallStaticByteMethod", "CallStaticCharMethod",
    "CallStaticShortMethod", "CallStaticIntMethod", "CallStaticLongMethod", "CallStaticFloatMethod",
    "CallStaticDoubleMethod", "CallStaticVoidMethod", "CallObjectMethod", "CallBooleanMethod", "CallByteMethod",
    "CallCharMethod", "CallShortMethod", "CallIntMethod", "CallLongMethod", "CallFloatMethod", "CallDoubleMethod",
    "CallVoidMethod", "FindClass", "GetMethodID", "NewObject", "GetObjectClass", "ClearException",
    "CheckException"};
// Two neighbouring literals with a forgotten comma join into one without a compile error; the
// count catches that at build time.
static_assert(sizeof(kBridgeEntries) / sizeof(kBridgeEntries[0]) == 33, "the bridge registers 33 entries");

// A class block: its class line, its functions, then its fields ("name ro" or "name rw").
struct ClassBlock
{
    // Written twice in the cclass line, which carries two name slots that are equal for the
    // classes listed here.
    const char *name;
    // The base type's name, or "-" when the class has none.
    const char *base;
    std::vector<const char *> functions;
    // The access suffix is part of the text, so "__CCNode__ ro" becomes "variable __CCNode__ ro".
    std::vector<const char *> fields;
};

// Adds one class to the end of calls, functions before fields, and closes its module. The last
// slot of the cclass line is fixed to "-", meaning no collector, so a class that has one must be
// written out by hand. With empty lists, as for KeyAnimNodeListener, three lines remain: cclass,
// beginmodule and endmodule.
void appendBlock(std::vector<std::string> &calls, const ClassBlock &block)
{
    calls.push_back(std::string("cclass ") + block.name + " " + block.name + " " + block.base + " -");
    calls.push_back(std::string("beginmodule ") + block.name);
    for (const char *function : block.functions) {
        calls.push_back(std::string("function ") + function);
    }
    for (const char *field : block.fields) {
        calls.push_back(std::string("variable ") + field);
    }
    calls.push_back("endmodule");
}

// Builds the lines that follow the global "beginmodule", up to and including the "endmodule" that
// closes it. Blocks stand in registration order, so moving one here makes the comparison fail.
std::vector<std::string> expectedCalls()
{
    std::vector<std::string> calls;
    appendBlock(calls, {"ScrollViewSliderDelegate", "CCScrollViewDelegate", {"create", "SetSliderNode"}, {"__CCNode__ ro"}});
    // The records have fields and no functions, and these are all "rw", so a loop adds the suffix
    // instead of a ClassBlock spelling it out.
    calls.insert(calls.end(), {"cclass ServerData ServerData - -", "beginmodule ServerData"});
    for (const char *field :
         {"id", "tag", "available", "loadStatus", "displayOrder", "ip", "port", "name", "status"}) {
        calls.push_back(std::string("variable ") + field + " rw");
    }
    calls.insert(calls.end(), {"endmodule", "cclass sProductData sProductData - -", "beginmodule sProductData"});
    for (const char *field : {"productName", "priceName", "productId", "priceType"}) {
        calls.push_back(std::string("variable ") + field + " rw");
    }
    calls.insert(calls.end(), {"endmodule", "cclass GameManager GameManager Singleton<GameManager> -",
                               "beginmodule GameManager"});
    for (const char *entry : kEntries) {
        calls.push_back(std::string("function ") + entry);
    }
    // The manager's single field comes after its functions, the same order appendBlock keeps.
    calls.insert(calls.end(), {"variable __CCObject__ ro", "endmodule"});
    const ClassBlock rest[] = {
        {"CCMultiColorLabelTTF", "CCLabelTTF",
         {"create", "create", "setString", "getString", "getFontSize", "setFontSize", "getFontName", "setFontName"},
         {}},
        {"CCColorBlink", "CCActionInterval", {"create"}, {}},
        {"GalleryLayer", "CCLayer",
         {"create", "setWidth", "getShowIdx", "updateScrollView", "scrollToIdx", "getTouchBeganPoint", "getScrollView"},
         {}},
        {"KeyAnimNodeListener", "-", {}, {}},
        {"KeyAnimNodeLayer", "CCNode", {"create", "OnAnimSectionEnd", "OnTimeEvent", "setFunc"},
         {"__KeyAnimNodeListener__ ro"}},
        {"KeyAnimNode", "CCNode",
         {"GetLastTime", "create", "Init", "draw", "update", "setFlipX", "setFlipY", "PlaySection", "Pause", "Resume",
          "IsPause", "IsPlaying", "GetCurFrame", "GetId", "GetCurSectionName", "HasSection", "setSpeedFactor",
          "replaceSprite", "resumeSprite", "registerTimeEvent", "removeTimeEvent"},
         {}},
        {"PetScrollView", "CCScrollView",
         {"create", "setScrollViewChildren", "getShowIdx", "getTouchBeganPoint", "scrollToIdx", "setDelegateParent",
          "setSoundPath", "GetSoudPath"},
         {}},
        {"UserGuideLayer", "CCLayer", {"create", "addChipRect", "clearChip"}, {}},
        {"CCFanSprite", "CCSprite", {"create", "create", "AddFanPoint", "ClearFanList"}, {}},
        {"BackgroudLayer", "CCLayer", {"create"}, {}}};
    for (const ClassBlock &block : rest) {
        appendBlock(calls, block);
    }
    // This block does not go through appendBlock because its last slot is "collector" rather than
    // "-".
    calls.insert(calls.end(), {"cclass JniHelperForLua JniHelperForLua CCObject collector", "beginmodule JniHelperForLua"});
    for (const char *entry : kBridgeEntries) {
        calls.push_back(std::string("function ") + entry);
    }
    // The first endmodule closes the bridge class, the second the global module opened before
    // these lines.
    calls.insert(calls.end(), {"endmodule", "endmodule"});
    return calls;
}

// Splits the log by position: entry 0 opens, 1 to 34 are type names, 35 and 36 start the global
// module, and the class blocks run from 37 to the end. The size check has to stay an ASSERT,
// because the indexing and iterator ranges below need at least 37 entries.
TEST(GameRegistration, TypeNamesThenTheGlobalModuleWithTheClassesInOrder)
{
    const luatest::RegistrationLog log = luatest::RegistrationLog::record(tolua__open);
    EXPECT_EQ(log.shapeProblems(), std::vector<std::string>{});

    // Open, the 34 type names, the global module.
    ASSERT_GE(log.calls.size(), 37u);
    EXPECT_EQ(log.calls[0], "open");
    const std::vector<std::string> types(log.calls.begin() + 1, log.calls.begin() + 35);
    std::vector<std::string> expectedTypes = {
        "CCMultiColorLabelTTF", "CCLayer", "BackgroudLayer", "CCScrollViewDelegate", "Singleton<GameManager>",
        "CCScrollView", "CCNode", "TableFile", "JNIEnv", "CCEditBox", "ScrollViewSliderDelegate",
        "CCActionInterval", "ccColor3B", "CCLabelBMFont", "CCObject", "ccColor4F", "sProductData", "CCAction",
        "JniHelperForLua", "GalleryLayer", "CCPoint", "CCLabelTTF", "CCRect", "CCFanSprite",
        "KeyAnimNodeListener", "CCColorBlink", "GameManager", "UserGuideLayer", "PetScrollView", "CCSprite",
        "KeyAnimNode", "CCCallFunc", "ServerData", "KeyAnimNodeLayer"};
    // The names are listed bare and get the log's prefix here, so "CCLayer" is compared as
    // "usertype CCLayer".
    for (std::string &type : expectedTypes) {
        type = "usertype " + type;
    }
    EXPECT_EQ(types, expectedTypes);
    EXPECT_EQ(log.usertypes().size(), 34u);
    EXPECT_EQ(log.calls[35], "module");
    EXPECT_EQ(log.calls[36], "beginmodule");

    const std::vector<std::string> classes(log.calls.begin() + 37, log.calls.end());
    const std::vector<std::string> expected = expectedCalls();
    // An EXPECT lets the test go on to the loop below, which names the first differing entry; in
    // two lists this long the full printout is hard to read.
    EXPECT_EQ(classes, expected);
    // Stops at the shorter list. If one list is just the start of the other, the loop reports
    // nothing and the comparison above is what fails.
    for (size_t i = 0; i < std::min(classes.size(), expected.size()); ++i) {
        if (classes[i] != expected[i]) {
            ADD_FAILURE() << "first difference at " << i << ": " << classes[i] << " / " << expected[i];
            break;
        }
    }
    // Both links of the overload chain have to be registered; a single entry would leave scripts
    // with one variant.
    EXPECT_EQ(std::count(classes.begin(), classes.end(), "function setGray"), 2);
    // Counts lines that start with "cclass ": four classes up to GameManager, ten from the block
    // table and the bridge make 15.
    EXPECT_EQ(std::count_if(classes.begin(), classes.end(),
                            [](const std::string &c) { return c.rfind("cclass ", 0) == 0; }),
              15);
}

// The smaller set has the same shape: open, type names, global module, one class block. Its
// expected list is written up to "beginmodule" and appendBlock continues it.
TEST(GameRegistration, TheRemoveSelfActionIsOneClassAfterItsFiveTypeNames)
{
    const luatest::RegistrationLog log = luatest::RegistrationLog::record(tolua_CCRemoveSelf_open);
    EXPECT_EQ(log.shapeProblems(), std::vector<std::string>{});
    std::vector<std::string> expected = {"open",
                                         "usertype CCFiniteTimeAction",
                                         "usertype CCZone",
                                         "usertype CCObject",
                                         "usertype CCRemoveSelf",
                                         "usertype CCActionInstant",
                                         "module",
                                         "beginmodule"};
    appendBlock(expected, {"CCRemoveSelf", "CCActionInstant", {"update", "reverse", "copyWithZone", "create", "init"}, {}});
    // appendBlock closed the class module; this closes the global one.
    expected.push_back("endmodule");
    EXPECT_EQ(log.calls, expected);
}

} // namespace
