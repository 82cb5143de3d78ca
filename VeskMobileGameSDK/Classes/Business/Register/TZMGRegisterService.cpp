#include "Business/Register/TZMGRegisterService.h"

#include <cstdio>

std::shared_ptr<TZMGRegisterService> TZMGRegisterService::clientInstance()
{
    return std::make_shared<TZMGRegisterService>();
}

void TZMGRegisterService::requestCellphoneInfoVerifyWithAccount(const std::string &account, Block block)
{
    Json::Value parameters(Json::objectValue);
    parameters["account"] = account;
    post(kCellphoneVerifyPath, parameters, std::move(block));
}

void TZMGRegisterService::requestCellphoneInfoRegistWithAccount(const std::string &account,
                                                                const std::string &password,
                                                                const std::string &captcha, Block block)
{
    Json::Value parameters(Json::objectValue);
    parameters["account"] = account;
    parameters["captcha"] = captcha;
    parameters["password"] = password;
    post(kCellphoneRegisterPath, parameters, std::move(block));
}

void TZMGRegisterService::requestEmailInfoRegistWithAccount(const std::string &account, const std::string &password,
                                                            const std::string &deviceID, Block block)
{
    Json::Value parameters(Json::objectValue);
    parameters["cn"] = account;
    parameters["password"] = password;
    parameters["device_id"] = deviceID;
    post(kAccountRegisterPath, parameters, std::move(block));
}

void TZMGRegisterService::requestVerifyWithAccountdeviceID(const std::string &deviceID, Block block)
{
    Json::Value parameters(Json::objectValue);
    parameters["device_id"] = deviceID;
    post(kProposedAccountPath, parameters, std::move(block), true);
}

void TZMGRegisterService::post(const char *path, const Json::Value &parameters, Block block, bool logAnswer)
{
    auto success = [block, logAnswer](const TZMGServiceOperation &, const TZMGModelResult &result) {
        // An array where one answer belongs is no answer a caller could read.
        std::shared_ptr<TZMGBaseModel> model = result.isArray ? errorOfJsonStructure() : result.model;
        std::shared_ptr<TZMGIphoneVerifyModel> answer = TZMGBaseModel::as<TZMGIphoneVerifyModel>(model);
        if (logAnswer)
            std::fprintf(stderr, "vesk: proposed account answer: %s\n", answer->description().c_str());
        if (block)
            block(answer, std::nullopt);
    };
    auto failure = [block, logAnswer](const TZMGServiceOperation &operation,
                                      const std::shared_ptr<TZMGBaseModel> &model) {
        std::shared_ptr<TZMGIphoneVerifyModel> answer = TZMGBaseModel::as<TZMGIphoneVerifyModel>(model);
        if (logAnswer)
            std::fprintf(stderr, "vesk: proposed account answer: %s\n", answer->description().c_str());
        if (block)
            block(answer, operation.error());
    };
    postPath(path, parameters, TZMGModelClassOf<TZMGIphoneVerifyModel>, std::nullopt, std::move(success),
             std::move(failure));
}
