// Hostile gateway answers through the service base's answer blocks: the first byte picks a status of
// 200 or 400 and whether a key path is asked for, the rest is the body. Exactly one block runs, a
// failure always carries a model, and every model converts back to a dictionary that fills an equal
// model again. Bits 2 and 3 of the first byte pick the answer's model: the test record, or the goods
// list, the online configuration or the ad list, each then read as the SDK reads it. With the first
// byte's top bit set the rest is a cashier answer instead, read for its "targetUrl", and, split at its
// first NUL, an address and a confirm address matched both ways.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Business/AllChannel/TZMGWebPayViewController.h"
#include "Core/TZMGBaseService.h"
#include "Business/Payment/Models/TZMGGoodsInfoModel.h"
#include "Business/Payment/Models/TZMGOnlineConfigModel.h"
#include "Business/Payment/Services/TZMGOnlineConfigService.h"
#include "Core/TZMGADModel.h"
#include "OuterInterface/TZMGSDK.h"

namespace {

class ReplyModel : public TZMGBaseModel
{
public:
    ReplyModel() { declare("text"); declare("token"); declare("reply", TZMGModelClassOf<ReplyModel>); }
    const char *className() const override { return "ReplyModel"; }
};

class OrderModel : public TZMGBaseModel
{
public:
    OrderModel()
    {
        declare("order_id");
        declare("detail", TZMGModelClassOf<ReplyModel>);
        declare("replys");
        declare("uid");
    }
    const char *className() const override { return "OrderModel"; }
    TZMGModelClass classForSelector(const std::string &selector) const override
    {
        return selector == "replys_class" ? TZMGModelClassOf<ReplyModel> : nullptr;
    }
};

// A list answer as the SDK reads it: the goods handed to the host, the configuration pairs it would
// store, the ads' addresses.
void readAsSdk(int kind, const TZMGModelResult &result)
{
    if (kind == 1) {
        const Json::Value goods = TZMGSDK::goodsDictionaries(result);
        if (!goods.isArray() || goods.size() != result.models.size())
            std::abort();
        for (const Json::Value &item : goods)
            if (!item.isObject())
                std::abort();
    } else if (kind == 2) {
        for (const auto &[key, value] : TZMGOnlineConfigService::configPairs(result))
            if (key.empty() || TZMGOnlineConfigService::isReservedKey(key) || !(value.isNull() || value.isString()))
                std::abort();
    } else if (kind == 3) {
        for (const auto &model : result.models) {
            const auto ad = std::dynamic_pointer_cast<TZMGADModel>(model);
            if (!ad)
                std::abort();
            (void)ad->image_url();
            (void)ad->redirect_url();
        }
    }
}

TZMGModelClass modelClassFor(int kind)
{
    switch (kind) {
    case 1:
        return TZMGModelClassOf<TZMGGoodsInfoModel>;
    case 2:
        return TZMGModelClassOf<TZMGOnlineConfigModel>;
    case 3:
        return TZMGModelClassOf<TZMGADModel>;
    default:
        return TZMGModelClassOf<OrderModel>;
    }
}

void check(const std::shared_ptr<TZMGBaseModel> &model)
{
    if (!model)
        std::abort();
    const Json::Value dictionary = model->toDictionary();
    (void)model->description();
    auto again = TZMGBaseModel::modelWithDictionary(TZMGModelClassOf<OrderModel>, dictionary);
    if (dynamic_cast<OrderModel *>(model.get()) && again->toDictionary() != dictionary)
        std::abort();
}

void checkCashierAnswer(const std::string &body)
{
    const std::optional<std::string> target = TZMGWebPayViewController::targetUrlOfReply(body);
    // Only a JSON object can name a cashier.
    if (target && (body.empty() || body.find('{') == std::string::npos))
        std::abort();
    const std::size_t split = body.find('\0');
    const std::string url = body.substr(0, split);
    const std::string confirm = split == std::string::npos ? std::string() : body.substr(split + 1);
    const bool exact = TZMGWebPayViewController::isPaidReturn(url, confirm, false);
    const bool prefix = TZMGWebPayViewController::isPaidReturn(url, confirm, true);
    if (confirm.empty() && (exact || prefix))
        std::abort();
    if (exact && (!prefix || url != confirm))
        std::abort();
    if (prefix != (!confirm.empty() && url.compare(0, confirm.size(), confirm) == 0))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] & 0x80) {
        checkCashierAnswer(std::string(reinterpret_cast<const char *>(data + 1), size - 1));
        return 0;
    }
    const int status = (data[0] & 1) ? 400 : 200;
    const vesk::Text keyPath = (data[0] & 2) ? vesk::Text("detail.text") : std::nullopt;
    const int kind = (data[0] >> 2) & 3;

    TZMGServiceOperation operation;
    operation.method = "POST";
    operation.path = "gateway/fuzz";
    operation.response.status = status;
    operation.response.body.assign(reinterpret_cast<const char *>(data + 1), size - 1);

    int calls = 0;
    auto success = [&](const TZMGServiceOperation &, const TZMGModelResult &result) {
        ++calls;
        if (result.isArray) {
            for (const auto &model : result.models)
                check(model);
            readAsSdk(kind, result);
        } else {
            check(result.model);
        }
    };
    auto failure = [&](const TZMGServiceOperation &, const std::shared_ptr<TZMGBaseModel> &model) {
        ++calls;
        check(model);
    };
    if (status == 200) {
        TZMGBaseService::setupOnSuccessBlockFroModelClass(modelClassFor(kind), keyPath, success,
                                                          failure)(operation, operation.response.body);
    } else {
        const std::optional<TZMGTransportError> error = operation.error();
        if (!error)
            std::abort();
        TZMGBaseService::setupOnFailureBlockFroModelClass(modelClassFor(kind), keyPath, success,
                                                          failure)(operation, *error);
    }
    if (calls != 1)
        std::abort();
    return 0;
}
