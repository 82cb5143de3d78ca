// The base screen's tips and indicator on the host clock, and the web page screen against a loopback
// server: loading indicator, page title (its script's), back button, a wide page fitted, a failed load (golden).
#include "CorvelTestBase.h"

#include "support/ImageCompare.h"

#include "UI/CVViewController.h"
#include "UI/CVWebViewController.h"
#include "support/WebPage.h"
#include "device/DeviceProfile.h"
#include "dispatch/Clock.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "dispatch/RunLoop.h"
#include "dispatch/Timer.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Compositor.h"
#include "ui/Screen.h"
#include "ui/Window.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using host::ui::ProgressIndicator;
using host::ui::Rect;
using host::ui::View;
using host::ui::Window;
using loopbackhttp::ScriptedReply;

namespace {

// Counts direct children by class name, so an indicator nested deeper in the tree is not included.
// The tests use it to show that one tip replaces another instead of stacking on it.
int indicatorsIn(View &view)
{
    int count = 0;
    for (const auto &child : view.subviews())
        count += child->isKindOfClass("ProgressIndicator") ? 1 : 0;
    return count;
}

class ScreenTest : public CorvelTestBase
{
protected:
    // The manual clock is installed before the root screen exists, so whatever that screen times
    // runs on a clock the test moves by hand. The window is emptied first, because it is shared
    // and outlives each test.
    void SetUp() override
    {
        CorvelTestBase::SetUp();
        host::Clock::setCurrent(&clock);
        clearWindow();
        // The frame matches the renders further down: 320 by 480 points at a scale of 2 gives
        // their 640 by 960 pixels.
        Window::main().setFrame(Rect{0, 0, 320, 480});
        root = CVViewController::create();
        Window::main().setRootViewController(root);
    }
    void TearDown() override
    {
        // Lets a text tip's worker finish its wait before the clock goes.
        while (clock.waiterCount() > 0)
            clock.advance(1.0);
        // Workers first, then the main queue: a worker may post its last block to the main thread
        // as it ends, and that block has to run while the root screen is still there.
        host::GlobalQueue::shared().waitUntilIdle();
        host::MainQueue::shared().drain();
        // A test that ends early can leave a screen presented; it is dismissed before the window
        // lets go of the root.
        if (root->presentedViewController())
            root->dismissViewController(false);
        Window::main().setRootViewController(nullptr);
        root.reset();
        clearWindow();
        host::Timer::invalidateAll();
        host::ui::Screen::setStatusBarOrientation(1);
        // The clock is a member of this fixture, so the global pointer to it is cleared before the
        // fixture is destroyed. Timers are invalidated before that, while the clock is still
        // installed.
        host::Clock::setCurrent(nullptr);
        CorvelTestBase::TearDown();
    }
    // Asks for the subviews afresh on each pass, because every removal changes the list.
    static void clearWindow()
    {
        while (!Window::main().subviews().empty())
            Window::main().subviews().back()->removeFromSuperview();
    }
    // Runs the main thread's queue until `done` holds (or 20 s of real time pass).
    bool runUntil(const std::function<bool()> &done)
    {
        // The deadline is taken from real time: the manual clock stands still unless a test
        // advances it, so a wait measured on it would never run out.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            host::RunLoop::main().refresh();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asks once more, so a condition met by the last refresh before the deadline still counts.
        return done();
    }
    // Steps the clock past running animations and fires what they end with.
    void finishAnimations()
    {
        clock.advance(1.0);
        host::RunLoop::main().refresh();
    }

    host::ManualClock clock;
    std::shared_ptr<CVViewController> root;
};

TEST_F(ScreenTest, TextTipLastsOneSecondOfTheClock)
{
    root->showTip("已复制");
    ASSERT_TRUE(root->progressTip());
    EXPECT_EQ(root->progressTip()->mode(), ProgressIndicator::Mode::TextOnly);
    EXPECT_TRUE(root->view()->findViewByText("已复制"));
    // The tip's worker has to be waiting on the clock before the clock moves; time advanced
    // earlier might not count towards its second.
    ASSERT_TRUE(runUntil([&] { return clock.waiterCount() == 1; }));

    clock.advance(0.9);
    // Gives a removal that came too early the chance to run, so the next check does not pass
    // merely because the main queue was never served.
    host::RunLoop::main().refresh();
    EXPECT_TRUE(root->view()->findViewByText("已复制"));

    clock.advance(0.1);
    // The clock wakes a worker thread and the tip goes later on the main thread, hence a wait and
    // not a direct check. 0.9 and 0.1 together make the full second.
    ASSERT_TRUE(runUntil([&] { return !root->progressTip(); }));
    EXPECT_FALSE(root->view()->findViewByText("已复制"));
    EXPECT_EQ(indicatorsIn(*root->view()), 0);
}

TEST_F(ScreenTest, OneIndicatorAtATime)
{
    // Closing with nothing shown does nothing.
    root->closeProgressTip();
    EXPECT_FALSE(root->progressTip());

    root->showProgressTip("第一");
    ASSERT_TRUE(root->progressTip());
    EXPECT_EQ(root->progressTip()->mode(), ProgressIndicator::Mode::SpinnerAndText);
    EXPECT_TRUE(root->progressTip()->spinner()->isAnimating());
    root->showProgressTip("第二");
    EXPECT_EQ(indicatorsIn(*root->view()), 1);
    EXPECT_FALSE(root->view()->findViewByText("第一"));
    EXPECT_TRUE(root->view()->findViewByText("第二"));

    // A text tip over it takes its place; a progress indicator shown during the tip outlives the tip.
    root->showTip("提示");
    EXPECT_EQ(indicatorsIn(*root->view()), 1);
    EXPECT_FALSE(root->view()->findViewByText("第二"));
    ASSERT_TRUE(runUntil([&] { return clock.waiterCount() == 1; }));
    root->showProgressTip("第三");
    // Kept to compare identity below: when the older text tip expires it must take away its own
    // indicator, not whichever one is current by then.
    const auto third = root->progressTip();
    clock.advance(1.0);
    ASSERT_TRUE(runUntil([&] { return !root->view()->findViewByText("提示"); }));
    EXPECT_EQ(root->progressTip(), third);
    EXPECT_TRUE(root->view()->findViewByText("第三"));

    root->closeProgressTip();
    EXPECT_FALSE(root->progressTip());
    EXPECT_EQ(indicatorsIn(*root->view()), 0);
    EXPECT_TRUE(root->prefersStatusBarHidden());
}

TEST_F(ScreenTest, DeviceFactsAndDispatch)
{
    EXPECT_FALSE(CVViewController::isIPAD());
    EXPECT_FALSE(CVViewController::isLandscape());
    ASSERT_TRUE(host::DeviceProfile::set(host::DeviceProfile::pad()));
    EXPECT_TRUE(CVViewController::isIPAD());
    // Orientations 3 and 4 count as landscape; 2, checked below, does not. TearDown puts the
    // shared screen back to 1.
    for (int orientation : {3, 4}) {
        host::ui::Screen::setStatusBarOrientation(orientation);
        EXPECT_TRUE(CVViewController::isLandscape()) << orientation;
    }
    host::ui::Screen::setStatusBarOrientation(2);
    EXPECT_FALSE(CVViewController::isLandscape());

    // Atomic because a worker writes it and the main thread reads it. The plain flag beside it is
    // both written and read on the main thread.
    std::atomic<bool> onWorker{false};
    bool onMain = false;
    CVViewController::dispatchBlockAsync([&] {
        onWorker = host::GlobalQueue::shared().isWorkerThread();
        CVViewController::dispatchBlockOnUI([&] { onMain = host::MainQueue::shared().isMainThread(); });
    });
    // Waiting for the inner block is enough: it is posted after the worker has stored its own
    // answer.
    ASSERT_TRUE(runUntil([&] { return onMain; }));
    EXPECT_TRUE(onWorker.load());
}

class WebScreenTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        ScriptedReply first(200, {}, "<html><head><title>第一页</title></head><body>公告 <a href=\"/two\">下一页</a></body></html>");
        first.contentType = "text/html; charset=utf-8";
        ScriptedReply second(200, {}, "<html><head><title>第二页</title></head><body>二</body></html>");
        second.contentType = "text/html; charset=utf-8";
        server.http().route("GET", "/one", first);
        server.http().route("GET", "/two", second);
    }
    // The base teardown runs first because it dismisses the page's screen and releases the root;
    // the web processes can be expected to end after that.
    void TearDown() override
    {
        ScreenTest::TearDown();
        // A page goes with its screen: no web process outlives it.
        EXPECT_TRUE(testsupport::webProcessesEnd()) << testsupport::engineProcesses().web.size() << " web processes left";
    }
    std::shared_ptr<CVWebViewController> open(const std::string &url)
    {
        auto screen = CVWebViewController::create(url);
        EXPECT_TRUE(root->presentViewController(screen, false));
        return screen;
    }
    // True once the page is not loading, whether it loaded or failed. It also returns at once if a
    // load has not begun yet, so a caller that triggers one indirectly must first see it start.
    bool settle(const std::shared_ptr<CVWebViewController> &screen)
    {
        return runUntil([&] { return !screen->webView()->isLoading(); });
    }
};

TEST_F(WebScreenTest, ShowsLoadingThenThePageTitleAndEnablesBackAfterALink)
{
    auto screen = open(server.http().url("/one"));
    EXPECT_TRUE(screen->view()->findViewByText("加载中"));
    EXPECT_EQ(indicatorsIn(*screen->view()), 1);
    ASSERT_TRUE(settle(screen));
    EXPECT_FALSE(screen->progressTip());
    EXPECT_FALSE(screen->view()->findViewByText("加载中"));
    EXPECT_EQ(screen->titleNavigationItem().title(), "第一页");
    EXPECT_FALSE(screen->titleNavigationItem().leftButton->isEnabled());
    EXPECT_TRUE(screen->webView()->scalesPageToFit());

    ASSERT_TRUE(testsupport::tapElement(*screen->webView(), "a[href='/two']"));
    // Waits for the second load to show itself; otherwise settle could find the first page idle
    // and return before the link was followed.
    EXPECT_TRUE(runUntil([&] { return screen->view()->findViewByText("加载中") != nullptr; }));
    ASSERT_TRUE(settle(screen));
    EXPECT_EQ(screen->titleNavigationItem().title(), "第二页");
    EXPECT_TRUE(screen->titleNavigationItem().leftButton->isEnabled());

    ASSERT_TRUE(Window::main().tap(*screen->titleNavigationItem().leftButton));
    ASSERT_TRUE(settle(screen));
    EXPECT_EQ(screen->titleNavigationItem().title(), "第一页");
    EXPECT_FALSE(screen->titleNavigationItem().leftButton->isEnabled());
    EXPECT_TRUE(logged("webViewDidStartLoad"));
    EXPECT_TRUE(logged("webViewDidFinishLoad"));

    ASSERT_TRUE(Window::main().tap(*screen->closeButton()));
    finishAnimations();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// The title is what the page's script made it by the end of its load, and a page wider than the screen is
// scaled down to its width: its right edge shows at the screen's right edge, drawn there.
TEST_F(WebScreenTest, TitlesComeFromThePagesScriptsAndWidePagesFitTheScreen)
{
    struct Case
    {
        const char *path;
        const char *html;
        const char *title;
        float scale; // the page's points per CSS pixel once it fits
    };
    // The square is 40 wide, so a left edge of 1240 ends at 1280, the wide page's right edge, and
    // 280 ends at 320, the screen's.
    const char *const corner = "<div style='position:absolute; left:%dpx; top:0; width:40px; height:40px; "
                               "background:rgb(255,0,0)'></div>";
    char wide[256], narrow[256];
    std::snprintf(wide, sizeof wide, corner, 1240);
    std::snprintf(narrow, sizeof narrow, corner, 280);
    // The script appends to the title element's text, so the expected title appears only if it is
    // read after the script has run.
    const std::string widePage = std::string("<title>宽</title><body style='margin:0; width:1280px; height:100px'>") +
                                 wide + "<script>document.title += ' 1280';</script>";
    // There is no title element here; the title is set when the document is parsed, and innerWidth
    // shows that the page was laid out 320 wide.
    const std::string narrowPage = std::string("<body style='margin:0'>") + narrow +
                                   "<script>document.addEventListener('DOMContentLoaded', function () { "
                                   "document.title = '窄 ' + innerWidth; });</script>";
    // The wide page's scale is 320 / 1280 = 0.25; the narrow one already fits and stays at 1.
    const Case cases[] = {
        {"/wide", widePage.c_str(), "宽 1280", 0.25f},
        {"/narrow", narrowPage.c_str(), "窄 320", 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        ScriptedReply reply(200, {}, c.html);
        reply.contentType = "text/html; charset=utf-8";
        server.http().route("GET", c.path, reply);
        auto screen = open(server.http().url(c.path));
        ASSERT_TRUE(settle(screen));
        EXPECT_EQ(screen->titleNavigationItem().title(), c.title);
        std::shared_ptr<host::ui::WebView> web = screen->webView();
        // Polled, since the fitted scale may arrive after the load is reported finished.
        EXPECT_TRUE(testsupport::pumpUntil([&] { return std::abs(web->pageScale() - c.scale) < 0.01f; }, 5))
            << web->pageScale();
        // The red corner's middle, 20 CSS pixels in from the page's right (or at 300 of a narrow page), 20 down.
        const float x = c.scale < 1 ? web->frame().width - 20 * c.scale : 300;
        // Within the web view the point is (315, 5) for the wide page at a view width of 320, and
        // (300, 20) for the narrow one; the conversion adds the view's place in the window.
        const host::ui::Point at = web->convertToWindow(host::ui::Point{x, 20 * c.scale});
        const auto red = [&] {
            finishAnimations();
            const host::RgbaImage image = host::ui::Compositor::renderTree(Window::main(), 640, 960, 2.0f);
            // Points are doubled to pixels, then row times 640 plus column, times 4 bytes a pixel:
            // a window x of 315 reads column 630.
            const uint8_t *p = &image.pixels[(size_t(at.y * 2) * 640 + size_t(at.x * 2)) * 4];
            return p[0] > 200 && p[1] < 60 && p[2] < 60;
        };
        EXPECT_TRUE(testsupport::pumpUntil(red, 5)) << "the corner is not drawn at (" << at.x << ", " << at.y << ")";
        // Frees the root to present the next case's screen.
        root->dismissViewController(false);
    }
}

TEST_F(WebScreenTest, AFailedLoadDropsTheIndicatorAndStays)
{
    // A loopback port nothing listens on.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the system picks a free one and getsockname reads it back. The
    // socket never listens and is closed before the load, so a connection to that port is refused.
    bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    close(fd);

    auto screen = open("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/page");
    // A failed load also ends isLoading, so this holds without a page.
    ASSERT_TRUE(settle(screen));
    EXPECT_TRUE(logged("didFailLoadWithError"));
    EXPECT_FALSE(screen->progressTip());
    EXPECT_EQ(indicatorsIn(*screen->view()), 0);
    EXPECT_EQ(root->presentedViewController(), screen.get());
    // Steps past running animations so that the picture compared is a settled one.
    finishAnimations();
    const host::RgbaImage image = host::ui::Compositor::renderTree(Window::main(), 640, 960, 2.0f);
    EXPECT_TRUE(testsupport::matchesGolden(image, "corvel/web_screen_failed.png", 24));
}

} // namespace
