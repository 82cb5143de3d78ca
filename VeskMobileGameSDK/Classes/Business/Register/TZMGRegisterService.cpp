/*
 * Turns each registration request into a path and a JSON body, and sends both through one private
 * post. The base service then calls either the success or the failure closure, and both convert
 * the answer to TZMGIphoneVerifyModel before handing it to the caller's block. The methods keep no
 * state of their own between requests.
 */
#include "Business/Register/TZMGRegisterService.h"

#include "log/LogLevel.h"

#include <initializer_list>
#include <utility>

std::shared_ptr<TZMGRegisterService> TZMGRegisterService::clientInstance()
{
    return std::make_shared<TZMGRegisterService>();
}

namespace {

// A JSON body of text members.
Json::Value body(std::initializer_list<std::pair<const char *, const std::string &>> members)
{
    // The members hold references to the caller's strings, which is enough because the values are
    // put into the JSON object before the call ends.
    Json::Value parameters(Json::objectValue);
    for (const auto &member : members)
        parameters[member.first] = member.second;
    return parameters;
}

} // namespace

void TZMGRegisterService::requestCellphoneInfoVerifyWithAccount(const std::string &account, Block block)
{
    post(kCellphoneVerifyPath, body({{"account", account}}), std::move(block));
}

void TZMGRegisterService::requestCellphoneInfoRegistWithAccount(const std::string &account,
                                                                const std::string &password,
                                                                const std::string &captcha, Block block)
{
    post(kCellphoneRegisterPath, body({{"account", account}, {"captcha", captcha}, {"password", password}}),
         std::move(block));
}

void TZMGRegisterService::requestEmailInfoRegistWithAccount(const std::string &account, const std::string &password,
                                                            const std::string &deviceID, Block block)
{
    post(kAccountRegisterPath, body({{"cn", account}, {"password", password}, {"device_id", deviceID}}),
         std::move(block));
}

void TZMGRegisterService::requestVerifyWithAccountdeviceID(const std::string &deviceID, Block block)
{
    // The final true turns on logging of the answer, on success and on failure alike; the other
    // three requests leave it at its default, false.
    post(kProposedAccountPath, body({{"device_id", deviceID}}), std::move(block), true);
}

void TZMGRegisterService::post(const char *path, const Json::Value &parameters, Block block, bool logAnswer)
{
    // The block is copied into both closures, so whichever one runs has its own.
    auto success = [block, logAnswer](const TZMGServiceOperation &, const TZMGModelResult &result) {
        // An array where one answer belongs is no answer a caller could read.
        std::shared_ptr<TZMGBaseModel> model = result.isArray ? errorOfJsonStructure() : result.model;
        // The success closure passes no transport error even when the model is the structure error
        // made above, so callers have to look at the answer's error code.
        std::shared_ptr<TZMGIphoneVerifyModel> answer = TZMGBaseModel::as<TZMGIphoneVerifyModel>(model);
        if (logAnswer)
            host::debugLog("vesk: proposed account answer: %s", answer->description().c_str());
        if (block)
            block(answer, std::nullopt);
    };
    auto failure = [block, logAnswer](const TZMGServiceOperation &operation,
                                      const std::shared_ptr<TZMGBaseModel> &model) {
        // A failed request still delivers a model, together with the operation's error.
        std::shared_ptr<TZMGIphoneVerifyModel> answer = TZMGBaseModel::as<TZMGIphoneVerifyModel>(model);
        if (logAnswer)
            host::debugLog("vesk: proposed account answer: %s", answer->description().c_str());
        if (block)
            block(answer, operation.error());
    };
    postPath(path, parameters, TZMGModelClassOf<TZMGIphoneVerifyModel>, std::nullopt, std::move(success),
             std::move(failure));
}
