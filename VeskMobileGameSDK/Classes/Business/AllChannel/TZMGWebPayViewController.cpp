/*
 * Drives a web payment page from building its web view to the paid result. viewDidLoad installs
 * the back item and the web view, and requestCashierAddress fills that view with the address the
 * gateway answers. Each load about to start goes through webViewShouldStartLoad, which lets it run
 * or, on the confirm address, cancels it and hands over to paidReturn. The web view is held only
 * weakly here, so layout and the gateway's answer both check that it still exists before using it.
 */
#include "Business/AllChannel/TZMGWebPayViewController.h"

#include "Business/AllChannel/ChannelScreens.h"
#include "Business/Payment/Services/PaidOrderJournal.h"
#include "Business/Payment/Services/TZMGOrderVerifyManager.h"
#include "Business/Payment/ViewControllers/PaymentScreenFacts.h"
#include "Common/TZMGResources.h"
#include "Common/TZMGUserDefaultConfig.h"
#include "Common/ToastUtils.h"
#include "Core/TZMGBaseService.h"
#include "Core/TZMGDebugGloble.h"

#include "http/HttpClient.h"
#include "http/HttpRequest.h"
#include "ui/NavigationController.h"

void TZMGWebPayViewController::viewDidLoad()
{
    TZMGBaseViewController::viewDidLoad();
    // The target handed to the callback is the page given here through shared_from_this(), which
    // is what makes the static cast below valid.
    setNavigationBarItem(addLeftBarItemWithTitle("返回", vesk::imageNamedFromTZMGBundle("back_.png"), shared_from_this(),
                                                 [](const vesk::Object &target, const vesk::Object &) {
                                                     static_cast<TZMGWebPayViewController *>(target.get())->toBack();
                                                 }),
                         0);
    initWebView();
}

void TZMGWebPayViewController::viewWillLayoutSubviews()
{
    TZMGBaseViewController::viewWillLayoutSubviews();
    // Layout may run while there is no web view. When there is one, the cashier frame set here
    // replaces the full-bounds frame from initWebView.
    if (std::shared_ptr<host::ui::WebView> web = webView())
        web->setFrame(vesk::payment::cashierWebViewFrame());
}

void TZMGWebPayViewController::initWebView()
{
    const host::ui::Rect bounds = view()->frame();
    std::shared_ptr<host::ui::WebView> web = host::ui::WebView::create(host::ui::Rect{0, 0, bounds.width, bounds.height});
    web->setBackgroundColor(host::ui::Color::white());
    web->setAutoresizingMask(host::ui::View::kFlexibleWidth | host::ui::View::kFlexibleHeight);
    // The page owns its view, the view owns the web view and the web view owns these handlers, so
    // a strong capture would close a cycle and keep the page alive for good.
    std::weak_ptr<host::ui::ViewController> weak = weak_from_this();
    const auto self = [weak] { return std::static_pointer_cast<TZMGWebPayViewController>(weak.lock()); };
    web->setShouldStartLoadHandler([self](const std::string &url, host::ui::WebView::NavigationType) {
        auto page = self();
        // Once the page is gone nobody can handle a paid return, so the load simply goes on.
        return page ? page->webViewShouldStartLoad(url) : true;
    });
    web->setDidStartLoadHandler([](host::ui::WebView &) { ToastUtils::showLoadingAnimationForView(vesk::payment::appWindow()); });
    // Shared by the finish and fail handlers, so a failed load does not leave the indicator
    // turning on the window.
    const auto hide = [] { ToastUtils::hideAllLoadingAnimationForView(vesk::payment::appWindow()); };
    web->setDidFinishLoadHandler([hide](host::ui::WebView &) { hide(); });
    web->setDidFailLoadHandler([hide](host::ui::WebView &, const std::string &) { hide(); });
    view()->addSubview(web);
    // Only a weak reference is kept. The local pointer holds the web view until addSubview has
    // given it an owner; without that it would be destroyed on return.
    m_webView = web;
}

bool TZMGWebPayViewController::isPaidReturn(const std::string &url, const std::string &confirm, bool prefix)
{
    // Needed for the prefix case: every address starts with the empty text, so without this check
    // the first load would count as paid.
    if (confirm.empty())
        return false;
    // With confirm "x/ok", the address "x/ok?id=7" matches by prefix but not exactly. An address
    // shorter than confirm compares unequal.
    return prefix ? url.compare(0, confirm.size(), confirm) == 0 : url == confirm;
}

bool TZMGWebPayViewController::webViewShouldStartLoad(const std::string &url)
{
    // The fallback joins base and default path with no slash between them, unlike
    // requestCashierAddress, so the default path has to bring its own.
    const Json::Value configured =
        TZMGUserDefaultConfig::getValueForKey(confirmKey(), Json::Value(gatewayBaseUrl() + confirmDefaultPath()));
    // A configured value that is not text becomes "", which isPaidReturn refuses, so each load
    // then goes through.
    const std::string confirm = configured.isString() ? configured.asString() : std::string();
    if (!isPaidReturn(url, confirm, matchesByPrefix()))
        return true;
    paidReturn();
    return false;
}

void TZMGWebPayViewController::paidReturn()
{
    // The game is told once, by the verification the result screen starts; the journal keeps the order
    // until then.
    vesk::journalPaidOrder(goodsInfo());
    host::ui::NavigationController *navigation = navigationController();
    std::shared_ptr<host::ui::ViewController> result = vesk::makePaidResultScreen(goodsInfo());
    // Without a navigation stack or a result screen nothing is pushed, but the order is already in
    // the journal by then.
    if (navigation && result)
        navigation->pushViewController(result, true);
}

void TZMGWebPayViewController::toBack()
{
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->popToRootViewController(true);
}

std::string TZMGWebPayViewController::UrlValueEncode(const std::string &text)
{
    return host::percentEscape(text, "-._~");
}

std::string TZMGWebPayViewController::jsonStringFromDictionary(const Json::Value &dictionary)
{
    return TZMGOrderVerifyManager::jsonStringFromDictionary(dictionary);
}

std::string TZMGWebPayViewController::gatewayBaseUrl()
{
    return TZMGDebugGloble::sharedInstance()->baseUrl.value_or(std::string());
}

std::optional<std::string> TZMGWebPayViewController::targetUrlOfReply(const std::string &body)
{
    const std::optional<Json::Value> answer = TZMGBaseService::parseAnswer(body);
    // The object check comes before the lookup because JsonCpp does not allow a name lookup on an
    // array or scalar. A missing key reads as null and fails the text check below.
    if (!answer || !answer->isObject())
        return std::nullopt;
    const Json::Value &target = (*answer)["targetUrl"];
    if (!target.isString())
        return std::nullopt;
    return target.asString();
}

void TZMGWebPayViewController::requestCashierAddress(const std::string &path, const TZMGBaseModel &model,
                                                     std::function<void()> failed)
{
    ToastUtils::showLoadingAnimationForView(vesk::payment::appWindow());
    host::HttpRequest request;
    request.method = "POST";
    request.url = gatewayBaseUrl() + "/" + path;
    request.timeout = TZMGBaseService::kTimeoutSeconds;
    std::vector<std::pair<std::string, std::string>> fields;
    const Json::Value dictionary = model.toDictionary();
    // Only text fields are sent; a null or numeric field is left out of the form without notice.
    for (const std::string &name : dictionary.getMemberNames())
        if (dictionary[name].isString())
            fields.emplace_back(name, dictionary[name].asString());
    request.setFormBody(fields);
    // Weak, so that a pending request does not keep a closed page alive. The indicator is still
    // hidden and `failed` still runs when the page has gone, so `failed` must not rely on the page
    // existing.
    std::weak_ptr<host::ui::ViewController> weak = weak_from_this();
    host::HttpClient::shared().sendAsync(std::move(request), [weak, failed](const host::HttpResponse &response) {
        ToastUtils::hideAllLoadingAnimationForView(vesk::payment::appWindow());
        // Both conditions count: a transport error fails whatever the status, and so does a status
        // outside 200 to 299, such as 302 or 500.
        const bool answered = response.error == host::HttpError::None && response.status >= 200 && response.status < 300;
        if (!answered) {
            if (failed)
                failed();
            return;
        }
        auto page = std::static_pointer_cast<TZMGWebPayViewController>(weak.lock());
        const std::optional<std::string> target = targetUrlOfReply(response.body);
        // An answer without a cashier address leaves the page empty.
        if (page && target)
            if (std::shared_ptr<host::ui::WebView> web = page->webView())
                web->loadRequest(*target);
    });
}
