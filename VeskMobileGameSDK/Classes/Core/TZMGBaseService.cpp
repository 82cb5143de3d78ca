/*
 * Sends signed GET and POST requests to the gateway and turns their answers into models. The model
 * forms of `getPath` and `postPath` wrap the caller's blocks in raw ones and call the raw forms,
 * which sign the parameters and go on to `send`. The answer later runs one raw block, which parses
 * the body and converts it. The headers, `method` and `urlPath` are shared by the requests of one
 * service: signing reads `method` and writes a header, so both steps must come before `send`
 * copies the headers, and `cancelService` picks its requests by `method` and `urlPath`.
 */
#include "Core/TZMGBaseService.h"

#include "Common/StringUtils.h"
#include "Core/TZMGDebugGloble.h"
#include "Core/TZMGGameInfo.h"
#include "Core/TZMGRequestText.h"

#include "Tzlib/Tzlib.h"
#include "VeskAnalysis_SDKDemo/PlistTextDictionary.h"

#include "device/DeviceProfile.h"
#include "dispatch/MainQueue.h"
#include "fs/AppPaths.h"
#include "http/HttpReplyParsing.h"
#include "log/LogLevel.h"
#include "text/JsonText.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

const char *const TZMGBaseService::kTag = "100001";

namespace {

// Shared by all services; `send` copies it into the request, so a change reaches later requests
// only.
double s_timeout = TZMGBaseService::kTimeoutSeconds;

// Deeper answers are refused: conversion, copies and destruction of a value recurse through it.
const unsigned kMaxAnswerDepth = 256;

std::string gatewayBaseURL()
{
    // Without a base URL, debug mode is switched off and the URL read again; if there is still
    // none, the base is an empty text.
    TZMGDebugGloble *globle = TZMGDebugGloble::sharedInstance();
    if (vesk::isNilOrEmpty(globle->baseUrl))
        globle->TZMGSetDebugMode(false);
    return globle->baseUrl.value_or("");
}

// A base URL whose path is not empty ends in "/", so that relative paths go below it.
std::string withTrailingSlash(const std::string &url)
{
    const std::size_t scheme = url.find("://");
    const std::size_t pathStart = scheme == std::string::npos ? std::string::npos : url.find('/', scheme + 3);
    if (pathStart == std::string::npos || url.back() == '/')
        return url;
    return url + "/";
}

void replaceAll(std::string &text, const std::string &from, const std::string &to)
{
    // Goes on behind the inserted text, so a replacement is not scanned again: "{  " to "{" takes
    // two spaces off "{    x" and leaves "{  x". `from` must not be empty, or the loop would not
    // end.
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

// What the logs name a request by: its path without any query, which may carry values.
std::string pathForLog(const std::string &path)
{
    return path.substr(0, path.find_first_of("?#"));
}

void logOutcome(const TZMGServiceOperation &operation)
{
    const std::string path = pathForLog(operation.path);
    // `ok()` alone does not mean success: an answer with status 400 can pass it and is logged by
    // its number, yet `error()` reports it as a failure.
    if (operation.response.ok())
        host::debugLog("vesk: gateway %s %s -> %d", operation.method.c_str(), path.c_str(),
                       operation.response.status);
    else
        host::debugLog("vesk: gateway %s %s -> %s", operation.method.c_str(), path.c_str(),
                       host::httpErrorName(operation.response.error));
}

} // namespace

// ---- operation ------------------------------------------------------------------------------------

std::optional<TZMGTransportError> TZMGServiceOperation::error() const
{
    // A transport failure comes first, since its status says nothing useful. Otherwise the status
    // decides: 204 gives no error, 404 gives a Status error.
    if (!response.ok())
        return TZMGTransportError{response.error, response.status, response.errorMessage};
    if (response.status < 200 || response.status > 299)
        return TZMGTransportError{host::HttpError::Status, response.status,
                                  "expected a status in 200..299, got " + std::to_string(response.status)};
    return std::nullopt;
}

// ---- creation and headers -------------------------------------------------------------------------

std::shared_ptr<TZMGBaseService> TZMGBaseService::clientInstance()
{
    // A new service for each call, so callers do not share headers, `method` or the list of
    // running requests.
    return std::make_shared<TZMGBaseService>();
}

TZMGBaseService::TZMGBaseService() : TZMGBaseService(gatewayBaseURL()) {}

// Base URL and headers are taken once, here. The app key, the channel and the debug setting have
// to be in place before the service is made for its headers to carry them.
TZMGBaseService::TZMGBaseService(const std::string &baseURL) : m_baseURL(withTrailingSlash(baseURL))
{
    setUpClientHeaders();
    setUpDefaultHeader();
}

void TZMGBaseService::setUpClientHeaders()
{
    const host::DeviceProfile profile = host::DeviceProfile::current();
    setDefaultHeader("Accept-Language", TZMGRequestText::acceptLanguage(profile.preferredLanguages()));

    PlistTextDictionary info;
    const bool loaded = PlistTextDictionary::load(host::AppPaths::infoPlistPath(), info) ==
                        PlistTextDictionary::LoadResult::Loaded;
    // When the property list cannot be loaded each text is nil, and the User-Agent is built
    // without them.
    const auto infoText = [&](const char *key) { return loaded ? info.text(key) : vesk::Text(); };
    setDefaultHeader("User-Agent", TZMGRequestText::userAgent(infoText("CFBundleExecutable"),
                                                              infoText("CFBundleIdentifier"),
                                                              infoText("CFBundleShortVersionString"), profile));
}

void TZMGBaseService::setUpDefaultHeader()
{
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    setDefaultHeader("Content-Type", std::string("application/json;encoding=utf-8"));
    setDefaultHeader("Accept", std::string("application/json"));
    // A nil app key leaves this header out instead of sending it empty, because `setDefaultHeader`
    // removes on nil.
    setDefaultHeader("app_key", info->appKey());
    setDefaultHeader("channel_id", info->channelID());
    setDefaultHeader("tag", std::string(kTag));
    setDefaultHeader("clientVersion", std::string(kTZMGSDKVersion));
    // "(null)", the analytics' answer before it has started, goes as it is.
    const std::string promotion = Tzlib::popularizeChannelID();
    // "UNKNOWN" becomes an empty text, not nil, so the header itself is still present.
    setDefaultHeader("media_channel_id", promotion == "UNKNOWN" ? std::string() : promotion);
    setDefaultHeader("debug", std::string(TZMGDebugGloble::sharedInstance()->isDebug ? "true" : "false"));
}

const std::string *TZMGBaseService::defaultValueForHeader(const std::string &name) const
{
    return host::findHeader(m_headers, name);
}

void TZMGBaseService::setDefaultHeader(const std::string &name, const vesk::Text &value)
{
    // Names match without regard to case, so one header never appears in two spellings. Setting
    // "content-type" changes the value of an existing "Content-Type", which keeps its place and
    // spelling; nil removes it.
    auto same = [&](const host::HttpHeader &h) { return strcasecmp(h.name.c_str(), name.c_str()) == 0; };
    auto it = std::find_if(m_headers.begin(), m_headers.end(), same);
    if (!value) {
        if (it != m_headers.end())
            m_headers.erase(it);
    } else if (it != m_headers.end()) {
        it->value = *value;
    } else {
        m_headers.push_back(host::HttpHeader{name, *value});
    }
}

// ---- sign -----------------------------------------------------------------------------------------

std::string TZMGBaseService::signText(const Json::Value &parameters) const
{
    std::string body;
    // The form follows the member `method`, not an argument, so it has to be set before signing.
    // While it is nil the query form is used. Null parameters add nothing to the key and secret.
    if (!parameters.isNull())
        body = method == vesk::Text("POST") ? TZMGRequestText::prettyJson(parameters)
                                            : TZMGRequestText::unescapedQueryString(parameters);
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    std::string text = info->appKey().value_or("") + info->appSecret().value_or("") + body;
    // Line breaks go first, because only then does a comma meet the indentation after it. {\n  "a"
    // : 1,\n  "b" : 2\n} becomes {  "a" : 1,  "b" : 2}, then {  "a":1,  "b":2}, then {
    // "a":1,"b":2} and at last {"a":1,"b":2}. Texts inside values are changed too, "x : y" to
    // "x:y", and deeper indentation goes only in part. The result is hashed, so another order or
    // pattern gives another sign.
    replaceAll(text, "\n", "");
    replaceAll(text, " : ", ":");
    replaceAll(text, ",  ", ",");
    replaceAll(text, "{  ", "{");
    return text;
}

void TZMGBaseService::calculateSign(const Json::Value &parameters)
{
    // Takes 16 characters from index 8, the middle half of a 32-character digest. The header stays
    // on the service until the next request's sign replaces it.
    setDefaultHeader("sign", StringUtils::getMD5(signText(parameters)).substr(8, 16));
}

// ---- requests -------------------------------------------------------------------------------------

void TZMGBaseService::getPath(const std::string &path, const Json::Value &parameters, TZMGModelClass modelClass,
                              const vesk::Text &keyPathInJson, ModelSuccess success, ModelFailure failure)
{
    // Set here because the raw `getPath` does not set them, while `signText` and `cancelService`
    // read them.
    method = std::string("GET");
    urlPath = path;
    // Both builders get both blocks as copies: an answer with a good status still ends in the
    // caller's failure block when its body cannot be parsed.
    RawFailure onFailure = setupOnFailureBlockFroModelClass(modelClass, keyPathInJson, success, failure);
    RawSuccess onSuccess = setupOnSuccessBlockFroModelClass(modelClass, keyPathInJson, success, failure);
    getPath(path, parameters, std::move(onSuccess), std::move(onFailure));
}

void TZMGBaseService::postPath(const std::string &path, const Json::Value &parameters, TZMGModelClass modelClass,
                               const vesk::Text &keyPathInJson, ModelSuccess success, ModelFailure failure)
{
    RawFailure onFailure = setupOnFailureBlockFroModelClass(modelClass, keyPathInJson, success, failure);
    RawSuccess onSuccess = setupOnSuccessBlockFroModelClass(modelClass, keyPathInJson, success, failure);
    postPath(path, parameters, std::move(onSuccess), std::move(onFailure));
}

void TZMGBaseService::getPath(const std::string &path, const Json::Value &parameters, RawSuccess success,
                              RawFailure failure)
{
    calculateSign(parameters);
    send("GET", path, parameters, std::move(success), std::move(failure));
}

void TZMGBaseService::postPath(const std::string &path, const Json::Value &parameters, RawSuccess success,
                               RawFailure failure)
{
    // Must precede `calculateSign`, which signs the pretty JSON only when `method` is POST.
    method = std::string("POST");
    urlPath = path;
    calculateSign(parameters);
    // Nothing is cached on this client, so every POST goes to the gateway.
    send("POST", path, parameters, std::move(success), std::move(failure));
}

void TZMGBaseService::send(const std::string &verb, const std::string &path, const Json::Value &parameters,
                           RawSuccess success, RawFailure failure)
{
    TZMGServiceOperation operation;
    operation.method = verb;
    operation.path = path;

    // A reference into `operation`: filling it fills the operation, and it must not be used once
    // the operation is moved below.
    host::HttpRequest &request = operation.request;
    request.method = verb;
    // A copy, so the sign of a later request does not change this one.
    request.headers = m_headers;
    request.timeout = s_timeout;
    std::string why;
    bool built = true;
    // Null means no parameters; any other value that is not a dictionary is refused, as it has no
    // names to send.
    if (!parameters.isNull() && !parameters.isObject()) {
        why = "parameters are not a dictionary";
        built = false;
    } else if (path.empty()) {
        request.url = m_baseURL;
    } else if (!host::resolveUrlReference(m_baseURL, path, request.url, why)) {
        built = false;
    }
    if (built && !parameters.isNull()) {
        if (verb == "GET") {
            const std::string query = TZMGRequestText::queryString(parameters);
            // A path may bring its own query: "a?x=1" with y=2 goes out as "a?x=1&y=2". Empty
            // parameters add no lone "?".
            if (!query.empty())
                request.url += (request.url.find('?') == std::string::npos ? "?" : "&") + query;
        } else {
            // The body is compact although the sign was made from the pretty form. A POST without
            // parameters has no body and keeps the default Content-Type.
            request.body = TZMGRequestText::compactJson(parameters);
            request.setHeader("Content-Type", "application/json; charset=utf-8");
        }
    }

    // The common end of sent and refused requests: it logs, then runs one of the two raw blocks.
    // Either block may be empty and is then skipped.
    auto complete = [success = std::move(success), failure = std::move(failure)](TZMGServiceOperation &op) {
        logOutcome(op);
        const std::optional<TZMGTransportError> error = op.error();
        if (!error) {
            if (success)
                success(op, op.response.body);
        } else if (failure) {
            failure(op, *error);
        }
    };

    if (!built) {
        // Refused before anything was sent; the blocks still run later, on the main queue.
        operation.response.error = host::HttpError::Refused;
        operation.response.errorMessage = why;
        // `mutable` is needed because `complete` takes the operation by non-const reference. A
        // refused request never enters `m_running`, so `cancelService` does not reach it.
        host::MainQueue::shared().post(
            [operation = std::move(operation), complete = std::move(complete)]() mutable { complete(operation); });
        return;
    }

    // The operation has to outlive this call, so the completion block shares its ownership. The
    // client gets a copy of the request, and the operation keeps its own for the blocks to read.
    auto shared = std::make_shared<TZMGServiceOperation>(std::move(operation));
    host::HttpRequest copy = shared->request;
    std::shared_ptr<host::HttpTask> task = host::HttpClient::shared().sendAsync(
        std::move(copy), [shared, complete = std::move(complete)](const host::HttpResponse &response) {
            shared->response = response;
            complete(*shared);
        });
    // Finished requests are dropped at each send, or the list would grow for as long as the
    // service is used. Entries hold their task weakly and do not keep it alive.
    m_running.erase(std::remove_if(m_running.begin(), m_running.end(),
                                   [](const Running &r) { return r.task.expired(); }),
                    m_running.end());
    m_running.push_back(Running{verb, path, task});
}

// Cancels just the requests that match the current `method` and `urlPath`, and all of those if
// several are running. After a model GET of "a" and a POST to "b", the POST is cancelled and the
// GET runs on.
void TZMGBaseService::cancelService()
{
    for (const Running &running : m_running) {
        if (vesk::Text(running.method) != method || vesk::Text(running.path) != urlPath)
            continue;
        // The task may have ended since it was listed; `lock` then gives null and there is nothing
        // to cancel.
        if (std::shared_ptr<host::HttpTask> task = running.task.lock())
            task->cancel();
    }
}

void TZMGBaseService::setTimeoutForTesting(double seconds)
{
    // Zero or a negative number brings the default back.
    s_timeout = seconds > 0 ? seconds : kTimeoutSeconds;
}

// ---- answers --------------------------------------------------------------------------------------

std::optional<Json::Value> TZMGBaseService::parseAnswer(const std::string &data)
{
    if (!StringUtils::isUtf8(data))
        return std::nullopt;
    // Strict, the last of equal names counting; too deep or too long is as malformed as a syntax error.
    host::JsonReading reading;
    reading.maxDepth = kMaxAnswerDepth;
    Json::Value root;
    if (!host::readJson(data, root, reading))
        return std::nullopt;
    // A bare text, number or null is valid JSON but holds no fields to fill a model from, so it
    // counts as malformed.
    if (!root.isObject() && !root.isArray())
        return std::nullopt;
    return root;
}

TZMGModelResult TZMGBaseService::convertToModel(TZMGModelClass modelClass, const Json::Value &object)
{
    TZMGModelResult result;
    if (object.isArray()) {
        result.isArray = true;
        result.models.reserve(object.size());
        // Each element gives one model, even one that is not a dictionary: [{"a": 1}, 5] gives two
        // models, the second unfilled, so positions match the answer.
        for (const Json::Value &element : object)
            result.models.push_back(TZMGBaseModel::modelWithDictionary(modelClass, element));
    } else {
        result.model = TZMGBaseModel::modelWithDictionary(modelClass, object);
    }
    return result;
}

std::optional<TZMGModelResult> TZMGBaseService::convertToModel(TZMGModelClass modelClass, const Json::Value &object,
                                                               const vesk::Text &keyPath)
{
    if (!vesk::isNilOrEmpty(keyPath)) {
        // A dotted path through dictionaries. No service passes one; where one is given, the value
        // must be there, and the whole answer is converted, so the error fields around it are kept.
        const Json::Value *at = &object;
        std::size_t start = 0;
        const std::string &path = *keyPath;
        while (at) {
            // For "data.list" the first dot is at 4, so "data" is looked up and `start` becomes 5;
            // the next search finds no dot, so "list" is the last name. A missing name, or a step
            // into something that is no dictionary, makes `at` null and ends the walk. JSON null
            // at the end of the path counts as present.
            const std::size_t dot = path.find('.', start);
            const std::string name = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            at = at->isObject() ? at->find(name.data(), name.data() + name.size()) : nullptr;
            if (dot == std::string::npos)
                break;
            start = dot + 1;
        }
        if (!at)
            return std::nullopt;
    }
    return convertToModel(modelClass, object);
}

TZMGBaseService::RawSuccess TZMGBaseService::setupOnSuccessBlockFroModelClass(TZMGModelClass modelClass,
                                                                             const vesk::Text &keyPathInJson,
                                                                             ModelSuccess success, ModelFailure failure)
{
    // Captures copies, because the block runs after this call has returned and its arguments are
    // gone.
    return [=](const TZMGServiceOperation &operation, const std::string &data) {
        Json::Value object; // no data: nothing to convert, every property stays nil
        if (!data.empty()) {
            std::optional<Json::Value> parsed = parseAnswer(data);
            if (!parsed) {
                if (failure)
                    failure(operation, errorOfJsonStructure());
                return;
            }
            object = std::move(*parsed);
        }
        std::optional<TZMGModelResult> result = convertToModel(modelClass, object, keyPathInJson);
        // A missing key path arrives through the success block, with the network error model as
        // its result, so callers must look at `error_code` and not only at which block ran. An
        // empty body combined with a key path ends here too, since null has no entries.
        if (!result) {
            result = TZMGModelResult{};
            result->model = errorOfJsonStructure();
        }
        if (success)
            success(operation, *result);
    };
}

TZMGBaseService::RawFailure TZMGBaseService::setupOnFailureBlockFroModelClass(TZMGModelClass modelClass,
                                                                             const vesk::Text &keyPathInJson,
                                                                             ModelSuccess, ModelFailure failure)
{
    return [=](const TZMGServiceOperation &operation, const TZMGTransportError &) {
        if (!failure)
            return;
        std::shared_ptr<TZMGBaseModel> model;
        // Only a 400 with a body is read as the gateway's own refusal. A timeout, a 404 or a 500
        // gets the network error model without its body being looked at.
        if (operation.statusCode() == 400 && operation.response.ok() && !operation.responseData().empty()) {
            if (std::optional<Json::Value> parsed = parseAnswer(operation.responseData())) {
                std::optional<TZMGModelResult> result = convertToModel(modelClass, *parsed, keyPathInJson);
                // A refusal is one object; an array in its place says nothing a caller could read.
                if (result && !result->isArray)
                    model = result->model;
            }
        }
        // `model` is still null when a 400 body was malformed, an array or without the key path;
        // the network error model stands in then too.
        failure(operation, model ? model : errorOfJsonStructure());
    };
}
