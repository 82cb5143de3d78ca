// The assigned-account screen: what it shows per device, the login in lower case with the name shown
// and stored as given, and the retry that resends the same texts.
#include "LoginScreenTest.h"

#include "Business/Account/ViewControllers/QuickEntryViewController.h"
#include "Common/TZMGDesUtil.h"
#include "Common/TZMGUserDefaultConfig.h"

#include "defaults/UserDefaultsStore.h"
#include "device/DeviceProfile.h"

namespace {

using host::ui::Window;
using publishergateway::GatewayReply;

// Presents the assigned-account screen in a navigation controller of its own on top of the one
// from the login fixture. A test opens it with a name and password, queues gateway replies, taps
// the enter button, and then checks alerts, toasts, sent requests and stored values.
class QuickEntryTest : public LoginScreenTest
{
protected:
    // The device profile is global state: without the reset, the pad profile set by the width test
    // would carry over into later tests.
    void TearDown() override
    {
        quick.reset();
        host::DeviceProfile::reset();
        LoginScreenTest::TearDown();
    }

    // The name and password are set before the screen is presented, because the tests look for
    // them in its view straight away. The layout pass at the end makes the frames readable without
    // waiting.
    void openQuick(const std::string &name, const std::string &password)
    {
        quick = QuickEntryViewController::init();
        quick->loginStr = name;
        quick->passwordStr = password;
        quickNavigation = host::ui::NavigationController::create(quick);
        ASSERT_TRUE(navigation->presentViewController(quickNavigation, false));
        Window::main().layoutIfNeeded();
    }

    void tapEnter() { ASSERT_TRUE(Window::main().tap(*quick->view()->findViewByText("进入游戏"))); }

    std::shared_ptr<QuickEntryViewController> quick;
    std::shared_ptr<host::ui::NavigationController> quickNavigation;
};

TEST_F(QuickEntryTest, NoticeWidthFollowsTheIdiom)
{
    for (const bool pad : {false, true}) {
        // The profile has to be in place before the screen is opened, and each round dismisses its
        // screen so that the next one is built anew for the other device.
        ASSERT_TRUE(host::DeviceProfile::set(pad ? host::DeviceProfile::pad() : host::DeviceProfile::phone()));
        openQuick("vk1", "pw1");
        auto notice = quick->view()->findViewByText("系统已为您自动分配帐号,请您妥善保管");
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->frame().width, pad ? 355 : 255);
        EXPECT_EQ(quick->title(), "友情提示");
        navigation->dismissViewController(false);
    }
}

TEST_F(QuickEntryTest, LogsInLowerCaseButShowsAndStoresTheNameAsGiven)
{
    openQuick("AbC", "pw-7781");
    EXPECT_TRUE(quick->view()->findViewByText("AbC"));
    EXPECT_TRUE(quick->view()->findViewByText("pw-7781"));
    // The name is already stored at this point, before any login request has been made.
    EXPECT_EQ(host::UserDefaultsStore::standard().stringForKey("name"), std::optional<std::string>("AbC"));

    gateway.enqueue("POST", TZMGAccountService::kLoginPath, GatewayReply::drop());
    tapEnter();
    ASSERT_TRUE(drainUntil([&] { return alert() != nullptr; }));
    // The reply is queued before the button is pressed, since button 1 resends the login right
    // away.
    gateway.enqueue("POST", TZMGAccountService::kLoginPath,
                    GatewayReply::json(200, "{\"uid\":\"u-q1\",\"token\":\"tk-q1\"}"));
    alert()->dismissWithClickedButtonIndex(1);
    ASSERT_TRUE(drainUntil([&] { return toastShows("登录成功"); }));

    const auto requests = gateway.requests();
    ASSERT_EQ(loginRequests(), 2u);
    // The last two logged requests are the dropped attempt and its retry. A body that doesn't
    // parse becomes a null value, which the username check on the second one would catch.
    const Json::Value first = TZMGBaseService::parseAnswer(requests[requests.size() - 2].body).value_or(Json::Value());
    const Json::Value second = TZMGBaseService::parseAnswer(requests.back().body).value_or(Json::Value());
    for (const char *member : {"device_id", "password", "phone", "username"})
        EXPECT_EQ(first[member], second[member]) << member;
    EXPECT_EQ(second["username"].asString(), "abc");
    EXPECT_EQ(publishergateway::desDecryptHex(second["password"].asString()), std::optional<std::string>("pw-7781"));
    // The phone member is sent as an empty text; a member left out would read as null and fail
    // here.
    EXPECT_EQ(second["phone"], Json::Value(""));

    ASSERT_EQ(host->records.size(), 1u);
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    // The account kept for the session is the lower-case "abc" that was sent, while the stored
    // "name" stays "AbC".
    EXPECT_EQ(info->userAccount(), vesk::Text("abc"));
    EXPECT_EQ(info->uid(), vesk::Text("u-q1"));
    EXPECT_EQ(host::UserDefaultsStore::standard().stringForKey("name"), std::optional<std::string>("AbC"));
    step(1.0);
    EXPECT_TRUE(closed());
}

TEST_F(QuickEntryTest, CancelAndRefusalLeaveTheScreenAsItWas)
{
    openQuick("vk2", "pw2x");
    gateway.enqueue("POST", TZMGAccountService::kLoginPath, GatewayReply::drop());
    tapEnter();
    ASSERT_TRUE(drainUntil([&] { return alert() != nullptr; }));
    alert()->dismissWithClickedButtonIndex(0);
    step(1.0);
    EXPECT_EQ(indicatorCount(*quick->view()), 0u);
    // Button 0 must not resend, so the count stays at the one dropped attempt.
    EXPECT_EQ(loginRequests(), 1u);

    gateway.enqueue("POST", TZMGAccountService::kLoginPath,
                    GatewayReply::json(400, "{\"error_code\":\"40002\",\"client_message\":\"帐号已冻结\"}"));
    tapEnter();
    ASSERT_TRUE(drainUntil([&] { return toastShows("帐号已冻结"); }));
    EXPECT_TRUE(host->records.empty());
    EXPECT_FALSE(TZMGUserDefaultConfig::getTextForKey("uid"));
    // A successful login closes the screen within 1 s in the test above, so 3 s is long enough to
    // show that a refusal leaves it open.
    step(3.0);
    EXPECT_FALSE(closed());
}

} // namespace
