// What the HTTP client sends and what it answers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct HttpHeader
{
    std::string name;
    std::string value;
};

using HttpHeaders = std::vector<HttpHeader>;

// The first header of that name, compared without case; null when absent.
const std::string *findHeader(const HttpHeaders &headers, const std::string &name);

// One part of a multipart body: a plain field, or a file read when the request is sent.
struct HttpPart
{
    std::string name;
    std::string value;       // a field's value
    std::string filePath;    // a file part when not empty
    std::string fileName;    // the file name the server is told
    std::string contentType; // a file part's type ("application/octet-stream" when empty)
};

struct HttpRequest
{
    // The phone platform's default per-request time-out.
    static constexpr double kDefaultTimeout = 60.0;
    // The longest either bound below may be (some 31 years): a longer one, infinity included, is this long.
    static constexpr double kMaxTimeout = 1e9;

    std::string method = "GET";
    // http: or https: only; any other scheme is refused before anything is sent.
    std::string url;
    // Names and values holding CR or LF are refused before anything is sent.
    HttpHeaders headers;
    std::string body;
    // When not empty the body is multipart/form-data made of these parts (built at send time).
    std::vector<HttpPart> parts;
    // Seconds without any progress (connecting, sending or receiving) before the request fails as TimedOut.
    // Both bounds read a time alike: 0, less than 0 (-0 too) or not a number is no such bound; a positive
    // time under a millisecond (a denormal) is a millisecond; one beyond kMaxTimeout is kMaxTimeout.
    double timeout = kDefaultTimeout;
    // Seconds the whole request may take, redirects included, before it fails as TimedOut however it
    // progresses (a server answering byte by byte never runs into `timeout`); 0: no such bound.
    double totalTimeout = 0;
    // Offered each redirect of a GET or HEAD before it is followed, with the address it leads to (already
    // resolved); false stops there and the redirect's own reply is the answer. A redirect to another
    // scheme ("ios://...") is offered as written and never followed, whatever the answer; one from https
    // to http is offered too, and fails as Refused when the hook would follow it. Other methods
    // follow no redirect and never ask. Called on the thread running the transfer.
    std::function<bool(const std::string &toUrl, int status)> redirectHook;

    // Replaces any header of the same name.
    void setHeader(const std::string &name, const std::string &value);
    // A form body: fields escaped as application/x-www-form-urlencoded (every byte but letters, digits
    // and "-._" becomes %XX) joined with "&", content type
    // "application/x-www-form-urlencoded; charset=utf-8".
    void setFormBody(const std::vector<std::pair<std::string, std::string>> &fields);
    // A JSON body (the text as given), content type "application/json".
    void setJsonBody(const std::string &json);
    // A multipart/form-data body of these parts.
    void setMultipartBody(std::vector<HttpPart> multipart);
};

// Every byte but ASCII letters, digits and the characters of `keep` as %XX (upper-case hexadecimal).
std::string percentEscape(const std::string &text, const char *keep);
// The form encoding of one text: letters, digits and "-._" stay, every other byte becomes %XX.
std::string formEscape(const std::string &text);
// The way back from a form-encoded text: "+" becomes a space, each %XX its byte. Nothing for a "%" that
// starts no escape. The bytes are not checked further (callers that need UTF-8 check it).
std::optional<std::string> formUnescape(const std::string &text);

enum class HttpError
{
    None,
    Transport, // no connection, broken or malformed reply, too many redirects
    TimedOut,
    Cancelled,
    TooLarge,  // an in-memory reply beyond HttpClient::kMaxReplyBytes, a download beyond its maxBytes
    Refused,   // refused before or while sending: bad scheme (redirects too), bad header, bad URL
    File,      // a local file could not be read or written
    Status,    // a download answered with a status that carries no file
};

const char *httpErrorName(HttpError error);

struct HttpResponse
{
    HttpError error = HttpError::None;
    // Why, for logs and callers; never holds the body, form values or a query.
    std::string errorMessage;
    int status = 0;
    HttpHeaders headers;
    std::string body;
    // The address that answered, after redirects.
    std::string url;

    bool ok() const { return error == HttpError::None; }
    // Anything but None, Status: the reply never came whole.
    bool isTransportError() const { return error != HttpError::None && error != HttpError::Status; }
    const std::string *header(const std::string &name) const { return findHeader(headers, name); }
};

} // namespace host
