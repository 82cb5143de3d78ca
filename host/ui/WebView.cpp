#include "ui/WebView.h"

#include "dispatch/MainQueue.h"
#include "http/HttpClient.h"
#include "log/LogLevel.h"
#include "text/TextDrawing.h"

#include <cctype>

namespace host {
namespace ui {

namespace {

// Holds the final reply's body up to the page limit.
class PageSink : public HttpSink
{
public:
    bool begin(int, const HttpHeaders &headers) override
    {
        if (const std::string *type = findHeader(headers, "Content-Type")) {
            contentType = *type;
        }
        body.clear();
        return true;
    }
    bool write(const char *data, size_t size) override
    {
        if (body.size() + size > WebView::kMaxPageBytes) {
            tooLarge = true;
            return false;
        }
        body.append(data, size);
        return true;
    }
    HttpError error() const override { return tooLarge ? HttpError::TooLarge : HttpError::None; }
    std::string errorMessage() const override { return tooLarge ? "the page is larger than 4 MiB" : std::string(); }

    std::string contentType;
    std::string body;
    bool tooLarge = false;
};

std::string schemeOf(const std::string &url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) {
        return std::string();
    }
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return std::string();
        }
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

} // namespace

struct WebView::Result
{
    HttpResponse response;
    std::string contentType;
    std::string body;
    bool interrupted = false;
};

std::shared_ptr<WebView> WebView::create(const Rect &frame)
{
    return std::shared_ptr<WebView>(new WebView(frame));
}

WebView::WebView(const Rect &frame)
    : View(frame)
    , m_alive(std::make_shared<bool>(true))
{
    setBackgroundColor(Color::white());
}

WebView::~WebView()
{
    *m_alive = false;
    if (m_task) {
        m_task->cancel();
    }
}

bool WebView::isKindOfClass(const std::string &className) const
{
    return className == "WebView" || View::isKindOfClass(className);
}

std::string WebView::resolveUrl(const std::string &base, const std::string &href)
{
    if (!schemeOf(href).empty()) {
        return href;
    }
    const std::string scheme = schemeOf(base);
    if (href.rfind("//", 0) == 0) {
        return scheme + ":" + href;
    }
    // The origin: scheme://authority.
    const size_t authority = base.find("//");
    const size_t pathStart = authority == std::string::npos ? std::string::npos : base.find('/', authority + 2);
    const std::string origin = pathStart == std::string::npos ? base.substr(0, base.find_first_of("?#", authority == std::string::npos ? 0 : authority + 2))
                                                              : base.substr(0, pathStart);
    if (href.empty()) {
        return base;
    }
    if (href[0] == '/') {
        return origin + href;
    }
    std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
    path = path.substr(0, path.find_first_of("?#"));
    if (href[0] == '?' || href[0] == '#') {
        return origin + path + href;
    }
    path = path.substr(0, path.rfind('/') + 1);
    return origin + path + href;
}

bool WebView::ask(const std::string &url, NavigationType type)
{
    if (!m_shouldStart) {
        return true;
    }
    const ShouldStartHandler hook = m_shouldStart;
    return hook(url, type);
}

bool WebView::loadRequest(const std::string &url)
{
    if (!ask(url, NavigationType::Other)) {
        return false;
    }
    start(url, -1);
    return true;
}

bool WebView::beginLoad(uint64_t *generation)
{
    stopLoading();
    *generation = m_generation;
    m_loading = true;
    if (m_didStart) {
        const Handler handler = m_didStart;
        handler(*this);
    }
    // The start callback may have begun another load or stopped this one.
    return *generation == m_generation;
}

void WebView::loadHTMLString(const std::string &html, const std::string &baseUrl)
{
    uint64_t generation = 0;
    if (!beginLoad(&generation)) {
        return;
    }
    Result result;
    result.response.status = 200;
    result.response.url = baseUrl.empty() ? std::string("about:blank") : baseUrl;
    result.contentType = "text/html; charset=utf-8";
    result.body = html;
    finish(generation, result, -1);
}

bool WebView::followLink(const std::string &href)
{
    const std::string url = resolveUrl(m_currentUrl, href);
    if (!ask(url, NavigationType::LinkClicked)) {
        return false;
    }
    start(url, -1);
    return true;
}

bool WebView::goBack()
{
    if (!canGoBack() || !ask(m_history[static_cast<size_t>(m_index - 1)], NavigationType::BackForward)) {
        return false;
    }
    start(m_history[static_cast<size_t>(m_index - 1)], m_index - 1);
    return true;
}

bool WebView::goForward()
{
    if (!canGoForward() || !ask(m_history[static_cast<size_t>(m_index + 1)], NavigationType::BackForward)) {
        return false;
    }
    start(m_history[static_cast<size_t>(m_index + 1)], m_index + 1);
    return true;
}

void WebView::stopLoading()
{
    if (m_task) {
        m_task->cancel();
        m_task.reset();
    }
    ++m_generation;
    m_loading = false;
}

void WebView::start(const std::string &url, int historyIndex)
{
    uint64_t generation = 0;
    if (!beginLoad(&generation)) {
        return;
    }
    const std::string scheme = schemeOf(url);
    if (scheme != "http" && scheme != "https") {
        m_loading = false;
        fail("unsupported URL");
        return;
    }

    auto task = std::make_shared<HttpTask>();
    m_task = task;
    const std::weak_ptr<View> weak = shared_from_this();
    HttpRequest request;
    request.url = url;
    // Each redirect is offered to the hook on the main thread, where the owner lives.
    auto interrupted = std::make_shared<bool>(false);
    request.redirectHook = [weak, generation, interrupted](const std::string &to, int) {
        bool allowed = false;
        MainQueue::shared().runSync([&] {
            std::shared_ptr<View> view = weak.lock();
            auto *self = static_cast<WebView *>(view.get());
            allowed = self && self->m_generation == generation && self->ask(to, NavigationType::Other);
        });
        *interrupted = !allowed;
        return allowed;
    };
    HttpClient::shared().startThread(task, [task, request, weak, generation, interrupted, historyIndex] {
        PageSink sink;
        auto result = std::make_shared<Result>();
        result->response = HttpClient::shared().transfer(request, sink, &task->cancelFlag());
        result->contentType = sink.contentType;
        result->body = std::move(sink.body);
        result->interrupted = *interrupted;
        MainQueue::shared().post([task, weak, generation, result, historyIndex] {
            task->deliver([&] {
                std::shared_ptr<View> view = weak.lock();
                if (view) {
                    static_cast<WebView *>(view.get())->finish(generation, *result, historyIndex);
                }
            });
        });
    });
}

void WebView::finish(uint64_t generation, const Result &result, int historyIndex)
{
    if (generation != m_generation) {
        return; // superseded or stopped
    }
    m_task.reset();
    m_loading = false;
    if (result.interrupted) {
        fail("the load was interrupted by the navigation hook");
        return;
    }
    if (!result.response.ok()) {
        fail(result.response.errorMessage.empty() ? httpErrorName(result.response.error)
                                                  : result.response.errorMessage);
        return;
    }
    if (!PageReader::isShowable(result.contentType)) {
        fail("unsupported content type");
        return;
    }
    m_page = PageReader::read(result.body, result.contentType);
    m_currentUrl = result.response.url;
    if (historyIndex >= 0 && historyIndex < static_cast<int>(m_history.size())) {
        m_index = historyIndex;
        m_history[static_cast<size_t>(m_index)] = m_currentUrl;
    } else {
        m_history.resize(static_cast<size_t>(m_index + 1));
        m_history.push_back(m_currentUrl);
        m_index = static_cast<int>(m_history.size()) - 1;
    }
    setNeedsDisplay();
    if (m_didFinish) {
        const Handler handler = m_didFinish;
        handler(*this);
    }
}

void WebView::fail(const std::string &error)
{
    // The screen that shows the view hears of the failure and shows it as it sees fit (a load its own
    // navigation hook interrupted is no failure to it at all); a server that does not answer was said by
    // the HTTP client.
    debugLog("host: web view load failed: %s", error.c_str());
    if (m_didFail) {
        const FailHandler handler = m_didFail;
        handler(*this, error);
    }
}

std::string WebView::stringByEvaluatingJavaScript(const std::string &script) const
{
    std::string trimmed;
    for (char c : script) {
        if (!std::isspace(static_cast<unsigned char>(c)) && c != ';') {
            trimmed += c;
        }
    }
    return trimmed == "document.title" ? m_page.title : std::string();
}

namespace {

constexpr float kMargin = 8.0f;
constexpr float kTitleHeight = 28.0f;
constexpr float kBodySize = 14.0f;

text::TextStyle bodyStyle()
{
    text::TextStyle body;
    body.size = kBodySize;
    body.lines = 0;
    body.top = true;
    return body;
}

// Links as a browser shows them.
text::TextStyle linkStyle()
{
    text::TextStyle link = bodyStyle();
    link.r = 0.0f;
    link.g = 0.33f;
    link.b = 0.8f;
    link.underline = true;
    return link;
}

std::vector<text::TextRun> styledRuns(const std::vector<std::pair<std::string, int>> &runs)
{
    std::vector<text::TextRun> out;
    for (const auto &[piece, link] : runs)
        out.push_back(text::TextRun{piece, link >= 0 ? linkStyle() : bodyStyle()});
    return out;
}

} // namespace

float WebView::bodyTop() const
{
    return kMargin + (m_page.title.empty() ? 0.0f : kTitleHeight);
}

std::vector<std::pair<std::string, int>> WebView::bodyRuns() const
{
    std::vector<std::pair<std::string, int>> runs;
    size_t at = 0;
    for (const LinkSpan &span : m_page.linkSpans) {
        if (span.begin < at || span.end > m_page.text.size() || span.begin >= span.end)
            continue;
        if (span.begin > at)
            runs.emplace_back(m_page.text.substr(at, span.begin - at), -1);
        runs.emplace_back(m_page.text.substr(span.begin, span.end - span.begin), static_cast<int>(span.link));
        at = span.end;
    }
    if (at < m_page.text.size())
        runs.emplace_back(m_page.text.substr(at), -1);
    return runs;
}

int WebView::linkAtPoint(const Point &point) const
{
    if (m_page.linkSpans.empty())
        return -1;
    const std::vector<std::pair<std::string, int>> runs = bodyRuns();
    const int run = text::runAtPoint(styledRuns(runs), frame().width - 2 * kMargin, point.x - kMargin,
                                     point.y - bodyTop());
    return run < 0 ? -1 : runs[static_cast<size_t>(run)].second;
}

void WebView::touchesBegan(const std::vector<Touch> &touches)
{
    m_touchedLink = touches.empty() ? -1 : linkAtPoint(convertFromWindow(touches.front().location));
}

void WebView::touchesEnded(const std::vector<Touch> &touches)
{
    const int began = m_touchedLink;
    m_touchedLink = -1;
    // A link is followed when the finger comes up on the link it went down on.
    if (began < 0 || touches.empty() || linkAtPoint(convertFromWindow(touches.front().location)) != began ||
        static_cast<size_t>(began) >= m_page.links.size())
        return;
    // The owner's hook may replace the page or close the screen: the view and the address are held.
    const std::shared_ptr<View> keep = shared_from_this();
    const std::string href = m_page.links[static_cast<size_t>(began)];
    followLink(href);
}

void WebView::draw(cairo_t *cr, float width, float height)
{
    float y = kMargin;
    if (!m_page.title.empty()) {
        text::TextStyle title;
        title.size = 17.0f;
        title.bold = true;
        text::drawText(cr, m_page.title, kMargin, y, width - 2 * kMargin, 24, title);
        y += kTitleHeight;
    }
    if (m_page.linkSpans.empty())
        text::drawText(cr, m_page.text, kMargin, y, width - 2 * kMargin, height - y - kMargin, bodyStyle());
    else
        text::drawRuns(cr, styledRuns(bodyRuns()), kMargin, y, width - 2 * kMargin, height - y - kMargin);
}

} // namespace ui
} // namespace host
