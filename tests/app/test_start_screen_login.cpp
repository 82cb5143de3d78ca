// The start screen while a login runs by itself, the sample's builds in this process: after a phone
// registration's 进入游戏 the publisher SDK hands its record over three seconds later, and a remembered
// login of either build logs in without a tap. Whenever nothing covers the start screen until the game
// takes its place, it shows a login's indicator and does not offer the tap; a publisher login closed with
// its close button leaves the tap offered, and a tap then brings the login back.
#include "PublisherLaunchTest.h"
#include "SampleGoldens.h"

#include "Business/Account/LoginHandOver.h"
#include "Business/Account/ViewControllers/TZMGLoginViewController.h"
#include "Business/Register/ViewControllers/TZMGRegisterViewController.h"
#include "Business/Register/Views/TZMGIphoneRegisterView.h"
#include "CCDirector.h"
#include "PublisherRememberedLogin.h"
#include "RememberedLogin.h"
#include "UI/Login_Frame.h"
#include "ui/ProgressIndicator.h"
#include "ui/SegmentedControl.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// What the start screen showed on the passes it stood uncovered on its login background: how often it
// offered the tap, and the indicators that stood on it.
struct StartScreenWatch
{
    int offeredTap = 0;
    int looked = 0;
    std::set<std::string> indicators;

    void look()
    {
        const std::shared_ptr<Login_Frame> screen = Login_Frame::current();
        if (!screen || !screen->isViewLoaded() || !screen->view()->window() || screen->presentedViewController() ||
            screen->backgroundFile().rfind(Login_Frame::kLoginBackground, 0) != 0)
            return;
        ++looked;
        for (const auto &indicator : host::ui::ProgressIndicator::allIndicators(*screen->view()))
            indicators.insert(indicator->text());
        offeredTap += screen->waitsForTap();
    }
};

class StartScreenLaunchTest : public PublisherLaunchTest
{
protected:
    bool gameRunning() { return tern2d::CCDirector::sharedDirector()->getTotalFrames() > framesBefore + 3; }

    void launch(const std::string &infoPlist, const std::string &home = std::string())
    {
        framesBefore = tern2d::CCDirector::sharedDirector()->getTotalFrames();
        PublisherLaunchTest::launch(infoPlist, home);
    }

    // Run-loop passes until the game runs, the start screen looked at on each.
    ::testing::AssertionResult watchUntilTheGame(StartScreenWatch &watch)
    {
        if (!runUntil([&] {
                watch.look();
                return gameRunning();
            }))
            return ::testing::AssertionFailure() << "the game did not start";
        return ::testing::AssertionSuccess();
    }

    unsigned framesBefore = 0;
};

// Suites of their own: each suite runs in a process of its own, and a run leaves its login in the SDK's
// and the defaults' memory for the next one in the process.
class PublisherRegistrationStartScreen : public StartScreenLaunchTest
{
};
class PublisherRememberedStartScreen : public StartScreenLaunchTest
{
};
class PublisherClosedLoginStartScreen : public StartScreenLaunchTest
{
};

TEST_F(PublisherRegistrationStartScreen, AfterAPhoneRegistrationTheLoginShowsItsIndicatorAndNoTapHint)
{
    launch("Info-publisher.plist");
    ASSERT_TRUE(runUntil([&] { return screen<TZMGLoginViewController>() && button("一秒注册"); }));
    ASSERT_TRUE(tap("一秒注册"));
    std::shared_ptr<TZMGRegisterViewController> registration;
    ASSERT_TRUE(runUntil([&] { return (registration = screen<TZMGRegisterViewController>()) != nullptr; }));
    ASSERT_TRUE(registration->segmentedControl->tapSegment(1));
    runFor(0.5);
    const std::shared_ptr<TZMGIphoneRegisterView> phone = registration->phoneRegisterView;
    ASSERT_TRUE(phone && phone->iphoneTextField);
    const std::string number = "13900139000";
    type(*phone->iphoneTextField, number);
    phone->getVerifyResult();
    std::optional<std::string> code;
    ASSERT_TRUE(runUntil([&] { return (code = world->accounts().codeSentTo(number)).has_value(); }));
    type(*phone->testTextField, *code);
    type(*phone->passwordTextField, "Secret77x");
    registration.reset();
    phone->registInfoRequest();

    // From 进入游戏 to the game: the SDK's wait for its record, then the developer layer's login.
    StartScreenWatch watch;
    ASSERT_TRUE(watchUntilTheGame(watch));
    ASSERT_TRUE(world->accounts().account(number));
    EXPECT_GT(watch.looked, 0) << "the start screen was never uncovered";
    EXPECT_EQ(watch.offeredTap, 0) << "the start screen offered the tap while the login ran";
    EXPECT_EQ(watch.indicators, (std::set<std::string>{vesk::kLoginHandOverText, "获取用户信息"}));

    // The code button's 59-second countdown runs out: its worker holds the global queue until then.
    for (int second = 0; second < 60; ++second) {
        clock.advance(1.0);
        session->refresh();
    }
}

TEST_F(PublisherRememberedStartScreen, ARememberedLoginShowsItsIndicatorAndNoTapHint)
{
    const std::string home = samplegoldens::freshDirectory("start-screen-remembered-publisher");
    std::string error;
    ASSERT_TRUE(publishergateway::rememberDemoLogin(*world, home, error)) << error;
    launch("Info-appstore.plist", home);
    StartScreenWatch watch;
    ASSERT_TRUE(watchUntilTheGame(watch));
    EXPECT_GT(watch.looked, 0);
    EXPECT_EQ(watch.offeredTap, 0) << "the start screen offered the tap while the login ran";
    EXPECT_EQ(watch.indicators, (std::set<std::string>{vesk::kLoginHandOverText, "获取用户信息"}));
}

TEST_F(PublisherClosedLoginStartScreen, ALoginClosedWithItsButtonLeavesTheTapOffered)
{
    launch("Info-publisher.plist");
    std::shared_ptr<TZMGLoginViewController> login;
    ASSERT_TRUE(runUntil([&] {
        login = screen<TZMGLoginViewController>();
        return login && !login->toGameButton.expired();
    }));
    ASSERT_TRUE(host::ui::Window::main().tap(*login->toGameButton.lock()));
    login.reset();
    const std::shared_ptr<Login_Frame> start = Login_Frame::current();
    ASSERT_TRUE(start);
    ASSERT_TRUE(runUntil([&] { return !start->presentedViewController(); }));
    EXPECT_TRUE(start->waitsForTap());

    // A tap anywhere: the login again, and nothing runs by itself under it.
    ASSERT_TRUE(host::ui::Window::main().tapAt(host::ui::Point{160, 400}));
    ASSERT_TRUE(runUntil([&] { return screen<TZMGLoginViewController>() != nullptr; }));
    EXPECT_FALSE(vesk::loginHandOverIndicator());
}

// The developer build (the sample's own settings) with the demo account's remembered login: from the
// login background to the game, its login's indicator stands on the start screen and the tap is never
// offered.
class DeveloperRememberedStartScreen : public StartScreenLaunchTest
{
};

TEST_F(DeveloperRememberedStartScreen, ARememberedLoginShowsItsIndicatorAndNoTapHint)
{
    const std::string home = samplegoldens::freshDirectory("start-screen-remembered-developer");
    std::string error;
    ASSERT_TRUE(devserver::rememberDemoLogin(home, error)) << error;
    launch("Info.plist", home);
    StartScreenWatch watch;
    ASSERT_TRUE(watchUntilTheGame(watch));
    EXPECT_EQ(developer.requestsTo("/user/tokenLogin").size(), 1u) << "the remembered login";
    EXPECT_GT(watch.looked, 0);
    EXPECT_EQ(watch.offeredTap, 0) << "the start screen offered the tap while the login ran";
    EXPECT_EQ(watch.indicators, std::set<std::string>{"获取用户信息"});
}

} // namespace
