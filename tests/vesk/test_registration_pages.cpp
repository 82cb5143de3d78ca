// The registration pages' native actions (the ten-second loading indicator, the phone and e-mail pages),
// the login layer's URL entry, and the user-agreement page: loading, the error view and its refresh, a
// rotation, "返回", and its long page read to the end by the wheel and by a drag.
#include "WebScreenTest.h"
#include "support/ClosedPort.h"

#include "Business/Account/H5Actions/TZRegisterActions.h"
#include "Business/Account/ViewControllers/TZMGProtoclViewController.h"
#include "Business/Account/ViewControllers/WebScreenAddresses.h"
#include "Business/Account/ViewControllers/gotoWebViewController.h"

#include "ui/Button.h"
#include "ui/ProgressIndicator.h"

#include <fstream>

namespace {

using host::ui::ProgressIndicator;
using publishergateway::GatewayReply;

// Adds to the web-screen fixture what the timed tests need: a count of the indicators on the web
// view and a way to know that a background wait has begun. The tests move a controlled clock with
// step() instead of sleeping, so a wait must be blocked on that clock before it is moved.
class RegistrationPageTest : public WebScreenTest
{
protected:
    std::vector<std::shared_ptr<ProgressIndicator>> indicators() const
    {
        return ProgressIndicator::allIndicators(*webView);
    }

    // Waits until `count` background waits block on the clock.
    void awaitWaiters(int count)
    {
        // Polls in real time for up to 5000 sleeps of one millisecond, because the waits start on
        // other threads at a moment the test cannot foresee.
        for (int i = 0; i < 5000 && clock.waiterCount() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A mismatch here, too few waiters or too many, returns from this helper only; the calling
        // test is marked failed but runs on.
        ASSERT_EQ(clock.waiterCount(), count);
    }
};

TEST_F(RegistrationPageTest, EachStartShowsItsOwnIndicatorForTenSeconds)
{
    EXPECT_FALSE(webView->loadRequest("ios://startRegister"));
    ASSERT_EQ(indicators().size(), 1u);
    EXPECT_EQ(indicators()[0]->text(), "正在加载......");
    EXPECT_TRUE(indicators()[0]->isVisible());
    // The wait must already be blocked before the clock moves. If it began after the step, its ten
    // seconds would count from the later time and the instants checked below would shift.
    awaitWaiters(1);
    step(4.0);
    EXPECT_FALSE(webView->loadRequest("ios://startRegister?ignored=1"));
    ASSERT_EQ(indicators().size(), 2u);
    awaitWaiters(2);

    // The first visit's ten seconds end at +10: only its indicator goes.
    step(5.9);
    // Running whatever is queued first makes the count below mean something: a hide posted too
    // early would have taken effect by now. The clock stands at 4.0 + 5.9 = 9.9 seconds.
    host::MainQueue::shared().drain();
    EXPECT_EQ(indicators().size(), 2u);
    step(0.2);
    // At 10.1 seconds the first wait is over, but its thread wakes in real time and the removal
    // arrives through the main queue, so the test drains until it shows.
    ASSERT_TRUE(drainUntil([&] { return indicators().size() == 1u; }));
    // The second one's end at +14.
    step(3.8);
    // The clock is at 10.1 + 3.8 = 13.9, just short of the second end at 4 + 10 = 14; the next
    // step of 0.2 passes it.
    host::MainQueue::shared().drain();
    EXPECT_EQ(indicators().size(), 1u);
    step(0.2);
    ASSERT_TRUE(drainUntil([&] { return indicators().empty(); }));
    EXPECT_EQ(owner->started, 0);
}

// The success link comes two seconds into the ten, while the first link's wait is still blocked.
// That wait is not needed for the hiding, but it still ends later and must cope with an indicator
// that has already gone.
TEST_F(RegistrationPageTest, RegisterSuccessHidesTheIndicatorAtOnceForGood)
{
    EXPECT_FALSE(webView->loadRequest("ios://startRegister"));
    awaitWaiters(1);
    step(2.0);
    EXPECT_FALSE(webView->loadRequest("ios://registerSuccess"));
    step(1.0);
    EXPECT_TRUE(indicators().empty());
    // The wait's end finds it gone and shows nothing again.
    step(8.0);
    // The clock has reached 2 + 1 + 8 = 11 seconds, past the wait's end at 10. The wait has to
    // finish before the last check, or the check would pass without its ending having been
    // exercised.
    runOutBackgroundWaits();
    step(1.0);
    EXPECT_TRUE(indicators().empty());
}

// The value is decoded as a form value, in one pass: in the first case the bare "+" becomes a
// space while "%2B" becomes a real plus sign, so "a+b%2Bc" gives "a b+c".
TEST_F(RegistrationPageTest, PhoneAndMailPagesPushTheDecodedWebAddress)
{
    const struct
    {
        const char *url;
        const char *title;
        const char *address;
    } cases[] = {
        {"ios://gotoTelRegist?url=http%3A%2F%2Fh%2Fa+b%2Bc", "手机注册", "http://h/a b+c"},
        {"ios://gotoMailRegist?url=https%3A%2F%2Fh%2Fm%3Fx%3D1", "邮箱注册", "https://h/m?x=1"},
    };
    for (const auto &c : cases) {
        // Each case starts again from the root alone, so a stack of two proves that the link
        // pushed exactly one screen.
        navigation->popToRootViewController(false);
        EXPECT_FALSE(webView->loadRequest(c.url)) << c.url;
        ASSERT_EQ(navigation->viewControllers().size(), 2u) << c.url;
        auto *screen = dynamic_cast<gotoWebViewController *>(navigation->topViewController());
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->webTitle, vesk::Text(c.title));
        EXPECT_EQ(screen->webUrl, vesk::Text(c.address));
        EXPECT_TRUE(screen->isBackToTop);
    }

    // The page with the address the gateway serves: back goes to the top.
    navigation->popToRootViewController(false);
    // A plain screen is put between the root and the phone page. With the stack root, plain,
    // phone, going back one level would stop at the plain screen, so ending at the root shows that
    // the back button goes all the way.
    navigation->pushViewController(host::ui::ViewController::create(), false);
    EXPECT_FALSE(webView->loadRequest("ios://gotoTelRegist?url=" + escaped(page("actions.html"))));
    auto *phone = dynamic_cast<gotoWebViewController *>(navigation->topViewController());
    ASSERT_TRUE(phone);
    phone->view();
    EXPECT_EQ(phone->title(), "手机注册");
    phone->leftTapped();
    step(1.0);
    EXPECT_EQ(navigation->topViewController(), root.get());
}

TEST_F(RegistrationPageTest, NoWebAddressOrNoNavigationPushesNothing)
{
    // The refused values are, in turn, an empty address, a missing url parameter, a byte that is
    // not valid UTF-8 once decoded, and two addresses whose schemes are file and javascript rather
    // than http or https.
    for (const char *url : {"ios://gotoTelRegist?url=", "ios://gotoTelRegist?other=1", "ios://gotoMailRegist?url=%FF",
                            "ios://gotoMailRegist?url=file%3A%2F%2F%2Fetc%2Fpasswd",
                            "ios://gotoTelRegist?url=javascript%3Aalert(1)"}) {
        // The link still answers false, as a successful one does, so the return value does not
        // tell whether a screen was pushed; the size of the stack does.
        EXPECT_FALSE(webView->loadRequest(url)) << url;
        EXPECT_EQ(navigation->viewControllers().size(), 1u) << url;
    }

    // A screen outside any navigation controller.
    auto lone = host::ui::ViewController::create();
    auto loneWeb = TZBaseWebView::initWithFrame(host::ui::Rect{0, 0, 100, 100});
    lone->view()->addSubview(loneWeb);
    // The address itself is acceptable here, so the lack of a navigation controller is the only
    // thing that can stop the push. The checks after it rule out a modal presentation and a push
    // onto the fixture's own controller.
    EXPECT_FALSE(loneWeb->loadRequest("ios://gotoTelRegist?url=http%3A%2F%2Fh%2F"));
    EXPECT_FALSE(lone->presentedViewController());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST(LoginLayer, AnswersYesForAnyURL)
{
    // The null text is a separate case from the empty one, and both get the same answer as a real
    // address.
    for (const vesk::Text &url : {vesk::Text("vantor://x"), vesk::Text(""), vesk::Text(std::nullopt)})
        EXPECT_TRUE(TZMGLoginLayer::handleURL(url));
}

// Serves the agreement from the local gateway by redirecting the member site's address, which is
// shared by the whole process. Each test queues its answers before it pushes the page, as the load
// begins with the page.
class AgreementPageTest : public WebScreenTest
{
protected:
    void SetUp() override
    {
        WebScreenTest::SetUp();
        // The base address ends in a slash and the page's path is joined to it without one, which
        // gives "/inc/useragreement.html" with a single slash after the host.
        vesk::WebScreenAddresses::memberSite() = gateway.baseUrl() + "/";
        gateway.addRoute("GET", "/inc/useragreement.html", publishergateway::SignCheck::None);
    }

    void TearDown() override
    {
        // The address is global state, so it is put back here; otherwise later tests would go on
        // using this test's gateway.
        vesk::WebScreenAddresses::reset();
        WebScreenTest::TearDown();
    }

    // Queues one answer, so a test calls it once for each load it expects to succeed.
    void serveAgreement()
    {
        gateway.enqueue("GET", "/inc/useragreement.html",
                        GatewayReply::raw(200, "<html><head><title>协议</title></head><body>agreement</body></html>",
                                          "text/html; charset=utf-8"));
    }

    // Pushes without animation, builds the view and forces a layout, so that frames are settled
    // and the load is under way when the tests look at the page.
    std::shared_ptr<TZMGProtoclViewController> pushAgreement()
    {
        auto page = TZMGProtoclViewController::create();
        navigation->pushViewController(page, false);
        page->view();
        host::ui::Window::main().layoutIfNeeded();
        return page;
    }

    // Reads the log afresh on each call and returns the lines that contain the code, in file
    // order. A log that does not exist gives an empty list, and binary mode keeps the separator
    // byte as written.
    static std::vector<std::string> eventLines(const std::string &code)
    {
        std::ifstream in(host::AppPaths::documentsDir() + "/NEWRVX/Log/event.log", std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (line.find(code) != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }

    // Counts the direct subviews with the error view's tag. viewWithTag gives one match at most,
    // so it could not reveal a second error view stacked on the first.
    static size_t errorViews(host::ui::View &view)
    {
        size_t count = 0;
        for (const auto &subview : view.subviews())
            count += subview->tag() == 10010;
        return count;
    }
};

TEST_F(AgreementPageTest, LoadsTheMemberSiteAgreementWithAnIndicatorWhileLoading)
{
    serveAgreement();
    auto page = pushAgreement();
    EXPECT_EQ(page->title(), "诺凡用户协议");
    EXPECT_EQ(TZMGProtoclViewController::agreementAddress(), gateway.baseUrl() + "/inc/useragreement.html");
    auto web = page->registWebView();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->frame().width, page->view()->frame().width);
    EXPECT_EQ(web->autoresizingMask(), host::ui::View::kFlexibleWidth | host::ui::View::kFlexibleHeight);
    // This is checked before the main queue is drained, while the load is still in progress;
    // afterwards the indicator is expected to be gone.
    auto indicator = ProgressIndicator::topIndicator(*page->view());
    ASSERT_TRUE(indicator);
    EXPECT_EQ(indicator->text(), "加载中...");
    ASSERT_TRUE(drainUntil([&] { return !web->isLoading(); }));
    step(1.0);
    EXPECT_TRUE(ProgressIndicator::allIndicators(*page->view()).empty());
    EXPECT_FALSE(page->view()->viewWithTag(10010));
    ASSERT_TRUE(page->navigationItem().leftBarButtonItem());

    // A known ios:// link in the page runs its action instead of loading.
    EXPECT_FALSE(web->loadRequest("ios://gotoMailRegist?url=http%3A%2F%2Fh%2F"));
    auto *mail = dynamic_cast<gotoWebViewController *>(navigation->topViewController());
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->webTitle, vesk::Text("邮箱注册"));
}

// The stand-in's agreement, longer than three screens, read to its end as a person does: by turning the wheel
// over it, and from its top again by drawing a finger up over it.
TEST_F(AgreementPageTest, TheLongAgreementScrollsToItsEndByTheWheelAndByADrag)
{
    const std::optional<std::string> agreement = gateway.pageFile("useragreement.html");
    ASSERT_TRUE(agreement);
    gateway.enqueue("GET", "/inc/useragreement.html", GatewayReply::raw(200, *agreement, "text/html; charset=utf-8"));
    auto page = pushAgreement();
    std::shared_ptr<TZBaseWebView> web = page->registWebView();
    ASSERT_TRUE(testsupport::waitForLoad(*web));
    step(1.0);
    const auto script = [&](const std::string &text) { return web->stringByEvaluatingJavaScript(text); };
    // The leading "0" keeps std::stof from throwing when the script returns an empty string: "0"
    // then reads as 0 and the expectation fails normally, while "01700" still reads as 1700.
    EXPECT_GT(std::stof("0" + script("String(document.documentElement.scrollHeight)")), 3 * web->frame().height)
        << "not longer than three screens";
    // The end: the page's last line lies within the view.
    const std::string atTheEnd = "String(Math.ceil(scrollY + innerHeight) >= document.documentElement.scrollHeight && "
                                 "document.body.lastElementChild.getBoundingClientRect().bottom <= innerHeight)";
    // The wheel and the finger act on the window, so the middle of the web view is converted to
    // window coordinates.
    const host::ui::Point middle = web->convertToWindow(host::ui::Point{web->frame().width / 2, web->frame().height / 2});

    host::WheelEvent turn;
    turn.x = middle.x;
    turn.y = middle.y;
    turn.notchesY = 1;
    int turns = 0;
    // The limit of 400 turns makes a page that no longer scrolls fail the check below instead of
    // looping for ever. The pump's condition is never true, so it simply runs for its 0.01 seconds
    // and lets the scroll take effect before the next look.
    for (; turns < 400 && script(atTheEnd) != "true"; ++turns) {
        ASSERT_TRUE(host::ui::Window::main().sendWheel(turn, 1)) << "the page took no turn";
        testsupport::pumpUntil([] { return false; }, 0.01);
    }
    EXPECT_EQ(script(atTheEnd), "true") << "the wheel stopped at " << script("String(scrollY)");
    // Needing more than three turns shows that the page moved step by step and did not jump to its
    // end.
    EXPECT_GT(turns, 3);

    script("scrollTo(0, 0)");
    // The return to the top must be seen before the drags begin; if the page still reported its
    // end, the loop would stop with no drag made.
    ASSERT_TRUE(testsupport::waitForScript(*web, "String(scrollY)", "0", 5));
    int drags = 0;
    for (; drags < 100 && script(atTheEnd) != "true"; ++drags)
        testsupport::drag(*web, host::ui::Point{middle.x, middle.y + 150}, host::ui::Point{middle.x, middle.y - 150});
    EXPECT_TRUE(testsupport::waitForScript(*web, atTheEnd, "true", 5)) << "the drags stopped at " << script("String(scrollY)");
    EXPECT_GT(drags, 3);
    EXPECT_FALSE(web->isLoading()) << "a drag is no tap on a link";
    // Counts the requests for the page over the whole test, so a reload caused by the wheel or by
    // a drag would show as a second one.
    size_t loads = 0;
    for (const auto &request : gateway.requests())
        loads += request.path == "/inc/useragreement.html";
    EXPECT_EQ(loads, 1u) << "the agreement is read from one load";
}

TEST_F(AgreementPageTest, FailedLoadShowsTheErrorViewHidesTheIndicatorAndRefreshReloads)
{
    // Nothing listens there: the connection is refused.
    vesk::WebScreenAddresses::memberSite() = testsupport::closedPortUrl() + "/";
    auto page = pushAgreement();
    ASSERT_TRUE(drainUntil([&] { return page->view()->viewWithTag(10010) != nullptr; }));
    step(1.0);
    EXPECT_TRUE(ProgressIndicator::allIndicators(*page->view()).empty());
    auto error = std::dynamic_pointer_cast<ErrorView>(page->view()->viewWithTag(10010));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->frame().width, page->view()->frame().width);
    EXPECT_EQ(error->frame().height, page->view()->frame().height);

    // A rotation lays the error view out again.
    const uint64_t before = error->displayRequestCount();
    // The window takes a landscape size, and the page is marked for layout so that the pass below
    // is sure to reach it.
    host::ui::Window::main().setFrame(host::ui::Rect{0, 0, 568, 320});
    page->view()->setNeedsLayout();
    host::ui::Window::main().layoutIfNeeded();
    EXPECT_GT(error->displayRequestCount(), before);

    // "刷新" failing again: one new error view.
    error->refreshButtonClicked();
    // Refresh takes the old error view away at once, before the new attempt fails. Without that,
    // the wait below would be satisfied by the old view and prove nothing.
    EXPECT_FALSE(page->view()->viewWithTag(10010));
    ASSERT_TRUE(drainUntil([&] { return page->view()->viewWithTag(10010) != nullptr; }));
    EXPECT_EQ(errorViews(*page->view()), 1u);

    // "刷新" with the site back: the page loads and the error view is gone.
    vesk::WebScreenAddresses::memberSite() = gateway.baseUrl() + "/";
    serveAgreement();
    // The error view is looked up again because `error` still refers to the first one, which the
    // earlier refresh removed.
    std::dynamic_pointer_cast<ErrorView>(page->view()->viewWithTag(10010))->refreshButtonClicked();
    // Both conditions are needed: the page may also report that it is not loading before the
    // request goes out. The refused attempts never reached the gateway, so this load is its first
    // request.
    ASSERT_TRUE(drainUntil([&] { return gateway.requests().size() == 1u && !page->registWebView()->isLoading(); }));
    step(1.0);
    EXPECT_FALSE(page->view()->viewWithTag(10010));
    EXPECT_TRUE(ProgressIndicator::allIndicators(*page->view()).empty());
}

TEST_F(AgreementPageTest, BackSendsOneEventAndLeaves)
{
    serveAgreement();
    auto page = pushAgreement();
    ASSERT_TRUE(drainUntil([&] { return !page->registWebView()->isLoading(); }));
    // The item wraps a button as its custom view, and tapping that button runs the same path as a
    // user's tap.
    auto back = std::dynamic_pointer_cast<host::ui::Button>(page->navigationItem().leftBarButtonItem()->customView());
    ASSERT_TRUE(back);
    back->tap();
    step(1.0);
    EXPECT_EQ(navigation->topViewController(), root.get());
    const auto lines = eventLines("PA02_MFH");
    // One line in total shows that the tap logged the event once, and the later check expects the
    // same count because the log keeps earlier lines.
    ASSERT_EQ(lines.size(), 1u);
    // 14 digits of time, the code-1 separator, then the codes.
    EXPECT_EQ(lines[0].size(), 14u + 1u + 8u);
    EXPECT_EQ(lines[0][14], '\x01');
    EXPECT_EQ(lines[0].substr(15), "PA02_MFH");

    // Left another way: nothing sent.
    serveAgreement();
    auto again = pushAgreement();
    // Popping the page directly bypasses the back button, the only way out that logs the event.
    navigation->popViewController(false);
    step(1.0);
    EXPECT_EQ(eventLines("PA02_MFH").size(), 1u);

    // The unbound right action goes to the first screen.
    navigation->pushViewController(host::ui::ViewController::create(), false);
    navigation->pushViewController(again, false);
    // The stack is root, plain screen, agreement, so reaching the root shows that this action
    // skips the screen in between. It is called directly because no button is bound to it.
    again->rightTapped();
    step(1.0);
    EXPECT_EQ(navigation->topViewController(), root.get());
}

} // namespace
