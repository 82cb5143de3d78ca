/*
 * Asks for the cashier address as soon as the page's view has loaded. The order's fields are
 * gathered in a model and handed to requestCashierAddress together with what to do on failure.
 */
#include "Business/AllChannel/TZMGMo9PayViewController.h"

#include "Business/Payment/ViewControllers/PaymentScreenFacts.h"
#include "Common/TZMGScalarText.h"
#include "Common/ToastUtils.h"
#include "Core/TZMGBaseModel.h"

namespace {

void setText(TZMGBaseModel &model, const char *name, const vesk::Text &value)
{
    // A nil value leaves the field unset instead of sending an empty text.
    if (value)
        model.setValue(name, *value);
}

} // namespace

std::shared_ptr<TZMGMo9PayViewController> TZMGMo9PayViewController::create()
{
    return std::shared_ptr<TZMGMo9PayViewController>(new TZMGMo9PayViewController());
}

void TZMGMo9PayViewController::viewDidLoad()
{
    TZMGWebPayViewController::viewDidLoad();
    requestMo9PayURL();
}

void TZMGMo9PayViewController::requestMo9PayURL()
{
    // A fresh model for each request, so nothing of an earlier order stays in it.
    mo9Model = std::make_shared<TZMGMo9PramaModel>();
    mo9Model->setValue("lc", "CN");
    mo9Model->setValue("currency", "CNY");
    // Without goods the request still goes out, with only lc and currency filled.
    if (const std::shared_ptr<TZMGGoodsInfoModel> goods = goodsInfo()) {
        // The price in yuan as the goods list gave it; the cashier reads the decimal text itself.
        setText(*mo9Model, "amount", vesk::scalarText(goods->goods_price()));
        setText(*mo9Model, "item_name", vesk::scalarText(goods->goods_name()));
        setText(*mo9Model, "invoice", vesk::scalarText(goods->order_id()));
    }
    requestCashierAddress(kServletPath, *mo9Model, [] {
        ToastUtils::showToastViewWithMessage(TZMGBaseModel::kNetworkErrorMessage, vesk::payment::appWindow(), 2.0);
    });
}
