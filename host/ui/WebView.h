// A web view: a page shown as a browser shows it (styles, images, scripts, forms, cookies kept in the game's
// home), by the browser engine (WebEngine) drawing offscreen into the view tree at the screen's scale. Its
// owner's navigation hook is asked, and obeyed, before every navigation the engine reports (the first load,
// each redirect, each link followed, form submitted or address a script sets, in the page and in its
// frames), but for a page its owner supplies as text; start, finish and fail callbacks report each load of
// the page once, on the main thread; the view keeps a back and forward history. It takes touches (a tap
// clicks, a drag scrolls), the wheel and, while a field of the page has the focus, the keys, as the first
// responder. A page never opens a window of its own. Main thread only.
#pragma once

#include "ui/TextInput.h"
#include "ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace host {
namespace ui {

class WebView : public View, private TextInput
{
public:
    // The engine's kinds of navigation, as it reports them. A redirect keeps the kind of the navigation it
    // belongs to; a load the owner asks for is Other.
    enum class NavigationType
    {
        LinkClicked,
        FormSubmitted,
        BackForward,
        Reload,
        FormResubmitted,
        Other,
    };

    using ShouldStartHandler = std::function<bool(const std::string &url, NavigationType type)>;
    using Handler = std::function<void(WebView &)>;
    using FailHandler = std::function<void(WebView &, const std::string &error)>;

    // How long stringByEvaluatingJavaScript waits for a script's value.
    static constexpr double kScriptSeconds = 1.0;
    // How far a finger moves, in points, before its touch is a drag that scrolls instead of a tap.
    static constexpr float kTapSlop = 8.0f;
    // How long a page's process may leave the view's question unanswered (its script in an endless loop)
    // before it is ended, the page failing.
    static constexpr double kUnresponsiveSeconds = 5.0;
    // A load's timeout unless set: the HTTP client's request timeout (HttpRequest::kDefaultTimeout).
    static constexpr double kDefaultLoadTimeout = 60.0;

    static std::shared_ptr<WebView> create(const Rect &frame = Rect());
    ~WebView() override;

    bool isKindOfClass(const std::string &className) const override;

    void setShouldStartLoadHandler(ShouldStartHandler handler) { m_shouldStart = std::move(handler); }
    const ShouldStartHandler &shouldStartLoadHandler() const { return m_shouldStart; }
    void setDidStartLoadHandler(Handler handler) { m_didStart = std::move(handler); }
    void setDidFinishLoadHandler(Handler handler) { m_didFinish = std::move(handler); }
    void setDidFailLoadHandler(FailHandler handler) { m_didFail = std::move(handler); }

    // Asks the hook, then loads `url`; the start callback runs before this returns. A load in progress is
    // stopped first and calls nothing more. False when the hook refused (nothing starts). An address that is
    // not http, https, about or data, or one the engine cannot load now (no display), fails the load at
    // once with a message that says why.
    bool loadRequest(const std::string &url);
    // Shows `html` as a page read from `baseUrl` ("about:blank" when empty), without asking the hook: a
    // running load stops, the start callback runs before this returns, and the page becomes a new history
    // entry.
    void loadHTMLString(const std::string &html, const std::string &baseUrl = std::string());
    bool canGoBack() const;
    bool canGoForward() const;
    // Each asks the hook as BackForward first; false when there is no such page or the hook refused.
    bool goBack();
    bool goForward();
    // Loads the page shown again, the hook asked as Reload; false when there is none or the hook refused.
    bool reload();
    // Stops a load in progress; no callback runs for it afterwards.
    void stopLoading();
    bool isLoading() const { return m_loading; }
    // How long a load may take to its end before it is stopped and fails: the HTTP client's request timeout
    // unless set (a test makes it short).
    double loadTimeout() const { return m_loadTimeout; }
    void setLoadTimeout(double seconds) { m_loadTimeout = seconds; }

    // The address of the page shown, after redirects; empty before the first page.
    const std::string &currentUrl() const { return m_currentUrl; }
    // Runs `script` in the page and answers its value as text: a string as it is, a number or a boolean as
    // the script language writes it, anything else (undefined, null, an object, an error, no page) "". While
    // it waits, up to kScriptSeconds (then ""), only the engine's events run: no frame, main-queue task or
    // timer of the game, and the view's callbacks wait until it has returned. "document.title" is
    // answered at once from the title the engine keeps.
    std::string stringByEvaluatingJavaScript(const std::string &script);

    // A page wider than the view is scaled down to fit its width.
    bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool scales);
    // Whether the view's pages show their vertical and their horizontal scroll indicator (they scroll either
    // way); set before the view's first page, as the engine keeps them from then on.
    bool showsVerticalScrollIndicator() const { return m_showsVerticalIndicator; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalIndicator; }
    void setShowsScrollIndicators(bool vertical, bool horizontal);

    // How many points of the view one CSS pixel of the page takes (1 unless the page is scaled to fit).
    float pageScale() const;

    // Touches: a tap (down and up within kTapSlop) clicks the page where it lay, a drag scrolls what lies
    // under the finger as a phone's does.
    void touchesBegan(const std::vector<Touch> &touches) override;
    void touchesMoved(const std::vector<Touch> &touches) override;
    void touchesEnded(const std::vector<Touch> &touches) override;
    void touchesCancelled(const std::vector<Touch> &touches) override;
    // The wheel over the view always scrolls the page (the view takes every turn).
    bool scrollWheel(const Point &location, float notchesX, float notchesY) override;

    // The keys: the view is the first responder while a field of the page has the focus.
    bool canBecomeFirstResponder() override { return m_pageFieldFocused; }
    bool resignFirstResponder() override;
    bool resignsOnTouchOutside() const override { return true; }
    TextInput *textInput() override { return m_pageFieldFocused ? this : nullptr; }
    bool canPerformAction(const std::string &action) const override;

    // The engine's state this view holds (the WebKit view, its offscreen window and signal connections).
    struct Engine;

protected:
    explicit WebView(const Rect &frame);
    void draw(cairo_t *cr, float width, float height) override;
    void layoutSubviews() override;

private:
    friend struct Engine;
    friend struct WebViewSignals;

    // TextInput: what the keyboard types goes to the page's focused field.
    bool hasText() const override { return true; }
    void insertText(const std::string &text) override;
    void deleteBackward() override;
    void deleteForward() override;
    void moveCaret(CaretMove move, bool extend) override;
    void selectAll() override;
    void copy() override;
    void cut() override;
    void paste() override;
    bool moveFocus(bool backwards) override;

    // Creates the engine's view on first need; false (the reason in `error`) when the engine cannot run.
    bool ensureEngine(std::string *error);
    bool ask(const std::string &url, NavigationType type);
    // goBack (-1) and goForward (1).
    bool goInHistory(int step);
    // Marks a load begun and tells the start callback; an own load (one the owner asked for) first ends the
    // load in progress silently. False when the start callback began another load or stopped this one.
    bool beginLoad(bool own);
    void finishLoad();
    void failLoad(const std::string &error);
    // The watch over the page, a few times a second: a load past its timeout fails, and a page's process that
    // no longer answers is ended.
    void watch();
    // Runs a call into the owner now, or after the script wait in progress has returned (in order with the
    // calls waiting already).
    void deliver(std::function<void()> call);
    void runDelivered();
    // The offscreen window's size and the page's zoom follow the frame, the screen's scale and the fit.
    void fitEngineToFrame();
    // Where a point of the view lies in the engine's window, in its pixels.
    Point enginePoint(const Point &viewPoint) const;
    // Whether a field of the page has the focus: the page says so as its focus moves.
    void pageFocusChanged(bool fieldFocused);
    // Runs a script in the page without waiting for its value.
    void runScript(const std::string &script);

    ShouldStartHandler m_shouldStart;
    Handler m_didStart;
    Handler m_didFinish;
    FailHandler m_didFail;
    std::unique_ptr<Engine> m_engine;
    bool m_loading = false;
    double m_loadTimeout = kDefaultLoadTimeout;
    // When the load in progress began, in seconds of the monotonic clock.
    double m_loadBegan = 0;
    // Counts the loads begun, so that a start callback that began another is seen.
    uint64_t m_loadCount = 0;
    std::string m_currentUrl;
    bool m_scalesPageToFit = false;
    bool m_showsVerticalIndicator = true;
    bool m_showsHorizontalIndicator = true;
    float m_fitScale = 1.0f;
    bool m_pageFieldFocused = false;
    // The touch in progress: where it began (view points), and whether it became a drag.
    Point m_touchStart;
    Point m_touchLast;
    // What a drag moved that the page has not scrolled yet, in CSS pixels.
    Point m_dragCarry;
    bool m_touching = false;
    bool m_dragging = false;
    std::vector<std::function<void()>> m_delivered;
    bool m_deliveryPosted = false;
};

} // namespace ui
} // namespace host
