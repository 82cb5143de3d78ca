/*
 * Parses status lines, lengths and ranges out of reply headers, and checks, resolves and compares
 * addresses for the redirect rules. The length and range parsers trim a copy of the value and walk
 * it with a cursor, `pos`, that has to finish exactly at the end of the text; their output is
 * written only once the whole value has passed. Addresses are split by libcurl's URL parser with a
 * new handle per call, so no state is kept between calls. What a redirect may carry is decided on
 * the form originOf gives both addresses.
 */
#include "http/HttpReplyParsing.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <strings.h>

namespace host {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) {
        ++b;
    }
    while (e > b && isBlank(s[e - 1])) {
        --e;
    }
    return s.substr(b, e - b);
}

// Reads decimal digits at `pos`; false when there are none or they overflow.
bool readNumber(const std::string &s, size_t &pos, uint64_t &value)
{
    // On overflow `pos` stays at the digit that did not fit and `value` holds the digits before
    // it, so a caller must use neither after false.
    const size_t start = pos;
    value = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        const uint64_t digit = static_cast<uint64_t>(s[pos] - '0');
        // Tests before multiplying, since unsigned arithmetic would wrap silently. With
        // 1844674407370955161 read so far, a next digit 5 gives exactly UINT64_MAX and passes,
        // while 6 is refused.
        if (value > (UINT64_MAX - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
        ++pos;
    }
    return pos > start;
}

// Past "bytes" and the blanks after it.
bool skipUnit(const std::string &s, size_t &pos)
{
    // The unit matches in any letter case, but a blank has to follow it: "bytes 0-9/10" passes,
    // "bytes=0-9/10" does not.
    if (s.size() < 5 || strncasecmp(s.c_str(), "bytes", 5) != 0) {
        return false;
    }
    pos = 5;
    if (pos >= s.size() || !isBlank(s[pos])) {
        return false;
    }
    while (pos < s.size() && isBlank(s[pos])) {
        ++pos;
    }
    return true;
}

struct UrlDeleter
{
    void operator()(CURLU *u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// A part the address lacks reads as an empty string, the same as a failed lookup. libcurl
// allocates the text, so it is copied and then released with curl_free.
std::string urlPart(CURLU *u, CURLUPart part, unsigned flags = 0)
{
    char *text = nullptr;
    if (curl_url_get(u, part, &text, flags) != CURLUE_OK || !text) {
        return std::string();
    }
    std::string out(text);
    curl_free(text);
    return out;
}

bool schemeIsHttp(CURLU *u)
{
    const std::string scheme = urlPart(u, CURLUPART_SCHEME);
    return strcasecmp(scheme.c_str(), "http") == 0 || strcasecmp(scheme.c_str(), "https") == 0;
}

bool hasControlOrSpace(const std::string &s)
{
    // Bytes are taken as unsigned so that those from 0x80 up pass instead of counting as negative.
    // An embedded NUL is caught as well; c_str() would otherwise give libcurl an address cut short
    // there.
    for (unsigned char c : s) {
        if (c <= 0x20 || c == 0x7f) {
            return true;
        }
    }
    return false;
}

// "scheme://host:port" with the scheme and host in lower case and the scheme's port when none is written;
// empty for anything but an http: or https: address.
std::string originOf(const std::string &url)
{
    UrlHandle u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK || !schemeIsHttp(u.get())) {
        return std::string();
    }
    std::string origin = urlPart(u.get(), CURLUPART_SCHEME) + "://" + urlPart(u.get(), CURLUPART_HOST) + ":" +
                         urlPart(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    std::transform(origin.begin(), origin.end(), origin.begin(), [](unsigned char c) { return std::tolower(c); });
    return origin;
}

bool isHttps(const std::string &url)
{
    // An address originOf cannot read gives an empty origin, which counts as not https.
    return originOf(url).compare(0, 8, "https://") == 0;
}

} // namespace

bool parseStatusLine(const std::string &line, int &status)
{
    if (line.compare(0, 5, "HTTP/") != 0) {
        return false;
    }
    size_t pos = line.find(' ');
    if (pos == std::string::npos) {
        return false;
    }
    ++pos;
    // Three characters must remain for the code. In "HTTP/2 200" the blank is at 6, the code
    // starts at 7, and 7 + 3 equals the length of 10, so it just fits.
    if (pos + 3 > line.size()) {
        return false;
    }
    int code = 0;
    for (size_t i = pos; i < pos + 3; ++i) {
        if (line[i] < '0' || line[i] > '9') {
            return false;
        }
        code = code * 10 + (line[i] - '0');
    }
    // A fourth digit or any other text stuck to the code is refused, so "HTTP/1.1 2000" is not
    // read as 200. The line may still have its CR or LF.
    if (pos + 3 < line.size() && line[pos + 3] != ' ' && line[pos + 3] != '\r' && line[pos + 3] != '\n') {
        return false;
    }
    if (code < 100) {
        return false;
    }
    status = code;
    return true;
}

bool parseContentLength(const std::string &value, uint64_t &length)
{
    const std::string v = trim(value);
    size_t pos = 0;
    uint64_t n = 0;
    // The digits must fill the whole value, so a list such as "12, 12" is refused. The INT64_MAX
    // bound lets callers keep the length in a signed 64-bit size.
    if (!readNumber(v, pos, n) || pos != v.size() || n > static_cast<uint64_t>(INT64_MAX)) {
        return false;
    }
    length = n;
    return true;
}

bool parseContentRange(const std::string &value, ContentRange &range)
{
    const std::string v = trim(value);
    size_t pos = 0;
    if (!skipUnit(v, pos)) {
        return false;
    }
    // Filled locally and copied out at the end, so a refused value leaves the caller's range as it
    // was.
    ContentRange r;
    if (!readNumber(v, pos, r.first) || pos >= v.size() || v[pos] != '-') {
        return false;
    }
    ++pos;
    if (!readNumber(v, pos, r.last) || pos >= v.size() || v[pos] != '/') {
        return false;
    }
    ++pos;
    // Bounding `last` bounds `first` too, as `first` is not above it here.
    if (r.last < r.first || r.last > static_cast<uint64_t>(INT64_MAX)) {
        return false;
    }
    if (pos < v.size() && v[pos] == '*') {
        if (pos + 1 != v.size()) {
            return false;
        }
        r.total = -1;
    } else {
        uint64_t total = 0;
        // Positions count from 0, so the last byte of a 200-byte file is 199: "bytes 100-199/200"
        // passes and "bytes 100-200/200" is refused. This also rules out a total of 0.
        if (!readNumber(v, pos, total) || pos != v.size() || total > static_cast<uint64_t>(INT64_MAX) ||
            r.last >= total) {
            return false;
        }
        r.total = static_cast<int64_t>(total);
    }
    range = r;
    return true;
}

bool parseUnsatisfiedRange(const std::string &value, uint64_t &total)
{
    const std::string v = trim(value);
    size_t pos = 0;
    if (!skipUnit(v, pos) || pos + 1 >= v.size() || v[pos] != '*' || v[pos + 1] != '/') {
        return false;
    }
    pos += 2;
    uint64_t n = 0;
    if (!readNumber(v, pos, n) || pos != v.size() || n > static_cast<uint64_t>(INT64_MAX)) {
        return false;
    }
    total = n;
    return true;
}

bool parseHttpUrl(const std::string &url, std::string &normalized)
{
    if (url.empty() || hasControlOrSpace(url)) {
        return false;
    }
    UrlHandle u(curl_url());
    // With no flags libcurl guesses no scheme, so "host/path" fails here instead of being taken as
    // http.
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK || !schemeIsHttp(u.get())) {
        return false;
    }
    normalized = urlPart(u.get(), CURLUPART_URL);
    return !normalized.empty();
}

bool hasReservedInvalidHost(const std::string &url)
{
    UrlHandle u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    std::string host = urlPart(u.get(), CURLUPART_HOST);
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    // A fully qualified name may end in a dot, so "a.invalid." has to match like "a.invalid".
    while (!host.empty() && host.back() == '.') {
        host.pop_back();
    }
    static const std::string kReserved = ".invalid";
    // The suffix includes its dot: "a.invalid" matches, "notinvalid" does not. The bare name has
    // no dot and needs its own test.
    return host == "invalid" ||
           (host.size() > kReserved.size() && host.compare(host.size() - kReserved.size(), kReserved.size(), kReserved) == 0);
}

bool resolveUrlReference(const std::string &base, const std::string &reference, std::string &resolved,
                         std::string &error)
{
    const std::string ref = trim(reference);
    if (ref.empty() || hasControlOrSpace(ref)) {
        error = "malformed reference";
        return false;
    }
    UrlHandle u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) {
        error = "malformed address";
        return false;
    }
    // With a base set, a relative value is resolved against it; an absolute one replaces it.
    if (curl_url_set(u.get(), CURLUPART_URL, ref.c_str(), 0) != CURLUE_OK) {
        error = "malformed reference";
        return false;
    }
    // Checked after resolving, because an absolute reference brings its own scheme in place of the
    // base's. A scheme libcurl does not support has already failed above as a malformed reference.
    if (!schemeIsHttp(u.get())) {
        error = "scheme other than http or https refused";
        return false;
    }
    resolved = urlPart(u.get(), CURLUPART_URL);
    if (resolved.empty()) {
        error = "malformed reference";
        return false;
    }
    return true;
}

bool resolveRedirect(const std::string &base, const std::string &location, std::string &resolved,
                     std::string &error)
{
    if (resolveUrlReference(base, location, resolved, error)) {
        return true;
    }
    // The text is compared to tell a bad base from a bad target, and only the latter gets the
    // prefix. It must stay identical to the message resolveUrlReference sets.
    error = error == "malformed address" ? error : "redirect target refused: " + error;
    return false;
}

std::string addressForLog(const std::string &url)
{
    UrlHandle u(curl_url());
    // CURLU_NON_SUPPORT_SCHEME lets schemes libcurl cannot transfer be parsed too, so that a
    // refused address can still be named in a log.
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return "(malformed address)";
    }
    // The scheme shows where it is not the usual one: a refused "file:" or "gopher:" address says why.
    std::string out = schemeIsHttp(u.get()) ? std::string() : urlPart(u.get(), CURLUPART_SCHEME) + "://";
    out += urlPart(u.get(), CURLUPART_HOST);
    const std::string port = urlPart(u.get(), CURLUPART_PORT);
    // Asked for without the default-port flag, so a port appears only if the address wrote one.
    if (!port.empty()) {
        out += ":" + port;
    }
    out += urlPart(u.get(), CURLUPART_PATH);
    return out;
}

bool sameOrigin(const std::string &a, const std::string &b)
{
    const std::string origin = originOf(a);
    // The empty test matters: two unreadable addresses both give "" and would otherwise count as
    // one origin.
    return !origin.empty() && origin == originOf(b);
}

RedirectCarry redirectCarry(const std::string &from, const std::string &to)
{
    // Has to come before the origin test, which would only reduce the headers and let the redirect
    // go on. The opposite step, http to https on one host, changes scheme and port and so keeps
    // just the harmless headers.
    if (isHttps(from) && !isHttps(to)) {
        return RedirectCarry::Refused;
    }
    return sameOrigin(from, to) ? RedirectCarry::AllHeaders : RedirectCarry::HarmlessHeaders;
}

bool isHarmlessHeader(const std::string &name)
{
    // Headers that say what is wanted and in what form, never who asks: every other one (cookies,
    // authorization, the SDKs' app key and sign, whatever a caller adds) stays with the origin it was
    // meant for.
    static const char *const kHarmless[] = {"Accept", "Accept-Encoding", "Accept-Language", "Cache-Control",
                                            "Content-Type", "If-Modified-Since", "If-None-Match", "If-Range",
                                            "Pragma", "Range", "User-Agent"};
    for (const char *harmless : kHarmless) {
        if (strcasecmp(name.c_str(), harmless) == 0) {
            return true;
        }
    }
    return false;
}

bool isRedirectStatus(int status)
{
    // Other 3xx codes are left out; 304, for instance, answers a conditional request and leads
    // nowhere.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isSafeHeader(const std::string &name, const std::string &value)
{
    if (name.empty()) {
        return false;
    }
    for (unsigned char c : name) {
        // strchr also finds the string's own terminator, so a NUL byte would pass as a token
        // character without the test for 0 below.
        const bool token = std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
        if (!token || c == 0) {
            return false;
        }
    }
    // A CR or LF would end the header line and let the rest of the value be read as further
    // headers. An empty value passes.
    for (char c : value) {
        if (c == '\r' || c == '\n' || c == '\0') {
            return false;
        }
    }
    return true;
}

} // namespace host
