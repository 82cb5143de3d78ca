// The two idle platform classes: reached by name from Lua through the native class bridge once the
// platform is initialised, the shared text holder, and the web view laid over the window with its
// translated quarter turn, as the view tree draws it.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/CorvelPlatform.h"
#include "platform/linux/CorvelPlatformCaller.h"
#include "platform/linux/NetConnect_ios_support.h"
#include "dispatch/MainQueue.h"
#include "LoopbackHttpServer.h"
#include "tern2d_support/CCLuaEngine.h"
#include "ui/Screen.h"
#include "support/WebPage.h"
#include "ui/WebView.h"
#include "ui/Window.h"

using host::ui::Transform;
using host::ui::WebView;
using host::ui::Window;

namespace {

// Shows, turns, draws and taps the one web view that NetConnect_ios_support lays over the window,
// and drives that class and CorvelPlatformCaller both directly and from Lua. ShowWebView reads the
// status bar orientation, so a test sets that first, then inspects the resulting view's frame,
// transform or pixels. The window, the two shared objects, the orientation and the engine's Lua
// state all outlive a test, so the fixture's TearDown puts back what the tests change. The page
// tests also bind the main queue to their own thread before loading.
const float kQuarter = 1.5707964f;

// Looks at the window's direct subviews only. The pointers are borrowed from the window's list, so
// they are good just until the view is replaced or closed.
std::vector<WebView *> webViewsInWindow()
{
    std::vector<WebView *> views;
    for (const auto &view : Window::main().subviews()) {
        if (view->isKindOfClass("WebView")) {
            views.push_back(static_cast<WebView *>(view.get()));
        }
    }
    return views;
}

// Expects a pure rotation whose offset is untouched by the angle, which holds when the move is
// applied outside the turn. The cosine of a float quarter turn is about -4.4e-8, not 0, and
// EXPECT_FLOAT_EQ allows 4 units in the last place, so the code under test has to use the same
// float angle as kQuarter.
void expectTransform(const Transform &t, float tx, float ty, float angle)
{
    EXPECT_FLOAT_EQ(t.a, std::cos(angle));
    EXPECT_FLOAT_EQ(t.b, std::sin(angle));
    EXPECT_FLOAT_EQ(t.c, -std::sin(angle));
    EXPECT_FLOAT_EQ(t.d, std::cos(angle));
    EXPECT_FLOAT_EQ(t.tx, tx);
    EXPECT_FLOAT_EQ(t.ty, ty);
}

class IdleBridgeHelpersTest : public testing::Test
{
protected:
    // Closing comes before Purge because the view is reached through the shared object. Both are
    // fine in a test that showed no view, since closing with none does nothing.
    void TearDown() override
    {
        NetConnect_ios_support::Shared()->CloseWebView();
        NetConnect_ios_support::Purge();
        CorvelPlatformCaller::destroy();
        // The drawing test never sets an orientation and expects the offset and turn of 1. A 3
        // left behind by another test would move its panel to x 90 and turn it the other way.
        host::ui::Screen::setStatusBarOrientation(1);
    }

    // Runs `code` in the engine's Lua state; "" when it ran, else the error text. Its `record(...)`
    // lines go to `records`.
    std::string run(const std::string &code)
    {
        // This is the engine's own state, not one made for the test, so globals a script sets stay
        // there for later runs.
        lua_State *L = tern2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
        // The upvalue is the address of this fixture's vector, and each test has its own fixture,
        // so `record` is registered anew on every run before the script can call it.
        lua_pushlightuserdata(L, &records);
        lua_pushcclosure(
            L,
            [](lua_State *S) {
                auto *out = static_cast<std::vector<std::string> *>(lua_touserdata(S, lua_upvalueindex(1)));
                std::string line;
                // The bound is read again on each pass, so the body has to leave the stack as it
                // found it: it pushes tostring and the argument, the call turns both into one
                // string, and the pop removes it. record(true, nil) gives "true nil".
                for (int i = 1; i <= lua_gettop(S); ++i) {
                    lua_getglobal(S, "tostring");
                    lua_pushvalue(S, i);
                    lua_call(S, 1, 1);
                    // The text is copied into `line` before the pop, because Lua may collect the
                    // string once it is off the stack.
                    line += (i > 1 ? " " : "") + std::string(lua_tostring(S, -1));
                    lua_pop(S, 1);
                }
                out->push_back(line);
                return 0;
            },
            1);
        lua_setglobal(L, "record");
        std::string error;
        // Non-zero covers a script that does not compile as well as one that fails while running;
        // in both cases the message is on top of the stack.
        if (luaL_dostring(L, code.c_str()) != 0) {
            error = lua_tostring(L, -1);
        }
        // Drops the message or whatever the script returned, so that nothing piles up on the
        // shared state's stack.
        lua_settop(L, 0);
        return error;
    }

    // Grows over all runs of one test and starts empty in the next, as the fixture is built again.
    std::vector<std::string> records;
};

// Sets all three texts, so that the empty strings read after destroy can come only from a new
// object.
TEST_F(IdleBridgeHelpersTest, TheSharedTextHolderStartsEmptyAndIsMadeAgainAfterDestroy)
{
    CorvelPlatformCaller *caller = CorvelPlatformCaller::sharedCorvelPlatFormCaller();
    EXPECT_EQ(CorvelPlatformCaller::sharedCorvelPlatFormCaller(), caller);
    EXPECT_STREQ(caller->getGameAreas(), "");
    EXPECT_STREQ(caller->getResPath(), "");
    EXPECT_STREQ(caller->getProductConfigs(), "");
    caller->setGameAreas("areas");
    caller->setResPath("/res");
    caller->setProductConfigs("[]");
    // These calls sit between the setters and the second reading to show that they leave the three
    // texts alone; the last one also takes a null text.
    caller->onAreaSelected(1);
    caller->onPay("p");
    caller->onBuyToys(nullptr);
    EXPECT_STREQ(caller->getGameAreas(), "areas");
    EXPECT_STREQ(caller->getResPath(), "/res");
    EXPECT_STREQ(caller->getProductConfigs(), "[]");

    CorvelPlatformCaller::destroy();
    CorvelPlatformCaller::destroy(); // nothing left to free
    // Judged by its empty texts and not by comparing pointers, since a new object may be given the
    // address of the old one.
    CorvelPlatformCaller *fresh = CorvelPlatformCaller::sharedCorvelPlatFormCaller();
    EXPECT_STREQ(fresh->getGameAreas(), "");
    EXPECT_STREQ(fresh->getResPath(), "");
    EXPECT_STREQ(fresh->getProductConfigs(), "");
}

// An object comes back to Lua as a text that begins with its class name, so `caller == again`
// compares two strings. select(2, ...) skips the leading success flag.
TEST_F(IdleBridgeHelpersTest, ScriptsReachTheClassMethodsByName)
{
    CorvelPlatform::Init();
    ASSERT_EQ(run(R"(
        local bridge = CCLuaObjcBridge
        local ok, caller = bridge.callStaticMethod("CorvelPlatformCaller", "sharedCorvelPlatFormCaller", nil)
        local again = select(2, bridge.callStaticMethod("CorvelPlatformCaller", "sharedCorvelPlatFormCaller", nil))
        record(ok, type(caller), caller == again, string.match(caller, "^<CorvelPlatformCaller: ") ~= nil)
        record(bridge.callStaticMethod("CorvelPlatformCaller", "destroy", nil))
        local ok2, shared = bridge.callStaticMethod("NetConnect_ios_support", "Shared", nil)
        record(ok2, string.match(shared, "^<NetConnect_ios_support: ") ~= nil)
        record(bridge.callStaticMethod("NetConnect_ios_support", "Purge", nil))
        record(bridge.callStaticMethod("NetConnect_ios_support", "CloseWebView", nil))
    )"),
              "");
    // A method without a result gives "true nil". The last row is a call that fails: CloseWebView,
    // used on the shared instance in the other tests, yields false and a number when asked for by
    // name on the class.
    EXPECT_EQ(records, (std::vector<std::string>{"true string true true", "true nil", "true true", "true nil",
                                                 "false -5"}));
}

TEST_F(IdleBridgeHelpersTest, ASecondWebViewReplacesTheFirst)
{
    NetConnect_ios_support *support = NetConnect_ios_support::Shared();
    support->CloseWebView(); // none yet: nothing happens
    EXPECT_EQ(support->webView(), nullptr);
    // Taken before the first view is shown, so that the later before + 1 proves a replacement and
    // leaves the window's other subviews out of the count.
    const size_t before = Window::main().subviews().size();

    support->ShowWebView("about:blank", 10, 20, 5, 300, 200, true, true);
    WebView *first = support->webView();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(webViewsInWindow(), std::vector<WebView *>{first});
    // An empty address still makes a view. From here on `first` is not used again, as the replaced
    // view may be gone.
    support->ShowWebView("", 1, 2, 3, 40, 50, false, false);
    WebView *second = support->webView();
    EXPECT_EQ(webViewsInWindow(), std::vector<WebView *>{second});
    EXPECT_EQ(Window::main().subviews().size(), before + 1);
    EXPECT_FLOAT_EQ(second->frame().width, 40);
    EXPECT_FLOAT_EQ(second->frame().height, 50);
    // The start offset of 1 goes into the transform; the frame itself stays at the origin.
    EXPECT_FLOAT_EQ(second->frame().x, 0);
    EXPECT_TRUE(second->backgroundColor().isClear());

    support->CloseWebView();
    EXPECT_EQ(support->webView(), nullptr);
    EXPECT_TRUE(webViewsInWindow().empty());
    support->CloseWebView();
}

TEST_F(IdleBridgeHelpersTest, TheWebViewLoadsThePageOfTheUrl)
{
    loopbackhttp::LoopbackHttpServer server;
    loopbackhttp::ScriptedReply page(200, {}, "<title>Notice</title><p>text</p>");
    page.contentType = "text/html; charset=utf-8";
    server.route("GET", "/notice", page);
    // Has to precede the load: the loop below drains the main queue on this thread, which is how
    // the load gets to finish.
    host::MainQueue::shared().bindToCurrentThread();

    NetConnect_ios_support::Shared()->ShowWebView(server.url("/notice").c_str(), 0, 0, 0, 100, 100, false, false);
    WebView *view = NetConnect_ios_support::Shared()->webView();
    ASSERT_NE(view, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The 20 second deadline turns a stuck load into failed expectations instead of a hanging
    // test, and the short sleep keeps the loop from spinning.
    while (view->isLoading() && std::chrono::steady_clock::now() < deadline) {
        host::MainQueue::shared().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Asks the loaded document for its title, which shows that the page was parsed and not merely
    // requested.
    EXPECT_EQ(view->stringByEvaluatingJavaScript("document.title"), "Notice");
    EXPECT_EQ(view->currentUrl(), server.url("/notice"));
}

// The adjustment is taken off startX for orientation 3, 100 - 10 = 90, and added for the others,
// 100 + 10 = 110. startY passes through unchanged.
TEST_F(IdleBridgeHelpersTest, TheWebViewIsTranslatedThenTurnedByTheStatusBarOrientation)
{
    NetConnect_ios_support *support = NetConnect_ios_support::Shared();
    struct Case
    {
        int orientation;
        float tx, ty, angle;
    };
    // startX 100, startY 50, adjustX 10.
    const Case cases[] = {
        {1, 110, 50, -kQuarter}, {2, 110, 50, -kQuarter}, {3, 90, 50, kQuarter}, {4, 110, 50, -kQuarter}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.orientation);
        // Set before ShowWebView, which picks the offset and the turn from it. Each round replaces
        // the view of the round before.
        host::ui::Screen::setStatusBarOrientation(c.orientation);
        support->ShowWebView("about:blank", 100, 50, 10, 40, 20, false, false);
        ASSERT_NE(support->webView(), nullptr);
        expectTransform(support->webView()->transform(), c.tx, c.ty, c.angle);
    }

    // Turning later: 3 and 4 set their transforms, anything else leaves it.
    support->setWebViewRotationToInterfaceOrientation(3);
    expectTransform(support->webView()->transform(), 90, 50, kQuarter);
    // Unlike ShowWebView, which gives 110 and a negative turn for 2, a later turn to 2 keeps what
    // 3 had set.
    support->setWebViewRotationToInterfaceOrientation(2);
    expectTransform(support->webView()->transform(), 90, 50, kQuarter);
    support->setWebViewRotationToInterfaceOrientation(4);
    // 110 is startX plus the adjustment again, not a step from the current 90, so the view's
    // original offsets are still known at this point.
    expectTransform(support->webView()->transform(), 110, 50, -kQuarter);
    support->CloseWebView();
    support->setWebViewRotationToInterfaceOrientation(3); // no view: nothing

    // Offsets at the ends of int add up without wrapping.
    host::ui::Screen::setStatusBarOrientation(1);
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
    // In int, 2147483647 + 1 would overflow; the expected sum is 2147483648.
    support->ShowWebView("", 2147483647, -2147483647 - 1, 1, 10, 10, false, false);
    expectTransform(support->webView()->transform(), 2147483648.0f, -2147483648.0f, -kQuarter);
    support->setWebViewRotationToInterfaceOrientation(3);
    // Floats just below 2147483648 are 128 apart, so 2147483646 rounds to that same value and the
    // turn is what differs from the check above.
    expectTransform(support->webView()->transform(), 2147483646.0f, -2147483648.0f, kQuarter);
}

TEST_F(IdleBridgeHelpersTest, TheViewTreeDrawsTheWebViewWhereTheTransformPutsIt)
{
    NetConnect_ios_support *support = NetConnect_ios_support::Shared();
    support->ShowWebView("about:blank", 100, 50, 10, 40, 20, false, false);
    ASSERT_NE(support->webView(), nullptr);
    // The page is clear; paint it so that its place shows.
    support->webView()->setBackgroundColor(host::ui::Color{1, 0, 0, 1});

    // A new image surface is fully transparent, so a non-zero alpha marks a place the view
    // painted.
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 120);
    cairo_t *cr = cairo_create(surface);
    support->webView()->render(cr);
    cairo_destroy(cr);
    // Needed before the pixels are read straight from memory, so that pending drawing has reached
    // them.
    cairo_surface_flush(surface);
    const auto alphaAt = [&](int x, int y) {
        // Rows are stepped by the stride in bytes, which may be more than width times 4. ARGB32
        // keeps alpha in the top 8 bits of a 32-bit pixel.
        const unsigned char *row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const uint32_t *>(row)[x] >> 24;
    };
    // 40 x 20 turned a quarter about its centre (20, 10), then moved by (110, 50): x 120..140, y 40..80.
    EXPECT_EQ(alphaAt(130, 42), 255u);
    EXPECT_EQ(alphaAt(122, 78), 255u);
    // Without the turn the panel would cover x 110..150, y 50..70, which holds (145, 60) but
    // neither of the two painted points above.
    EXPECT_EQ(alphaAt(145, 60), 0u) << "inside the unturned frame only";
    EXPECT_EQ(alphaAt(20, 10), 0u) << "the untransformed frame";
    cairo_surface_destroy(surface);
}

TEST_F(IdleBridgeHelpersTest, ATapOnTheTurnedPanelClicksWhatLiesUnderItAndItsScrollFlagsAreNotUsed)
{
    loopbackhttp::LoopbackHttpServer server;
    loopbackhttp::ScriptedReply page(200, {},
                                     "<body style='margin:0'><button id=b style='position:absolute; left:60px; "
                                     "top:10px; width:40px; height:20px' onclick='this.textContent = \"pressed\"'>"
                                     "b</button></body>");
    page.contentType = "text/html; charset=utf-8";
    server.route("GET", "/panel", page);
    host::MainQueue::shared().bindToCurrentThread();
    // Large enough for the whole turned panel: its centre lands at (190, 110), so 200 x 120 on its
    // side covers x 130..250, y 10..210.
    Window::main().setFrame(host::ui::Rect{0, 0, 320, 480});
    host::ui::Screen::setStatusBarOrientation(3);
    NetConnect_ios_support::Shared()->ShowWebView(server.url("/panel").c_str(), 100, 50, 10, 200, 120, false, false);
    WebView *view = NetConnect_ios_support::Shared()->webView();
    ASSERT_NE(view, nullptr);
    // The view was shown with both flags false, yet both indicators stay on.
    EXPECT_TRUE(view->showsVerticalScrollIndicator());
    EXPECT_TRUE(view->showsHorizontalScrollIndicator());
    ASSERT_TRUE(testsupport::waitForLoad(*view));
    // The button's centre, carried through the quarter turn onto the window, and back to the page by the tap.
    const std::optional<host::ui::Point> at = testsupport::elementCenter(*view, "#b");
    // From the panel's centre the button's centre is (-20, -40) away. The quarter turn makes that
    // (40, -20), which gives (140, 40), and the move by (90, 50) gives (230, 90).
    ASSERT_TRUE(at);
    // Turned a quarter about the panel's centre (100, 60) and moved by (90, 50): the button's centre, (80, 20)
    // of the page, lies at (230, 90) of the window.
    EXPECT_NEAR(at->x, 230, 1);
    EXPECT_NEAR(at->y, 90, 1);
    testsupport::tapAt(*view, *at);
    // The button's text changes from "b" in its click handler alone, so reading "pressed" proves
    // that the tap reached this element through the inverse of the turn.
    EXPECT_TRUE(testsupport::waitForScript(*view, "document.getElementById('b').textContent", "pressed", 10));
}

} // namespace
