/*
 * Checks a text character by character, then cuts it into scheme, host, path and query. The cuts
 * go from the outside in: fragment, query, scheme, authority, and what remains is the path. The
 * query is split into a dictionary only when first asked for.
 */
#include "Core/H5Forwarding/TZNavigatorURL.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

bool isHex(char c)
{
    // The cast is needed because isxdigit is undefined for a negative char, which a non-ASCII byte
    // can be.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Printable ASCII except the characters a URL never holds unescaped.
bool isUrlCharacter(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    // The range test comes first for a reason: strchr also finds the terminating NUL, and bytes
    // above 0x7e are ruled out before it.
    return u > 0x20 && u < 0x7f && !std::strchr("\"<>\\^`{|}", c);
}

// Empty pieces are kept. "url=" splits at "=" into "url" and "", so queryDict stores an empty
// value, while "url" gives a single part and is skipped.
std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

} // namespace

std::shared_ptr<TZNavigatorURL> TZNavigatorURL::URLWithString(const std::string &text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isUrlCharacter(text[i]))
            return nullptr;
        // Two characters must follow the "%": in "%4" the index 0 + 2 reaches the size 2 and the
        // text is refused, while "%41" has size 3 and passes.
        if (text[i] == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])))
            return nullptr;
    }
    std::shared_ptr<TZNavigatorURL> url(new TZNavigatorURL());
    url->m_text = text;
    std::string rest = text;
    // The fragment goes first, so that a "?" behind the "#" is not taken for the start of a query.
    const size_t fragment = rest.find('#');
    if (fragment != std::string::npos)
        rest.resize(fragment);
    const size_t question = rest.find('?');
    if (question != std::string::npos) {
        url->m_query = rest.substr(question + 1);
        rest.resize(question);
    }
    // A scheme is a letter followed by letters, digits, "+", "-" or "."; without one the text is relative.
    const size_t colon = rest.find(':');
    const size_t slash = rest.find('/');
    // A colon after the first slash belongs to the path, so "/a:b" has no scheme.
    if (colon != std::string::npos && colon > 0 && (slash == std::string::npos || colon < slash) &&
        std::isalpha(static_cast<unsigned char>(rest[0]))) {
        bool valid = true;
        for (size_t i = 0; i < colon; ++i) {
            const char c = rest[i];
            valid = valid && (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
        }
        if (valid) {
            url->m_scheme = rest.substr(0, colon);
            rest.erase(0, colon + 1);
        }
    }
    if (rest.compare(0, 2, "//") == 0) {
        const size_t end = rest.find('/', 2);
        std::string authority = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
        rest = end == std::string::npos ? std::string() : rest.substr(end);
        const size_t at = authority.rfind('@');
        if (at != std::string::npos)
            authority.erase(0, at + 1);
        const size_t port = authority.rfind(':');
        // A colon with a "]" behind it lies inside a bracketed IPv6 address: "[::1]" is kept
        // whole, and "[::1]:80" is cut to "[::1]".
        if (port != std::string::npos && authority.find(']', port) == std::string::npos)
            authority.resize(port);
        url->m_host = authority;
    }
    url->m_path = rest;
    return url;
}

std::shared_ptr<const TZNavigatorURL::Query> TZNavigatorURL::queryDict()
{
    // A dictionary already present wins, including one given through setQueryDict, even when the
    // URL has no query.
    if (m_queryDict || !m_query)
        return m_queryDict;
    auto dict = std::make_shared<Query>();
    for (const std::string &piece : split(*m_query, '&')) {
        const std::vector<std::string> parts = split(piece, '=');
        // From "a=1&b&c=2=3" this stores a as "1" and c as "2"; b has one part only and is
        // dropped.
        if (parts.size() >= 2)
            (*dict)[parts[0]] = parts[1];
    }
    m_queryDict = std::move(dict);
    return m_queryDict;
}
