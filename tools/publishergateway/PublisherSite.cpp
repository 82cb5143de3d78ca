/*
 * Builds the HTML of a small web site in memory and answers from it through handlers installed on
 * the gateway. A request runs its handler, which makes a body and usually passes it to page() for
 * the shared frame; the agreement's file goes out as it is. Registration is one loop: the GET
 * shows the form, the POST either registers the account or shows the same form again with the
 * reason. It is the one path that changes state, in the accounts, while the payment result just
 * reads the order book. The site keeps nothing between requests, so what the next page needs
 * travels in the query or the form.
 */
#include "PublisherSite.h"

#include "GatewayHelpers.h"
#include "GatewayHtml.h"
#include "PublisherGateway.h"

#include "http/HttpRequest.h"

namespace publishergateway {

namespace {

// Passed explicitly because GatewayReply::raw defaults to "text/plain", which a browser would show
// as source text.
const char *const kHtml = "text/html; charset=utf-8";

// What the registration page asks for as the name, by its kind.
struct FormKind
{
    const char *kind;
    const char *heading;
    const char *label;
    const char *inputType;
};
// The entry with the empty kind must stay third: formKind() falls back on index 2.
const FormKind kForms[] = {
    {"tel", "手机注册", "手机号码", "tel"},
    {"mail", "邮箱注册", "邮箱地址", "email"},
    {"", "账号注册", "用户名", "text"},
};

// Gives a reference into the static table. A missing kind arrives as "" and matches the third
// entry; an unknown one such as "fax" matches none and gets the same entry from the fallback.
const FormKind &formKind(const std::string &kind)
{
    for (const FormKind &form : kForms)
        if (kind == form.kind)
            return form;
    return kForms[2];
}

// An "ios://" action that takes an address, with `address` as its whole "url" value.
std::string actionWithAddress(const std::string &action, const std::string &address)
{
    // Escaping keeps an address's own query, such as "?kind=tel", inside the "url" value instead
    // of letting it mix with the action's query.
    return action + "?url=" + host::formEscape(address);
}

// Sent as the form is sent: the SDK's indicator first, the form a moment later, once the web view has
// had the action's address (a navigation begun at once would take its place).
const char kRegisterScript[] = R"(<script>
document.getElementById('register').addEventListener('submit', function (event) {
  var form = this;
  event.preventDefault();
  if (form.password.value !== form.confirm.value) {
    document.getElementById('problem').textContent = '两次输入的密码不一致';
    return;
  }
  location.href = 'ios://startRegister';
  setTimeout(function () { form.submit(); }, 200);
});
</script>
)";

} // namespace

// The handlers capture `this`, so the site must stay alive for as long as the gateway can call
// them. SignCheck::None is needed twice over: a browser sends no sign header, and only unsigned
// routes have their form bodies split into the fields that registration() reads.
PublisherSite::PublisherSite(PublisherGateway &gateway, GatewayAccounts &accounts, const GatewayOrderBook &book)
    : m_gateway(gateway)
    , m_accounts(accounts)
    , m_book(book)
{
    gateway.setHandler("GET", "/", [this](const GatewayRequest &) { return home(); }, SignCheck::None);
    gateway.setHandler(
        "GET", kRegistrationPath, [this](const GatewayRequest &r) { return registrationForm(r); }, SignCheck::None);
    gateway.setHandler(
        "POST", kRegistrationPath, [this](const GatewayRequest &r) { return registration(r); }, SignCheck::None);
    gateway.setHandler("GET", kAgreementPath, [this](const GatewayRequest &) { return agreement(); }, SignCheck::None);
    gateway.setHandler(
        "GET", kCompletionPath, [this](const GatewayRequest &r) { return paymentResult(r); }, SignCheck::None);
    gateway.setHandler("GET", kCancelPath, [this](const GatewayRequest &) { return cancelled(); }, SignCheck::None);
}

// `body` is taken as finished markup, so callers escape request values before putting them in. The
// base address is asked for per page, as the port is known only once the gateway has started,
// which may be after the site was built.
GatewayReply PublisherSite::page(int status, const std::string &title, const std::string &body) const
{
    return GatewayReply::raw(status, htmlPage(m_gateway.baseUrl() + "/pages/site.css", title, body), kHtml);
}

GatewayReply PublisherSite::home() const
{
    return page(200, "诺凡游戏",
                "<h1>诺凡游戏</h1>\n<p>一个账号，畅玩诺凡的每一款游戏。</p>\n"
                "<p><a href=\"zc\">注册账号</a></p>\n"
                "<p><a href=\"member/inc/useragreement.html\">诺凡用户协议</a></p>\n");
}

GatewayReply PublisherSite::registrationForm(const GatewayRequest &request) const
{
    return formPage(request.queryField("kind"), std::string(), GatewayAccounts::Refusal());
}

// Differing passwords are refused before the accounts are asked, so nothing is registered. A
// password that is absent or empty reads as "" either way and is handed on as nullopt, leaving
// that refusal to registerAccount().
GatewayReply PublisherSite::registration(const GatewayRequest &request)
{
    const std::string kind = request.formField("kind");
    const std::string name = request.formField("username");
    const std::string password = request.formField("password");
    GatewayAccounts::Refusal refusal;
    // The page checks the two passwords as well; a browser without scripts leaves it to here.
    if (password != request.formField("confirm"))
        refusal = {GatewayAccounts::kBadPassword, "两次输入的密码不一致", "the passwords differ"};
    else if (m_accounts.registerAccount(name, password.empty() ? std::nullopt : std::optional<std::string>(password),
                                        refusal))
        return page(200, "注册成功",
                    "<h1>注册成功</h1>\n<p>账号 " + htmlEscaped(name) + " 已注册，请返回登录。</p>\n"
                    "<p><a href=\"ios://registerSuccess\">完成</a></p>\n"
                    "<script>location.href = 'ios://registerSuccess';</script>\n");
    // Both kinds of refusal end here. The name is filled in again, but the passwords are not sent
    // back and must be retyped.
    return formPage(kind, name, refusal);
}

GatewayReply PublisherSite::formPage(const std::string &kind, const std::string &name,
                                     const GatewayAccounts::Refusal &refusal) const
{
    // From here on the table's own kind is written into the page, not the request's text, so an
    // unknown kind is not echoed.
    const FormKind &form = formKind(kind);
    const std::string base = m_gateway.baseUrl();
    const std::string formAddress = base + kRegistrationPath;
    // The "problem" paragraph is written even when there is no reason to show, since the script
    // puts its own message into it.
    std::string body = "<h1>" + std::string(form.heading) + "</h1>\n<p id=\"problem\" class=\"error\">" +
                       htmlEscaped(refusal.clientMessage) + "</p>\n";
    // The form posts to the address without a query, so the hidden field is what carries the kind
    // to registration() and back into a refused form.
    body += "<form id=\"register\" method=\"post\" action=\"" + htmlEscaped(formAddress) +
            "\" accept-charset=\"utf-8\">\n"
            "<input type=\"hidden\" name=\"kind\" value=\"" + std::string(form.kind) + "\">\n"
            "<p><label>" + form.label + " <input type=\"" + form.inputType + "\" name=\"username\" value=\"" +
            htmlEscaped(name) + "\" required></label></p>\n"
            "<p><label>密码 <input type=\"password\" name=\"password\" required></label></p>\n"
            "<p><label>确认密码 <input type=\"password\" name=\"confirm\" required></label></p>\n"
            "<p><button type=\"submit\">注册</button></p>\n</form>\n";
    // Two escapes in this order: the address for the action's query first, then the whole link for
    // the HTML attribute.
    body += "<p><a href=\"" + htmlEscaped(actionWithAddress("ios://gotoTelRegist", formAddress + "?kind=tel")) +
            "\">手机注册</a> <a href=\"" +
            htmlEscaped(actionWithAddress("ios://gotoMailRegist", formAddress + "?kind=mail")) + "\">邮箱注册</a></p>\n";
    body += "<p>注册即表示同意<a href=\"" +
            htmlEscaped(actionWithAddress("ios://gotoVeskProtocol", base + kAgreementPath)) + "\">诺凡用户协议</a></p>\n";
    // Must follow the form, which the script looks up as soon as it is parsed. Its later
    // form.submit() raises no second submit event, so the handler does not run again.
    body += kRegisterScript;
    if (refusal.code != 0)
        body += "<script>location.href = 'ios://registerError?errorCode=" + std::to_string(refusal.code) +
                "';</script>\n";
    return page(200, "注册", body);
}

GatewayReply PublisherSite::agreement() const
{
    const std::optional<std::string> text = m_gateway.pageFile("useragreement.html");
    if (!text)
        return page(404, "诺凡用户协议", "<p>协议暂时无法查看</p>\n");
    // Sent without page(), as the file is already a whole HTML document.
    return GatewayReply::raw(200, *text, kHtml);
}

GatewayReply PublisherSite::paymentResult(const GatewayRequest &request) const
{
    // Only shown: the order was paid by the company's page, and is credited by its verification.
    const std::optional<BookOrder> order = m_book.order(request.queryField("out_trade_no"));
    if (!order)
        return page(404, "支付结果", "<p>订单不存在</p>\n");
    std::string said;
    // Payment counts as done before it is credited, and an order still in process is shown as
    // unpaid. A status added later would fall to the default and be reported as closed.
    switch (order->status) {
    case BookOrder::Paid:
    case BookOrder::Credited: said = "支付成功，请返回游戏。"; break;
    case BookOrder::Unpaid:
    case BookOrder::Processing: said = "订单尚未支付"; break;
    default: said = "订单已关闭"; break;
    }
    return page(200, "支付结果",
                "<h1>支付结果</h1>\n<p>订单 " + htmlEscaped(order->orderId) + "</p>\n<p class=\"amount\">" +
                    htmlEscaped(order->goodsName.empty() ? std::string() : order->goodsName + " ") +
                    yuanText(order->priceFen) + " 元</p>\n<p>" + said + "</p>\n");
}

// Looks up no order and changes none: an order left at the cashier keeps the status it had.
GatewayReply PublisherSite::cancelled() const
{
    return page(200, "收银台", "<p>支付已取消</p>\n");
}

} // namespace publishergateway
