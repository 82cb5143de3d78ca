// A fixture for the SDK's web pages and account screens: the gateway stand-in serving the fixture pages,
// a manual clock, an empty 320 x 568 window, and a navigation stack whose root screen shows a
// TZBaseWebView. Background waits (global-queue timers and waits) are run out before the clock goes.
#pragma once

#include "GatewayServiceTest.h"
#include "WindowClock.h"

#include "support/WebPage.h"

#include "Core/H5Forwarding/TZBaseWebView.h"

#include "dispatch/Clock.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/Timer.h"
#include "ui/Appearance.h"
#include "ui/NavigationController.h"
#include "ui/UrlOpener.h"
#include "ui/Window.h"

// Records what the web view tells its owner; answers the navigation question with `answer` when set.
class RecordingWebOwner : public TZWebViewDelegate
{
public:
    std::optional<bool> answer;
    std::vector<std::string> asked;
    int started = 0, finished = 0, failed = 0;

    std::optional<bool> webViewShouldStartLoadWithRequest(TZBaseWebView &, const std::string &url,
                                                          host::ui::WebView::NavigationType) override
    {
        asked.push_back(url);
        return answer;
    }
    void webViewDidStartLoad(TZBaseWebView &) override { ++started; }
    void webViewDidFinishLoad(TZBaseWebView &) override { ++finished; }
    void webViewDidFailLoadWithError(TZBaseWebView &, const std::string &) override { ++failed; }
};

class WebScreenTest : public GatewayServiceTest
{
protected:
    void SetUp() override
    {
        GatewayServiceTest::SetUp();
        host::Clock::setCurrent(&clock);
        vesktest::clearMainWindow();
        host::ui::Window::main().setFrame(host::ui::Rect{0, 0, 320, 568});
        host::ui::Appearance::reset();
        host::ui::UrlOpener::clearRecord();
        root = host::ui::ViewController::create();
        navigation = host::ui::NavigationController::create(root);
        host::ui::Window::main().setRootViewController(navigation);
        webView = TZBaseWebView::initWithFrame(host::ui::Rect{0, 0, 320, 400});
        owner = std::make_shared<RecordingWebOwner>();
        webView->setDelegate(owner);
        root->view()->addSubview(webView);
        host::ui::Window::main().layoutIfNeeded();
    }

    void TearDown() override
    {
        runOutBackgroundWaits();
        host::ui::Window::main().setRootViewController(nullptr);
        vesktest::clearMainWindow();
        webView.reset();
        navigation.reset();
        root.reset();
        host::MainQueue::shared().drain();
        host::Timer::invalidateAll();
        host::ui::Appearance::reset();
        host::ui::UrlOpener::clearRecord();
        host::Clock::setCurrent(nullptr);
        // A screen's page goes with its screen: no web process outlives the views.
        EXPECT_TRUE(testsupport::webProcessesEnd()) << testsupport::engineProcesses().web.size() << " web processes left";
        GatewayServiceTest::TearDown();
    }

    // Steps the clock until no global-queue task waits any more, then runs what they posted.
    void runOutBackgroundWaits()
    {
        for (int i = 0; i < 1000 && !host::GlobalQueue::shared().isIdle(); ++i) {
            if (clock.waiterCount() > 0)
                clock.advance(1.0);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        host::GlobalQueue::shared().waitUntilIdle();
        host::MainQueue::shared().drain();
    }

    // Moves the clock in 10 ms steps, firing timers.
    void step(double seconds) { vesktest::stepClock(clock, seconds); }

    std::string page(const std::string &name) const { return gateway.baseUrl() + "/pages/" + name; }

    // The address with every character but letters and digits escaped, as a page puts it in a query.
    static std::string escaped(const std::string &text)
    {
        std::string out;
        for (unsigned char c : text) {
            char buffer[4];
            if (std::isalnum(c)) {
                out += static_cast<char>(c);
            } else {
                std::snprintf(buffer, sizeof buffer, "%%%02X", c);
                out += buffer;
            }
        }
        return out;
    }

    host::ManualClock clock;
    std::shared_ptr<host::ui::ViewController> root;
    std::shared_ptr<host::ui::NavigationController> navigation;
    std::shared_ptr<TZBaseWebView> webView;
    std::shared_ptr<RecordingWebOwner> owner;
};
