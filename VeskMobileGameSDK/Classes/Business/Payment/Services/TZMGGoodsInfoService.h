// The goods list: a signed GET of "gateway/vesk/goods/goodslist.json" without parameters, its answer
// mapped into TZMGGoodsInfoModel records (a JSON array gives the list in reply order; an object or an
// empty body one record, which callers do not take for a list). Main thread; the block runs there.
#pragma once

#include "Core/TZMGBaseService.h"

#include <functional>
#include <optional>

// (result, error): on success the mapped answer and no error; on failure the error record (the
// gateway's refusal, or the network error "400404") as the result's `model`, and an error as the
// request says. Callers tell success by `result.isArray`.
using TZMGListBlock = std::function<void(const TZMGModelResult &result, const std::optional<TZMGTransportError> &error)>;

class TZMGGoodsInfoService : public TZMGBaseService
{
public:
    static constexpr const char *kGoodsListPath = "gateway/vesk/goods/goodslist.json";

    static std::shared_ptr<TZMGGoodsInfoService> clientInstance();

    // A failure hands on the request's own transport error (none for a 200 that is not JSON). The block
    // may be empty: the request is still sent and its answer dropped.
    void requestGoodsInfoWithBlock(TZMGListBlock block);

    // Sends a parameterless GET whose answer becomes `modelClass` records; `passError` says whether a
    // failure hands on the transport error or none. Shared by the list services.
    static void requestList(TZMGBaseService &service, const char *path, TZMGModelClass modelClass, bool passError,
                            TZMGListBlock block);
    // The same for a GET ("GET") or JSON POST (any other method) with parameters.
    static void requestModels(TZMGBaseService &service, const char *method, const char *path,
                              const Json::Value &parameters, TZMGModelClass modelClass, bool passError,
                              TZMGListBlock block);
};
