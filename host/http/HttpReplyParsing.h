// The client's own reading of reply headers and addresses: status lines, Content-Length,
// Content-Range, redirect targets. Each refuses anything malformed instead of guessing.
#pragma once

#include <cstdint>
#include <string>

namespace host {

struct ContentRange
{
    uint64_t first = 0;
    uint64_t last = 0;
    // The whole file's length; -1 when the server gave "*".
    int64_t total = -1;
};

// "HTTP/1.1 206 Partial Content" or "HTTP/2 200" → the status code (100..999).
bool parseStatusLine(const std::string &line, int &status);
// Decimal digits only, optional surrounding blanks, no overflow.
bool parseContentLength(const std::string &value, uint64_t &length);
// "bytes FIRST-LAST/TOTAL" or "bytes FIRST-LAST/*", with FIRST <= LAST < TOTAL.
bool parseContentRange(const std::string &value, ContentRange &range);
// "bytes */TOTAL", the form a 416 reply carries.
bool parseUnsatisfiedRange(const std::string &value, uint64_t &total);

// Whether the address is an absolute http: or https: URL; on success `normalized` holds it as sent.
bool parseHttpUrl(const std::string &url, std::string &normalized);
// Resolves a relative (or absolute) reference against an http: or https: base address, as a browser
// does: "a/b" replaces the base's last path segment, "/a/b" its whole path. Only http: and https:
// results are accepted; anything else returns false with the reason in `error`.
bool resolveUrlReference(const std::string &base, const std::string &reference, std::string &resolved,
                         std::string &error);
// Resolves a Location value against the address that sent it. Only http: and https: results are
// accepted; anything else (file:, ftp:, a malformed value) returns false with the reason in `error`.
bool resolveRedirect(const std::string &base, const std::string &location, std::string &resolved,
                     std::string &error);
// Whether the address names a host under the reserved ".invalid" domain, which never resolves: such a
// request fails at once, without asking a resolver.
bool hasReservedInvalidHost(const std::string &url);
// "host/path" of an address for logs ("scheme://host/path" when not http or https): no user, query or
// fragment (they carry tokens).
std::string addressForLog(const std::string &url);

bool isRedirectStatus(int status);

// Whether two http: or https: addresses share an origin: scheme, host (letter case aside) and port (the
// scheme's own when none is written).
bool sameOrigin(const std::string &a, const std::string &b);

// What a followed redirect from `from` to `to` (both resolved) takes along of the request's headers:
// all of them within one origin, only the harmless ones (isHarmlessHeader) to another, and nothing from
// https on to http, which is refused.
enum class RedirectCarry { AllHeaders, HarmlessHeaders, Refused };
RedirectCarry redirectCarry(const std::string &from, const std::string &to);
// A header that carries no credential: it says what is wanted and in what form (Accept, Range, ...).
bool isHarmlessHeader(const std::string &name);
// A header that may be sent: a name of token characters, a value without CR, LF or NUL.
bool isSafeHeader(const std::string &name, const std::string &value);

} // namespace host
