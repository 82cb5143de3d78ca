/*
 * Prepares and sends the card charges' form posts. The static helpers build the addresses, the
 * time stamp and the broker's fields; a client made for one endpoint then posts such fields and
 * turns the response into a success or failure call. The address helpers read the shared debug
 * settings and may set their mode first.
 */
#include "Business/Payment/Services/TZMGCardChargeRequest.h"

#include "Common/TZMGScalarText.h"
#include "Core/TZMGDebugGloble.h"

#include "dispatch/WallClock.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

std::shared_ptr<TZMGCardChargeRequest> TZMGCardChargeRequest::clientWithBaseURL(const std::string &endpoint)
{
    // The constructor is private, so std::make_shared could not reach it. The client must be owned
    // by a shared_ptr, because postForm calls shared_from_this.
    return std::shared_ptr<TZMGCardChargeRequest>(new TZMGCardChargeRequest(endpoint));
}

void TZMGCardChargeRequest::postForm(const Json::Value &fields, Success success, Failure failure)
{
    std::vector<std::pair<std::string, std::string>> form;
    if (fields.isObject()) {
        for (const std::string &name : fields.getMemberNames()) {
            // A value without a scalar text is still sent, as an empty field, so the names in the
            // form match those in the object. Fields that are not an object give an empty form.
            form.emplace_back(name, vesk::scalarText(fields[name]).value_or(std::string()));
        }
    }
    host::HttpRequest request;
    request.method = "POST";
    request.url = m_baseURL;
    request.timeout = TZMGBaseService::kTimeoutSeconds;
    request.setFormBody(form);
    // The completion holds the client until it has run, as the platform's operation queue does.
    auto self = shared_from_this();
    host::HttpClient::shared().sendAsync(
        std::move(request), [self, success = std::move(success), failure = std::move(failure)](
                                const host::HttpResponse &response) {
            // The transport error is tested first, so the status counts only when an answer came;
            // 204 is a success, 302 and 404 are failures.
            const bool ok = !response.isTransportError() && response.status >= 200 && response.status <= 299;
            if (ok) {
                if (success)
                    success(response.body);
            } else if (failure) {
                failure(response.isTransportError() ? 0 : response.status, response.body);
            }
        });
}

std::string TZMGCardChargeRequest::gatewayAddress(const std::string &path)
{
    TZMGDebugGloble *globle = TZMGDebugGloble::sharedInstance();
    // An empty base URL means that no mode was chosen yet. Setting production mode here changes
    // the shared settings, so later callers see that choice too.
    if (vesk::isNilOrEmpty(globle->baseUrl))
        globle->TZMGSetDebugMode(false);
    return globle->baseUrl.value_or(std::string()) + path;
}

std::string TZMGCardChargeRequest::billingAddress(const std::string &path)
{
    TZMGDebugGloble *globle = TZMGDebugGloble::sharedInstance();
    if (vesk::isNilOrEmpty(globle->baseUrl))
        globle->TZMGSetDebugMode(false);
    return globle->baseOneCardUrl.value_or(std::string()) + path;
}

std::string TZMGCardChargeRequest::withoutSpaces(const std::string &text)
{
    std::string out;
    for (char c : text) {
        // Only the space character is dropped; tabs and line breaks stay. "12 34 5" becomes
        // "12345".
        if (c != ' ')
            out += c;
    }
    return out;
}

std::string TZMGCardChargeRequest::billTime(const std::tm &local)
{
    char text[64];
    // std::tm counts years from 1900 and months from 0, hence the two additions. With tm_year 124,
    // tm_mon 0, day 5 and the time 9:07:03 the text is "20240105090703".
    std::snprintf(text, sizeof text, "%d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string TZMGCardChargeRequest::billTimeNow()
{
    // The fraction of the second is dropped, not rounded, so the stamp does not run ahead of the
    // clock.
    const std::time_t seconds = static_cast<std::time_t>(std::floor(host::WallClock::nowSeconds()));
    std::tm local{};
    // If the local time cannot be worked out, the result is an empty text, which a caller has to
    // expect.
    if (!::localtime_r(&seconds, &local))
        return std::string();
    return billTime(local);
}

Json::Value TZMGCardChargeRequest::cardBrokerEntries(const std::string &orderNum, const std::string &billTime,
                                                     const std::string &cardType, const std::string &cardNumber,
                                                     const std::string &password)
{
    // The amount is chosen once and used in both card_data and pay_amt, so the two agree. Code
    // "10" gives "0"; code "30" with number "12 34" and password "ab c" gives the card_data
    // "1234,abc,50".
    const std::string amount = cardType == kZeroAmountCode ? kZeroAmount : kCardAmount;
    Json::Value entries(Json::objectValue);
    entries["bill_id"] = orderNum;
    entries["bill_time"] = billTime;
    entries["card_type"] = cardType;
    entries["card_data"] = withoutSpaces(cardNumber) + "," + withoutSpaces(password) + "," + amount;
    entries["pay_amt"] = amount;
    entries["notify_url"] = billingAddress(kCardBrokerNotifyPath);
    return entries;
}
