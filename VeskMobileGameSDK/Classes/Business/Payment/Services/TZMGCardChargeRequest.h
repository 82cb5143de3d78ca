// The card charges' plain form posts: a new client for each charge, bound to the charge's absolute
// endpoint on the gateway, posting a UTF-8 form there without any of the SDK's headers or sign. A status
// of 200..299 is success and hands on the body; anything else (another status, no connection, a
// time-out) is failure with whatever body came. Also the pieces the charges are made of: the
// endpoints, the result addresses on the billing server, the card-broker entries and "bill_time".
// Main thread: posts start there and their handlers run there.
#pragma once

#include "Core/TZMGBaseService.h"

#include "http/HttpClient.h"

#include <json/json.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>

class TZMGCardChargeRequest : public std::enable_shared_from_this<TZMGCardChargeRequest>
{
public:
    static constexpr const char *kOwnCardPath = "/pay/sdkOneCardPayAction";
    static constexpr const char *kCardBrokerPath = "/pay/SdkHeepayServlet";
    static constexpr const char *kPhoneCardPath = "/pay/sdkYeePayAction";
    // On the billing server: where it reports the own card's and the broker's outcome.
    static constexpr const char *kOwnCardCallbackPath = "/service/sdkOneCardPayCallBackAction";
    static constexpr const char *kCardBrokerNotifyPath = "/service/SdkHeepayNotifyServlet";
    // The broker's amount for its code "10" and for every other code.
    static constexpr const char *kZeroAmountCode = "10";
    static constexpr const char *kZeroAmount = "0";
    static constexpr const char *kCardAmount = "50";

    using Success = std::function<void(const std::string &body)>;
    // `status` is 0 when no answer came.
    using Failure = std::function<void(int status, const std::string &body)>;

    // A new client bound to `endpoint`, an absolute URL.
    static std::shared_ptr<TZMGCardChargeRequest> clientWithBaseURL(const std::string &endpoint);
    const std::string &baseURL() const { return m_baseURL; }

    // Posts the entries of `fields` (a JSON object of texts; a number or boolean goes as its text, anything else empty) to the
    // base URL. The client lives until its handler has run. Exactly one handler runs, once.
    void postForm(const Json::Value &fields, Success success, Failure failure);

    // The gateway's and the billing server's roots (test or production mode; production is chosen
    // first when no mode was), with `path` after them.
    static std::string gatewayAddress(const std::string &path);
    static std::string billingAddress(const std::string &path);

    // The text without any space character; nothing else changes.
    static std::string withoutSpaces(const std::string &text);
    // The year as a plain number, then month, day, hour, minute and second two digits each.
    static std::string billTime(const std::tm &local);
    // The local time of the wall clock as billTime.
    static std::string billTimeNow();
    // The six card-broker entries: the order, the time, the broker's card code, "number,password,amount"
    // (number and password without spaces, the password in plain text), the amount ("0" for code "10",
    // otherwise "50") and the billing server's notice address.
    static Json::Value cardBrokerEntries(const std::string &orderNum, const std::string &billTime,
                                         const std::string &cardType, const std::string &cardNumber,
                                         const std::string &password);

private:
    explicit TZMGCardChargeRequest(std::string endpoint) : m_baseURL(std::move(endpoint)) {}

    std::string m_baseURL;
};
