/*
 * Sends the payment requests and brings each outcome back through the caller's single block, as a
 * model and an optional error. Every method refuses a missing block first, then has answerBlocks
 * split the block into a success and a failure handler for postPath or getPath. The model class
 * named in the call decides what the answer is converted to.
 */
#include "Business/AllChannel/TZMGWebPayServices.h"

#include <cstdio>
#include <utility>

namespace {

// The model-converting request's blocks as (answer, error) of one model class. A JSON array is no
// answer of these requests: the network-error model.
template <class Model, class Block>
std::pair<TZMGBaseService::ModelSuccess, TZMGBaseService::ModelFailure> answerBlocks(Block block,
                                                                                     bool failureCarriesError)
{
    // Both handlers capture their own copy of the block, so they stay usable after the request
    // method has returned.
    auto success = [block](const TZMGServiceOperation &operation, const TZMGModelResult &result) {
        if (result.isArray) {
            block(TZMGBaseModel::as<Model>(TZMGBaseService::errorOfJsonStructure()), operation.error());
            return;
        }
        // A nil error marks success for callers of requests whose failures carry one.
        block(TZMGBaseModel::as<Model>(result.model), std::nullopt);
    };
    // With the flag false the error is dropped, and the caller can tell a failure only from the
    // model it receives.
    auto failure = [block, failureCarriesError](const TZMGServiceOperation &operation,
                                                const std::shared_ptr<TZMGBaseModel> &model) {
        block(TZMGBaseModel::as<Model>(model),
              failureCarriesError ? operation.error() : std::optional<TZMGTransportError>());
    };
    return {std::move(success), std::move(failure)};
}

} // namespace

void TZMGMo9Service::requestMo9WithLc(const std::string &lc, const std::string &price, const std::string &currency,
                                      const std::string &goodName, const std::string &notifyUrl, Block block)
{
    if (!block)
        return;
    // The body is built by hand because its fields differ from TZMGMo9PramaModel's: it carries
    // notify_url and no invoice.
    Json::Value body(Json::objectValue);
    body["lc"] = lc;
    body["amount"] = price;
    body["currency"] = currency;
    body["item_name"] = goodName;
    body["notify_url"] = notifyUrl;
    auto blocks = answerBlocks<TZMGMo9Model>(std::move(block), true);
    postPath(kPath, body, TZMGModelClassOf<TZMGMo9Model>, std::nullopt, std::move(blocks.first),
             std::move(blocks.second));
}

void TZMGYLGetOrderService::createYLOrderWithParams(const TZMGYLOrderParamsModel &params, Block block)
{
    if (!block) {
        std::fprintf(stderr, "vesk: UnionPay transaction-number request without a block refused\n");
        return;
    }
    // The UnionPay request is the one that passes false, so its block gets no transport error from
    // the failure handler.
    auto blocks = answerBlocks<TZMGYLOrderModel>(std::move(block), false);
    getPath(kPath, params.toDictionary(), TZMGModelClassOf<TZMGYLOrderModel>, std::nullopt, std::move(blocks.first),
            std::move(blocks.second));
}

void TZMGOrderListService::requestOrderListDic(const Json::Value &dictionary, Block block)
{
    if (!block)
        return;
    // The block is moved away here, so the check for an empty one has to come before this line.
    auto blocks = answerBlocks<TZMGOrderModel>(std::move(block), true);
    postPath(kPath, dictionary, TZMGModelClassOf<TZMGOrderModel>, std::nullopt, std::move(blocks.first),
             std::move(blocks.second));
}
