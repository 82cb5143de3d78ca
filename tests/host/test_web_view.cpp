// The web view against a loopback server: titles, links and back history, the navigation hook at every
// redirect, refusals, failures, oversized and non-HTML pages; and the page reader on its own.
#include "support/ImageCompare.h"
#include "LoopbackHttpServer.h"

#include "dispatch/MainQueue.h"
#include "ui/Compositor.h"
#include "ui/WebView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sys/socket.h>
#include <netinet/in.h>
#include <thread>
#include <unistd.h>

using host::ui::Page;
using host::ui::PageReader;
using host::ui::Rect;
using host::ui::WebView;
using loopbackhttp::LoopbackHttpServer;
using loopbackhttp::ScriptedReply;

namespace {

ScriptedReply html(const std::string &body, const std::string &type = "text/html; charset=utf-8")
{
    ScriptedReply reply(200, {}, body);
    reply.contentType = type;
    return reply;
}

ScriptedReply redirect(const std::string &to)
{
    ScriptedReply reply(302, {{"Location", to}}, "");
    return reply;
}

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::MainQueue::shared().bindToCurrentThread();
        host::MainQueue::shared().clear();
        view = WebView::create(Rect{0, 0, 320, 100});
        view->setShouldStartLoadHandler([this](const std::string &url, WebView::NavigationType type) {
            asked.emplace_back(url, type);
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
        view.reset();
        host::MainQueue::shared().clear();
    }
    // Drains the main queue until the load in progress has ended.
    bool settle()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (view->isLoading() && std::chrono::steady_clock::now() < deadline) {
            host::MainQueue::shared().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return !view->isLoading();
    }

    LoopbackHttpServer server;
    std::shared_ptr<WebView> view;
    std::vector<std::pair<std::string, WebView::NavigationType>> asked;
    std::string refuse;
    int started = 0, finished = 0, failed = 0;
    std::string lastError;
};

TEST_F(WebViewTest, ShowsTheTitleAndFollowsLinksWithBackHistory)
{
    server.route("GET", "/a", html("<html><head><title> 活动 &amp; 公告 </title></head>"
                                   "<body><p>第一页</p><a href=\"b?x=1\">next</a></body></html>"));
    server.route("GET", "/b", html("<title>Second</title><p>two</p>"));
    ASSERT_TRUE(view->loadRequest(server.url("/a")));
    ASSERT_EQ(asked.size(), 1u) << "asked before the first load";
    EXPECT_EQ(asked[0].second, WebView::NavigationType::Other);
    ASSERT_TRUE(settle());
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(view->stringByEvaluatingJavaScript("document.title"), "活动 & 公告");
    EXPECT_EQ(view->stringByEvaluatingJavaScript("alert(1)"), "");
    EXPECT_FALSE(view->canGoBack());
    ASSERT_EQ(view->page().links, (std::vector<std::string>{"b?x=1"}));

    ASSERT_TRUE(view->followLink(view->page().links[0]));
    EXPECT_EQ(asked.back().first, server.url("/b?x=1"));
    EXPECT_EQ(asked.back().second, WebView::NavigationType::LinkClicked);
    ASSERT_TRUE(settle());
    EXPECT_EQ(view->stringByEvaluatingJavaScript("document.title"), "Second");
    EXPECT_TRUE(view->canGoBack());

    ASSERT_TRUE(view->goBack());
    EXPECT_EQ(asked.back().second, WebView::NavigationType::BackForward);
    ASSERT_TRUE(settle());
    EXPECT_EQ(view->stringByEvaluatingJavaScript("document.title"), "活动 & 公告");
    EXPECT_EQ(view->currentUrl(), server.url("/a"));
    EXPECT_FALSE(view->canGoBack());
    EXPECT_TRUE(view->canGoForward());
    EXPECT_EQ(failed, 0);
}

TEST_F(WebViewTest, AnHtmlTextIsShownWithoutAFetchOrTheHookAndLinksResolveAgainstItsBase)
{
    server.route("GET", "/pay/done", html("<title>Done</title>"));
    view->loadHTMLString("<title>Form</title><a href=\"done\">go</a>", server.url("/pay/form"));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->page().title, "Form");
    ASSERT_TRUE(view->followLink(view->page().links[0]));
    EXPECT_EQ(asked.back().first, server.url("/pay/done"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(view->page().title, "Done");

    view->loadHTMLString(std::string());
    EXPECT_EQ(view->currentUrl(), "about:blank");
    EXPECT_TRUE(view->page().title.empty());
    EXPECT_TRUE(view->canGoBack());
}

TEST_F(WebViewTest, TheHookIsAskedAtEveryRedirectAndARefusalStopsTheLoad)
{
    server.route("GET", "/r1", redirect("/r2"));
    server.route("GET", "/r2", redirect(server.url("/r3")));
    server.route("GET", "/r3", html("<title>end</title>"));
    ASSERT_TRUE(view->loadRequest(server.url("/r1")));
    ASSERT_TRUE(settle());
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].first, server.url("/r2"));
    EXPECT_EQ(asked[2].first, server.url("/r3"));
    EXPECT_EQ(view->currentUrl(), server.url("/r3"));
    EXPECT_EQ(finished, 1);

    // Refused at the second hop: nothing more is fetched, and the load ends in the fail callback.
    asked.clear();
    server.clearRequests();
    refuse = "/r3";
    ASSERT_TRUE(view->loadRequest(server.url("/r1")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_TRUE(server.requestsTo("/r3").empty());
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(finished, 1);

    // Refused before the first load: nothing starts at all.
    refuse = "/r1";
    const int startedBefore = started;
    EXPECT_FALSE(view->loadRequest(server.url("/r1")));
    EXPECT_EQ(started, startedBefore);
    EXPECT_FALSE(view->isLoading());
}

TEST_F(WebViewTest, FailuresEndInTheFailCallbackNeverAHang)
{
    // A scheme the client does not speak, allowed by the hook.
    ASSERT_TRUE(view->loadRequest("ios://x"));
    EXPECT_EQ(asked.back().first, "ios://x");
    ASSERT_TRUE(settle());
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(lastError, "unsupported URL");

    // A refused connection: a port nobody listens on.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    const int port = ntohs(address.sin_port);
    close(fd);
    ASSERT_TRUE(view->loadRequest("http://127.0.0.1:" + std::to_string(port) + "/"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(failed, 2);

    // A redirect loop.
    server.route("GET", "/loop", redirect("/loop"));
    ASSERT_TRUE(view->loadRequest(server.url("/loop")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(failed, 3);

    // Over 4 MiB.
    server.route("GET", "/big", html(std::string(WebView::kMaxPageBytes + 1, 'x'), "text/html"));
    ASSERT_TRUE(view->loadRequest(server.url("/big")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(failed, 4);
    EXPECT_NE(lastError.find("4 MiB"), std::string::npos);

    // A body that is no page.
    server.route("GET", "/bin", html(std::string("\x89PNG\r\n", 6), "image/png"));
    ASSERT_TRUE(view->loadRequest(server.url("/bin")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(failed, 5);
    EXPECT_EQ(finished, 0);

    // Plain text is shown as it is.
    server.route("GET", "/txt", html("<b>not markup</b>", "text/plain"));
    ASSERT_TRUE(view->loadRequest(server.url("/txt")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(view->page().text, "<b>not markup</b>");
    EXPECT_EQ(view->stringByEvaluatingJavaScript("document.title"), "");
}

TEST_F(WebViewTest, FlagsAndAGoldenOfAPage)
{
    EXPECT_FALSE(view->scalesPageToFit());
    view->setScalesPageToFit(true);
    EXPECT_TRUE(view->scalesPageToFit());
    EXPECT_TRUE(view->showsScrollIndicators());
    view->setShowsScrollIndicators(false);
    EXPECT_FALSE(view->showsScrollIndicators());

    server.route("GET", "/p", html("<html><head><title>公告</title><style>p{color:red}</style></head><body>"
                                   "<h1>服务器维护</h1><script>var a='<p>no</p>';</script>"
                                   "<p>今晚 22:00 至 23:00 维护。</p></body></html>"));
    ASSERT_TRUE(view->loadRequest(server.url("/p")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(view->page().text, "服务器维护\n今晚 22:00 至 23:00 维护。");
    EXPECT_TRUE(testsupport::matchesGolden(host::ui::Compositor::renderTree(*view, 640, 200, 2), "ui/web_view.png",
                                           24));
}

TEST_F(WebViewTest, ATapOnALinksTextFollowsItAndATapBesideItDoesNot)
{
    server.route("GET", "/paid", html("<title>Paid</title>"));
    view->loadHTMLString("<title>收银台</title><p>订单 VK1 6.00 元</p><p><a href=\"paid\">确认付款</a></p>"
                         "<p><a href=\"cancel\">取消</a></p>",
                         server.url("/form"));
    // Where the view draws each link's text, found by asking it.
    std::map<int, host::ui::Point> at;
    for (float y = 0; y < 100; y += 2)
        for (float x = 0; x < 320; x += 4)
            at.emplace(view->linkAtPoint({x, y}), host::ui::Point{x, y});
    ASSERT_TRUE(at.count(0) && at.count(1) && at.count(-1));
    EXPECT_LT(at[0].y, at[1].y) << "the first link's line comes first";

    const auto tap = [&](host::ui::Point down, host::ui::Point up) {
        view->touchesBegan({host::ui::Touch{1, down}});
        view->touchesEnded({host::ui::Touch{1, up}});
    };
    const std::size_t before = asked.size();
    tap(at[-1], at[-1]);
    tap(at[0], at[1]); // slid onto another link: nothing
    EXPECT_EQ(asked.size(), before);
    tap(at[0], at[0]);
    ASSERT_EQ(asked.size(), before + 1);
    EXPECT_EQ(asked.back().first, server.url("/paid"));
    EXPECT_EQ(asked.back().second, WebView::NavigationType::LinkClicked);
    ASSERT_TRUE(settle());
    EXPECT_EQ(view->page().title, "Paid");
    EXPECT_EQ(view->linkAtPoint(at[0]), -1) << "a page without links has none to tap";
}

TEST(PageReaderTest, CharsetsTitlesAndText)
{
    // GBK bytes for 网络, named by the reply, by a meta tag, or not at all (then read as UTF-8).
    const std::string gbk = "\xCD\xF8\xC2\xE7";
    EXPECT_EQ(PageReader::read("<title>" + gbk + "</title>", "text/html; charset=GBK").title, "网络");
    const Page meta = PageReader::read("<meta charset=\"gb2312\"><title>" + gbk + "</title>", "text/html");
    EXPECT_EQ(meta.charset, "gb2312");
    EXPECT_EQ(meta.title, "网络");
    EXPECT_EQ(PageReader::read("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\"><p>x</p>", "")
                  .charset,
              "big5");
    const Page unknown = PageReader::read("<title>" + gbk + "</title>", "text/html; charset=no-such-set");
    EXPECT_EQ(unknown.charset, "utf-8");
    EXPECT_EQ(unknown.title, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD") << "never raw bytes";

    struct Case {
        const char *html;
        const char *title;
        const char *text;
    };
    const Case cases[] = {
        {"<TITLE>A&lt;B&#x4E2D;&#25991;</TITLE>", "A<B中文", ""},
        {"<title>one</title><title>two</title>", "one", ""},
        {"<p>a<br>b</p><!-- <p>hidden</p> --><div>c &nbsp; d</div>", "", "a\nb\nc d"},
        {"<p>cut <b", "", "cut"},
        {"<title>never closed", "never closed", ""},
        {"<script>if (a < b) { x = '</p>'; }</script>after", "", "after"},
        {"<a href='/x?a=1&amp;b=2'>l</a><a name=n>m</a>", "", "lm"},
        {"&bogus; & &#xZZ; &#99999999;", "", "&bogus; & &#xZZ; &#99999999;"},
    };
    for (const Case &c : cases) {
        const Page page = PageReader::read(c.html, "text/html");
        EXPECT_EQ(page.title, c.title) << c.html;
        EXPECT_EQ(page.text, c.text) << c.html;
    }
    EXPECT_EQ(PageReader::read("<a href='/x?a=1&amp;b=2'>l</a>", "text/html").links,
              (std::vector<std::string>{"/x?a=1&b=2"}));
    EXPECT_TRUE(PageReader::isShowable(""));
    EXPECT_TRUE(PageReader::isShowable("application/json"));
    EXPECT_FALSE(PageReader::isShowable("image/png"));
}

TEST(PageReaderTest, EachLinksTextIsFoundInTheText)
{
    struct Case {
        const char *html;
        const char *text;
        std::vector<std::pair<std::string, size_t>> spans; // the span's text, its link
    };
    const Case cases[] = {
        {"<p>订单 1</p><p><a href=/pay>确认付款</a></p><p><a href=/c> 取消 </a></p>", "订单 1\n确认付款\n取消",
         {{"确认付款", 0}, {"取消", 1}}},
        {"<p>Read <a href=a>the  terms</a> now</p>", "Read the terms now", {{"the terms", 0}}},
        {"<a name=top>x</a><a href=b>open", "xopen", {{"open", 0}}},
        {"<a href=x><p>one</p><p>two</p></a>", "one\ntwo", {{"one", 0}, {"two", 0}}},
        {"<a href=x></a>b<a href=y><a href=z>c</a>", "bc", {{"c", 2}}},
        {"<title><a href=t>in title</a></title>plain", "plain", {}},
    };
    for (const Case &c : cases) {
        const Page page = PageReader::read(c.html, "text/html");
        EXPECT_EQ(page.text, c.text) << c.html;
        std::vector<std::pair<std::string, size_t>> spans;
        for (const host::ui::LinkSpan &span : page.linkSpans)
            spans.emplace_back(page.text.substr(span.begin, span.end - span.begin), span.link);
        EXPECT_EQ(spans, c.spans) << c.html;
    }
}

TEST(PageReaderTest, ResolvesLinks)
{
    const std::string base = "http://h:1/dir/page?q=1#f";
    EXPECT_EQ(WebView::resolveUrl(base, "other"), "http://h:1/dir/other");
    EXPECT_EQ(WebView::resolveUrl(base, "/root"), "http://h:1/root");
    EXPECT_EQ(WebView::resolveUrl(base, "//x/y"), "http://x/y");
    EXPECT_EQ(WebView::resolveUrl(base, "https://z/"), "https://z/");
    EXPECT_EQ(WebView::resolveUrl(base, "?p=2"), "http://h:1/dir/page?p=2");
    EXPECT_EQ(WebView::resolveUrl("http://h", "a"), "http://h/a");
}

} // namespace
