/*
 * Builds the JSON bodies of the two account requests and sends them through one template. That
 * template folds the success and failure handlers of postPath into a single block call. The
 * block's type decides which model class the answer is read into.
 */
#include "Business/Account/Services/TZMGAccountService.h"

#include <utility>

std::shared_ptr<TZMGAccountService> TZMGAccountService::clientInstance()
{
    // Each call makes a new service; nothing is shared between callers.
    return std::make_shared<TZMGAccountService>();
}

void TZMGAccountService::requestLoginInfoWithDeviceID(const std::string &deviceID, const std::string &password,
                                                      const std::string &phone, const std::string &username,
                                                      Block<TZMGLoginResultModel> block)
{
    Json::Value parameters(Json::objectValue);
    parameters["device_id"] = deviceID;
    parameters["password"] = password;
    parameters["phone"] = phone;
    parameters["username"] = username;
    post(kLoginPath, parameters, std::move(block));
}

void TZMGAccountService::requestQuickInfoWithDeviceID(const std::string &deviceID, Block<TZMGLoginInfoModel> block)
{
    Json::Value parameters(Json::objectValue);
    parameters["device_id"] = deviceID;
    post(kRegisterPath, parameters, std::move(block));
}

template <class Model> void TZMGAccountService::post(const char *path, const Json::Value &parameters, Block<Model> block)
{
    // Both handlers copy the block, because either may be the one that runs; moving it into the
    // first would leave the second empty.
    auto success = [block](const TZMGServiceOperation &, const TZMGModelResult &result) {
        // An array where one answer belongs is no answer a caller could read.
        const std::shared_ptr<TZMGBaseModel> model = result.isArray ? errorOfJsonStructure() : result.model;
        // An array answer arrives here as an error model with no transport error, so a caller must
        // look at the model too. The test matters because calling an empty std::function throws.
        if (block)
            block(TZMGBaseModel::as<Model>(model), std::nullopt);
    };
    auto failure = [block](const TZMGServiceOperation &operation, const std::shared_ptr<TZMGBaseModel> &model) {
        if (block)
            block(TZMGBaseModel::as<Model>(model), operation.error());
    };
    postPath(path, parameters, TZMGModelClassOf<Model>, std::nullopt, std::move(success), std::move(failure));
}
