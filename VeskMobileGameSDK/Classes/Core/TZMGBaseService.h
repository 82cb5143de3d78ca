// The base of every service of the SDK: a client bound to the publisher gateway's base URL that puts
// the SDK's default headers and the per-request "sign" on each request, sends signed GET or JSON POST
// requests over the host's HTTP client, and turns the answers into models. Every transport failure,
// time-out, unexpected status or unreadable answer reaches the caller as the synthetic network error
// model (`error_code` "400404"). Subclasses add only their paths, parameters and model classes.
//
// Main thread: requests are started there, and every block runs there (posted to the main queue).
// An instance serves one request at a time, since the "sign" header lives on it; services are made
// fresh for each request through `clientInstance`. A request goes on when its instance is dropped.
#pragma once

#include "Common/VeskText.h"
#include "Core/TZMGBaseModel.h"

#include "http/HttpClient.h"

#include <json/json.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Why a request failed as the transport sees it: no connection, a time-out, a reply too large to keep,
// or (kind Status) an answer whose status is outside 200..299.
struct TZMGTransportError
{
    host::HttpError kind = host::HttpError::None;
    int status = 0;
    std::string message;
};

// One request and what came back: the request as sent, the response with its status and data.
struct TZMGServiceOperation
{
    std::string method;
    std::string path; // as the service was given it, relative to the base URL
    host::HttpRequest request;
    host::HttpResponse response;

    int statusCode() const { return response.status; }
    const std::string &responseData() const { return response.body; }
    // Nothing for an answer with a status in 200..299.
    std::optional<TZMGTransportError> error() const;
};

// The answer of a model-converting request: one model, or one model per element of a JSON array.
struct TZMGModelResult
{
    std::shared_ptr<TZMGBaseModel> model;
    std::vector<std::shared_ptr<TZMGBaseModel>> models;
    bool isArray = false;
};

class TZMGBaseService
{
public:
    using RawSuccess = std::function<void(const TZMGServiceOperation &, const std::string &data)>;
    using RawFailure = std::function<void(const TZMGServiceOperation &, const TZMGTransportError &)>;
    using ModelSuccess = std::function<void(const TZMGServiceOperation &, const TZMGModelResult &)>;
    using ModelFailure = std::function<void(const TZMGServiceOperation &, const std::shared_ptr<TZMGBaseModel> &)>;

    // Every request's time-out: seconds without progress in connecting, sending or receiving.
    static constexpr double kTimeoutSeconds = 10.0;
    // The "tag" header: a fixed six-digit text, the same on every request.
    static const char *const kTag;

    // A new instance bound to the gateway base URL of TZMGDebugGloble, as `TZMGBaseService()` makes it.
    static std::shared_ptr<TZMGBaseService> clientInstance();

    // Bound to TZMGDebugGloble's `baseUrl`; when that is nil or empty, production mode is selected first.
    TZMGBaseService();
    // Bound to `baseURL`: a non-empty path that does not end in "/" gets one, and request paths then
    // resolve against it as relative references ("a/b" below the base path, "/a/b" from the root).
    explicit TZMGBaseService(const std::string &baseURL);
    virtual ~TZMGBaseService() = default;
    TZMGBaseService(const TZMGBaseService &) = delete;
    TZMGBaseService &operator=(const TZMGBaseService &) = delete;

    // Method ("GET" or "POST") and path of the last model-converting GET or any POST started here.
    vesk::Text method;
    vesk::Text urlPath;

    const std::string &baseURL() const { return m_baseURL; }
    // The headers every request carries, in the order they were set: the client's own
    // "Accept-Language" and "User-Agent", the SDK's defaults, and "sign" once a request was signed.
    const host::HttpHeaders &defaultHeaders() const { return m_headers; }
    const std::string *defaultValueForHeader(const std::string &name) const;
    // Sets or replaces a default header; nil removes it.
    void setDefaultHeader(const std::string &name, const vesk::Text &value);

    // Puts the SDK's default headers on the client, their values read now (from TZMGGameInfo,
    // TZMGDebugGloble and the analytics' promotion channel).
    void setUpDefaultHeader();
    // Signs the coming request over `parameters` (null: none) and keeps the sign as the header "sign":
    // digits 8..23 of the MD5 of app key + app secret + body text, where the body text is, for "POST",
    // the pretty JSON of the parameters and otherwise the unescaped query, with newlines removed and
    // " : ", ",  " and "{  " replaced by ":", "," and "{". A flat dictionary's text thus equals its
    // compact body; nested dictionaries and arrays sign a text that differs from their body, so the
    // gateway refuses such a POST. The rule is the gateway's contract and is kept as it is.
    void calculateSign(const Json::Value &parameters);
    // The text calculateSign hashes after app key and secret (after the replacements).
    std::string signText(const Json::Value &parameters) const;

    // Signed GET whose answer becomes `modelClass` models; sets `method` and `urlPath`.
    void getPath(const std::string &path, const Json::Value &parameters, TZMGModelClass modelClass,
                 const vesk::Text &keyPathInJson, ModelSuccess success, ModelFailure failure);
    // The same for a signed JSON POST.
    void postPath(const std::string &path, const Json::Value &parameters, TZMGModelClass modelClass,
                  const vesk::Text &keyPathInJson, ModelSuccess success, ModelFailure failure);
    // Signed GET without conversion: the blocks receive the raw data or the transport error. It sets
    // neither `method` nor `urlPath`.
    void getPath(const std::string &path, const Json::Value &parameters, RawSuccess success, RawFailure failure);
    // Signed JSON POST without conversion; sets `method` to "POST" and `urlPath` to the path. The body is
    // the compact JSON of the parameters, "Content-Type" then "application/json; charset=utf-8".
    void postPath(const std::string &path, const Json::Value &parameters, RawSuccess success, RawFailure failure);

    // The blocks the model-converting requests hand to the raw ones. Success (status 200..299): no data
    // converts nothing (a model with every property nil); data that is not a JSON object or array
    // fails with the synthetic model; a key path without a value gives the synthetic model to the
    // success block. Failure: a status-400 answer holding a JSON object fails with it converted;
    // anything else (an array included) fails with the synthetic model.
    static RawSuccess setupOnSuccessBlockFroModelClass(TZMGModelClass modelClass, const vesk::Text &keyPathInJson,
                                                       ModelSuccess success, ModelFailure failure);
    static RawFailure setupOnFailureBlockFroModelClass(TZMGModelClass modelClass, const vesk::Text &keyPathInJson,
                                                       ModelSuccess success, ModelFailure failure);
    // Nothing when `keyPath` is set and the object has no value there (callers then hand on the
    // synthetic model). With the value present the whole object is converted: the key path only
    // checks that the answer has the expected shape.
    static std::optional<TZMGModelResult> convertToModel(TZMGModelClass modelClass, const Json::Value &object,
                                                         const vesk::Text &keyPath);
    // An array gives one model per element, in order; anything else one model.
    static TZMGModelResult convertToModel(TZMGModelClass modelClass, const Json::Value &object);
    // Parses an answer's data: a JSON object or array in well-formed UTF-8, nothing else (nothing nested
    // too deep or too long either). Never throws.
    static std::optional<Json::Value> parseAnswer(const std::string &data);
    static std::shared_ptr<TZMGBaseModel> errorOfJsonStructure() { return TZMGBaseModel::errorOfJsonStructure(); }

    // Cancels the requests started on this instance whose method and path equal `method` and
    // `urlPath`. A cancelled request calls neither of its blocks: a caller that cancels has moved on.
    void cancelService();

    // Tests shorten the time-out; 0 or less restores kTimeoutSeconds.
    static void setTimeoutForTesting(double seconds);

private:
    struct Running
    {
        std::string method;
        std::string path;
        std::weak_ptr<host::HttpTask> task;
    };

    void send(const std::string &verb, const std::string &path, const Json::Value &parameters, RawSuccess success,
              RawFailure failure);
    // The client's own headers, set once when it is created.
    void setUpClientHeaders();

    std::string m_baseURL;
    host::HttpHeaders m_headers;
    std::vector<Running> m_running;
};
