// The web view through the real engine, against pages a loopback server serves: navigation and its hook,
// the load callbacks, history, scripts, what is drawn, and input (taps, drags, the wheel, keys, the clipboard).
#include "LoopbackHttpServer.h"
#include "support/EngineDisplay.h"
#include "support/HeadlessGL.h"
#include "support/VirtualDisplay.h"
#include "support/HtmlReply.h"
#include "support/WebPage.h"

#include "dispatch/MainQueue.h"
#include "ui/Compositor.h"
#include "ui/Keyboard.h"
#include "ui/Pasteboard.h"
#include "ui/TextField.h"
#include "ui/Window.h"
#include "ui/WebView.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using host::ui::Point;
using host::ui::Rect;
using host::ui::WebView;
using loopbackhttp::LoopbackHttpServer;
using loopbackhttp::RecordedRequest;
using loopbackhttp::ScriptedReply;
using testsupport::pumpUntil;
using testsupport::tapElement;
using testsupport::waitForLoad;
using testsupport::waitForScript;
using testsupport::html;

namespace {

// Runs a WebView in the main window against scripted replies and compares what the page, the
// server and the view's callbacks each report. A test sets its routes first, then starts a load or
// sends input, then pumps the event loop until the outcome shows, because the engine does its work
// in processes of its own. Page state is read back through scripts, and the fixture's handlers
// count the callbacks and record the questions put to the navigation hook. The window, main queue,
// keyboard and pasteboard are shared by the whole program, so setup and teardown reset them around
// a test.
ScriptedReply redirect(const std::string &to)
{
    return ScriptedReply(302, {{"Location", to}}, "");
}

// The query or form body's value of `name`, %-escapes and '+' decoded.
std::string formValue(const std::string &encoded, const std::string &name)
{
    size_t at = 0;
    // With `<=`, a position equal to the length still gives one last, empty pair, which substr
    // allows. The step to end + 1 then goes past the length and ends the loop.
    while (at <= encoded.size()) {
        // find gives npos for the last pair, and the min turns that into the end of the text.
        const size_t end = std::min(encoded.find('&', at), encoded.size());
        const std::string pair = encoded.substr(at, end - at);
        const size_t equals = pair.find('=');
        // The name is compared undecoded. A pair without '=' is all name, since substr with npos
        // takes the whole of it, and its value is then empty.
        if (pair.substr(0, equals) == name) {
            std::string value;
            const std::string raw = equals == std::string::npos ? std::string() : pair.substr(equals + 1);
            // Decoding comes after the split at '&' and '=', so an escaped %26 or %3D inside a
            // value cannot be taken for a separator.
            for (size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == '+')
                    value += ' ';
                else if (raw[i] == '%' && i + 2 < raw.size()) {
                    // An escape gives one byte, so a UTF-8 character is put together from several:
                    // %C3%A9 becomes the two bytes of é. An escape cut short at the end fails the
                    // length check above and is copied as it stands, but two characters that are
                    // not hex digits make stoi throw.
                    value += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else
                    value += raw[i];
            }
            return value;
        }
        at = end + 1;
    }
    // A marker rather than an empty string, so that a missing field and a field sent empty give
    // different results.
    return "(none)";
}

// Holds one view in the main window together with a tally of what its handlers were told. The
// counters run on through a test and are not reset by a new load, so the expected numbers are
// totals since setup.
class WebViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The queue is tied to the thread that runs the test, which is also the one that pumps,
        // and emptied so that no task left by an earlier test runs in this one.
        host::MainQueue::shared().bindToCurrentThread();
        host::MainQueue::shared().clear();
        host::ui::Window::main().setFrame(Rect{0, 0, 320, 480});
        view = WebView::create(Rect{0, 0, 320, 240});
        host::ui::Window::main().addSubview(view);
        // The hook notes the address and type before it decides, so a refused navigation is in
        // `asked` too. With `refuse` empty all is allowed; otherwise an address that contains that
        // text anywhere is refused.
        view->setShouldStartLoadHandler([this](const std::string &url, WebView::NavigationType type) {
            asked.emplace_back(url, type);
            // Once true it stays true, so a test can look at it after the wait and still learn of
            // a question that came during a script.
            askedInsideScript = askedInsideScript || insideScript;
            return refuse.empty() || url.find(refuse) == std::string::npos;
        });
        view->setDidStartLoadHandler([this](WebView &) { ++started; });
        view->setDidFinishLoadHandler([this](WebView &) { ++finished; });
        view->setDidFailLoadHandler([this](WebView &, const std::string &error) {
            ++failed;
            lastError = error;
        });
    }
    void TearDown() override
    {
        // Editing ends while the view is still in the window, so that keyboard focus does not pass
        // to the next test. The view is released before the queue is emptied, which also drops
        // tasks its going may have posted.
        host::ui::Window::main().endEditing(true);
        view->removeFromSuperview();
        view.reset();
        host::MainQueue::shared().clear();
        host::ui::Pasteboard::general().clear();
    }
    // Loads a page of the server and waits for it.
    void load(const std::string &path)
    {
        // Compared with the count before, not with zero, because a test may load a good page after
        // failures it expected. The ASSERTs here leave this helper and not the test that called
        // it; the test is marked as failed but goes on.
        const int failedBefore = failed;
        ASSERT_TRUE(view->loadRequest(server.url(path)));
        ASSERT_TRUE(waitForLoad(*view));
        ASSERT_EQ(failed, failedBefore) << lastError;
    }
    std::string script(const std::string &text) { return view->stringByEvaluatingJavaScript(text); }

    LoopbackHttpServer server;
    std::shared_ptr<WebView> view;
    std::vector<std::pair<std::string, WebView::NavigationType>> asked;
    std::string refuse;
    // Set by a test around a script call; the handlers read it to tell whether they ran during the
    // wait for the script's answer.
    bool insideScript = false;
    bool askedInsideScript = false;
    int started = 0, finished = 0, failed = 0;
    std::string lastError;
};

TEST_F(WebViewTest, TitlesComeFromThePagesScriptsAndAClickedLinkIsAskedAndKeptInHistory)
{
    // The link leads through the directory /a/: b/../../c is /a/b/../../c, where the first '..'
    // drops b and the second drops a, leaving /c. The query stays on the address, while the route
    // is matched by path alone.
    server.route("GET", "/a/page", html("<title>first</title><script>document.title = '活动 & ' + '公告';</script>"
                                        "<a id=next href='b/../../c?x=1'>next</a>"));
    server.route("GET", "/c", html("<title>Second</title><p>two</p>"));
    ASSERT_TRUE(view->loadRequest(server.url("/a/page")));
    ASSERT_EQ(asked.size(), 1u) << "asked before the first load";
    EXPECT_EQ(asked[0].second, WebView::NavigationType::Other);
    EXPECT_EQ(started, 1) << "the start is told before the call returns";
    ASSERT_TRUE(waitForLoad(*view));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(script("document.title"), "活动 & 公告");
    EXPECT_FALSE(view->canGoBack());

    ASSERT_TRUE(tapElement(*view, "#next"));
    // Waits for the second finish and not for an idle view: the view may still be idle from the
    // first page when the tap has been sent but the click has not yet begun a load.
    ASSERT_TRUE(pumpUntil([&] { return finished == 2; }));
    EXPECT_EQ(asked[1].first, server.url("/c?x=1")) << "a relative link resolves as a browser resolves it";
    EXPECT_EQ(asked[1].second, WebView::NavigationType::LinkClicked);
    EXPECT_EQ(script("document.title"), "Second");
    EXPECT_EQ(view->currentUrl(), server.url("/c?x=1"));
    EXPECT_TRUE(view->canGoBack());

    ASSERT_TRUE(view->goBack());
    EXPECT_EQ(asked.back().second, WebView::NavigationType::BackForward);
    ASSERT_TRUE(waitForLoad(*view));
    EXPECT_EQ(script("document.title"), "活动 & 公告");
    EXPECT_EQ(view->currentUrl(), server.url("/a/page"));
    EXPECT_FALSE(view->canGoBack());
    EXPECT_TRUE(view->canGoForward());
    ASSERT_TRUE(view->reload());
    EXPECT_EQ(asked.back().second, WebView::NavigationType::Reload);
    ASSERT_TRUE(waitForLoad(*view));
    // Four loads in all: the request, the clicked link, the step back and the reload. History
    // moves and reloads thus go through the same start and finish callbacks as a plain request.
    EXPECT_EQ(started, 4);
    EXPECT_EQ(finished, 4) << "each load is told once";
    EXPECT_EQ(failed, 0) << lastError;
}

TEST_F(WebViewTest, APageGivenAsTextIsShownWithoutTheHookAndItsLinksGoFromItsBase)
{
    server.route("GET", "/done", html("<title>Done</title>"));
    // The second argument is the base for relative links, so '../done' from /pay/form is /done.
    // The server has no route for the base here, and none is needed, as the page's text is given
    // directly.
    view->loadHTMLString("<title>Form</title><a id=go href='../done'>go</a>", server.url("/pay/form"));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(started, 1);
    ASSERT_TRUE(waitForLoad(*view));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(asked.empty()) << "the page's own load is not asked about";
    EXPECT_EQ(script("document.title"), "Form");
    ASSERT_TRUE(tapElement(*view, "#go"));
    ASSERT_TRUE(pumpUntil([&] { return finished == 2; }));
    EXPECT_EQ(asked.back().first, server.url("/done"));
    EXPECT_EQ(script("document.title"), "Done");

    // Without a base the page has the address about:blank, and empty text is still a load that
    // ends.
    view->loadHTMLString(std::string());
    ASSERT_TRUE(waitForLoad(*view));
    EXPECT_EQ(view->currentUrl(), "about:blank");
    EXPECT_EQ(script("document.title"), "");
}

TEST_F(WebViewTest, TheHookIsAskedAtEveryRedirectAndARefusalStopsTheLoad)
{
    server.route("GET", "/r1", redirect("/r2"));
    server.route("GET", "/r2", redirect(server.url("/r3")));
    server.route("GET", "/r3", html("<title>end</title>"));
    load("/r1");
    // One question for the request and one for each of the two redirects, the relative Location
    // already resolved to a full address. The chain still counts as a single load, with one finish
    // at its end.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].first, server.url("/r2"));
    EXPECT_EQ(asked[2].first, server.url("/r3"));
    EXPECT_EQ(view->currentUrl(), server.url("/r3"));
    EXPECT_EQ(finished, 1);

    // Refused at the second hop: nothing more is fetched, and the load ends in the fail callback.
    asked.clear();
    // The first pass did fetch /r3, so the record is emptied; otherwise the check that it was not
    // requested would see that earlier request.
    server.clearRequests();
    refuse = "/r3";
    ASSERT_TRUE(view->loadRequest(server.url("/r1")));
    ASSERT_TRUE(waitForLoad(*view));
    // The refused address is among the three, since the hook has to be asked in order to refuse
    // it.
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_TRUE(server.requestsTo("/r3").empty());
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(lastError, "the load was interrupted by the navigation hook");
    EXPECT_EQ(finished, 1);

    // Refused before the first load: nothing starts at all.
    refuse = "/r1";
    // A refusal of the first address shows in the return value alone: loadRequest answers false,
    // with no start. A refusal further on comes after the start was told, so that load has to end
    // in a callback.
    const int startedBefore = started;
    EXPECT_FALSE(view->loadRequest(server.url("/r1")));
    EXPECT_EQ(started, startedBefore);
    EXPECT_FALSE(view->isLoading());
}

TEST_F(WebViewTest, FailuresEndInTheFailCallbackAndWhatCannotBeShownIsNotKept)
{
    // A scheme the web does not have, allowed by the hook.
    ASSERT_TRUE(view->loadRequest("ios://x"));
    EXPECT_EQ(asked.back().first, "ios://x");
    ASSERT_TRUE(waitForLoad(*view));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(lastError, "unsupported URL");

    // A refused connection: a port nobody listens on.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing leaves the port at 0, which lets the system pick a free one at bind. getsockname
    // then reads which it was, and `length` must hold the size of the address beforehand. The
    // socket never listens and is closed, so a connection to that port finds nobody.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    const int port = ntohs(address.sin_port);
    close(fd);
    ASSERT_TRUE(view->loadRequest("http://127.0.0.1:" + std::to_string(port) + "/"));
    ASSERT_TRUE(waitForLoad(*view));
    EXPECT_EQ(failed, 2);

    // A redirect loop.
    server.route("GET", "/loop", redirect("/loop"));
    ASSERT_TRUE(view->loadRequest(server.url("/loop")));
    ASSERT_TRUE(waitForLoad(*view));
    EXPECT_EQ(failed, 3);

    // A body the engine cannot show would be a download: it fails, and nothing is written.
    server.route("GET", "/bin", html(std::string(4096, '\x01'), "application/octet-stream"));
    ASSERT_TRUE(view->loadRequest(server.url("/bin")));
    ASSERT_TRUE(waitForLoad(*view));
    EXPECT_EQ(failed, 4);
    EXPECT_NE(lastError.find("cannot be shown"), std::string::npos) << lastError;
    // Four failures and no finish: a load ends in one callback or the other, not both.
    EXPECT_EQ(finished, 0);

    // Plain text is shown as it is; a page of several megabytes is read whole.
    server.route("GET", "/txt", html("<b>not markup</b>", "text/plain"));
    load("/txt");
    EXPECT_EQ(script("document.body.innerText"), "<b>not markup</b>");
    // 5u << 20 is 5,242,880 filler bytes inside an HTML comment. The paragraph stands after them,
    // so it exists only if the body was read and parsed to its end.
    const std::string big = "<title>big</title><!--" + std::string(5u << 20, 'x') + "--><p id=end>end</p>";
    server.route("GET", "/big", html(big));
    load("/big");
    EXPECT_TRUE(waitForScript(*view, "document.getElementById('end').textContent", "end"));
    EXPECT_EQ(failed, 4);
}

TEST_F(WebViewTest, ScriptsAnswerTheirValueAsTextOrNothingWithinASecond)
{
    // No route is set for /none in this test; whatever the server answers then still counts as a
    // finished page, which is enough to run scripts in.
    load("/none");
    struct Case
    {
        const char *script;
        const char *value;
    };
    // Strings, numbers and booleans come back as the text JavaScript gives them. Undefined, null,
    // objects, arrays and scripts that throw all come back as an empty string, so a caller cannot
    // tell an error from a missing value by the answer alone.
    const Case cases[] = {
        {"'文字 ' + 'text'", "文字 text"}, {"1 + 2", "3"},     {"0.5", "0.5"},     {"1 / 0", "Infinity"},
        {"2 > 1", "true"},                 {"undefined", ""},  {"null", ""},       {"({a: 1})", ""},
        {"[1, 2]", ""},                    {"no.such.thing", ""}, {"throw 'x'", ""}, {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(script(c.script), c.value) << c.script;

    const auto before = std::chrono::steady_clock::now();
    // The loop holds the page for 2.5 seconds. Waiting it out would break the two-second bound
    // below, while giving up after one second leaves a margin for a slow machine.
    EXPECT_EQ(script("var t = Date.now(); while (Date.now() - t < 2500) {} 'late'"), "");
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2)) << "given up after a second";
    // Asked repeatedly, because giving up on the answer does not stop the script: the page stays
    // busy for the rest of its loop and can answer nothing until then.
    EXPECT_TRUE(waitForScript(*view, "'again'", "again")) << "the page answers once its script is over";
}

TEST_F(WebViewTest, OnlyTheEnginesEventsRunWhileAScriptIsAwaited)
{
    // Another view's load ends while this one waits for a busy script: its callbacks wait for the script.
    server.route("GET", "/slow", [](const RecordedRequest &) {
        // The reply takes 150 ms and the script below holds its page for 800 ms, so the load can
        // end well inside the wait. 800 ms is also under the one-second limit, so the script still
        // gives its value.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return html("<title>slow</title>");
    });
    load("/none");
    auto other = WebView::create(Rect{0, 0, 100, 100});
    bool otherFinished = false, finishedInside = false;
    other->setDidFinishLoadHandler([&](WebView &) {
        otherFinished = true;
        finishedInside = finishedInside || insideScript;
    });
    ASSERT_TRUE(other->loadRequest(server.url("/none")));
    ASSERT_TRUE(waitForLoad(*other));
    // Cleared after the first load, so that only the finish of /slow can set it again.
    otherFinished = false;
    bool taskInside = false;
    // The main queue is watched as well as the callbacks: a task posted before the script must not
    // run while its answer is awaited.
    host::MainQueue::shared().post([&] { taskInside = taskInside || insideScript; });

    ASSERT_TRUE(other->loadRequest(server.url("/slow")));
    insideScript = true;
    EXPECT_EQ(script("var t = Date.now(); while (Date.now() - t < 800) {} 'done'"), "done");
    insideScript = false;
    // The view's loading state and its callback part ways here. The state changes as soon as the
    // engine reports the end, while the finish waits until the event loop is pumped again.
    EXPECT_FALSE(other->isLoading()) << "the other load ended during the wait";
    EXPECT_FALSE(otherFinished) << "its finish was held";
    EXPECT_FALSE(taskInside);
    ASSERT_TRUE(pumpUntil([&] { return otherFinished; }, 5));
    EXPECT_FALSE(finishedInside);

    // A navigation the page starts while its script is awaited is asked about after the wait.
    server.route("GET", "/moved", html("<title>moved</title>"));
    // A page runs one piece of script at a time, so the timer cannot fire until the 300 ms loop is
    // over. The navigation therefore begins right around the end of the wait, and the hook's own
    // record tells on which side of it the question was asked.
    insideScript = true;
    script("setTimeout(function () { location.href = '/moved'; }, 0); var t = Date.now(); "
           "while (Date.now() - t < 300) {} 'x'");
    insideScript = false;
    ASSERT_TRUE(pumpUntil([&] { return view->currentUrl() == server.url("/moved") && !view->isLoading(); }));
    EXPECT_FALSE(askedInsideScript);
}

TEST_F(WebViewTest, ALoadStoppedByANewerOneOrByItsOwnerCallsNothingMore)
{
    bool letGo = false;
    ScriptedReply held = html("<title>held</title>");
    // The server keeps this reply back until `release` answers true, so the load stays open for as
    // long as the test needs it.
    held.faults.holdReply = true;
    held.faults.release = [&letGo] { return letGo; };
    server.route("GET", "/held", held);
    server.route("GET", "/next", html("<title>next</title>"));
    ASSERT_TRUE(view->loadRequest(server.url("/held")));
    // Goes on once the server has the request, so that the newer load interrupts one that is
    // really under way and not one that has yet to leave.
    ASSERT_TRUE(pumpUntil([&] { return !server.requestsTo("/held").empty(); }));
    ASSERT_TRUE(view->loadRequest(server.url("/next")));
    ASSERT_TRUE(waitForLoad(*view));
    EXPECT_EQ(started, 2);
    // Two starts but one finish: the load that was replaced ends silently, with neither a finish
    // nor a failure.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(script("document.title"), "next");

    // The query makes this a different address from the first, while the server still counts it
    // under /held, hence two requests.
    ASSERT_TRUE(view->loadRequest(server.url("/held?2")));
    ASSERT_TRUE(pumpUntil([&] { return server.requestsTo("/held").size() == 2; }));
    view->stopLoading();
    EXPECT_FALSE(view->isLoading());
    letGo = true;
    // The condition is never met, so this pumps for the full half second. The reply has just been
    // let go, and a callback that came late would be counted in that time.
    pumpUntil([] { return false; }, 0.5);
    EXPECT_EQ(started, 3);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(failed, 0) << lastError;
}

TEST_F(WebViewTest, NewWindowsOpenInThisViewThroughTheHookAndOnlyAfterAClick)
{
    // Three ways to ask for a new window: a link with a target, a script run by a click, and a
    // script run by the page as it loads. The first two follow a tap and become navigations of
    // this view; the third has no tap behind it.
    server.route("GET", "/opener", html("<a id=blank target=_blank href='/t'>t</a>"
                                        "<button id=open onclick=\"window.open('/w')\">w</button>"
                                        "<script>window.open('/auto');</script>"));
    server.route("GET", "/t", html("<title>t</title>"));
    server.route("GET", "/w", html("<title>w</title>"));
    load("/opener");
    ASSERT_TRUE(tapElement(*view, "#blank"));
    // Both conditions are needed: the address alone may change before the page is there, and the
    // view alone may be idle before the tap has taken effect.
    ASSERT_TRUE(pumpUntil([&] { return view->currentUrl() == server.url("/t") && !view->isLoading(); }));
    EXPECT_EQ(asked.back().first, server.url("/t"));
    EXPECT_EQ(asked.back().second, WebView::NavigationType::LinkClicked);
    ASSERT_TRUE(view->goBack());
    ASSERT_TRUE(waitForLoad(*view));
    ASSERT_TRUE(tapElement(*view, "#open"));
    ASSERT_TRUE(pumpUntil([&] { return view->currentUrl() == server.url("/w") && !view->isLoading(); }));
    EXPECT_EQ(asked.back().first, server.url("/w"));
    for (const auto &[url, type] : asked)
        EXPECT_EQ(url.find("/auto"), std::string::npos) << "a window a script opens by itself is refused";
    EXPECT_TRUE(server.requestsTo("/auto").empty());
}

TEST_F(WebViewTest, APageIsDrawnInTheTreeSharpAtTheScreensScaleAndItsChangesShow)
{
    load("/none");
    view->loadHTMLString("<body style='margin:0'><div id=box style='position:absolute; left:10px; top:20px; "
                         "width:30px; height:40px; background:#ff0000'></div></body>");
    ASSERT_TRUE(waitForLoad(*view));
    auto game = host::ui::View::create(Rect{0, 0, 320, 240});
    game->setBackgroundColor(host::ui::Color{0, 0, 1, 1});
    game->addSubview(view);
    // Pixels are stored row by row, four bytes each. The fourth, alpha, is left out of the
    // comparison.
    const auto pixel = [](const host::RgbaImage &image, int x, int y) {
        const uint8_t *p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    using Rgb = std::array<int, 3>;
    host::RgbaImage shot;
    // Rendered anew at each try, as the end of a load does not mean that the page's first frame
    // has reached the view.
    ASSERT_TRUE(pumpUntil([&] {
        shot = host::ui::Compositor::renderTree(*game, 640, 480, 2);
        return pixel(shot, 30, 60) == Rgb{255, 0, 0};
    })) << "the block at its place, in pixels at scale 2";
    // The block covers 10 to 40 points across and 20 to 60 down, which at scale 2 is pixels 20 to
    // 79 and 40 to 119. The four checks sit on both sides of its left and right edges, so a page
    // drawn at scale 1 and stretched would blur into them.
    EXPECT_EQ(pixel(shot, 19, 60), (Rgb{255, 255, 255})) << "sharp: the next pixel out is the page's";
    EXPECT_EQ(pixel(shot, 20, 60), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(shot, 79, 119), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(shot, 80, 119), (Rgb{255, 255, 255}));

    // A clear view shows what lies under it where the page has no background.
    view->setBackgroundColor(host::ui::Color::clear());
    shot = host::ui::Compositor::renderTree(*game, 640, 480, 2);
    // Pixel 300,300 is point 150,150, outside the block, so the parent's blue shows through. The
    // block itself stays opaque.
    EXPECT_EQ(pixel(shot, 300, 300), (Rgb{0, 0, 255}));
    EXPECT_EQ(pixel(shot, 30, 60), (Rgb{255, 0, 0}));

    // A change the page makes marks the tree to be drawn again, only where the page changed, and shows.
    host::ui::Window::main().addSubview(game);
    host::ui::Rect area;
    // Takes what has been marked so far, so that the area asked for after the script covers the
    // block's change and not the earlier drawing. The revision is read after this for the same
    // reason.
    host::ui::View::takeChangedArea(host::ui::View::treeRevision(), &area);
    const uint64_t revision = host::ui::View::treeRevision();
    script("document.getElementById('box').style.background = '#00ff00'");
    ASSERT_TRUE(pumpUntil([&] { return host::ui::View::treeRevision() != revision; }, 5));
    ASSERT_TRUE(pumpUntil([&] {
        shot = host::ui::Compositor::renderTree(*game, 640, 480, 2);
        return pixel(shot, 30, 60) == Rgb{0, 255, 0};
    }));
    ASSERT_TRUE(host::ui::View::takeChangedArea(revision, &area)) << "the view was marked in part only";
    // The area may be larger than the block but has to contain it: 10 to 40 across and 20 to 60
    // down. The block is 1,200 square points, and the upper bound is a quarter of the view,
    // 19,200.
    EXPECT_LE(area.x, 10);
    EXPECT_LE(area.y, 20);
    EXPECT_GE(area.x + area.width, 40);
    EXPECT_GE(area.y + area.height, 60);
    EXPECT_LT(area.width * area.height, 320 * 240 / 4) << "the block's part of the page, not the page";
    game->removeFromSuperview();
}

TEST_F(WebViewTest, APageFollowsItsViewsSizeBeforeAnythingElseReachesIt)
{
    load("/none");
    // A screen lays its view out anew: the next script, or tap, already finds the page at the new size.
    view->setFrame(Rect{0, 0, 100, 60});
    // Nothing is pumped between the new frame and the script, so the answer is right only if the
    // new size reaches the page ahead of the script.
    EXPECT_EQ(script("innerWidth + 'x' + innerHeight"), "100x60");
    view->setFrame(Rect{0, 0, 320, 240});
    EXPECT_EQ(script("innerWidth + 'x' + innerHeight"), "320x240");
}

TEST_F(WebViewTest, APageWiderThanTheViewIsScaledToFitWhereTheOwnerAsks)
{
    server.route("GET", "/wide", html("<body style='margin:0'><div style='width:640px; height:10px'></div>"
                                      "<div id=mark style='position:absolute; left:400px; top:100px; width:20px; "
                                      "height:20px'></div></body>"));
    server.route("GET", "/narrow", html("<body style='margin:0'><div id=mark style='position:absolute; "
                                        "left:100px; top:100px; width:20px; height:20px'></div></body>"));
    view->setScalesPageToFit(true);
    load("/wide");
    // The scale is waited for separately, since it may follow the end of the load. The page's
    // content is 640 wide in a view of 320, which gives 320 / 640 = 0.5.
    ASSERT_TRUE(pumpUntil([&] { return view->pageScale() < 1; }, 5));
    EXPECT_NEAR(view->pageScale(), 0.5, 0.01);
    const std::optional<Point> mark = testsupport::elementCenter(*view, "#mark");
    ASSERT_TRUE(mark);
    // The mark's centre is at 400 + 20 / 2 = 410 CSS pixels, and half of that is 205 points. The
    // helper thus answers in the view's points, the unit that taps use.
    EXPECT_NEAR(mark->x, 205, 1) << "a CSS pixel is half a point";

    auto plain = WebView::create(Rect{0, 0, 320, 240});
    ASSERT_TRUE(plain->loadRequest(server.url("/wide")));
    ASSERT_TRUE(waitForLoad(*plain));
    // Gives a scale that arrives late the time to show, so the check does not pass merely by being
    // early.
    pumpUntil([] { return false; }, 0.3);
    EXPECT_EQ(plain->pageScale(), 1) << "not asked, not scaled";
    load("/narrow");
    // The factor belongs to the page and not to the view: after the wide page at 0.5, one that
    // fits is back at 1.
    EXPECT_EQ(view->pageScale(), 1);
}

TEST_F(WebViewTest, EachScrollFlagShowsOrHidesItsOwnIndicatorOnly)
{
    server.route("GET", "/both", html("<body style='margin:0'><div style='width:1000px; height:3000px'></div></body>"));
    // What a clear view draws along the right edge and along the bottom edge, where the indicators run.
    const auto drawnAlong = [](WebView &panel, bool right) {
        // Neither the view nor the page has a background, so a pixel whose alpha is not zero comes
        // from an indicator. The strips are 20 pixels, or 10 points, wide. One stops at row 440
        // and the other at column 600, which keeps the corner out, where an indicator could be
        // counted for the wrong edge.
        const host::RgbaImage shot = host::ui::Compositor::renderTree(panel, 640, 480, 2);
        int count = 0;
        for (int y = right ? 0 : 460; y < (right ? 440 : 480); ++y)
            for (int x = right ? 620 : 0; x < (right ? 640 : 600); ++x)
                count += shot.pixels[(static_cast<size_t>(y) * shot.width + x) * 4 + 3] != 0;
        return count;
    };
    struct Case
    {
        bool vertical, horizontal;
    };
    // The page is larger than the view in both directions, so the flags alone decide which
    // indicators appear. A new view for each pair keeps one case from affecting the next.
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.vertical) + " " + std::to_string(c.horizontal));
        auto panel = WebView::create(Rect{0, 0, 320, 240});
        panel->setBackgroundColor(host::ui::Color::clear());
        panel->setShowsScrollIndicators(c.vertical, c.horizontal);
        ASSERT_TRUE(panel->loadRequest(server.url("/both")));
        ASSERT_TRUE(waitForLoad(*panel));
        EXPECT_TRUE(pumpUntil([&] {
            return (drawnAlong(*panel, true) > 0) == c.vertical && (drawnAlong(*panel, false) > 0) == c.horizontal;
        }, 5)) << drawnAlong(*panel, true) << " along the right, " << drawnAlong(*panel, false) << " along the bottom";
        if (!c.vertical) {
            // The flag hides the indicator and does not turn scrolling off.
            EXPECT_TRUE(panel->scrollWheel(Point{160, 100}, 0, 1));
            EXPECT_TRUE(pumpUntil([&] { return panel->stringByEvaluatingJavaScript("String(scrollY > 0)") == "true"; },
                                  5))
                << "it scrolls all the same";
        }
    }
}

TEST_F(WebViewTest, TheWheelAndADragScrollWhatLiesUnderThem)
{
    server.route("GET", "/tall", html("<body style='margin:0'><div id=inner style='height:100px; overflow:auto'>"
                                      "<div style='height:1000px'></div></div><div style='height:3000px'></div>"
                                      "</body>"));
    load("/tall");
    EXPECT_TRUE(view->scrollWheel(Point{160, 200}, 0, 1)) << "the view takes every turn";
    // The leading "0" keeps stoi from throwing when the script gives an empty answer: "" becomes
    // "0", and "37" becomes "037", still 37 in base ten.
    ASSERT_TRUE(pumpUntil([&] { return std::stoi("0" + script("String(scrollY)")) > 0; }, 5));
    script("scrollTo(0, 0)");

    // A finger drawn up 150 points moves the page up as far; on the inner box, the box alone.
    testsupport::drag(*view, Point{160, 200}, Point{160, 50});
    EXPECT_TRUE(waitForScript(*view, "String(scrollY)", "150", 5)) << script("String(scrollY)");
    script("scrollTo(0, 0)");
    // The inner box fills the top 100 points, so a drag from 80 starts on it and 80 - 20 = 60 is
    // how far it scrolls. The page was put back to the top first; scrolled down, it would have
    // something else under that point.
    testsupport::drag(*view, Point{160, 80}, Point{160, 20});
    EXPECT_TRUE(waitForScript(*view, "String(document.getElementById('inner').scrollTop)", "60", 5));
    EXPECT_EQ(script("String(scrollY)"), "0");
    EXPECT_EQ(finished, 1) << "a drag is no tap";
}

TEST_F(WebViewTest, TapsClickButtonsAndTickBoxes)
{
    server.route("GET", "/controls", html("<input id=box type=checkbox style='width:30px; height:30px'>"
                                          "<button id=b style='width:100px; height:40px' "
                                          "onclick='this.textContent = \"pressed\"'>press</button>"));
    load("/controls");
    ASSERT_TRUE(tapElement(*view, "#box"));
    ASSERT_TRUE(tapElement(*view, "#b"));
    // The page handles taps in its own time, so the results are waited for and not read at once.
    EXPECT_TRUE(waitForScript(*view, "String(document.getElementById('box').checked)", "true", 5));
    EXPECT_TRUE(waitForScript(*view, "document.getElementById('b').textContent", "pressed", 5));
    EXPECT_FALSE(view->isFirstResponder()) << "no field took the keys";
}

TEST_F(WebViewTest, KeysTypedIntoAPagesFieldsReachTheServerByteForByte)
{
    server.route("GET", "/form", html("<form method=post action='/sent'><input id=a name=a autocomplete=off>"
                                      "<input name=skip type=hidden value=h><textarea id=b name=b></textarea>"
                                      "</form>"));
    server.route("POST", "/sent", html("<title>sent</title>"));
    load("/form");
    host::ui::Keyboard &keys = host::ui::Keyboard::shared();
    ASSERT_TRUE(tapElement(*view, "#a"));
    // Focus travels from the page back to the view after the tap. Keys sent before the view is
    // first responder would not reach the field.
    ASSERT_TRUE(pumpUntil([&] { return view->isFirstResponder(); }, 5));
    EXPECT_TRUE(keys.isVisible()) << "the keyboard panel shows as for a game field";

    // The edits in order: the last character goes, leaving "abc héllo 你"; Home and a forward
    // delete leave "bc héllo 你"; a selecting move right takes the b, which X replaces; End and one
    // step left put the caret before 你, where € goes in. The result is "Xc héllo €你".
    EXPECT_TRUE(keys.insertText("abc héllo 你好"));
    EXPECT_TRUE(keys.deleteBackward());
    EXPECT_TRUE(keys.moveCaret(host::ui::CaretMove::Home, false));
    EXPECT_TRUE(keys.deleteForward());
    EXPECT_TRUE(keys.moveCaret(host::ui::CaretMove::Right, true));
    EXPECT_TRUE(keys.insertText("X"));
    EXPECT_TRUE(keys.moveCaret(host::ui::CaretMove::End, false));
    EXPECT_TRUE(keys.moveCaret(host::ui::CaretMove::Left, false));
    EXPECT_TRUE(keys.insertText("€"));
    EXPECT_TRUE(keys.pressTab());
    EXPECT_TRUE(waitForScript(*view, "document.activeElement.id", "b", 5)) << "Tab moves within the page";
    EXPECT_TRUE(keys.insertText("line"));
    // The argument reverses the direction, back to the first field. This matters for the next
    // step: Enter in a single-line input submits the form, but in the textarea it would add a
    // line.
    EXPECT_TRUE(keys.pressTab(true));
    EXPECT_TRUE(waitForScript(*view, "document.activeElement.id", "a", 5));
    EXPECT_TRUE(view->isFirstResponder());
    EXPECT_TRUE(keys.pressReturn()) << "Enter submits the form";
    ASSERT_TRUE(pumpUntil([&] { return !server.requestsTo("/sent").empty(); }, 5));
    const std::string body = server.requestsTo("/sent")[0].body;
    EXPECT_EQ(formValue(body, "a"), "Xc héllo €你") << body;
    EXPECT_EQ(formValue(body, "b"), "line") << body;
    ASSERT_TRUE(waitForLoad(*view));
    EXPECT_TRUE(pumpUntil([&] { return !view->isFirstResponder(); }, 5)) << "the new page has no field focused";
    EXPECT_FALSE(keys.isVisible());
}

TEST_F(WebViewTest, ATouchBesideThePageGivesTheKeysBack)
{
    server.route("GET", "/field", html("<input id=a>"));
    load("/field");
    // The view ends at 240 and this one covers 300 to 400, so the touch at 350 lands outside the
    // page.
    auto beside = host::ui::View::create(Rect{0, 300, 320, 100});
    host::ui::Window::main().addSubview(beside);
    ASSERT_TRUE(tapElement(*view, "#a"));
    ASSERT_TRUE(pumpUntil([&] { return view->isFirstResponder(); }, 5));
    host::ui::Window::main().sendTouch(host::ui::TouchPhase::Began, 1, Point{100, 350});
    host::ui::Window::main().sendTouch(host::ui::TouchPhase::Ended, 1, Point{100, 350});
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_FALSE(host::ui::Keyboard::shared().isVisible());
    // With nothing focused, a document names its body as the active element, so this shows that
    // the page itself gave up the focus, and not just the view.
    EXPECT_TRUE(waitForScript(*view, "document.activeElement.tagName", "BODY", 5)) << "the page's field let go";
    EXPECT_FALSE(host::ui::Keyboard::shared().insertText("x")) << "no key reaches the page any more";
    beside->removeFromSuperview();
}

TEST_F(WebViewTest, CopyCutAndPasteGoThroughTheGamesPasteboardAndNeverTheDesktopsOwn)
{
    server.route("GET", "/copy", html("<input id=a value='web text 文字'><input id=b>"));
    load("/copy");
    host::ui::Keyboard &keys = host::ui::Keyboard::shared();
    ASSERT_TRUE(tapElement(*view, "#a"));
    ASSERT_TRUE(pumpUntil([&] { return view->isFirstResponder(); }, 5));
    EXPECT_TRUE(keys.selectAll());
    EXPECT_TRUE(keys.copy());
    EXPECT_EQ(host::ui::Pasteboard::general().string(), std::optional<std::string>("web text 文字"));

    // Into a game field at once.
    auto field = host::ui::TextField::create(Rect{0, 300, 320, 40});
    host::ui::Window::main().addSubview(field);
    // Taking first responder moves the keys from the page to this field, so the same keyboard
    // object now pastes here.
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(keys.paste());
    EXPECT_EQ(field->text(), "web text 文字");
    field->removeFromSuperview();

    // From the game into the page, and a cut out of it.
    host::ui::Pasteboard::general().setString("粘贴 in");
    ASSERT_TRUE(tapElement(*view, "#b"));
    ASSERT_TRUE(pumpUntil([&] { return view->isFirstResponder(); }, 5));
    EXPECT_TRUE(keys.paste());
    EXPECT_TRUE(waitForScript(*view, "document.getElementById('b').value", "粘贴 in", 5));
    EXPECT_TRUE(keys.selectAll());
    EXPECT_TRUE(keys.cut());
    EXPECT_EQ(host::ui::Pasteboard::general().string(), std::optional<std::string>("粘贴 in"));
    EXPECT_TRUE(waitForScript(*view, "document.getElementById('b').value", "", 5));

    // The engine's display has no owner of the desktop's clipboard: GTK's was never used.
    testsupport::XTestInput x;
    // Where the test input extension or the display cannot be used, this check is passed over and
    // does not fail the test.
    if (x.usable() && x.connect(testsupport::engineDisplay())) {
        EXPECT_EQ(x.clipboardText(0.5), std::nullopt);
    }
}

TEST_F(WebViewTest, APageAsksThePersonNothingAndGoesNowhereButTheWebsOwnAddresses)
{
    // Each question a script asks is answered no at once, and the script goes on.
    server.route("GET", "/ask", html("<script>alert('a'); var c = confirm('c'); var p = prompt('p', 'x');"
                                     "document.title = 'asked ' + c + ' ' + p;</script>"));
    load("/ask");
    // An unanswered question would hold the script at that line. The title is set after all three,
    // from confirm's false and prompt's null, so it shows both the answers and that the script
    // reached its end.
    EXPECT_EQ(script("document.title"), "asked false null");

    // A password asked for is not given: the load fails.
    server.route("GET", "/locked", [](const RecordedRequest &) {
        return ScriptedReply(401, {{"WWW-Authenticate", "Basic realm=\"vantor\""}}, "locked");
    });
    ASSERT_TRUE(view->loadRequest(server.url("/locked")));
    ASSERT_TRUE(waitForLoad(*view));
    EXPECT_EQ(failed, 1);
    EXPECT_NE(lastError.find("password"), std::string::npos) << lastError;

    // A file of the machine, or another program's scheme, is refused before the hook is asked.
    server.route("GET", "/links", html("<a id=file href='file:///etc/passwd'>f</a> <a id=app href='market://x'>m</a> "
                                       "<a id=web href='/none'>w</a>"));
    load("/links");
    // Loading the page of links went through the hook as well, so its question is dropped before
    // the taps are counted.
    asked.clear();
    ASSERT_TRUE(tapElement(*view, "#file"));
    ASSERT_TRUE(tapElement(*view, "#app"));
    // The taps are taken in order: once the last is asked about, the others would have been.
    ASSERT_TRUE(tapElement(*view, "#web"));
    ASSERT_TRUE(pumpUntil([&] { return !asked.empty(); }));
    // One question for three taps: the first two links were turned away without reaching the hook,
    // although the hook would have allowed them.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, server.url("/none"));
}

TEST_F(WebViewTest, CookiesGoWithTheNextPages)
{
    server.route("GET", "/set", [](const RecordedRequest &) {
        ScriptedReply reply = html("<script>document.cookie = 'script=b; path=/';</script>");
        reply.headers.emplace_back("Set-Cookie", "session=a1; Path=/");
        return reply;
    });
    server.route("GET", "/read", html("<title>read</title>"));
    load("/set");
    load("/read");
    // Two sources feed the same store: the session cookie came in a reply header and the other was
    // set by the page's script. Both must be in the one header of the next request.
    const std::string cookie = server.requestsTo("/read").at(0).header("Cookie");
    EXPECT_NE(cookie.find("session=a1"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("script=b"), std::string::npos) << cookie;
}

TEST_F(WebViewTest, TheGamesGlStaysCurrentAndWorkingWhateverTheEngineDoes)
{
    // The game's surface is made current before the view loads anything, so that work the engine
    // does on this thread has a context it could disturb. The two handles below are kept to
    // compare with afterwards.
    const std::unique_ptr<host::GLSurface> surface = testsupport::makeCurrentHeadlessSurface(16, 16);
    ASSERT_TRUE(surface);
    const EGLContext context = eglGetCurrentContext();
    const EGLSurface drawn = eglGetCurrentSurface(EGL_DRAW);
    // The engine's start, a page's process, a load, a script, a tap and a frame drawn.
    ASSERT_TRUE(view->loadRequest(server.url("/none")));
    ASSERT_TRUE(waitForLoad(*view));
    script("document.body.innerHTML = '<p>x</p>'");
    testsupport::tapAt(*view, Point{10, 10});
    host::ui::Compositor::renderTree(*view, 64, 48, 2);
    // Another half second of the engine's events, so that work it puts off also happens before the
    // comparison.
    pumpUntil([] { return false; }, 0.5);
    EXPECT_EQ(eglGetCurrentContext(), context);
    EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW), drawn);
    // The game can still make surfaces (a window resized is one anew).
    EXPECT_TRUE(surface->resize(64, 2100));
    EXPECT_TRUE(testsupport::makeCurrentHeadlessSurface(32, 32));
}

TEST_F(WebViewTest, AViewThatGoesLeavesNoWebProcess)
{
    load("/none");
    EXPECT_GE(testsupport::engineProcesses().web.size(), 1u);
    view->removeFromSuperview();
    // The superview and the fixture each hold the view, so both have to let go before it is
    // destroyed.
    view.reset();
    // Teardown uses `view` without checking it, so there has to be one. The new view loads
    // nothing, and the count of web processes is expected to fall to zero with it in place.
    view = WebView::create(Rect{0, 0, 10, 10});
    EXPECT_TRUE(pumpUntil([] { return testsupport::engineProcesses().web.empty(); }, 10))
        << testsupport::engineProcesses().web.size() << " web processes left";
    // The network process may outlive the view, as it serves the whole program, so here one is
    // allowed but not required.
    EXPECT_LE(testsupport::engineProcesses().network.size(), 1u) << "one network process for the program";
}

} // namespace
