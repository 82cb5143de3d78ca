#pragma once

#include "KeptState.h"

#include <json/value.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace publishergateway {

class PublisherGateway;
struct GatewayReply;
struct GatewayRequest;

// The gateway's publisher accounts: serves sign-in and the registration requests on a gateway (signed
// routes), so an account registered by one request signs in with the next.
//  - user/login.json {"username", "password" (DES hex as the SDK sends it), ...}: the account name or
//    its mobile number and the right password answer {"uid", "token"} with a fresh token; anything else
//    is refused.
//  - user/autoCreateCn.json {"device_id"}: a free account name {"cn"} ("vantor" and a number).
//  - user/autoLogin.json {"cn", "password", "device_id"}: registers an account name (5 or more
//    characters without spaces, a password of 4 or more); answers {"cn", "uid", "token"}.
//  - account/cellphone/verify.json {"account"}: a verification code for an 11-digit mobile number that
//    has no account; the code goes to the SMS sink, as a text message would.
//  - account/cellphone/register.json {"account", "captcha", "password"}: that number's account, named
//    by the number, when the code is the one sent.
// Refusals are 400 with `error_code`, `client_message` and `sys_message`. Passwords, tokens and codes
// never reach a log line; a password is held only as its digest. Any thread.
class GatewayAccounts {
public:
    static constexpr int kWrongPassword = 10001;
    static constexpr int kNameTaken = 10002;
    static constexpr int kBadName = 10003;
    static constexpr int kBadPassword = 10004;
    static constexpr int kBadMobile = 10005;
    static constexpr int kWrongCode = 10006;
    static constexpr int kUnreadable = 30001;

    // Installs the five routes on `gateway`, which must outlive the accounts' use.
    explicit GatewayAccounts(PublisherGateway& gateway);
    GatewayAccounts(const GatewayAccounts&) = delete;
    GatewayAccounts& operator=(const GatewayAccounts&) = delete;

    // An account that exists from the start (a demo account). Answers its uid.
    std::string addAccount(const std::string& name, const std::string& password);

    // Where verification codes go: (mobile number, message text). Default: nowhere (the code can still
    // be read with codeSentTo).
    void setSmsSink(std::function<void(const std::string& mobile, const std::string& text)> sink);
    std::optional<std::string> codeSentTo(const std::string& mobile) const;

    struct Account {
        std::string name;
        std::string uid;
        std::string mobile; // "" for an account registered by name
        std::string token;  // of the last sign-in or registration, for tests that look for it in logs
        int signIns = 0;
    };
    // Why a registration was refused: the gateway's code, the message for the player and the reason
    // for the log.
    struct Refusal {
        int code = 0;
        std::string clientMessage;
        std::string why;
    };
    // Registers `name` with `password` under the rules of user/autoLogin.json (which registers through
    // here, as the registration page's form does): the new account with its first token, or nothing and
    // `refusal` says why. No password is a refused one.
    std::optional<Account> registerAccount(const std::string& name, const std::optional<std::string>& password,
                                           Refusal& refusal);

    std::optional<Account> account(const std::string& name) const;
    // Signs the account `name` in with `password` as user/login.json does: the account, with the fresh
    // token of this sign-in. Nothing for an unknown account or a wrong password.
    std::optional<Account> signIn(const std::string& name, const std::string& password);
    // The account whose last sign-in or registration gave `token`.
    std::optional<Account> accountOfToken(const std::string& token) const;

    // What is kept between runs: each account's name, uid, mobile number and password digest, and the
    // uid counter. Tokens and codes are not kept (the gateway checks no token; a code dies with the run).
    Json::Value keptState() const;
    // Replaces the accounts with a kept state. False, with the reason, for a state of another shape,
    // which changes nothing.
    bool restore(const Json::Value& kept, std::string& problem);
    // Told after each change to the kept state (KeptChanges).
    void setChangeListener(std::function<void()> listener) { changes_.setListener(std::move(listener)); }

private:
    struct Entry {
        Account account;
        std::string passwordDigest;
    };

    GatewayReply login(const GatewayRequest& request);
    GatewayReply proposeName(const GatewayRequest& request);
    GatewayReply registerName(const GatewayRequest& request);
    GatewayReply sendCode(const GatewayRequest& request);
    GatewayReply registerMobile(const GatewayRequest& request);
    // Makes the account and its first token; the lock is held.
    Entry& create(const std::string& name, const std::string& password, const std::string& mobile);
    std::string newToken();

    mutable std::mutex mutex_;
    std::map<std::string, Entry> accounts_; // by name
    std::map<std::string, std::string> codes_; // mobile -> code sent
    std::function<void(const std::string&, const std::string&)> smsSink_;
    unsigned long next_ = 1;
    unsigned long tokens_ = 1;
    KeptChanges changes_;
};

} // namespace publishergateway
