#include "Business/Payment/Services/TZMGZarPayService.h"

#include <cstdio>
#include <utility>

std::shared_ptr<TZMGZarPayService> TZMGZarPayService::clientInstance()
{
    return std::make_shared<TZMGZarPayService>();
}

void TZMGZarPayService::requestZarPayWithParams(const TZMGAlipayParamsModel &params, Block block)
{
    auto success = [block](const TZMGServiceOperation &, const std::string &data) {
        if (!data.empty() && !parseAnswer(data)) {
            if (block)
                block(TZMGZarPayResult{data, nullptr}, std::nullopt);
            return;
        }
        // A JSON or empty answer is no cashier form. The caller must still end its loading state, so
        // it hears the network error rather than nothing.
        std::fprintf(stderr, "%s(%d): the cashier form answer is not a page (%zu bytes)\n", "requestZarPayWithParams",
                     __LINE__, data.size());
        if (block)
            block(TZMGZarPayResult{std::nullopt, errorOfJsonStructure()}, std::nullopt);
    };
    auto failure = [block](const TZMGServiceOperation &operation, const TZMGTransportError &error) {
        const bool jsonRefusal = operation.statusCode() == 400 && parseAnswer(operation.responseData()).has_value();
        if (block)
            block(TZMGZarPayResult{std::nullopt, jsonRefusal ? nullptr : errorOfJsonStructure()}, error);
    };
    getPath(kFormPath, params.toDictionary(), std::move(success), std::move(failure));
}
