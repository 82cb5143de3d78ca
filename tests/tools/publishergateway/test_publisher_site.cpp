// The publisher's web pages on the gateway's demo world over real HTTP, fetched as a browser would: the
// pages and what they reference, the H5 registration's form making an account that then signs in (or
// making none), the agreement's length, and the web cashier from its form to its result page.
#include "GatewayTest.h"

#include "PublisherDemo.h"
#include "tools/PageChecks.h"

#include "support/WebPage.h"

#include "dispatch/MainQueue.h"
#include "http/HttpRequest.h"
#include "ui/WebView.h"

#include <json/json.h>

using namespace publishergateway;

namespace {

class PublisherSiteTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gateway.start()); }

    std::string url(const std::string& path) const { return gateway.baseUrl() + path; }
    httplib::Client client() const
    {
        httplib::Client c(gateway.baseUrl());
        c.set_read_timeout(10, 0);
        return c;
    }
    // A signed POST of the demo app, as the SDK sends it: (status, answer).
    std::pair<int, Json::Value> call(const std::string& path, const Json::Value& body)
    {
        const std::string text = compactJson(body);
        auto res = client().Post(path, sdkHeaders(text, kAppKey, kAppSecret), text, "application/json; charset=utf-8");
        EXPECT_TRUE(res) << path;
        return res ? std::make_pair(res->status, parsedJson(res->body)) : std::make_pair(0, Json::Value());
    }
    int signIn(const std::string& name, const std::string& password)
    {
        Json::Value body(Json::objectValue);
        body["username"] = name;
        body["password"] = desEncryptHex(password);
        body["device_id"] = "D1";
        return call("/gateway/vesk/user/login.json", body).first;
    }
    // The registration page's form sent as a browser sends it (form-encoded, UTF-8).
    httplib::Result registerByForm(const httplib::Params& fields) { return client().Post("/zc", fields); }

    // What a browser shows of `html` read from `pageUrl`: its title and its text, as the page's scripts leave
    // them. The page's own actions (ios://) go nowhere.
    struct Shown {
        std::string title, text;
    };
    Shown shownPage(const std::string& html, const std::string& pageUrl)
    {
        host::MainQueue::shared().bindToCurrentThread();
        const std::shared_ptr<host::ui::WebView> view = host::ui::WebView::create(host::ui::Rect{0, 0, 320, 480});
        view->setShouldStartLoadHandler(
            [](const std::string& address, host::ui::WebView::NavigationType) { return address.rfind("ios:", 0) != 0; });
        view->loadHTMLString(html, pageUrl);
        EXPECT_TRUE(testsupport::waitForLoad(*view)) << pageUrl;
        return Shown{view->stringByEvaluatingJavaScript("document.title"),
                     view->stringByEvaluatingJavaScript("document.body.innerText")};
    }

    PublisherGateway gateway;
    PublisherDemo world{gateway};
};

TEST_F(PublisherSiteTest, PagesAreServedWithTheirTypesAndWhatTheyReference)
{
    const struct {
        const char* path;
        const char* title;
    } pages[] = {
        {"/", "诺凡游戏"},
        {"/zc", "注册"},
        {"/zc?kind=tel", "注册"},
        {"/member/inc/useragreement.html", "诺凡用户协议"},
        {"/pages/actions.html", "诺凡账号服务"},
        {"/pay/cancel", "收银台"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.path);
        const httplib::Result got = pagechecks::fetch(url(page.path));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, 200);
        EXPECT_EQ(got->get_header_value("Content-Type"), "text/html; charset=utf-8");
        EXPECT_EQ(shownPage(got->body, url(page.path)).title, page.title);
        // Each has the site's style sheet, served as one.
        EXPECT_EQ(pagechecks::attributeValues(got->body, "href", "link").size(), 1u);
        pagechecks::expectReferencesServed(url(page.path), got->body);
    }
    // The portal's home leads to the registration page and to the agreement.
    EXPECT_EQ(pagechecks::attributeValues(pagechecks::fetch(url("/"))->body, "href", "a"),
              (std::vector<std::string>{"zc", "member/inc/useragreement.html"}));

    // Longer than three screens of 320 x 480 points: at the style sheet's 15 px in a column of 288 px a
    // line holds 19 characters, and a screen 20 lines of 24 px.
    const std::string agreementUrl = url("/member/inc/useragreement.html");
    const Shown agreement = shownPage(pagechecks::fetch(agreementUrl)->body, agreementUrl);
    size_t characters = 0;
    for (unsigned char c : agreement.text)
        characters += (c & 0xc0) != 0x80;
    EXPECT_GT(characters, 3u * 19u * 20u);
}

TEST_F(PublisherSiteTest, TheRegistrationFormMakesAnAccountThatSignsIn)
{
    const httplib::Result form = pagechecks::fetch(url("/zc"));
    ASSERT_TRUE(form);
    using Texts = std::vector<std::string>;
    EXPECT_EQ(pagechecks::attributeValues(form->body, "action", "form"), Texts{url("/zc")});
    EXPECT_EQ(pagechecks::attributeValues(form->body, "method", "form"), Texts{"post"});
    EXPECT_EQ(pagechecks::attributeValues(form->body, "name", "input"),
              (Texts{"kind", "username", "password", "confirm"}));
    // The SDK's actions: the phone and mail registration and the agreement, their addresses escaped whole;
    // the indicator as the form goes.
    EXPECT_EQ(pagechecks::attributeValues(form->body, "href", "a"),
              (Texts{"ios://gotoTelRegist?url=" + host::formEscape(url("/zc?kind=tel")),
                     "ios://gotoMailRegist?url=" + host::formEscape(url("/zc?kind=mail")),
                     "ios://gotoVeskProtocol?url=" + host::formEscape(url("/member/inc/useragreement.html"))}));
    EXPECT_NE(form->body.find("location.href = 'ios://startRegister';"), std::string::npos);
    EXPECT_NE(pagechecks::fetch(url("/zc?kind=tel"))->body.find("<input type=\"tel\" name=\"username\""),
              std::string::npos);

    // The name as typed, byte for byte: Chinese, and the characters forms and pages escape.
    const struct {
        std::string name, shown;
    } names[] = {
        {"玩家小明", "玩家小明"},
        {"ann+o'neil&co<1>", "ann+o&#39;neil&amp;co&lt;1&gt;"},
        {"用户%20=x;y\"", "用户%20=x;y&quot;"},
    };
    for (const auto& [name, shown] : names) {
        SCOPED_TRACE(name);
        const httplib::Result made =
            registerByForm({{"kind", ""}, {"username", name}, {"password", "pa ss&1"}, {"confirm", "pa ss&1"}});
        ASSERT_TRUE(made);
        EXPECT_EQ(made->status, 200);
        EXPECT_EQ(shownPage(made->body, url("/zc")).title, "注册成功");
        EXPECT_NE(made->body.find("账号 " + shown + " 已注册"), std::string::npos) << made->body;
        EXPECT_NE(made->body.find("location.href = 'ios://registerSuccess';"), std::string::npos);
        EXPECT_EQ(pagechecks::attributeValues(made->body, "href", "a"), Texts{"ios://registerSuccess"});
        ASSERT_TRUE(world.accounts().account(name));
        EXPECT_EQ(signIn(name, "pa ss&1"), 200);
        EXPECT_EQ(signIn(name, "pa ss&2"), 400);
    }
}

TEST_F(PublisherSiteTest, ARefusedRegistrationShowsTheFormAgainAndMakesNothing)
{
    const struct {
        httplib::Params fields;
        const char* says;
        int code;
    } refused[] = {
        {{{"username", "vantor01"}, {"password", "other1"}, {"confirm", "other1"}}, "该用户名已被注册",
         GatewayAccounts::kNameTaken},
        {{{"username", "abc"}, {"password", "secret"}, {"confirm", "secret"}}, "用户名须为",
         GatewayAccounts::kBadName},
        {{{"username", "ann lee"}, {"password", "secret"}, {"confirm", "secret"}}, "用户名须为",
         GatewayAccounts::kBadName},
        {{{"username", "annalee"}, {"password", "abc"}, {"confirm", "abc"}}, "密码须为", GatewayAccounts::kBadPassword},
        {{{"username", "annalee"}, {"password", "secret"}, {"confirm", "secreT"}}, "两次输入的密码不一致",
         GatewayAccounts::kBadPassword},
        {{{"username", "annalee"}}, "密码须为", GatewayAccounts::kBadPassword},
        {{{"kind", "mail"}, {"password", "secret"}, {"confirm", "secret"}}, "请输入用户名",
         GatewayAccounts::kUnreadable},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.says);
        const httplib::Result again = registerByForm(r.fields);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 200);
        EXPECT_NE(again->body.find("<p id=\"problem\" class=\"error\">" + std::string(r.says)), std::string::npos)
            << again->body;
        EXPECT_NE(again->body.find("location.href = 'ios://registerError?errorCode=" + std::to_string(r.code) + "';"),
                  std::string::npos);
        EXPECT_EQ(pagechecks::attributeValues(again->body, "action", "form"), std::vector<std::string>{url("/zc")});
        const auto name = r.fields.find("username");
        if (name != r.fields.end()) {
            EXPECT_EQ(pagechecks::attributeValues(again->body, "value", "input")[1], name->second) << "the name kept";
            if (name->second != "vantor01") {
                EXPECT_FALSE(world.accounts().account(name->second));
            }
        }
    }
    // The mail form stays the mail form.
    EXPECT_NE(registerByForm(refused[6].fields)->body.find("<input type=\"email\""), std::string::npos);
    // The demo account keeps its password; a form the gateway cannot read is refused before it.
    EXPECT_EQ(signIn("vantor01", kDemoPassword), 200);
    const httplib::Result unreadable =
        client().Post("/zc", "username=%zz&password=secret&confirm=secret", "application/x-www-form-urlencoded");
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->status, 400);
}

TEST_F(PublisherSiteTest, TheCashiersFormPaysOnceAndItsResultPageCreditsNothing)
{
    Json::Value order(Json::objectValue);
    order["user_id"] = "u7";
    order["goods_id"] = "g60";
    order["goods_register_id"] = "org.vantor.sample.gems60";
    order["goods_price"] = "6.00";
    const std::string id = call("/gateway/vesk/order/serverCreate.json", order).second["order_id"].asString();
    ASSERT_FALSE(id.empty());
    const std::string query = "WIDout_trade_no=" + id + "&WIDsubject=60%E9%92%BB%E7%9F%B3&WIDtotal_fee=6.00";
    const std::string signedQuery = "WIDout_trade_no=" + id + "&WIDsubject=60钻石&WIDtotal_fee=6.00";
    auto headers = sdkHeaders(signedQuery, kAppKey, kAppSecret);
    headers.emplace("Content-Type", "application/json;encoding=utf-8");
    httplib::Client signedClient = client();
    signedClient.set_url_encode(false);
    const httplib::Result cashier = signedClient.Get("/pay/alipayapi.jsp?" + query, headers);
    ASSERT_TRUE(cashier);
    ASSERT_EQ(cashier->status, 200) << cashier->body;

    // What a browser sends for a page's one form: its fields to its action, an absolute address on the gateway.
    const auto submit = [&](const std::string &page) {
        const std::vector<std::string> action = pagechecks::attributeValues(page, "action", "form");
        const std::vector<std::string> names = pagechecks::attributeValues(page, "name", "input");
        const std::vector<std::string> values = pagechecks::attributeValues(page, "value", "input");
        EXPECT_EQ(action.size(), 1u) << page;
        EXPECT_EQ(names.size(), values.size()) << page;
        httplib::Params fields;
        for (size_t i = 0; i < std::min(names.size(), values.size()); ++i)
            fields.emplace(names[i], values[i]);
        const std::string target = action.empty() ? std::string() : action[0];
        EXPECT_EQ(target.rfind(gateway.baseUrl() + "/", 0), 0u) << target;
        return client().Post(target.rfind(gateway.baseUrl(), 0) == 0 ? target.substr(gateway.baseUrl().size()) : "/",
                             fields);
    };
    // The page's script posts its form: the company's page asks for the payer's 确认付款 and pays nothing yet.
    const httplib::Result confirmation = submit(cashier->body);
    ASSERT_TRUE(confirmation);
    ASSERT_EQ(confirmation->status, 200);
    EXPECT_NE(confirmation->body.find("确认付款"), std::string::npos) << confirmation->body;
    EXPECT_EQ(world.book().order(id)->status, BookOrder::Unpaid);
    // Its form confirmed, twice (the result reloaded and the form sent again).
    for (int post = 0; post < 2; ++post) {
        const httplib::Result paid = submit(confirmation->body);
        ASSERT_TRUE(paid);
        ASSERT_EQ(paid->status, 303);
        const std::string completion = paid->get_header_value("Location");
        EXPECT_EQ(completion, url(kCompletionPath) + "?out_trade_no=" + id);
        // The result page, as the browser shows it after the company; reloaded, it says the same.
        const httplib::Result result = pagechecks::fetch(completion);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_NE(result->body.find("支付成功"), std::string::npos) << result->body;
        EXPECT_NE(result->body.find("60钻石 6.00 元"), std::string::npos) << result->body;
    }
    EXPECT_EQ(world.book().order(id)->status, BookOrder::Paid);
    for (int verification = 0; verification < 2; ++verification)
        EXPECT_EQ(call("/gateway/vesk/order/verify.json",
                       parsedJson(cashierVerification("u7", id, "6.00", "org.vantor.sample.gems60")))
                      .first,
                  200);
    EXPECT_NE(pagechecks::fetch(url(kCompletionPath) + "?out_trade_no=" + id)->body.find("支付成功"), std::string::npos);
    EXPECT_EQ(world.book().order(id)->credits, 1);

    // The result page of an order nobody paid, or of none.
    const std::string unpaid = call("/gateway/vesk/order/serverCreate.json", order).second["order_id"].asString();
    EXPECT_NE(pagechecks::fetch(url(kCompletionPath) + "?out_trade_no=" + unpaid)->body.find("订单尚未支付"),
              std::string::npos);
    EXPECT_EQ(pagechecks::fetch(url(kCompletionPath) + "?out_trade_no=VK404")->status, 404);
}

} // namespace
