// The four gateway requests of account registration: the SMS code for a mobile number, the registration
// of a mobile number, the registration of an account name, and the account name the server proposes for
// a device. Each is a signed JSON POST whose answer is a TZMGIphoneVerifyModel; values go as the caller
// gives them (passwords already encrypted). Main thread; one fresh instance per request.
#pragma once

#include "Business/Register/TZMGIphoneVerifyModel.h"
#include "Core/TZMGBaseService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class TZMGRegisterService : public TZMGBaseService
{
public:
    // Receives (answer, nil) when the request succeeded, (answer, transport error) when it failed. The
    // answer is filled from the server's reply or is the synthetic network error ("400404"); callers
    // take a nil `error_code` for success, whichever way it came. May be empty: the reply is dropped.
    using Block = std::function<void(const std::shared_ptr<TZMGIphoneVerifyModel> &result,
                                     const std::optional<TZMGTransportError> &error)>;

    static constexpr const char *kCellphoneVerifyPath = "gateway/vesk/account/cellphone/verify.json";
    static constexpr const char *kCellphoneRegisterPath = "gateway/vesk/account/cellphone/register.json";
    static constexpr const char *kAccountRegisterPath = "gateway/vesk/user/autoLogin.json";
    static constexpr const char *kProposedAccountPath = "gateway/vesk/user/autoCreateCn.json";

    static std::shared_ptr<TZMGRegisterService> clientInstance();

    // {"account"}: asks for the SMS code of a mobile number.
    void requestCellphoneInfoVerifyWithAccount(const std::string &account, Block block);
    // {"account", "captcha", "password"}: registers a mobile number.
    void requestCellphoneInfoRegistWithAccount(const std::string &account, const std::string &password,
                                               const std::string &captcha, Block block);
    // {"cn", "password", "device_id"}: registers an account name.
    void requestEmailInfoRegistWithAccount(const std::string &account, const std::string &password,
                                           const std::string &deviceID, Block block);
    // {"device_id"}: the account name the server proposes. Logs the answer's description (secrets masked).
    void requestVerifyWithAccountdeviceID(const std::string &deviceID, Block block);

private:
    void post(const char *path, const Json::Value &parameters, Block block, bool logAnswer = false);
};
