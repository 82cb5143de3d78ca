// The game's binding set: the calls tolua__open makes, in order, and what scripts then find.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RegistrationLog.h"
#include "tolua/VantorToLua.h"

namespace {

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
static_assert(sizeof(kBridgeEntries) / sizeof(kBridgeEntries[0]) == 33, "the bridge registers 33 entries");

std::vector<std::string> expectedCalls()
{
    std::vector<std::string> calls = {"cclass ScrollViewSliderDelegate ScrollViewSliderDelegate CCScrollViewDelegate -",
                                      "beginmodule ScrollViewSliderDelegate", "endmodule",
                                      "cclass ServerData ServerData - -", "beginmodule ServerData"};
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
    calls.insert(calls.end(), {"variable __CCObject__ ro", "endmodule"});
    const char *const rest[][2] = {
        {"CCMultiColorLabelTTF", "CCLabelTTF"}, {"CCColorBlink", "CCActionInterval"}, {"GalleryLayer", "CCLayer"},
        {"KeyAnimNodeListener", "-"}, {"KeyAnimNodeLayer", "CCNode"}, {"KeyAnimNode", "CCNode"},
        {"PetScrollView", "CCScrollView"}, {"UserGuideLayer", "CCLayer"}, {"CCFanSprite", "CCSprite"},
        {"BackgroudLayer", "CCLayer"}};
    for (const auto &entry : rest) {
        calls.push_back(std::string("cclass ") + entry[0] + " " + entry[0] + " " + entry[1] + " -");
        calls.push_back(std::string("beginmodule ") + entry[0]);
        calls.push_back("endmodule");
    }
    calls.insert(calls.end(), {"cclass JniHelperForLua JniHelperForLua CCObject collector", "beginmodule JniHelperForLua"});
    for (const char *entry : kBridgeEntries) {
        calls.push_back(std::string("function ") + entry);
    }
    calls.insert(calls.end(), {"endmodule", "endmodule"});
    return calls;
}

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
    for (std::string &type : expectedTypes) {
        type = "usertype " + type;
    }
    EXPECT_EQ(types, expectedTypes);
    EXPECT_EQ(log.usertypes().size(), 34u);
    EXPECT_EQ(log.calls[35], "module");
    EXPECT_EQ(log.calls[36], "beginmodule");

    const std::vector<std::string> classes(log.calls.begin() + 37, log.calls.end());
    const std::vector<std::string> expected = expectedCalls();
    EXPECT_EQ(classes, expected);
    for (size_t i = 0; i < std::min(classes.size(), expected.size()); ++i) {
        if (classes[i] != expected[i]) {
            ADD_FAILURE() << "first difference at " << i << ": " << classes[i] << " / " << expected[i];
            break;
        }
    }
    EXPECT_EQ(std::count(classes.begin(), classes.end(), "function setGray"), 2);
    EXPECT_EQ(std::count_if(classes.begin(), classes.end(),
                            [](const std::string &c) { return c.rfind("cclass ", 0) == 0; }),
              15);
}

} // namespace
