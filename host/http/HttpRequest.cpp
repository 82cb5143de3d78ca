/*
 * Fills in a request's headers and body, and encodes and decodes form text. A request has one kind
 * of body at a time: each body setter clears or overwrites what the others left, so the last one
 * called wins. Form fields pass through formEscape into percentEscape, and formUnescape reverses
 * that encoding.
 */
#include "http/HttpRequest.h"

#include <cstring>

#include <strings.h>

namespace host {

const std::string *findHeader(const HttpHeaders &headers, const std::string &name)
{
    for (const HttpHeader &h : headers) {
        if (strcasecmp(h.name.c_str(), name.c_str()) == 0) {
            // Points into `headers`, so it is valid only until that vector is changed or
            // destroyed.
            return &h.value;
        }
    }
    return nullptr;
}

void HttpRequest::setHeader(const std::string &name, const std::string &value)
{
    for (auto it = headers.begin(); it != headers.end();) {
        // erase returns the element after the removed one, so the loop goes on without skipping
        // any and removes every duplicate. The new header then goes last.
        it = strcasecmp(it->name.c_str(), name.c_str()) == 0 ? headers.erase(it) : it + 1;
    }
    headers.push_back(HttpHeader{name, value});
}

std::string percentEscape(const std::string &text, const char *keep)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // strchr would match a NUL byte against the terminator of `keep`, so 0 is excluded and
        // becomes "%00". A null `keep` keeps only letters and digits.
        if (alnum || (c != 0 && keep && std::strchr(keep, c) != nullptr)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits give the first digit and the low four the second: '/' is 0x2F and
            // becomes "%2F".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string formEscape(const std::string &text)
{
    // '+' and the space are not kept, so they become "%2B" and "%20", and a literal plus survives
    // formUnescape.
    return percentEscape(text, "-._");
}

std::optional<std::string> formUnescape(const std::string &text)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            // Both digits must lie inside the text: "%41" gives 'A', while "%4" at the end fails
            // the whole text.
            const int high = i + 2 < text.size() ? hex(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hex(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void HttpRequest::setFormBody(const std::vector<std::pair<std::string, std::string>> &fields)
{
    body.clear();
    // Parts that are not empty take the place of `body`, so old ones must go.
    parts.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            body += '&';
        }
        body += formEscape(fields[i].first);
        body += '=';
        body += formEscape(fields[i].second);
    }
    setHeader("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
}

void HttpRequest::setJsonBody(const std::string &json)
{
    parts.clear();
    body = json;
    setHeader("Content-Type", "application/json");
}

void HttpRequest::setMultipartBody(std::vector<HttpPart> multipart)
{
    body.clear();
    parts = std::move(multipart);
}

const char *httpErrorName(HttpError error)
{
    switch (error) {
    case HttpError::None: return "none";
    case HttpError::Transport: return "transport error";
    case HttpError::TimedOut: return "timed out";
    case HttpError::Cancelled: return "cancelled";
    case HttpError::TooLarge: return "reply too large";
    case HttpError::Refused: return "refused";
    case HttpError::File: return "file error";
    case HttpError::Status: return "status";
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new error lacks a name.
    return "unknown";
}

} // namespace host
