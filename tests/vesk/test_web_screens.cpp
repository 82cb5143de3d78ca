// The registration web screen, the bare error screen and the e-mail notice: indicators per load start
// on the stepped clock, the network-error view and its refresh, the bar items and their analytics.
#include "WebScreenTest.h"

#include "support/ClosedPort.h"
#include "support/WebPage.h"

#include "Business/Account/ViewControllers/RegisterViewController.h"
#include "Business/Account/ViewControllers/UIErrorViewController.h"
#include "Business/Account/ViewControllers/WebScreenAddresses.h"
#include "Business/Register/ViewControllers/TZMGEmailRegisterSuccessViewController.h"

#include "fs/AppPaths.h"
#include "ui/Button.h"
#include "ui/ProgressIndicator.h"

namespace {

using host::ui::ProgressIndicator;

// Nothing listens there: every load fails at once.
const std::string kRefusedPage = testsupport::closedPortUrl() + "/zc";

class WebScreensTest : public WebScreenTest
{
protected:
    void TearDown() override
    {
        vesk::WebScreenAddresses::reset();
        WebScreenTest::TearDown();
    }

    static size_t indicators(host::ui::View &view) { return ProgressIndicator::allIndicators(view).size(); }

    static std::string events()
    {
        return readFile(host::AppPaths::documentsDir() + "/NEWRVX/Log/event.log");
    }
};

TEST_F(WebScreensTest, RegistrationScreenShowsAnIndicatorPerLoadStartFor20Seconds)
{
    vesk::WebScreenAddresses::registrationPage() = kRefusedPage;
    auto screen = RegisterViewController::create();
    navigation->pushViewController(screen, false);
    EXPECT_EQ(screen->view()->frame().width, 320);
    EXPECT_EQ(screen->title(), "注册");
    auto web = screen->registWebView.lock();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->frame().height, 510);
    ASSERT_TRUE(drainUntil([&] { return screen->view()->viewWithTag(10010) != nullptr; }));
    EXPECT_EQ(indicators(*screen->view()), 1u);
    ASSERT_TRUE(screen->HUD);
    EXPECT_EQ(screen->HUD->text(), "正在加载......");

    // A refresh that fails again: the error view comes back and a second indicator joins the first.
    step(5.0);
    screen->refreshCurrentView();
    ASSERT_TRUE(drainUntil([&] { return screen->view()->viewWithTag(10010) != nullptr; }));
    EXPECT_EQ(indicators(*screen->view()), 2u);

    // Each indicator goes 20 s after its own load started.
    ASSERT_TRUE(drainUntil([&] { return clock.waiterCount() == 2; }));
    clock.advance(15.0);
    ASSERT_TRUE(drainUntil([&] { return indicators(*screen->view()) == 1u; }));
    EXPECT_TRUE(screen->HUD) << "HUD holds the later indicator, which stays";
    clock.advance(5.0);
    ASSERT_TRUE(drainUntil([&] { return indicators(*screen->view()) == 0u; }));
    EXPECT_FALSE(screen->HUD);
}

TEST_F(WebScreensTest, RegistrationPageThatLoadsHidesItsIndicatorAndRunsPageActions)
{
    vesk::WebScreenAddresses::registrationPage() = page("actions.html");
    auto screen = RegisterViewController::create();
    navigation->pushViewController(screen, false);
    auto web = screen->registWebView.lock();
    ASSERT_TRUE(drainUntil([&] { return !web->isLoading(); }));
    step(1.0);
    EXPECT_EQ(indicators(*screen->view()), 0u);
    EXPECT_EQ(web->stringByEvaluatingJavaScript("document.title"), "诺凡账号服务");
    // The page's own links run their actions.
    ASSERT_TRUE(testsupport::tapElement(*web, "a[href='ios://gotoVeskProtocol']"));
    EXPECT_TRUE(drainUntil([&] { return navigation->viewControllers().size() == 3u; }));
    navigation->popViewController(false);

    // "登录" records its page action and goes back one level.
    std::dynamic_pointer_cast<host::ui::Button>(screen->navigationItem().rightBarButtonItem()->customView())->tap();
    EXPECT_NE(events().find("PA02_MDL"), std::string::npos);
    EXPECT_EQ(navigation->topViewController(), root.get());
}

TEST_F(WebScreensTest, RegistrationBackItemClosesThePresentedStack)
{
    vesk::WebScreenAddresses::registrationPage() = page("untitled.html");
    auto screen = RegisterViewController::create();
    auto presented = host::ui::NavigationController::create(screen);
    root->presentViewController(presented, false);
    screen->view();
    auto back = std::dynamic_pointer_cast<host::ui::Button>(screen->navigationItem().leftBarButtonItem()->customView());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title(), "返回");
    EXPECT_EQ(back->frame().width, 54);
    back->tap();
    step(1.0);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(WebScreensTest, ErrorScreenShowsTheErrorViewAndRefreshesItsPage)
{
    vesk::WebScreenAddresses::errorPage() = kRefusedPage;
    auto screen = UIErrorViewController::create();
    navigation->pushViewController(screen, false);
    screen->view();
    ASSERT_TRUE(drainUntil([&] { return screen->view()->viewWithTag(10010) != nullptr; }));
    std::dynamic_pointer_cast<ErrorView>(screen->view()->viewWithTag(10010))->refreshButtonClicked();
    EXPECT_FALSE(screen->view()->viewWithTag(10010));
    ASSERT_TRUE(drainUntil([&] { return screen->view()->viewWithTag(10010) != nullptr; }));
    // A plain web view: an "ios://" address is no action here, it fails like any other scheme.
    EXPECT_TRUE(screen->webView->loadRequest("ios://gotoVeskProtocol"));
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(WebScreensTest, EmailNoticeNamesTheAddressAndReturnsToTheFirstScreen)
{
    navigation->pushViewController(host::ui::ViewController::create(), false);
    auto screen = TZMGEmailRegisterSuccessViewController::create();
    screen->emailString = "player@example.cn";
    navigation->pushViewController(screen, false);
    screen->view();
    screen->viewWillAppear(false);
    EXPECT_EQ(screen->title(), "邮箱激活");
    EXPECT_TRUE(screen->view()->findViewByText(
        "我们已向您的邮箱,player@example.cn,发送一条含有激活链接的邮件，请您登录邮箱点击链接完成邮箱激活。"));
    EXPECT_NE(events().find("PA02\n"), std::string::npos);
    screen->rightTapped();
    step(1.0);
    EXPECT_EQ(navigation->topViewController(), root.get());
}

} // namespace
