/*
 * Opens the cashier in one of two ways, both filling their fields through buildModel. initWebView
 * puts the fields in the query of a page address and loads it directly, while requestTentPayURL
 * hands them to requestCashierAddress. Each call builds the model anew, so tentModel holds the
 * fields of the latest request.
 */
#include "Business/AllChannel/TZMGTencentPayViewController.h"

#include "Business/Payment/ViewControllers/PaymentScreenFacts.h"
#include "Common/TZMGScalarText.h"
#include "Common/ToastUtils.h"
#include "Core/TZMGBaseModel.h"

#include "net/NetworkState.h"
#include "ui/NavigationController.h"

std::string TZMGTencentPayViewController::probeHost;

namespace {

// The host part of an address such as "http://host:port/path".
std::string hostOf(const std::string &url)
{
    std::size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    const std::size_t end = url.find_first_of(":/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace

std::shared_ptr<TZMGTencentPayViewController> TZMGTencentPayViewController::create()
{
    return std::shared_ptr<TZMGTencentPayViewController>(new TZMGTencentPayViewController());
}

void TZMGTencentPayViewController::buildModel(const std::string &desc)
{
    tentModel = std::make_shared<TZMGTentModel>();
    // Without goods the order number is empty and the fee is "0". A price of 12.99 yuan gives
    // "1299".
    const std::shared_ptr<TZMGGoodsInfoModel> goods = goodsInfo();
    tentModel->setValue("sp_billno", goods ? vesk::scalarText(goods->order_id()).value_or("") : std::string());
    // Whole fen, exactly: the amount never passes through a float.
    tentModel->setValue("total_fee", std::to_string(goods ? goods->price().fen() : 0));
    tentModel->setValue("desc", desc);
}

void TZMGTencentPayViewController::initWebView()
{
    const std::string host = probeHost.empty() ? hostOf(gatewayBaseUrl()) : probeHost;
    // Checked before the base builds its web view, so a failed probe leaves the page without one
    // and nothing is loaded.
    if (!host::NetworkState::isHostReachable(host)) {
        ToastUtils::showToastViewWithMessage(TZMGBaseModel::kNetworkErrorMessage, vesk::payment::appWindow(), 2.0);
        return;
    }
    TZMGWebPayViewController::initWebView();
    const std::shared_ptr<TZMGGoodsInfoModel> goods = goodsInfo();
    // The name is encoded here because the query below is joined as plain text, where a raw "&" in
    // it would begin a new field.
    buildModel(UrlValueEncode(goods ? vesk::scalarText(goods->goods_name()).value_or("") : std::string()));
    // Order number and fee go in as they are: digits only.
    const std::string query = "sp_billno=" + tentModel->value("sp_billno").asString() +
                              "&total_fee=" + tentModel->value("total_fee").asString() +
                              "&desc=" + tentModel->value("desc").asString();
    // kRequestPath has no leading slash, so the separator is added here and the base address is
    // expected to end without one.
    webView()->loadRequest(gatewayBaseUrl() + "/" + kRequestPath + "?" + query);
}

void TZMGTencentPayViewController::requestTentPayURL()
{
    buildModel("noName");
    // The page may be gone when the request fails; the toast then still shows and the navigation
    // step is skipped.
    std::weak_ptr<host::ui::ViewController> weak = weak_from_this();
    requestCashierAddress(kRequestPath, *tentModel, [weak] {
        ToastUtils::showToastViewWithMessage("网络请求失败,请重试!", vesk::payment::appWindow(), 2.0);
        // Popped only while this page is on top, since otherwise the pop would remove some other
        // screen.
        if (auto page = weak.lock())
            if (host::ui::NavigationController *navigation = page->navigationController())
                if (navigation->topViewController() == page.get())
                    navigation->popViewController(true);
    });
}
