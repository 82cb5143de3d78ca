/*
 * Posts activation, login, registration and charge events as form data to a tracking service and
 * repeats those judged as failed. A public upload call queues a job through startPost; on a
 * worker, sendPost builds the form, sends it and has judgeReply sort the answer. A failed post
 * goes through a delayed task on the main queue back to startPost, within a repeat budget kept in
 * process-wide counters. Settings are shared under s_settingsMutex and read anew for each send, so
 * a change also reaches repeats. The JSON helpers at file scope serve judgeReply.
 */
#include "VeskAnalysis_SDKDemo/TZFileASIUpload.h"

#include "VeskAnalysis_SDKDemo/JsonReplies.h"

#include "VeskAnalysis_SDKDemo/GetIPAddress.h"
#include "VeskAnalysis_SDKDemo/GetMacAddress.h"
#include "VeskAnalysis_SDKDemo/SessionValues.h"
#include "VeskAnalysis_SDKDemo/TZGetData.h"
#include "VeskAnalysis_SDKDemo/TZRVXGameinfo.h"

#include "device/AdvertisingIdentifier.h"
#include "device/DeviceProfile.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "http/HttpClient.h"
#include "text/JsonText.h"

#include <json/json.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex s_settingsMutex;
std::string s_baseUrl;
bool s_baseUrlSet = false;
double s_repeatDelay = 5.0;
double s_timeout = 10.0;

// Repeat budgets belong to the process, not to a post: activation, login and registration draw on
// s_sharedCount together, charges on s_chargeCount.
std::atomic<int> s_sharedCount{0};
std::atomic<int> s_chargeCount{0};
// Counts queued and running jobs plus repeats waiting for their delay.
std::atomic<int> s_pending{0};

// No real service is configured in this build: a name under ".invalid" never resolves, so posts fail
// at once as transport failures (never repeated) instead of reaching a stranger's host.
const char *const kDefaultBaseUrl = "http://adtrack.vantor.invalid";

std::atomic<int> &counterOf(TZFileASIUpload::PostKind kind)
{
    return kind == TZFileASIUpload::PostKind::Charge ? s_chargeCount : s_sharedCount;
}

} // namespace

// Takes the sequence length from the lead byte, gathers the payload bits into code and then
// range-checks the result. C3 A9 gives 0x03 from the lead and 0x29 from the next byte, so code is
// 0xE9.
bool isValidUtf8(const std::string &text)
{
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra;
        unsigned int code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the sequence's last byte, so a text cut short in the middle of
        // a character fails before it is read past its end.
        if (i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses values that a shorter sequence could hold, the surrogates D800 to DFFF and
        // values above 10FFFF. E0 80 AF decodes to 0x2F, below 0x800, and is rejected.
        if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

long long integerOf(const Json::Value &value)
{
    if (value.isBool())
        return value.asBool() ? 1 : 0;
    if (value.isInt64())
        return value.asInt64();
    if (value.isUInt64())
        return static_cast<long long>(value.asUInt64() > 0x7FFFFFFFFFFFFFFFull ? 0x7FFFFFFFFFFFFFFFull : value.asUInt64());
    if (value.isDouble()) {
        const double d = value.asDouble();
        if (!(d == d))
            return 0;
        // The limits sit slightly inside the range of long long, so the cast below cannot
        // overflow; 3.9 becomes 3 and -3.9 becomes -3.
        if (d >= 9.2e18)
            return 0x7FFFFFFFFFFFFFFFll;
        if (d <= -9.2e18)
            return -0x7FFFFFFFFFFFFFFFll;
        return static_cast<long long>(d);
    }
    if (value.isString()) {
        const std::string text = value.asString();
        const char *p = text.c_str();
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        bool negative = false;
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        // Digits are read until the first other character: " -42abc" gives -42, and a text without
        // leading digits gives 0.
        long long result = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            // Leaves room for result * 10 + 9, so the next step cannot overflow; longer numbers
            // saturate at the limit.
            if (result > (0x7FFFFFFFFFFFFFFFll - 9) / 10)
                return negative ? -0x7FFFFFFFFFFFFFFFll : 0x7FFFFFFFFFFFFFFFll;
            result = result * 10 + (*p - '0');
        }
        return negative ? -result : result;
    }
    return 0;
}

namespace {

std::optional<std::string> trackingDeviceId()
{
    if (TZGetData::leadingVersionNumber(host::DeviceProfile::current().systemVersion) >= 7.0)
        return host::advertisingIdentifier();
    // Below 7.0 the MAC text; where it cannot be read the advertising identifier still names the
    // device, as the records' identifier does.
    const std::optional<std::string> mac = GetMacAddress::getMacAddress();
    if (mac && !mac->empty())
        return mac;
    return host::advertisingIdentifier();
}

void startPost(TZFileASIUpload::PostKind kind, std::optional<std::string> amount);

void sendPost(TZFileASIUpload::PostKind kind, const std::optional<std::string> &amount)
{
    host::HttpRequest request;
    request.method = "POST";
    {
        // The lock is dropped before adTrackingBaseUrl is called, which takes the same
        // non-recursive mutex.
        std::lock_guard<std::mutex> lock(s_settingsMutex);
        request.timeout = s_timeout;
    }
    request.url = TZFileASIUpload::adTrackingBaseUrl() + TZFileASIUpload::pathOf(kind);
    request.body = TZFileASIUpload::formBody(TZFileASIUpload::formFields(kind, amount));
    request.setHeader("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
    const host::HttpResponse response = host::HttpClient::shared().send(request);

    const TZFileASIUpload::Verdict verdict =
        TZFileASIUpload::judgeReply(kind, !response.ok(), response.status, response.body);
    if (verdict != TZFileASIUpload::Verdict::Failed)
        return;
    // Within the budget, count this failure and send again later; at the budget's end reset it.
    std::atomic<int> &counter = counterOf(kind);
    int seen = counter.load();
    // From 0 the counter goes to 1, 2 and 3, each step allowing a repeat; the next failure finds
    // 3, puts it back to 0 and stops. A lone post that starts at 0 is therefore sent at most four
    // times.
    while (true) {
        const int next = seen >= 3 ? 0 : seen + 1;
        // On a lost race or a spurious failure, seen is reloaded and next worked out again. After
        // the loop seen is the value this failure replaced, which decides whether to repeat.
        if (counter.compare_exchange_weak(seen, next))
            break;
    }
    if (seen >= 3)
        return;
    double delay;
    {
        std::lock_guard<std::mutex> lock(s_settingsMutex);
        delay = s_repeatDelay;
    }
    // The delay runs on the main queue's clock, not on this worker, which ends now.
    ++s_pending;
    host::MainQueue::shared().postAfter(delay, [kind, amount] {
        // startPost adds its own count before this one is taken off, so pendingPosts does not dip
        // to 0 between a delay and its queued repeat.
        startPost(kind, amount);
        --s_pending;
    });
}

void startPost(TZFileASIUpload::PostKind kind, std::optional<std::string> amount)
{
    ++s_pending;
    // The amount is copied into the job, which can outlive the caller's argument.
    const bool queued = host::GlobalQueue::shared().post([kind, amount] {
        sendPost(kind, amount);
        --s_pending;
    });
    // A refused job will not run its own decrement, so the count is taken back here.
    if (!queued)
        --s_pending;
}

} // namespace

void TZFileASIUpload::uploadActive()
{
    startPost(PostKind::Activation, std::nullopt);
}

void TZFileASIUpload::uploadLogin()
{
    startPost(PostKind::Login, std::nullopt);
}

void TZFileASIUpload::uploadRegister()
{
    startPost(PostKind::Registration, std::nullopt);
}

void TZFileASIUpload::uploadChargeWithPaymoney(const std::optional<std::string> &amount)
{
    startPost(PostKind::Charge, amount);
}

void TZFileASIUpload::setAdTrackingBaseUrl(const std::string &url)
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    s_baseUrl = url;
    s_baseUrlSet = true;
}

std::string TZFileASIUpload::adTrackingBaseUrl()
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    // The flag, not the text, marks a set address, so even an empty one wins over the environment
    // variable and the default.
    if (s_baseUrlSet)
        return s_baseUrl;
    const char *env = std::getenv("VANTOR_ADTRACK_URL");
    return env && *env ? std::string(env) : std::string(kDefaultBaseUrl);
}

void TZFileASIUpload::setRepeatDelay(double seconds)
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    s_repeatDelay = seconds;
}

void TZFileASIUpload::setPostTimeout(double seconds)
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    s_timeout = seconds;
}

const char *TZFileASIUpload::pathOf(PostKind kind)
{
    switch (kind) {
    case PostKind::Activation: return "/adapi/activate";
    case PostKind::Login: return "/adapi/login";
    case PostKind::Registration: return "/adapi/register";
    case PostKind::Charge: return "/adapi/payment";
    }
    return "/adapi/activate";
}

TZFileASIUpload::Verdict TZFileASIUpload::judgeReply(PostKind kind, bool transportFailed, int status,
                                                     const std::string &body)
{
    if (transportFailed)
        return Verdict::Dropped;
    Json::Value root;
    // The body is judged before the status: a 500 with a JSON object is Failed and may be
    // repeated, while a 500 with an HTML page is Dropped.
    if (!parseJsonObject(body, root))
        return Verdict::Dropped;
    if (status != 200)
        return Verdict::Failed;
    bool repeat = false;
    switch (kind) {
    case PostKind::Activation:
        // As the service has always been read: an activation answered "status" 1 is sent again.
        repeat = integerOf(root.get("status", Json::Value())) == 1;
        break;
    case PostKind::Login: {
        const Json::Value &msg = root["msg"];
        repeat = !(msg.isString() && msg.asString() == "success");
        break;
    }
    case PostKind::Registration:
    case PostKind::Charge:
        // A reply without "status" reads as 0 through the null default and is repeated here,
        // whereas for an activation the same reply is Confirmed.
        repeat = integerOf(root.get("status", Json::Value())) == 0;
        break;
    }
    return repeat ? Verdict::Failed : Verdict::Confirmed;
}

std::string TZFileASIUpload::percentEncode(const std::string &text)
{
    static const char *const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // unsigned char keeps bytes above 0x7F positive, so the shift below gives a table index from 0
    // to 15. A space becomes %20 and the bytes C3 A9 become %C3%A9.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string TZFileASIUpload::formBody(const std::vector<std::pair<std::string, std::optional<std::string>>> &fields)
{
    std::string body;
    for (const auto &[name, value] : fields) {
        if (!body.empty())
            body += '&';
        body += percentEncode(name);
        body += '=';
        // An absent value is still sent, as the text "(null)", encoded as %28null%29.
        body += percentEncode(value ? *value : std::string("(null)"));
    }
    return body;
}

std::vector<std::pair<std::string, std::optional<std::string>>>
TZFileASIUpload::formFields(PostKind kind, const std::optional<std::string> &amount)
{
    // The facts in the order they are read.
    const std::optional<std::string> bundleId = TZGetData::getBundleID();
    const std::optional<std::string> uid = trackingDeviceId();
    const std::optional<std::string> model = TZGetData::getDeviceName();
    const std::string system = TZGetData::getSystemName();
    const std::string resolution = TZGetData::getResolution();
    const std::string ip = GetIPAddress::getIPAdress();
    const std::optional<std::string> version = TZGetData::getAppVersion();
    const std::string network = TZGetData::checkNetWoriking();
    const std::string carrier = TZGetData::checkCarrier();

    std::vector<std::pair<std::string, std::optional<std::string>>> fields = {
        {"bundleid", bundleId}, {"uid", uid}, {"secretkey", strAppkey.get()}};
    // The two conditions give 11 fields for an activation, 12 for a login or registration and 13
    // for a charge.
    if (kind == PostKind::Charge)
        fields.emplace_back("paymoney", amount);
    if (kind != PostKind::Activation)
        fields.emplace_back("accountid", TZRVXGameinfo::sharedInstance()->appaccountid());
    fields.emplace_back("devicetype", model);
    fields.emplace_back("devicesystem", system);
    fields.emplace_back("image", resolution);
    fields.emplace_back("ip", ip);
    fields.emplace_back("jailbroken", std::string("0"));
    fields.emplace_back("version", version);
    fields.emplace_back("network", network);
    fields.emplace_back("operator", carrier);
    return fields;
}

int TZFileASIUpload::sharedRepeatCount()
{
    return s_sharedCount.load();
}

int TZFileASIUpload::chargeRepeatCount()
{
    return s_chargeCount.load();
}

void TZFileASIUpload::setRepeatCounts(int shared, int charge)
{
    s_sharedCount.store(shared);
    s_chargeCount.store(charge);
}

int TZFileASIUpload::pendingPosts()
{
    return s_pending.load();
}

bool parseJsonObject(const std::string &body, Json::Value &out)
{
    // Callers should read out only after true: a well-formed root that is not an object, such as
    // [1], still returns false.
    if (!isValidUtf8(body))
        return false;
    // Too deep or too long for host::readJson is as unreadable as a syntax error: the reply is no answer,
    // and an archive it was meant to confirm stays queued (DECISIONS D28).
    return host::readJson(body, out) && out.isObject();
}
