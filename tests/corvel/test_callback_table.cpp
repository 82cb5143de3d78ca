// The game's entry table as the layer fills it: every one of the 35 entries called with the game's
// inputs, against the loopback developer server and recording delegates.
#include "StartupTestBase.h"

#include "UI/Login_Frame.h"
#include "User/CVUserSession.h"
#include "common/utils/CVCommonData.h"
#include "dispatch/MainQueue.h"
#include "image/PngFile.h"
#include "operation/BusinessManager.h"
#include "operation/Corvel_Singleton.h"
#include "operation/PayInfo.h"
#include "operation/PayManager.h"
#include "operation/Platform_Manager.h"
#include "platform/CorvelPlatform.h"
#include "platform/Platform_CallBack.h"
#include "sdk/MessagingSdk.h"
#include "ui/ActionSheet.h"
#include "ui/WebView.h"
#include "ui/Window.h"
#include "webApi/CVWebApi.h"

#include <json/reader.h>
#include <json/value.h>

#include <functional>

using P = Platform_CallBack;

namespace {

// Logs a session in and then calls the table's entries in one long sequence whose order matters:
// there is no price list until an area is selected, and the logout comes late because it clears
// the session. Entries that answer with text are compared from a list, once directly and once
// after the main queue has drained. Entries that act are judged by what they leave behind, such as
// delegate calls, platform events, the web view or the share sheet. Reading the recorded calls
// empties them, so each expected list covers just the entries called since the last reading.
std::shared_ptr<host::ui::ActionSheet> shownSheet()
{
    for (const auto &view : host::ui::Window::main().subviews()) {
        if (view->isKindOfClass("ActionSheet"))
            return std::static_pointer_cast<host::ui::ActionSheet>(view);
    }
    return nullptr;
}

// Takes every waiting event and keeps the types in order. The set-up uses it to discard old
// events, the logout step to see which ones were raised.
std::vector<int> drainEvents()
{
    std::vector<int> events;
    while (PlatformEventInfo *event = CorvelPlatform::GetCurrentEvent())
        events.push_back(event->eventType);
    return events;
}

// Fills the table without running the whole initialisation, so values that Init would set must be
// supplied by the test.
class CallBackTableTest : public StartupTestBase
{
protected:
    void SetUp() override
    {
        StartupTestBase::SetUp();
        // These entries return in the answers: the app key as "tz-key" and the bundle version as
        // "1.2.7". The pay type names the delegate that records purchases.
        configureStartup("<key>Platform_Pay_Type</key><string>RecordingPayDelegate</string>\n"
                         "<key>TZAppKey</key><string>tz-key</string>\n"
                         "<key>TZSecret</key><string>tz-secret</string>\n"
                         "<key>CFBundleVersion</key><string>1.2.7</string>\n");
        screen = installStartScreen();
        // The pay manager is shared by the whole process, so it is reset here and again after the
        // test.
        PayManager::sharedPayManager()->reset();
        // The share sheet is later looked for among this window's subviews.
        Platform_Manager::sharePlatformManager()->setRootwindow(&host::ui::Window::main());
        // The share step expects exactly one sent request, so earlier ones must not be counted.
        host::MessagingSdk::shared().clearSentRequests();
        drainEvents();
        Corvel_Singleton<BusinessManager>::GetInstancePtr()->Init_PlatformCallBack();
    }
    void TearDown() override
    {
        PayManager::sharedPayManager()->reset();
        screen.reset();
        StartupTestBase::TearDown();
    }
    std::shared_ptr<Login_Frame> screen;
};

} // namespace

TEST_F(CallBackTableTest, EveryEntryReachesTheLayer)
{
    // Init, which reads the version from the resources, is not run here. Both values come back
    // below, in getResVersion and getUserInfos.
    CVCommonData::sharedInstance()->setGameVersion(std::string("13"));
    CVCommonData::sharedInstance()->setUniqueKey(std::string("uk-1"));
    // Logged in: the reply fills the session and the areas.
    Corvel_Singleton<BusinessManager>::GetInstancePtr()->DealLoginInfo(
        parseJsonText("{\"userId\":\"u1\",\"accessToken\":\"tok\",\"sdkUserId\":\"s1\",\"authValue\":\"player@x\","
             "\"authValueType\":24,\"gameAreaPropses\":\"[{\\\"id\\\":3}]\"}"));
    server.setReply(CVWebApi::HTTP_GET_ROLE, "{\"returnStatus\":0,\"roleId\":\"r9\",\"roleName\":\"勇者\",\"loginSign\":\"sg\"}");
    server.setReply(CVWebApi::HTTP_GAMEPRICES_URL, "{\"returnStatus\":0,\"gamePrices\":\"[{\\\"productId\\\":\\\"g\\\"}]\"}");
    server.setReply("/game/pipe", "{\"v\":1}");
    const std::string icon = root + "/icon.png";
    host::RgbaImage picture;
    picture.width = picture.height = 4;
    // 4 x 4 pixels of 4 bytes each make the 64 bytes.
    picture.pixels.assign(64, 200);
    ASSERT_TRUE(host::writePng(icon, picture));
    // Drops the calls the login made, so that the first list below starts with the area selection.
    takeCalls();

    // Before any area was selected there is no price list.
    EXPECT_EQ(P::getProductConfigs(), nullptr);

    struct Text
    {
        const char *entry;
        std::function<const char *()> call;
        std::string answer;
    };
    const std::vector<Text> texts = {
        {"getAppKey", P::getAppKey, "tz-key"},
        {"getGameSource", P::getGameSource, "cn01"},
        {"getAppVersion", P::getAppVersion, "1.2.7"},
        {"getResVersion", P::getResVersion, "13"},
        {"getSDKVersion", P::getSDKVersion, ""},
        {"getResPath", P::getResPath, homeDir + "/Documents/"},
        {"getGameAreas", P::getGameAreas, "[{\"id\":3}]"},
        {"onAreaSelected", [] { return P::onAreaSelected(3); }, "{\"loginSign\":\"sg\",\"roleId\":\"r9\",\"roleName\":\"\\u52c7\\u8005\"}"},
        {"getProductConfigs", P::getProductConfigs, "[{\"productId\":\"g\"}]"},
        {"GetPlatformInfoByStr", [] { return P::GetPlatformInfoByStr("anything"); }, ""},
        {"GetPlatformInfoByStr null", [] { return P::GetPlatformInfoByStr(nullptr); }, ""},
        {"getUserInfos", P::getUserInfos, "{\"accountName\":\"player@x\",\"uniqueKey\":\"uk-1\",\"userId\":\"player@x\"}"},
        {"getChannel", P::getChannel, "appstore"},
        {"pipline", [] { return P::pipline("/game/pipe"); }, "{\"v\":1}"},
        {"isAppStore", P::isAppStore, "0"},
    };
    for (const Text &t : texts) {
        const char *answer = t.call();
        ASSERT_NE(answer, nullptr) << t.entry;
        // One side is a std::string, so the characters are compared and not the pointers.
        EXPECT_EQ(answer, t.answer) << t.entry;
        // The answer outlives the frame: the main queue and the pool drain, the text stays.
        host::MainQueue::shared().drain();
        EXPECT_EQ(answer, t.answer) << t.entry << " after a drain";
    }
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"statistics server 3", "statistics roleId r9",
                                                     "statistics roleName 勇者", "statistics account player@x",
                                                     "statistics login player@x"}));

    // Actions and their effects, in table order.
    P::onPromoteCode(1);
    P::onBuyToys("toy");
    P::onPay("g");
    settle();
    // The promotion and toy entries leave no call. The pay delegate receives a null payment, which
    // the recorder writes as "buy null".
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"statistics chargeClicked", "buy null"}))
        << "the publisher SDK prices its own products";
    // The publisher's payment needs no order from the server, so none may be requested even though
    // a price list is now loaded.
    EXPECT_TRUE(server.requestsTo(CVWebApi::HTTP_GET_CHARGE_FORPAY_URL).empty());

    P::onOpenMemberCenter();
    P::showAnnounce(0, 0, 640, 400, true, true, 3, 1);
    ASSERT_NE(Platform_Manager::sharePlatformManager()->webView(), nullptr);
    P::closeWebView();
    EXPECT_EQ(Platform_Manager::sharePlatformManager()->webView(), nullptr);
    EXPECT_EQ(P::checkRoleName("勇者"), 1);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"statistics roleName 勇者"});
    P::onExit();
    EXPECT_EQ(exits, std::vector<int>{0});
    // Drops whatever the exit recorded, so that the next list holds only the role, item and event
    // calls.
    takeCalls();
    P::InstallCrashHandler();
    EXPECT_EQ(P::IsWifiConnect(), 1);

    P::SetRoleLevel(7);
    P::RoleLevelUp(8);
    const Json::Value item = parseJsonText("{\"itemId\":\"i1\",\"itemName\":\"药\",\"itemCount\":2}");
    P::UseItem(&item);
    // Members of the wrong type, a list and no value at all read as empty and 0.
    const Json::Value wrong = parseJsonText("{\"itemId\":5,\"itemName\":[1],\"itemCount\":\"2\"}");
    P::UseItem(&wrong);
    const Json::Value list = parseJsonText("[1,2]");
    P::UseItem(&list);
    P::UseItem(nullptr);
    // Buying an item is called with a good value but adds nothing to the recorded calls.
    P::BuyItem(&item);
    const Json::Value event = parseJsonText("{\"action\":7}");
    P::logEvent(&event);
    P::logEvent(nullptr);
    // Members of unexpected types, and null after them, must be taken without a crash; neither
    // call records anything.
    const Json::Value enter = parseJsonText("{\"action\":\"x\",\"level\":{},\"areaName\":3}");
    P::onEnterGame(&enter);
    P::onEnterGame(nullptr);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"statistics level 7", "statistics upgrade 8",
                                                     "statistics itemUse i1 药 2", "statistics itemUse   0",
                                                     "statistics itemUse   0", "statistics itemUse   0",
                                                     "statistics event 7", "statistics event 0"}));

    // The web view's numbers are pixels; this phone has two per point.
    P::ShowWebView("http://127.0.0.1:1/page", 20, 40, 300, 200, true, false, 9, 9);
    ASSERT_NE(Platform_Manager::sharePlatformManager()->webView(), nullptr);
    const host::ui::Rect frame = Platform_Manager::sharePlatformManager()->webView()->frame();
    // At two pixels per point, 20, 40, 300 and 200 become 10, 20, 150 and 100.
    EXPECT_EQ((std::vector<float>{frame.x, frame.y, frame.width, frame.height}), (std::vector<float>{10, 20, 150, 100}));
    P::closeWebView();

    P::ResetPrice();
    // The type is sent as the text "2", yet the manager keeps it as the number 2.
    const Json::Value share = parseJsonText("{\"type\":\"2\",\"url\":\"\",\"icon\":\"" + icon + "\",\"title\":\"t\",\"content\":\"c\"}");
    P::weixinShare(&share);
    EXPECT_EQ(Platform_Manager::sharePlatformManager()->shareType(), 2);
    std::shared_ptr<host::ui::ActionSheet> sheet = shownSheet();
    ASSERT_NE(sheet, nullptr);
    // Nothing is sent until a choice is made on the sheet; pressing the first button stands for
    // the player's choice.
    sheet->dismissWithClickedButtonIndex(0);
    const auto sent = host::MessagingSdk::shared().sentRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].isText);
    EXPECT_FALSE(sent[0].message.imageData.empty()) << "the icon file is shared as the image";

    P::onOpenWebpage("http://127.0.0.1:1/help");
    ASSERT_NE(screen->presentedViewController(), nullptr);
    // Closed without animation, so the start screen is clear again before the logout.
    screen->dismissViewController(false);

    // Logging out while the game runs: the game's logout events, then a new login.
    P::LoginOut();
    // The queue was last emptied in the set-up, so this also shows that no earlier entry raised an
    // event. 102 has to come before 103.
    EXPECT_EQ(drainEvents(), (std::vector<int>{102, 103}));
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"platform login"});
    // Passes whether the auth value is unset or blank; either way the logged-out player's account
    // is gone.
    EXPECT_FALSE(CVUserSession::sharedInstance()->authValue().value_or("").size());

    // "IsAppstore" counts by its presence, whatever its value.
    writeInfoPlist(standardEntries() + "<key>IsAppstore</key><false/>\n");
    // The same entry answered "0" while the key was missing. With the key present it answers "1",
    // even though its value is false.
    EXPECT_STREQ(P::isAppStore(), "1");
}
