// Pages that would hold the game, each in the game's embedded panel (Platform_Manager::ShowWebView) and in
// the full-screen member page (CVWebViewController), served by a loopback stand-in: throughout, the game's
// frames keep coming and its input answers, the page opens no window or dialog of its own, and once the
// view goes no web process is left.
#include "StartupTestBase.h"

#include "UI/CVWebViewController.h"
#include "operation/Platform_Manager.h"
#include "support/HtmlReply.h"
#include "support/WebPage.h"

#include "dispatch/MainQueue.h"
#include "ui/Button.h"
#include "ui/Compositor.h"
#include "ui/Window.h"

#include <httplib.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using host::ui::Rect;
using host::ui::WebView;
using host::ui::Window;
using loopbackhttp::RecordedRequest;
using loopbackhttp::ScriptedReply;

using testsupport::html;

namespace {

namespace fs = std::filesystem;

// Where a page is shown. The two places report failed and finished loads differently: the panel
// through a handler the fixture sets, the screen through lines in the log, so failures() and
// finishes() branch on this.
enum class Place
{
    Panel,
    Screen,
};

// A test calls show() to start a page, frames() or runFor() to keep the game going, loadsAgain()
// where the view should still be usable, and close() last. Counters and the longest frame are
// fixture state that carries over from one place to the next unless show() or close() resets it.
class HostilePageTest : public StartupTestBase
{
protected:
    void SetUp() override
    {
        StartupTestBase::SetUp();
        configureStartup();
        installStartScreen();
        // The harmless page loadsAgain() goes back to; its title is what that method compares, so
        // the two must change together.
        server.http().route("GET", "/plain", html("<title>plain</title><body>ok</body>"));
        // A button of the game's, beside the panel.
        gameButton = host::ui::Button::create("game", Rect{20, 400, 100, 40});
        // The action holds a bare `this` and the button hangs in the shared main window, so
        // TearDown takes it out before the fixture goes.
        gameButton->setAction([this] { ++gamePresses; });
        Window::main().addSubview(gameButton);
    }
    void TearDown() override
    {
        // Set before the base class tears down, so that a reply still held on this flag is let go
        // first.
        released = true;
        gameButton->removeFromSuperview();
        StartupTestBase::TearDown();
    }

    // Shows `path` of the stand-in (or `url` as it is) at `place`; the view showing it.
    std::shared_ptr<WebView> show(Place place, const std::string &url)
    {
        // Counted before the view exists, so that close() can tell windows the page added from
        // those already there.
        windowsBefore = windowsShownOnEngineDisplay();
        if (place == Place::Panel) {
            Platform_Manager::sharePlatformManager()->ShowWebView(url.c_str(), 0, 0, 640, 600, true, true);
            panel = Platform_Manager::sharePlatformManager()->webView();
            // Starts from zero for each panel, so a test may wait for `failures(place) > 0`
            // straight after show(). The handler goes in once the load has been asked for; a
            // failure reported earlier than that would not be counted.
            panelFailures = 0;
            panel->setDidFailLoadHandler([this](WebView &, const std::string &error) {
                ++panelFailures;
                lastError = error;
            });
            return panel;
        }
        screen = CVWebViewController::create(url);
        // An EXPECT, because GoogleTest's ASSERT macros need a function returning void and this
        // one returns the view.
        EXPECT_TRUE(Window::main().rootViewController()->presentViewController(screen, false));
        return screen->webView();
    }
    static int windowsShownOnEngineDisplay() { return testsupport::windowsShownOnEngineDisplay(); }
    // How often the place's view failed a load so far.
    int failures(Place place) const
    {
        // The panel's count comes from the handler set in show(). For the screen, matching lines
        // are counted over the whole of logLines(), and show() does not reset that, which is why a
        // test with an earlier load in the same view compares against a count taken beforehand.
        if (place == Place::Panel)
            return panelFailures;
        int count = 0;
        for (const std::string &line : logLines())
            count += line.find("didFailLoadWithError") != std::string::npos;
        return count;
    }
    // For the screen this is a count, but for the panel just 1 or 0: loaded with no failure since
    // show(), or not. After one panel failure it stays 0 even when a later load succeeds, so
    // loadsAgain() compares it for the screen alone.
    int finishes(Place place) const
    {
        if (place == Place::Panel)
            return panel && !panel->isLoading() && panelFailures == 0;
        int count = 0;
        for (const std::string &line : logLines())
            count += line.find("webViewDidFinishLoad") != std::string::npos;
        return count;
    }

    // The game's frames, for `seconds` at most or until `done`: a pass of the run loop (which runs the
    // engine's events) and the window drawn, a tap on the game's button now and then. False when `done` never
    // held; the longest a frame waited for the one before is kept.
    bool frames(const std::function<bool()> &done, double seconds = 20)
    {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        auto last = start;
        auto lastTap = start;
        // `done` is asked before the first pass, so a condition that already holds returns true
        // without drawing a frame. It is asked on the game's thread once a pass, so slow work in
        // it lengthens the frame.
        while (!done()) {
            const auto now = Clock::now();
            // Measured from the start of one pass to the start of the next, so it takes in the run
            // loop, the drawing, any tap, the sleep and `done` itself. Passes starting at 0.000
            // and 0.030 s give 0.030; a call that blocked on the page would show up here as one
            // long gap.
            longestFrame = std::max(longestFrame, std::chrono::duration<double>(now - last).count());
            last = now;
            // Checked between passes, so a pass that blocks can overrun the limit; the gap it
            // leaves has already been recorded above.
            if (now - start > std::chrono::duration<double>(seconds))
                return false;
            pump();
            // The drawn result is not looked at; the drawing is done so that its time counts
            // towards the frame.
            host::ui::Compositor::renderTree(Window::main(), 320, 480, 1);
            ++frameCount;
            if (now - lastTap > std::chrono::milliseconds(500)) {
                const int before = gamePresses;
                // Tapped only if a touch at its centre would reach it. When another view covers
                // the button, this turn goes by without a tap instead of failing.
                if (gameButton->superview() && Window::main().inputTarget(center(*gameButton)) == gameButton) {
                    Window::main().tap(*gameButton);
                    // The press has to be counted by the time tap() returns, and exactly once; no
                    // pass of the run loop comes in between.
                    EXPECT_EQ(gamePresses, before + 1) << "the game's button did not answer";
                }
                // Moved on even when the button was covered, so the hit test too runs about twice
                // a second at most.
                lastTap = now;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // The game's frames for `seconds`, whatever the page does meanwhile.
    void runFor(double seconds)
    {
        // The end time serves as `done`, and frames() gets five seconds more as its limit: for 2
        // seconds the limit is 7, so running out of time means that passes were held up badly.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        ASSERT_TRUE(frames([&] { return std::chrono::steady_clock::now() > until; }, seconds + 5));
    }
    static host::ui::Point center(const host::ui::View &view)
    {
        // Taken in the view's own coordinates and then converted: for the 100 by 40 game button
        // that is (50, 20), which is (70, 420) in the main window it sits in.
        return view.convertToWindow(host::ui::Point{view.frame().width / 2, view.frame().height / 2});
    }

    // The view's page finishes loading `path` again afterwards.
    void loadsAgain(Place place, WebView &view)
    {
        // Both counts are taken before the request, since the page under test has usually failed
        // at least once by now. An ASSERT here returns from this method alone, so callers wrap it
        // in ASSERT_NO_FATAL_FAILURE to stop as well.
        const int finishedBefore = finishes(place);
        const int failedBefore = failures(place);
        ASSERT_TRUE(view.loadRequest(server.baseUrl() + "/plain"));
        // frames() asks this at once, so it relies on isLoading() being true already when
        // loadRequest() returns; otherwise the wait would end before the load began.
        ASSERT_TRUE(frames([&] { return !view.isLoading(); }));
        EXPECT_EQ(failures(place), failedBefore) << lastError;
        if (place == Place::Screen) {
            EXPECT_GT(finishes(place), finishedBefore);
        }
        // Reading the title by script shows that the view has a page process that answers again,
        // beyond having stopped loading.
        EXPECT_EQ(view.stringByEvaluatingJavaScript("document.title"), "plain");
    }

    // Closes the place as a person does (the screen by its close button), and checks what a page must never
    // do: hold a frame, open a window of its own, or leave a web process behind.
    void close(Place place, std::shared_ptr<WebView> &view)
    {
        // Taken by reference so that the caller's own pointer goes too; with that one left, the
        // view would live on and the wait for its process below could not succeed. The caller must
        // not use `view` afterwards.
        view.reset();
        // Compared while the place is still up, before closing it could take the page's windows
        // along.
        EXPECT_EQ(windowsShownOnEngineDisplay(), windowsBefore) << "a window or dialog of the page's own showed";
        if (place == Place::Panel) {
            Platform_Manager::sharePlatformManager()->CloseWebView();
            panel.reset();
        } else {
            ASSERT_TRUE(Window::main().tap(*screen->closeButton())) << "the screen's close did not answer";
            // Moves the test's clock on by a second, without waiting in real time, and runs a pass
            // before checking that nothing is presented any more.
            clock.advance(1.0);
            pump();
            EXPECT_EQ(Window::main().rootViewController()->presentedViewController(), nullptr);
            screen.reset();
        }
        // Processes end some time after their view, so this waits, with the game's frames still
        // running. It wants no web process at all, which also gives the next place a clean start.
        EXPECT_TRUE(frames([] { return testsupport::engineProcesses().web.empty(); }))
            << "a web process outlived its view";
        // Covers every frames() call since the last close(), including the wait just above, and is
        // then set back to zero so that each place is judged on its own frames.
        EXPECT_LT(longestFrame, 1.0) << "a frame waited for the page";
        EXPECT_GT(frameCount, 0);
        longestFrame = 0;
    }

    static constexpr Place kPlaces[] = {Place::Panel, Place::Screen};
    static const char *name(Place place) { return place == Place::Panel ? "the embedded panel" : "the member page"; }

    std::shared_ptr<host::ui::Button> gameButton;
    int gamePresses = 0;
    std::shared_ptr<WebView> panel;
    std::shared_ptr<CVWebViewController> screen;
    int panelFailures = 0;
    // Written by the panel's handler only; for the screen the failure text is in the log.
    std::string lastError;
    int windowsBefore = 0;
    // In seconds, as frames() measures it.
    double longestFrame = 0;
    int frameCount = 0;
    std::atomic<bool> released{false};
};

// The two slowest pages take a test for each place, so that each entry stays well within its bound.
class SlowHostilePageTest : public HostilePageTest
{
protected:
    // The script never returns, so the page cannot finish loading by itself. The test waits for
    // the view to report a failure, then uses the same view for a good page.
    void endlessLoop(Place place)
    {
        server.http().route("GET", "/loop", html("<title>loop</title><body>x<script>while (true) {}</script></body>"));
        const auto began = std::chrono::steady_clock::now();
        std::shared_ptr<WebView> view = show(place, server.baseUrl() + "/loop");
        ASSERT_TRUE(frames([&] { return failures(place) > 0; }, 20)) << "the page held its process for good";
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        // A failure sooner than this would come from something other than the limit on
        // unresponsive pages. The upper bound is the 20 seconds given to frames().
        EXPECT_GE(took, WebView::kUnresponsiveSeconds);
        EXPECT_FALSE(view->isLoading());
        ASSERT_NO_FATAL_FAILURE(loadsAgain(place, *view));
        close(place, view);
    }
    void hugePage(Place place)
    {
        std::string body = "<title>huge</title><body>";
        const std::string paragraph = "<p>" + std::string(1000, 'a') + "</p>\n";
        // Each paragraph is 1008 bytes, so it takes 104026 of them to pass 100 MiB. The body is
        // built before show(), outside the measured frames.
        while (body.size() < 100u * 1024 * 1024)
            body += paragraph;
        server.http().route("GET", "/huge", html(body));
        std::shared_ptr<WebView> view = show(place, server.baseUrl() + "/huge");
        long largest = 0;
        ASSERT_TRUE(frames([&] {
            // The condition doubles as the sampler: each pass reads the memory of the web
            // processes listed and keeps the largest figure. A process that ends between the
            // listing and the open leaves an unopened stream, whose loop runs zero times.
            for (const int pid : testsupport::engineProcesses().web) {
                std::ifstream status("/proc/" + std::to_string(pid) + "/status");
                // The prefix is six characters long, and atol skips the blanks after it and stops
                // at the unit: "VmRSS:   204800 kB" gives 204800.
                for (std::string line; std::getline(status, line);)
                    if (line.rfind("VmRSS:", 0) == 0)
                        largest = std::max(largest, std::atol(line.c_str() + 6));
            }
            return failures(place) > 0;
        }, 25));
        // The kernel gives the figure in kB, so 1024 * 1024 of them make one gigabyte.
        EXPECT_LT(largest, 1024L * 1024) << "kB";
        ASSERT_NO_FATAL_FAILURE(loadsAgain(place, *view));
        close(place, view);
    }
};

TEST_F(SlowHostilePageTest, AScriptInAnEndlessLoopInThePanelHasItsProcessEndedAndThePanelLoadsAgain)
{
    endlessLoop(Place::Panel);
}

TEST_F(SlowHostilePageTest, AScriptInAnEndlessLoopInTheMemberPageHasItsProcessEndedAndThePageLoadsAgain)
{
    endlessLoop(Place::Screen);
}

TEST_F(SlowHostilePageTest, AHugePageInThePanelFailsBeforeItsProcessPassesAGigabyte)
{
    hugePage(Place::Panel);
}

TEST_F(SlowHostilePageTest, AHugePageInTheMemberPageFailsBeforeItsProcessPassesAGigabyte)
{
    hugePage(Place::Screen);
}

TEST_F(HostilePageTest, ARedirectLoopFailsAskingTheHookEachTime)
{
    // Each to another address, so that only their count tells the loop.
    server.http().route("GET", "/round", [](const RecordedRequest &request) {
        // Each answer adds one letter to the query: /round leads to /round?a, then /round?aa, and
        // so on, so no address comes up twice.
        return ScriptedReply(302, {{"Location", "/round?" + request.query + "a"}}, "");
    });
    for (const Place place : kPlaces) {
        SCOPED_TRACE(name(place));
        int asked = 0;
        // A harmless page comes first because show() starts loading at once; the counting hook has
        // to be in place before /round is asked for.
        std::shared_ptr<WebView> view = show(place, server.baseUrl() + "/plain");
        ASSERT_TRUE(frames([&] { return !view->isLoading(); }));
        // The place's own hook is kept and still decides, so the counting changes nothing in what
        // is allowed; without one, the load goes ahead. `asked` is held by reference and must
        // outlive the view, which close() sees to.
        const WebView::ShouldStartHandler own = view->shouldStartLoadHandler();
        view->setShouldStartLoadHandler([&asked, own](const std::string &url, WebView::NavigationType type) {
            asked += url.find("/round") != std::string::npos;
            return own ? own(url, type) : true;
        });
        const int failedBefore = failures(place);
        ASSERT_TRUE(view->loadRequest(server.baseUrl() + "/round"));
        ASSERT_TRUE(frames([&] { return failures(place) > failedBefore; }));
        // One call for the first request alone would give 1, so more than 10 shows that the
        // redirects pass through the hook too.
        EXPECT_GT(asked, 10) << "the hook is asked at each redirect";
        ASSERT_NO_FATAL_FAILURE(loadsAgain(place, *view));
        close(place, view);
    }
}

TEST_F(HostilePageTest, WindowsAskedForInALoopAreRefusedWithoutAClick)
{
    // A burst of 300 during the load, then more from a timer, so that windows are still being
    // asked for while runFor() draws frames.
    server.http().route("GET", "/open", html("<title>open</title><script>"
                                             "for (var i = 0; i < 300; ++i) window.open('/opened?' + i);"
                                             "setInterval(function () { window.open('/opened'); }, 1);"
                                             "</script>"));
    for (const Place place : kPlaces) {
        SCOPED_TRACE(name(place));
        std::shared_ptr<WebView> view = show(place, server.baseUrl() + "/open");
        ASSERT_TRUE(frames([&] { return !view->isLoading(); }));
        ASSERT_NO_FATAL_FAILURE(runFor(2));
        // A refused window must not turn into a navigation of the page itself.
        EXPECT_EQ(view->currentUrl(), server.baseUrl() + "/open");
        EXPECT_EQ(view->stringByEvaluatingJavaScript("document.title"), "open");
        ASSERT_NO_FATAL_FAILURE(loadsAgain(place, *view));
        close(place, view);
    }
    // Asked once both places are closed: the addresses of the refused windows were never even
    // fetched.
    EXPECT_TRUE(server.http().requestsTo("/opened").empty());
}

TEST_F(HostilePageTest, ScriptDialogsInALoopAreRefusedOneAfterAnother)
{
    // These calls block the script, so the title is set only after all 60 dialogs have been
    // answered. The timer then goes on asking while runFor() draws frames.
    server.http().route("GET", "/dialogs", html("<script>"
                                                "var said = [];"
                                                "for (var i = 0; i < 20; ++i) {"
                                                "  alert(i); said.push(confirm(i)); said.push(prompt(i, 'typed'));"
                                                "}"
                                                "document.title = 'dialogs ' + String(said[0]) + ',' + String(said[1]);"
                                                "setInterval(function () { alert(1); confirm(2); prompt(3); }, 1);"
                                                "</script>"));
    for (const Place place : kPlaces) {
        SCOPED_TRACE(name(place));
        std::shared_ptr<WebView> view = show(place, server.baseUrl() + "/dialogs");
        ASSERT_TRUE(frames([&] { return !view->isLoading(); }));
        // The answers of a dismissed dialog: false from confirm, null from prompt, and not the
        // default text 'typed' that accepting would return.
        EXPECT_EQ(view->stringByEvaluatingJavaScript("document.title"), "dialogs false,null");
        ASSERT_NO_FATAL_FAILURE(runFor(1));
        ASSERT_NO_FATAL_FAILURE(loadsAgain(place, *view));
        close(place, view);
    }
}

TEST_F(HostilePageTest, RequestsForTheCameraMicrophonePositionAndNotificationsAreRefused)
{
    // The answers arrive at different times, so each one rewrites the title with everything
    // gathered so far as JSON. A feature the engine lacks counts as answered with 'absent', so the
    // wait below does not hang on it.
    server.http().route(
        "GET", "/ask",
        html("<script>"
             "var said = {};"
             "function tell(what, answer) { said[what] = answer; document.title = JSON.stringify(said); }"
             "function media(what, constraints) {"
             "  if (!navigator.mediaDevices) { tell(what, 'absent'); return; }"
             "  navigator.mediaDevices.getUserMedia(constraints).then(function () { tell(what, 'granted'); },"
             "    function (e) { tell(what, e.name); });"
             "}"
             "media('camera', {video: true}); media('microphone', {audio: true});"
             "if (navigator.geolocation) navigator.geolocation.getCurrentPosition("
             "  function () { tell('position', 'granted'); }, function (e) { tell('position', 'refused ' + e.code); });"
             "else tell('position', 'absent');"
             "if (window.Notification) Notification.requestPermission().then(function (p) { tell('notifications', p); });"
             "else tell('notifications', 'absent');"
             "</script>"));
    for (const Place place : kPlaces) {
        SCOPED_TRACE(name(place));
        std::shared_ptr<WebView> view = show(place, server.baseUrl() + "/ask");
        std::string said;
        ASSERT_TRUE(frames([&] {
            said = view->isLoading() ? std::string() : view->stringByEvaluatingJavaScript("document.title");
            // Each answer adds one key and so one colon, and the values hold none:
            // {"camera":"absent","position":"absent"} has two, so the wait goes on until all four
            // are in.
            return std::count(said.begin(), said.end(), ':') == 4;
        })) << said;
        // Any error name or 'absent' will do for the first three, but notifications must say
        // "denied", so an engine without them fails the next check.
        EXPECT_EQ(said.find("granted"), std::string::npos) << said;
        EXPECT_NE(said.find("\"notifications\":\"denied\""), std::string::npos) << said;
        close(place, view);
    }
}

TEST_F(HostilePageTest, ADownloadIsRefusedAndNothingIsWritten)
{
    // The attachment header and the binary type make this a download when the view is sent to it,
    // not a page to show.
    ScriptedReply file(200, {{"Content-Disposition", "attachment; filename=\"hostile-download.bin\""}},
                       std::string(4096, 'd'));
    file.contentType = "application/octet-stream";
    server.http().route("GET", "/hostile-download.bin", file);
    server.http().route("GET", "/offer", html("<title>offer</title><a id='d' href='/hostile-download.bin' "
                                              "download>get</a><script>document.getElementById('d').click();"
                                              "</script>"));
    for (const Place place : kPlaces) {
        SCOPED_TRACE(name(place));
        std::shared_ptr<WebView> view = show(place, server.baseUrl() + "/offer");
        ASSERT_TRUE(frames([&] { return !view->isLoading(); }));
        // Taken after the page's scripted click on its link, so that a failure counted for the
        // click is not mistaken for the one from the direct request below.
        const int failedBefore = failures(place);
        ASSERT_TRUE(view->loadRequest(server.baseUrl() + "/hostile-download.bin"));
        ASSERT_TRUE(frames([&] { return failures(place) > failedBefore; }));
        ASSERT_NO_FATAL_FAILURE(loadsAgain(place, *view));
        close(place, view);
    }
    std::vector<std::string> written;
    const char *home = std::getenv("HOME");
    for (const std::string &dir : {homeDir, std::string(home ? home : "") + "/Downloads"}) {
        // With an error code, a directory that is missing or cannot be read gives an end iterator
        // instead of throwing, so an absent Downloads folder counts as empty.
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(dir, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored))
            if (it->path().filename().string().find("hostile-download") != std::string::npos)
                written.push_back(it->path().string());
    }
    // Compared with an empty list instead of calling empty(), so that a failure prints the paths
    // found.
    EXPECT_EQ(written, std::vector<std::string>{});
}

TEST_F(HostilePageTest, AddressesOfOtherSchemesAreRefused)
{
    // Tries two clicked links while the page loads and a change of location just after, so each
    // route out of the page is taken without a person's click.
    server.http().route("GET", "/schemes",
                        html("<title>schemes</title><a id='f' href='file:///etc/hostname'>f</a>"
                             "<a id='a' href='vantor-app://open'>a</a><script>"
                             "document.getElementById('f').click(); document.getElementById('a').click();"
                             "setTimeout(function () { location.href = 'file:///etc/hostname'; }, 0);"
                             "</script>"));
    for (const Place place : kPlaces) {
        SCOPED_TRACE(name(place));
        std::shared_ptr<WebView> view = show(place, server.baseUrl() + "/schemes");
        ASSERT_TRUE(frames([&] { return !view->isLoading(); }));
        ASSERT_NO_FATAL_FAILURE(runFor(1));
        EXPECT_EQ(view->currentUrl(), server.baseUrl() + "/schemes");
        const int failedBefore = failures(place);
        // The request itself is accepted; the refusal comes later as a failed load, and the page
        // shown before stays current.
        EXPECT_TRUE(view->loadRequest("file:///etc/hostname"));
        EXPECT_TRUE(frames([&] { return failures(place) > failedBefore; }));
        EXPECT_EQ(view->currentUrl(), server.baseUrl() + "/schemes");
        ASSERT_NO_FATAL_FAILURE(loadsAgain(place, *view));
        close(place, view);
    }
}

TEST_F(HostilePageTest, AnHttpsPageWithABadCertificateFailsWithoutAPrompt)
{
    const std::string dir = root + "/tls";
    fs::create_directories(dir);
    // Self-signed and made afresh, so no authority the engine knows vouches for it. This needs the
    // openssl command on the machine; its messages are dropped, and the exit status is what tells.
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + dir +
                             "/key.pem -out " + dir + "/cert.pem 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    httplib::SSLServer tls((dir + "/cert.pem").c_str(), (dir + "/key.pem").c_str());
    ASSERT_TRUE(tls.is_valid());
    tls.Get("/secret", [](const httplib::Request &, httplib::Response &response) {
        response.set_content("<title>secret</title>", "text/html");
    });
    // Bound here, before the thread starts, so that the port number is known when the pages'
    // address is put together.
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { tls.listen_after_bind(); });
    for (const Place place : kPlaces) {
        SCOPED_TRACE(name(place));
        std::shared_ptr<WebView> view = show(place, "https://127.0.0.1:" + std::to_string(port) + "/secret");
        ASSERT_TRUE(frames([&] { return failures(place) > 0; }));
        // The page's content must not get through, whatever the view shows in its place.
        EXPECT_NE(view->stringByEvaluatingJavaScript("document.title"), "secret");
        ASSERT_NO_FATAL_FAILURE(loadsAgain(place, *view));
        close(place, view);
    }
    // stop() comes first because listen_after_bind() returns only once the server is stopped;
    // join() would otherwise wait for good.
    tls.stop();
    serving.join();
}

TEST_F(HostilePageTest, AnHttpAuthenticationRequestIsRefused)
{
    server.http().route("GET", "/locked", [](const RecordedRequest &) {
        // A basic challenge is what makes a browser ask for a name and password; here the load has
        // to fail instead, with no window counted by close().
        ScriptedReply reply(401, {{"WWW-Authenticate", "Basic realm=\"members\""}}, "<title>locked</title>");
        reply.contentType = "text/html";
        return reply;
    });
    for (const Place place : kPlaces) {
        SCOPED_TRACE(name(place));
        std::shared_ptr<WebView> view = show(place, server.baseUrl() + "/locked");
        ASSERT_TRUE(frames([&] { return failures(place) > 0; }));
        ASSERT_NO_FATAL_FAILURE(loadsAgain(place, *view));
        close(place, view);
    }
}

TEST_F(HostilePageTest, APageThatNeverFinishesFailsAtTheLoadTimeout)
{
    ScriptedReply never = html("<title>never</title>");
    // The reply is held back until `released` is true, which TearDown sets, so within the test the
    // page gets no answer at all.
    never.faults.holdReply = true;
    never.faults.release = [this] { return released.load(); };
    server.http().route("GET", "/never", never);
    // The default is checked on a fresh view, since the loads below use a shorter limit to keep
    // the test quick.
    EXPECT_EQ(WebView::create()->loadTimeout(), 60.0);
    for (const Place place : kPlaces) {
        SCOPED_TRACE(name(place));
        std::shared_ptr<WebView> view = show(place, server.baseUrl() + "/never");
        // Set with the load already under way, so the new limit has to apply to that load too.
        view->setLoadTimeout(2);
        const auto began = std::chrono::steady_clock::now();
        ASSERT_TRUE(frames([&] { return failures(place) > 0; }));
        // A little under the 2 seconds set, because the load began inside show(), before `began`
        // was taken.
        EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), 1.5);
        EXPECT_FALSE(view->isLoading());
        ASSERT_NO_FATAL_FAILURE(loadsAgain(place, *view));
        close(place, view);
    }
}

TEST_F(HostilePageTest, AKilledPageProcessFailsThePageAndTheViewLoadsAgain)
{
    for (const Place place : kPlaces) {
        SCOPED_TRACE(name(place));
        std::shared_ptr<WebView> view = show(place, server.baseUrl() + "/plain");
        ASSERT_TRUE(frames([&] { return !view->isLoading(); }));
        const int failedBefore = failures(place);
        const std::vector<int> web = testsupport::engineProcesses().web;
        // close() waited for the web processes of the previous place to end, so a single one here
        // must belong to this view.
        ASSERT_EQ(web.size(), 1u);
        // SIGKILL cannot be caught, so the process ends with no chance to report; the view has to
        // notice the loss by itself.
        kill(web.front(), SIGKILL);
        ASSERT_TRUE(frames([&] { return failures(place) > failedBefore; }));
        ASSERT_NO_FATAL_FAILURE(loadsAgain(place, *view));
        close(place, view);
    }
}

} // namespace
