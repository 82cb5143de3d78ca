/*
 * Turns test steps into touches and scripts against a live web view and reads the page's answers
 * back as strings. Waits go through pumpUntil, which drains the main queue between checks so that
 * the engine's work goes on meanwhile. Elements are found by script in CSS pixels, scaled by the
 * page scale and converted to window points; controlAt runs that path backwards. followLink ties
 * the parts together: it adds a link, wraps the navigation hook, taps, waits and puts the hook
 * back. The last two functions look at the engine from outside, through its X display and its
 * processes.
 */
#include "support/WebPage.h"

#include "support/EngineDisplay.h"

#include "dispatch/MainQueue.h"
#include "ui/Window.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace testsupport {

namespace {

using host::ui::Point;
using host::ui::TouchPhase;
using host::ui::WebView;

// Both routes use touch id 1, so the phases of one gesture belong to the same finger.
void touch(WebView &view, TouchPhase phase, const Point &at)
{
    if (view.window()) {
        view.window()->sendTouch(phase, 1, at);
        return;
    }
    const std::vector<host::ui::Touch> touches{host::ui::Touch{1, at}};
    switch (phase) {
    case TouchPhase::Began:
        view.touchesBegan(touches);
        break;
    case TouchPhase::Moved:
        view.touchesMoved(touches);
        break;
    case TouchPhase::Ended:
        view.touchesEnded(touches);
        break;
    case TouchPhase::Cancelled:
        view.touchesCancelled(touches);
        break;
    }
}

} // namespace

// The condition is checked before the clock, so one that already holds gives true without any
// draining. A drain is not cut short, so the wait can run past the limit by one drain and one
// sleep.
bool pumpUntil(const std::function<bool()> &done, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        host::MainQueue::shared().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // a polling step
    }
    return true;
}

// A view that is not loading passes at once, so this cannot tell a finished load from one that has
// not begun.
bool waitForLoad(WebView &view, double seconds)
{
    return pumpUntil([&] { return !view.isLoading(); }, seconds);
}

// The script runs again at each poll, so it should have no side effects. Its result is compared as
// text.
bool waitForScript(WebView &view, const std::string &script, const std::string &value, double seconds)
{
    return pumpUntil([&] { return view.stringByEvaluatingJavaScript(script) == value; }, seconds);
}

std::optional<Point> elementCenter(WebView &view, const std::string &selector)
{
    // The selector goes into a single-quoted script literal, so a[href='x'] has to become
    // a[href=\'x\'] or the literal would end early.
    std::string quoted;
    for (char c : selector) {
        if (c == '\\' || c == '\'')
            quoted += '\\';
        quoted += c;
    }
    const std::string box = view.stringByEvaluatingJavaScript(
        "(function () { var e = document.querySelector('" + quoted +
        "'); if (!e) return ''; var r = e.getBoundingClientRect(); if (r.width <= 0 || r.height <= 0) return ''; "
        "return (r.left + r.width / 2) + ' ' + (r.top + r.height / 2); })()");
    // The script answers with an empty string for a missing or zero-sized element, which yields no
    // numbers here. A box at left 10, top 0, 60 wide and 30 high answers "40 15"; at page scale
    // 0.5 that is (20, 7.5) in the view.
    double x = 0, y = 0;
    if (std::sscanf(box.c_str(), "%lf %lf", &x, &y) != 2)
        return std::nullopt;
    // CSS pixels of the page are points of the view, times the page's fit.
    const float scale = view.pageScale();
    return view.convertToWindow(Point{static_cast<float>(x) * scale, static_cast<float>(y) * scale});
}

// Nothing is pumped here, so a caller that expects an effect has to wait for it, as followLink
// does.
void tapAt(WebView &view, const Point &at)
{
    touch(view, TouchPhase::Began, at);
    touch(view, TouchPhase::Ended, at);
}

bool tapElement(WebView &view, const std::string &selector)
{
    const std::optional<Point> at = elementCenter(view, selector);
    if (!at)
        return false;
    tapAt(view, *at);
    return true;
}

namespace {

// `text` as a string literal of the page's script language.
std::string quoted(const std::string &text)
{
    std::string out = "'";
    for (const unsigned char c : text) {
        // The byte is unsigned so that UTF-8 bytes from 0x80 up do not count as negative and get
        // escaped below. A newline becomes \x0a, since a raw one would break the literal.
        if (c == '\\' || c == '\'')
            out += '\\';
        if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "'";
}

} // namespace

std::vector<std::string> pageLinks(WebView &view)
{
    const std::string joined = view.stringByEvaluatingJavaScript(
        "Array.prototype.map.call(document.querySelectorAll('a[href]'), function (a) { return a.getAttribute('href'); "
        "}).join('\\n')");
    std::vector<std::string> links;
    size_t at = 0;
    // An empty string means no links, not one empty link. Running while `at` equals the size keeps
    // a last empty href: "a\n" gives "a" and "".
    while (!joined.empty() && at <= joined.size()) {
        const size_t end = std::min(joined.find('\n', at), joined.size());
        links.push_back(joined.substr(at, end - at));
        at = end + 1;
    }
    return links;
}

std::optional<bool> followLink(WebView &view, const std::string &href)
{
    view.stringByEvaluatingJavaScript(
        "(function () { var a = document.createElement('a'); a.id = 'vantor-test-link'; a.href = " + quoted(href) +
        "; a.textContent = 'link'; a.style.cssText = 'position:fixed; left:0; top:0; width:60px; height:30px; "
        "z-index:2147483647; display:block; background:#fff'; (document.body || document.documentElement)"
        ".appendChild(a); })()");
    // The hook's answer is heard on its way: the view's own hook is wrapped for the tap.
    std::optional<bool> answer;
    const WebView::ShouldStartHandler hook = view.shouldStartLoadHandler();
    // The wrapper holds a reference to the local `answer`, and may still be called after this
    // function has returned. The shared flag outlives the frame and stops such a call from writing
    // there.
    const std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    view.setShouldStartLoadHandler([&answer, hook, alive](const std::string &url, WebView::NavigationType type) {
        const bool allowed = !hook || hook(url, type);
        // Only the first answer counts; later navigations do not overwrite it.
        if (*alive && !answer)
            answer = allowed;
        return allowed;
    });
    // Pumping can run code that destroys the view, so from here on it is reached through the weak
    // pointer, and its end also ends the wait.
    const std::weak_ptr<host::ui::View> weak = view.shared_from_this();
    if (tapElement(view, "#vantor-test-link"))
        pumpUntil([&] { return answer.has_value() || weak.expired(); }, 10);
    *alive = false;
    if (const std::shared_ptr<host::ui::View> still = weak.lock()) {
        // Put back as it was, unless the hook replaced it meanwhile.
        WebView &same = static_cast<WebView &>(*still);
        same.setShouldStartLoadHandler(hook);
        // After an allowed navigation the link is left alone; after a refusal or no answer the
        // page is still there, so it is removed.
        if (!answer.value_or(false))
            same.stringByEvaluatingJavaScript(
                "(function () { var a = document.getElementById('vantor-test-link'); if (a) a.remove(); })()");
    }
    return answer;
}

bool controlAt(WebView &view, const Point &at)
{
    const Point inView = view.convertFromWindow(at);
    const float scale = view.pageScale();
    char script[512];
    // The closest() call looks up through the ancestors, so a point on a span inside a button
    // counts as the button.
    std::snprintf(script, sizeof script,
                  "(function () { var e = document.elementFromPoint(%f, %f); "
                  "return String(!!(e && e.closest('a[href], button, input, select, textarea, label'))); "
                  "})()",
                  inView.x / scale, inView.y / scale);
    return view.stringByEvaluatingJavaScript(script) == "true";
}

void drag(WebView &view, const Point &from, const Point &to, int steps)
{
    touch(view, TouchPhase::Began, from);
    // Starts at 1 because the touch already began at `from`, and ends with t = 1, exactly at `to`.
    // From x 0 to 80 in 8 steps the moves go to 10, 20 and so on up to 80.
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        touch(view, TouchPhase::Moved, Point{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    touch(view, TouchPhase::Ended, to);
}

int windowsShownOnEngineDisplay()
{
    if (engineDisplay().empty())
        return 0;
    Display *display = XOpenDisplay(engineDisplay().c_str());
    if (!display)
        return 0;
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    int shown = 0;
    // The root's direct children are the top-level windows; unmapped ones are listed too, hence
    // the map state check.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                ++shown;
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return shown;
}

bool webProcessesEnd(double seconds)
{
    return pumpUntil([] { return engineProcesses().web.empty(); }, seconds);
}

} // namespace testsupport
