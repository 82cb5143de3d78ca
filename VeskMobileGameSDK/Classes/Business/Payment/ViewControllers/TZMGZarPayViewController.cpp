/*
 * Runs a web cashier by reading the addresses its page navigates to. viewDidLoad creates the web
 * view and then requests the cashier form, whose HTML is loaded when the answer arrives. From then
 * on each navigation goes through decideNavigation, which only classifies the address, while
 * webViewShouldStartLoadWithRequest carries out the outcome and tells the web view whether to go
 * on. The goods record and the web view are held weakly, so both are looked up anew at each use
 * and may be gone.
 */
#include "Business/Payment/ViewControllers/TZMGZarPayViewController.h"

#include "Business/Payment/Models/TZMGAlipayParamsModel.h"
#include "Business/Payment/Models/TZMGVerifyParamsModel.h"
#include "Business/Payment/Services/TZMGOrderVerifyManager.h"
#include "Business/Payment/Services/PaidOrderJournal.h"
#include "Business/Payment/Services/TZMGPendingPaymentJournal.h"
#include "Business/Payment/Services/TZMGZarPayService.h"
#include "Business/Payment/ViewControllers/PaymentScreenFacts.h"
#include "Business/Payment/ViewControllers/TZMGAllthirdPayStatesViewController.h"
#include "Common/TZMGResources.h"
#include "Common/TZMGScalarText.h"
#include "Common/TZMGUserDefaultConfig.h"
#include "Common/ToastUtils.h"
#include "Core/TZMGGameInfo.h"

#include "dispatch/MainQueue.h"
#include "log/LogLevel.h"
#include "ui/NavigationController.h"

using host::ui::Rect;
using host::ui::View;
using namespace vesk::payment;

namespace {

// `needle` occurs in `url`. An empty configured text would match every address, so it matches none.
bool contains(const std::string &url, const std::string &needle)
{
    return !needle.empty() && url.find(needle) != std::string::npos;
}

// `needle` occurs in `url` starting before its query: an address that only carries it as a parameter
// (a return address, say) is not it.
bool containsBeforeQuery(const std::string &url, const std::string &needle)
{
    if (needle.empty())
        return false;
    const size_t at = url.find(needle);
    return at != std::string::npos && at < url.find('?');
}

} // namespace

std::shared_ptr<TZMGZarPayViewController> TZMGZarPayViewController::create()
{
    return std::shared_ptr<TZMGZarPayViewController>(new TZMGZarPayViewController());
}

std::string TZMGZarPayViewController::configuredText(const char *key, const char *fallback)
{
    const Json::Value value = TZMGUserDefaultConfig::getValueForKey(key, Json::Value(fallback));
    // A stored value of another JSON type, such as a number, also gives the fallback, so callers
    // always get a string.
    return value.isString() ? value.asString() : std::string(fallback);
}

vesk::Text TZMGZarPayViewController::getAwid(TZNavigatorURL &url)
{
    // The query can be null, which is treated like one without an awid. An awid that is present
    // but empty is returned as an empty text, not as nil.
    const std::shared_ptr<const TZNavigatorURL::Query> query = url.queryDict();
    if (!query)
        return std::nullopt;
    const auto found = query->find("awid");
    if (found == query->end())
        return std::nullopt;
    return found->second;
}

std::string TZMGZarPayViewController::jsonStringFromDictionary(const Json::Value &dictionary)
{
    return TZMGOrderVerifyManager::jsonStringFromDictionary(dictionary);
}

// The first matching rule wins. The login rule searches the whole address, query included, and
// comes before the completion rule, so for types 2 and 3 an address that fits both leads to the
// card entry. Configuration is read anew on each call, so a changed value applies from the next
// navigation.
TZMGZarPayViewController::NavigationDecision TZMGZarPayViewController::decideNavigation(const std::string &url,
                                                                                        int zarPaymentType)
{
    NavigationDecision decision;
    const std::string cancel = configuredText(kCancelKey, kDefaultCancelMarker);
    // The "/" form is the page's own and not configurable; it is built on the default marker.
    if (url == std::string(kDefaultCancelMarker) + "/") {
        decision.outcome = NavigationOutcome::BackToRoot;
        return decision;
    }
    // Only the two card types have an entry to go to; any other type loads the login page as it is.
    if ((zarPaymentType == 2 || zarPaymentType == 3) &&
        (contains(url, configuredText(kConfirmLoginKey, kDefaultConfirmLoginUrl)) ||
         contains(url, configuredText(kLoginKey, kDefaultLoginUrl)))) {
        decision.outcome = NavigationOutcome::CardEntry;
        // Type 2 takes the credit card entry and type 3 the saving card one. The default entries
        // end in "awid=", so the value is simply appended: an awid of "abc" gives "...&awid=abc".
        // A configured entry has to end the same way.
        decision.cardUrl = zarPaymentType == 2 ? configuredText(kCreditCardKey, kDefaultCreditCardUrl)
                                               : configuredText(kSavingCardKey, kDefaultSavingCardUrl);
        // A login page without an awid leads to the entry without one, where the player signs in.
        if (std::shared_ptr<TZNavigatorURL> parsed = TZNavigatorURL::URLWithString(url))
            decision.cardUrl += getAwid(*parsed).value_or(std::string());
        return decision;
    }
    if (containsBeforeQuery(url, configuredText(kCompletionKey, kDefaultCompletionUrl))) {
        decision.outcome = NavigationOutcome::Paid;
        return decision;
    }
    // The whole address must be equal; one that merely starts with the marker is loaded as an
    // ordinary page.
    if (url == cancel) {
        decision.outcome = NavigationOutcome::Cancelled;
        return decision;
    }
    return decision;
}

void TZMGZarPayViewController::viewDidLoad()
{
    TZMGBaseViewController::viewDidLoad();
    setNavigationBarItem(addLeftBarItemWithTitle("返回", vesk::imageNamedFromTZMGBundle("back_.png"), shared_from_this(),
                                                 [](const vesk::Object &target, const vesk::Object &) {
                                                     static_cast<TZMGZarPayViewController *>(target.get())->toBack();
                                                 }),
                         0);
    // The web view has to exist before the request is made, since the answer is loaded into it.
    initWebView();
    requestAlipayData();
}

void TZMGZarPayViewController::initWebView()
{
    auto webView = TZBaseWebView::initWithFrame(Rect());
    webView->setBackgroundColor(host::ui::Color::white());
    webView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    view()->addSubview(webView);
    // Only a weak pointer is kept, as the view tree owns the web view once it is added. The local
    // pointer keeps it alive through this setup.
    m_webView = webView;
    // shared_from_this() yields a view controller, and TZWebViewDelegate is a separate base class,
    // so the cast across needs a run-time check.
    webView->setDelegate(std::dynamic_pointer_cast<TZWebViewDelegate>(shared_from_this()));
}

void TZMGZarPayViewController::requestAlipayData()
{
    const std::shared_ptr<TZMGGoodsInfoModel> goods = goodsInfo();
    TZMGAlipayParamsModel params;
    // Without a goods record the three order fields stay unset, but the request is still sent.
    if (goods) {
        params.setText("WIDout_trade_no", vesk::scalarText(goods->order_id()));
        params.setText("WIDsubject", vesk::scalarText(goods->goods_name()));
        params.setText("WIDtotal_fee", vesk::scalarText(goods->goods_price()));
    }
    ToastUtils::showLoadingAnimationForView(appWindow());
    // The request may outlast the screen, and a weak pointer lets the player leave without the
    // pending answer keeping it alive.
    std::weak_ptr<host::ui::ViewController> weak = weak_from_this();
    TZMGZarPayService::clientInstance()->requestZarPayWithParams(
        params, [weak](const TZMGZarPayResult &result, const std::optional<TZMGTransportError> &) {
            // Comes before any look at the screen: the loading animation sits on the app window
            // and would stay there if the screen had gone. For the same reason an error toast can
            // still appear after the player has left.
            ToastUtils::hideAllLoadingAnimationForView(appWindow());
            if (result.error) {
                ToastUtils::showToastViewWithMessage(vesk::scalarText(result.error->client_message()).value_or(""),
                                                     appWindow(), kToastSeconds);
                return;
            }
            auto self = std::static_pointer_cast<TZMGZarPayViewController>(weak.lock());
            // Both the screen and its web view may have gone by now; the HTML is then dropped.
            if (auto webView = self ? self->webView() : nullptr)
                webView->loadHTMLString(result.html.value_or(std::string()));
        });
}

void TZMGZarPayViewController::toBack()
{
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->popToRootViewController(true);
}

void TZMGZarPayViewController::viewWillLayoutSubviews()
{
    TZMGBaseViewController::viewWillLayoutSubviews();
    std::shared_ptr<TZBaseWebView> webView = m_webView.lock();
    // Layout can run while there is no web view, before initWebView or after the view has been
    // released.
    if (!webView)
        return;
    webView->setFrame(cashierWebViewFrame());
}

// Side effects happen here, before the answer is returned. BackToRoot, CardEntry and Paid refuse
// the load because the app takes over, while Cancelled pushes the failure screen and still lets
// the page load.
std::optional<bool> TZMGZarPayViewController::webViewShouldStartLoadWithRequest(TZBaseWebView &, const std::string &url,
                                                                               host::ui::WebView::NavigationType)
{
    const NavigationDecision decision = decideNavigation(url, m_zarPaymentType);
    switch (decision.outcome) {
    case NavigationOutcome::BackToRoot:
        toBack();
        break;
    case NavigationOutcome::CardEntry: {
        // Loaded once this decision has returned, so the web view is not started again from inside
        // its own question.
        std::weak_ptr<TZBaseWebView> weakView = m_webView;
        // The decision is a local that ends with this call, so the queued task needs its own copy
        // of the address.
        const std::string cardUrl = decision.cardUrl;
        host::MainQueue::shared().post([weakView, cardUrl] {
            if (auto webView = weakView.lock())
                webView->loadRequest(cardUrl);
        });
        break;
    }
    case NavigationOutcome::Paid:
        host::debugLog("%s(%d): 支付完成，开始校验", __func__, __LINE__);
        // Journaled before the push, because pushResult does nothing without a navigation
        // controller and the paid order must be kept even then.
        journalPaidOrder();
        pushResult(TZMGAllthirdPayStatesViewController::kPaidFlag, "已付款", std::nullopt);
        break;
    case NavigationOutcome::Cancelled:
        host::debugLog("%s(%d): 用户取消", __func__, __LINE__);
        // The flag "0" comes with a failure text here; the paid case passes none.
        pushResult("0", "充值失败", std::string("充值未成功，请返回游戏重新购买"));
        break;
    case NavigationOutcome::Load:
        break;
    }
    return decision.allowsLoad();
}

// The call inside needs its vesk:: prefix: the plain name would find this member, which takes no
// argument.
void TZMGZarPayViewController::journalPaidOrder() const
{
    // The payment delegate hears of the order from its verification, once; until then the journal
    // keeps it, so a paid order survives the player never pressing "返回游戏".
    vesk::journalPaidOrder(goodsInfo());
}

void TZMGZarPayViewController::pushResult(const char *flag, const char *status, const vesk::Text &failure)
{
    host::ui::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    // The result screen gets its goods, flag and texts before it is pushed, so they are in place
    // when its view is first built.
    auto result = TZMGAllthirdPayStatesViewController::create();
    result->setGoodsInfo(goodsInfo());
    result->setSecssedFlag(std::string(flag));
    result->setStatesLabel(std::string(status));
    result->setFalierLabelText(failure);
    navigation->pushViewController(result, true);
}

void TZMGZarPayViewController::webViewDidStartLoad(TZBaseWebView &)
{
    // Each page load puts the animation on the app window, so both endings, finished and failed,
    // have to take it down again.
    ToastUtils::showLoadingAnimationForView(appWindow());
}

void TZMGZarPayViewController::webViewDidFinishLoad(TZBaseWebView &)
{
    ToastUtils::hideAllLoadingAnimationForView(appWindow());
}

// The error text is not shown; the page stays open and the player can still go back.
void TZMGZarPayViewController::webViewDidFailLoadWithError(TZBaseWebView &, const std::string &)
{
    ToastUtils::hideAllLoadingAnimationForView(appWindow());
}
