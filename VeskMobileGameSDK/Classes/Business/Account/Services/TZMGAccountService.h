// The gateway's two account requests: sign-in ("gateway/vesk/user/login.json") and the quick
// registration of a device ("gateway/vesk/user/register.json"), signed JSON POSTs answered with
// TZMGLoginResultModel and TZMGLoginInfoModel. Values go as the caller gives them (the password
// already encrypted); none of them, nor the answer's uid and token, reaches a log. Main thread.
#pragma once

#include "Business/Account/Models/TZMGLoginInfoModel.h"
#include "Business/Account/Models/TZMGLoginResultModel.h"
#include "Core/TZMGBaseService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class TZMGAccountService : public TZMGBaseService
{
public:
    static constexpr const char *kLoginPath = "gateway/vesk/user/login.json";
    static constexpr const char *kRegisterPath = "gateway/vesk/user/register.json";

    // (answer, nothing) on success, (the gateway's refusal or the network error "400404", the transport
    // error) on failure; callers take an answer without `error_code` for success. May be empty.
    template <class Model>
    using Block = std::function<void(const std::shared_ptr<Model> &result, const std::optional<TZMGTransportError> &error)>;

    static std::shared_ptr<TZMGAccountService> clientInstance();

    // {"device_id", "password", "phone", "username"}, each always sent. The screens send as device id the
    // installation's kept identifier (host::DeviceIdentifier), never empty and the same after a restart;
    // the verification record carries TZMGGlobleChannelFunction::deviceID() instead.
    void requestLoginInfoWithDeviceID(const std::string &deviceID, const std::string &password,
                                      const std::string &phone, const std::string &username,
                                      Block<TZMGLoginResultModel> block);
    // {"device_id"}.
    void requestQuickInfoWithDeviceID(const std::string &deviceID, Block<TZMGLoginInfoModel> block);

private:
    template <class Model> void post(const char *path, const Json::Value &parameters, Block<Model> block);
};
