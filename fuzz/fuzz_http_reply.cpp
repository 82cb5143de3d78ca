// The HTTP client's own reading of a reply's head: the status line, Content-Length, Content-Range (and
// the 416 form) and Location resolved against the address that answered. Whatever a server sends, the
// readers must not crash, and what they accept must be self-consistent: ranges ordered and inside the
// total, redirects resolving only to http or https addresses whose log form carries no query.
#include "http/HttpReplyParsing.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <strings.h>

namespace {

const char *const kBases[] = {"http://127.0.0.1:8080/dir/page?token=1", "https://example.test/a/b/c"};

void checkLocation(const std::string &value)
{
    for (const char *base : kBases) {
        std::string resolved, error;
        if (!host::resolveRedirect(base, value, resolved, error)) {
            if (error.empty()) {
                std::abort();
            }
            continue;
        }
        std::string again;
        if (!host::parseHttpUrl(resolved, again)) {
            std::abort(); // a redirect accepted to an address the client would not send to
        }
        const std::string logged = host::addressForLog(resolved);
        if (logged.find('?') != std::string::npos || logged.find('#') != std::string::npos) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        start = end + 1;
        if (first) {
            first = false;
            int status = 0;
            if (host::parseStatusLine(line, status) && (status < 100 || status > 999)) {
                std::abort();
            }
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const std::string name = line.substr(0, colon);
        const std::string value = line.substr(colon + 1);
        if (strcasecmp(name.c_str(), "Content-Length") == 0) {
            uint64_t length = 0;
            if (host::parseContentLength(value, length) && length > static_cast<uint64_t>(INT64_MAX)) {
                std::abort();
            }
        } else if (strcasecmp(name.c_str(), "Content-Range") == 0) {
            host::ContentRange range;
            if (host::parseContentRange(value, range) &&
                (range.first > range.last || (range.total >= 0 && range.last >= static_cast<uint64_t>(range.total)))) {
                std::abort();
            }
            uint64_t total = 0;
            host::parseUnsatisfiedRange(value, total);
        } else if (strcasecmp(name.c_str(), "Location") == 0) {
            checkLocation(value);
        }
        host::isSafeHeader(name, value);
    }
    return 0;
}
