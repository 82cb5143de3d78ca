// A web view that fetches its page with the HTTP client and shows the page's title and text (no
// scripts, no styles), the links' texts underlined in blue: a tap on one follows that link. Its owner's
// navigation hook is asked before the first load, before each redirect and before each followed link;
// start, finish and fail callbacks report the load; the view keeps a back history.
#pragma once

#include "ui/PageReader.h"
#include "ui/View.h"

#include <functional>
#include <memory>

namespace host {

class HttpTask;

namespace ui {

class WebView : public View
{
public:
    // Pages beyond this many bytes fail instead of being read.
    static constexpr size_t kMaxPageBytes = 4u * 1024u * 1024u;

    enum class NavigationType
    {
        LinkClicked,
        BackForward,
        Other, // a load asked for by the owner, and redirects
    };

    using ShouldStartHandler = std::function<bool(const std::string &url, NavigationType type)>;
    using Handler = std::function<void(WebView &)>;
    using FailHandler = std::function<void(WebView &, const std::string &error)>;

    static std::shared_ptr<WebView> create(const Rect &frame = Rect());
    ~WebView() override;

    bool isKindOfClass(const std::string &className) const override;

    void setShouldStartLoadHandler(ShouldStartHandler handler) { m_shouldStart = std::move(handler); }
    void setDidStartLoadHandler(Handler handler) { m_didStart = std::move(handler); }
    void setDidFinishLoadHandler(Handler handler) { m_didFinish = std::move(handler); }
    void setDidFailLoadHandler(FailHandler handler) { m_didFail = std::move(handler); }

    // Asks the hook, then loads `url` in the background (its callbacks run on the main thread). A load
    // in progress is stopped first. False when the hook refused.
    bool loadRequest(const std::string &url);
    // Shows `html` as a page read from `baseUrl` ("about:blank" when empty) without fetching anything: a
    // running load stops, the start and finish callbacks run, and the page becomes a new history entry.
    // The hook is not asked, as for a page its owner supplies.
    void loadHTMLString(const std::string &html, const std::string &baseUrl = std::string());
    // Follows a link of the page (as a tap on it would): `href` is resolved against the page's address.
    bool followLink(const std::string &href);
    bool canGoBack() const { return m_index > 0; }
    bool canGoForward() const { return m_index + 1 < static_cast<int>(m_history.size()); }
    bool goBack();
    bool goForward();
    // Stops a load in progress; no callback runs for it afterwards.
    void stopLoading();
    bool isLoading() const { return m_loading; }

    // The address of the page shown (after redirects), and the page as read.
    const std::string &currentUrl() const { return m_currentUrl; }
    const Page &page() const { return m_page; }
    // Only "document.title" is understood (the page's title); anything else gives "".
    std::string stringByEvaluatingJavaScript(const std::string &script) const;

    bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool scales) { m_scalesPageToFit = scales; }
    bool showsScrollIndicators() const { return m_showsScrollIndicators; }
    void setShowsScrollIndicators(bool shows) { m_showsScrollIndicators = shows; }

    // `href` against the page address `base` (absolute, scheme-relative, root-relative or relative).
    static std::string resolveUrl(const std::string &base, const std::string &href);

    // The index in page().links of the link whose text is drawn at `point` (in the view's own
    // coordinates); -1 where no link's text is.
    int linkAtPoint(const Point &point) const;

    void touchesBegan(const std::vector<Touch> &touches) override;
    void touchesEnded(const std::vector<Touch> &touches) override;

protected:
    explicit WebView(const Rect &frame);
    void draw(cairo_t *cr, float width, float height) override;

private:
    struct Result;
    // Where the page's text starts in the view, below the title.
    float bodyTop() const;
    // The page's text as drawn: plain runs and one run per link span.
    std::vector<std::pair<std::string, int>> bodyRuns() const;
    bool ask(const std::string &url, NavigationType type);
    // Stops the load in progress, marks a new one begun and tells the start callback; false when that
    // callback began another load or stopped this one.
    bool beginLoad(uint64_t *generation);
    // Starts fetching `url`; on success the history moves to `historyIndex` (-1: a new entry).
    void start(const std::string &url, int historyIndex);
    void finish(uint64_t generation, const Result &result, int historyIndex);
    void fail(const std::string &error);

    ShouldStartHandler m_shouldStart;
    Handler m_didStart;
    Handler m_didFinish;
    FailHandler m_didFail;
    std::shared_ptr<HttpTask> m_task;
    uint64_t m_generation = 0;
    bool m_loading = false;
    std::string m_currentUrl;
    Page m_page;
    std::vector<std::string> m_history;
    int m_index = -1;
    int m_touchedLink = -1;
    bool m_scalesPageToFit = false;
    bool m_showsScrollIndicators = true;
    // Shared with the transfer threads: false once the view is gone.
    std::shared_ptr<bool> m_alive;
};

} // namespace ui
} // namespace host
