// The registration web screen, the bare error screen and the e-mail notice: indicators per load start
// on the stepped clock, the network-error view and its refresh, the bar items and their analytics, the
// stand-in's registration form filled in by keys, each account web screen drawing its page at its place; and
// the screens' addresses, given by one server root.
#include "WebScreenTest.h"

#include "support/ClosedPort.h"
#include "support/WebPage.h"

#include "Business/Account/ViewControllers/RegisterViewController.h"
#include "Business/Account/ViewControllers/TZMGProtoclViewController.h"
#include "Business/Account/ViewControllers/UIErrorViewController.h"
#include "Business/Account/ViewControllers/WebScreenAddresses.h"
#include "Business/Account/ViewControllers/gotoWebViewController.h"
#include "Business/Register/ViewControllers/TZMGEmailRegisterSuccessViewController.h"

#include "GatewayAccounts.h"
#include "GatewayOrderBook.h"
#include "PublisherSite.h"

#include "fs/AppPaths.h"
#include "ui/Button.h"
#include "ui/Compositor.h"
#include "ui/Keyboard.h"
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
    // The action ran in place of a load: the page stays, and no load of the address failed into the error view.
    EXPECT_EQ(web->currentUrl(), page("actions.html"));
    EXPECT_FALSE(screen->view()->viewWithTag(10010));
    navigation->popViewController(false);

    // "登录" records its page action and goes back one level.
    std::dynamic_pointer_cast<host::ui::Button>(screen->navigationItem().rightBarButtonItem()->customView())->tap();
    EXPECT_NE(events().find("PA02_MDL"), std::string::npos);
    EXPECT_EQ(navigation->topViewController(), root.get());
}

// The gateway stand-in's H5 registration, filled in as a person does: a tap on the name field, the keys through
// the game's keyboard, Tab to the next field, Return to send. The page's ios:// visits run the SDK's
// indicator actions and reach no server; what was typed reaches the gateway as typed, and the account exists.
TEST_F(WebScreensTest, RegistrationFormTypedByKeysRegistersTheAccountAsTyped)
{
    publishergateway::GatewayAccounts accounts(gateway);
    publishergateway::GatewayOrderBook book(gateway);
    publishergateway::PublisherSite site(gateway, accounts, book);
    vesk::WebScreenAddresses::registrationPage() = gateway.baseUrl() + publishergateway::PublisherSite::kRegistrationPath;
    auto screen = RegisterViewController::create();
    navigation->pushViewController(screen, false);
    auto web = screen->registWebView.lock();
    ASSERT_TRUE(web);
    ASSERT_TRUE(testsupport::waitForLoad(*web));
    EXPECT_EQ(web->stringByEvaluatingJavaScript("document.title"), "注册");
    step(1.0);
    EXPECT_EQ(indicators(*screen->view()), 0u) << "the finished load hid its indicator";

    const std::string name = "玩家Élan_1", password = "p&s=wö rd+%";
    host::ui::Keyboard &keys = host::ui::Keyboard::shared();
    ASSERT_TRUE(testsupport::tapElement(*web, "input[name=username]"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return web->isFirstResponder(); }, 5));
    EXPECT_TRUE(keys.isVisible());
    EXPECT_TRUE(keys.insertText(name + "x"));
    EXPECT_TRUE(keys.deleteBackward());
    EXPECT_TRUE(keys.pressTab());
    EXPECT_TRUE(keys.insertText(password));
    EXPECT_TRUE(keys.pressTab());
    EXPECT_TRUE(keys.insertText(password));
    EXPECT_TRUE(keys.pressReturn());

    // ios://startRegister puts the SDK's indicator on the page while the form goes; the page after it visits
    // ios://registerSuccess, which takes it away long before its ten seconds.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return indicators(*web) == 1u; }, 5)) << "no indicator at the send";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return accounts.account(name).has_value(); }, 10));
    ASSERT_TRUE(testsupport::waitForLoad(*web));
    // Hidden, then gone once its fade has run (not its ten seconds: the clock goes on by a second only).
    EXPECT_TRUE(testsupport::pumpUntil(
        [&] {
            step(0.1);
            return indicators(*web) == 0u;
        },
        1))
        << "registerSuccess hid nothing";
    EXPECT_EQ(web->stringByEvaluatingJavaScript("document.title"), "注册成功");

    std::vector<publishergateway::GatewayRequest> posts;
    for (const auto &request : gateway.requests()) {
        EXPECT_EQ(request.path.find("ios"), std::string::npos) << request.path;
        if (request.method == "POST" && request.path == publishergateway::PublisherSite::kRegistrationPath)
            posts.push_back(request);
    }
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].formField("username"), name);
    EXPECT_EQ(posts[0].formField("password"), password);
    EXPECT_EQ(posts[0].formField("confirm"), password);
    // The actions ran in place: no load of them failed into the error view.
    EXPECT_FALSE(screen->view()->viewWithTag(10010));
    EXPECT_TRUE(accounts.signIn(name, password)) << "the account takes the password as typed";
}

// Each account web screen shows its page where its web view lies, as a browser draws it: the page's styled
// block at its CSS place, white where the page has nothing, and nothing of the load (an indicator, its dimming)
// left over it.
TEST_F(WebScreensTest, EachScreenDrawsItsPageStyledAtItsPlace)
{
    const std::string styled = "<title>styled</title><style>body { margin: 0 } #mark { position: absolute; left: 8px; "
                               "top: 8px; width: 24px; height: 24px; background: #d64030 }</style><div id=mark></div>";
    gateway.addRoute("GET", "/styled", publishergateway::SignCheck::None);
    gateway.addRoute("GET", "/member/inc/useragreement.html", publishergateway::SignCheck::None);
    vesk::WebScreenAddresses::registrationPage() = gateway.baseUrl() + "/styled";
    vesk::WebScreenAddresses::errorPage() = gateway.baseUrl() + "/styled";
    vesk::WebScreenAddresses::memberSite() = gateway.baseUrl() + "/member/";
    // A bar of a solid colour, so that a page under it does not show.
    navigation->navigationBar().setBackgroundColor(host::ui::Color{0, 0, 0, 1});
    struct Case
    {
        const char *screen;
        std::function<std::shared_ptr<host::ui::ViewController>()> make;
        std::function<std::shared_ptr<host::ui::WebView>(host::ui::ViewController &)> web;
    };
    const Case cases[] = {
        {"RegisterViewController", [] { return RegisterViewController::create(); },
         [](host::ui::ViewController &s) { return static_cast<RegisterViewController &>(s).registWebView.lock(); }},
        {"TZMGProtoclViewController", [] { return TZMGProtoclViewController::create(); },
         [](host::ui::ViewController &s) { return static_cast<TZMGProtoclViewController &>(s).registWebView(); }},
        {"UIErrorViewController", [] { return UIErrorViewController::create(); },
         [](host::ui::ViewController &s) { return static_cast<UIErrorViewController &>(s).webView; }},
        {"gotoWebViewController",
         [this] {
             auto screen = gotoWebViewController::create();
             screen->webUrl = gateway.baseUrl() + "/styled";
             return screen;
         },
         [](host::ui::ViewController &s) { return static_cast<gotoWebViewController &>(s).gotoWebView; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.screen);
        for (const char *path : {"/styled", "/member/inc/useragreement.html"})
            gateway.enqueue("GET", path, publishergateway::GatewayReply::raw(200, styled, "text/html; charset=utf-8"));
        std::shared_ptr<host::ui::ViewController> screen = c.make();
        navigation->pushViewController(screen, false);
        std::shared_ptr<host::ui::WebView> web = c.web(*screen);
        ASSERT_TRUE(web);
        ASSERT_TRUE(testsupport::waitForLoad(*web));
        ASSERT_EQ(web->stringByEvaluatingJavaScript("document.title"), "styled");
        const auto colourAt = [&](float x, float y) {
            const host::ui::Point at = web->convertToWindow(host::ui::Point{x, y});
            const host::RgbaImage image = host::ui::Compositor::renderTree(host::ui::Window::main(), 640, 1136, 2.0f);
            const uint8_t *p = &image.pixels[(size_t(at.y * 2) * 640 + size_t(at.x * 2)) * 4];
            return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        };
        EXPECT_TRUE(testsupport::pumpUntil(
            [&] {
                step(0.1);
                return colourAt(20, 20) == 0xd64030 && colourAt(160, 100) == 0xffffff;
            },
            5))
            << std::hex << colourAt(20, 20) << " at the block, " << colourAt(160, 100) << " beside it";
        navigation->popToRootViewController(false);
    }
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

TEST_F(WebScreensTest, OneServerRootOfTheRunOrOfInfoPlistGivesTheThreeAddresses)
{
    using Addresses = vesk::WebScreenAddresses;
    const auto addresses = [] {
        return std::vector<std::string>{Addresses::registrationPage(), Addresses::errorPage(),
                                        TZMGProtoclViewController::agreementAddress()};
    };
    std::string error;

    // Nothing given: the build's own.
    useInfoPlist("");
    Addresses::registrationPage() = "http://127.0.0.1:1/zc";
    ASSERT_TRUE(Addresses::configure("", &error)) << error;
    EXPECT_EQ(addresses(), (std::vector<std::string>{"http://reg.vesk.cn:8080/zc", "http://www.vesk.cn/",
                                                      "http://member.vesk.cn/inc/useragreement.html"}));
    // Info.plist's root, written as a root is.
    useInfoPlist("<key>TZWebPagesURL</key><string>HTTP://pages.example:8080</string>");
    ASSERT_TRUE(Addresses::configure("", &error)) << error;
    EXPECT_EQ(addresses(), (std::vector<std::string>{"http://pages.example:8080/zc", "http://pages.example:8080/",
                                                      "http://pages.example:8080/member/inc/useragreement.html"}));
    // The run's root over Info.plist's.
    ASSERT_TRUE(Addresses::configure("http://127.0.0.1:8741/", &error)) << error;
    EXPECT_EQ(addresses(), (std::vector<std::string>{"http://127.0.0.1:8741/zc", "http://127.0.0.1:8741/",
                                                      "http://127.0.0.1:8741/member/inc/useragreement.html"}));

    // A value that is no server root is refused, its source named, and nothing changes; the run's covers a
    // bad one of Info.plist.
    const std::vector<std::string> before = addresses();
    useInfoPlist("<key>TZWebPagesURL</key><string>http://pages.example/zc</string>");
    EXPECT_FALSE(Addresses::configure("", &error));
    EXPECT_EQ(error, "Info.plist \"TZWebPagesURL\" must be an http URL of a server root such as "
                     "http://127.0.0.1:8080/, not \"http://pages.example/zc\": it has a path; a server root ends "
                     "after the host and port");
    EXPECT_FALSE(Addresses::configure("pages.example:80", &error));
    EXPECT_EQ(error.rfind("--publisher-web-pages (or VANTOR_PUBLISHER_WEB_PAGES) must be an http URL of a server "
                          "root",
                          0),
              0u)
        << error;
    EXPECT_EQ(addresses(), before);
    EXPECT_TRUE(Addresses::configure("http://[::1]:8/", &error)) << error;
    EXPECT_EQ(Addresses::memberSite(), "http://[::1]:8/member/");
}

} // namespace
