/*
 * Checks, keeps and switches the four server roots the SDK talks to. `configureRoots` picks a
 * source for each root, passes configured values through `settingRoot` to `serverRoot`, and stores
 * the set in `m_roots` only when all are accepted. `TZMGSetDebugMode` then copies the gateway and
 * billing roots of one mode into the public fields that requests read. Because those fields are
 * copies, changing `m_roots` has no effect on them until a mode is applied again.
 */
#include "Core/TZMGDebugGloble.h"

#include "platform/linux/CCInfoPlist.h"

#include <cctype>

const char *const TZMGDebugGloble::kTestGatewayUrl = "http://gateway-test.vesk.invalid/";
const char *const TZMGDebugGloble::kTestBillingUrl = "http://billing-test.vesk.invalid/";
const char *const TZMGDebugGloble::kProductionGatewayUrl = "http://gateway.vesk.invalid/";
const char *const TZMGDebugGloble::kProductionBillingUrl = "http://billing.vesk.invalid/";

// Indexed by `Root`, so the rows must stay in the order of that enum. Swapping two would pair a
// root with another's setting names and default without any compile error.
const std::array<TZMGDebugGloble::RootSetting, TZMGDebugGloble::kRootCount> TZMGDebugGloble::kRootSettings = {{
    {"TZTestGatewayURL", "--publisher-test-gateway", "VANTOR_PUBLISHER_TEST_GATEWAY", kTestGatewayUrl},
    {"TZTestBillingURL", "--publisher-test-billing", "VANTOR_PUBLISHER_TEST_BILLING", kTestBillingUrl},
    {"TZGatewayURL", "--publisher-gateway", "VANTOR_PUBLISHER_GATEWAY", kProductionGatewayUrl},
    {"TZBillingURL", "--publisher-billing", "VANTOR_PUBLISHER_BILLING", kProductionBillingUrl},
}};

namespace {

std::string lower(std::string text)
{
    // The cast matters because `std::tolower` is undefined for negative values, which a plain
    // `char` can hold for non-ASCII bytes.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool refuse(std::string *why, const char *reason)
{
    if (why)
        *why = reason;
    return false;
}

// A host name or an IPv4 address: letters, digits, "-" and "." (a bracketed IPv6 address is taken
// whole).
bool hostName(const std::string &host)
{
    // The search starts after "[", and the first character outside the set must be the closing
    // bracket: in "[::1]" that is index 4, the last one, while "[::g]" stops at 3 and is refused.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return host.find_first_not_of("0123456789abcdefABCDEF:.", 1) == host.size() - 1;
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-')
        return false;
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.')
            return false;
    return true;
}

bool portNumber(const std::string &port)
{
    // At most five digits reach `std::stol`, so it can neither throw nor overflow; the range check
    // then refuses 0 and 65536.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long value = std::stol(port);
    return value >= 1 && value <= 65535;
}

} // namespace

TZMGDebugGloble::TZMGDebugGloble()
{
    resetRoots();
}

TZMGDebugGloble *TZMGDebugGloble::sharedInstance()
{
    static TZMGDebugGloble instance;
    return &instance;
}

std::optional<std::string> TZMGDebugGloble::serverRoot(const std::string &url, std::string *why)
{
    const std::size_t scheme = url.find("://");
    const std::string name = scheme == std::string::npos ? std::string() : lower(url.substr(0, scheme));
    // A URL without "://" leaves `name` empty and is refused here, before `scheme + 3` is used
    // below.
    if (name != "http" && name != "https") {
        refuse(why, "it is not an http:// or https:// URL");
        return std::nullopt;
    }
    std::string rest = url.substr(scheme + 3);
    if (rest.find_first_of("?#") != std::string::npos) {
        refuse(why, "a server root has no query or fragment");
        return std::nullopt;
    }
    const std::size_t slash = rest.find('/');
    const std::string authority = rest.substr(0, slash);
    // A slash may only be the last character of `rest`; having none is also accepted, since the
    // result adds its own.
    if (slash != std::string::npos && slash + 1 != rest.size()) {
        refuse(why, "it has a path; a server root ends after the host and port");
        return std::nullopt;
    }
    if (authority.find('@') != std::string::npos) {
        refuse(why, "a server root carries no user name or password");
        return std::nullopt;
    }
    // The port follows the last ":" outside an IPv6 address's brackets.
    const std::size_t colon = authority.rfind(':');
    // In "[::1]" the last colon is at index 2 with "]" after it, so there is no port. In
    // "[::1]:8080" it is at index 5 with no bracket after it, so the port is "8080".
    const bool hasPort = colon != std::string::npos && authority.find(']', colon) == std::string::npos;
    const std::string host = hasPort ? authority.substr(0, colon) : authority;
    if (!hostName(host)) {
        refuse(why, "it names no host");
        return std::nullopt;
    }
    if (hasPort && !portNumber(authority.substr(colon + 1))) {
        refuse(why, "its port is not a number from 1 to 65535");
        return std::nullopt;
    }
    return name + "://" + authority + "/";
}

std::optional<std::string> TZMGDebugGloble::settingRoot(const std::string &setting, const std::string &value,
                                                        std::string *error)
{
    std::string why;
    std::optional<std::string> root = serverRoot(value, &why);
    if (!root && error)
        *error = setting + " must be an http URL of a server root such as http://127.0.0.1:8080/, not \"" + value +
                 "\": " + why;
    return root;
}

std::string TZMGDebugGloble::runSetting(Root root)
{
    const RootSetting &setting = kRootSettings[root];
    return std::string(setting.option) + " (or " + setting.environment + ")";
}

bool TZMGDebugGloble::configureRoots(const Roots &overrides, std::string *error)
{
    // Collected apart from `m_roots`, so a refusal at the third root does not leave the first two
    // already replaced.
    Roots chosen;
    for (int i = 0; i < kRootCount; ++i) {
        const RootSetting &setting = kRootSettings[i];
        std::string source, value;
        // An empty override means not given and falls through to Info.plist, whereas an empty
        // value found in Info.plist is checked and refused.
        if (!overrides[i].empty()) {
            source = runSetting(static_cast<Root>(i));
            value = overrides[i];
        } else if (const auto configured = tern2d::CCInfoPlist::stringForKey(setting.plistKey)) {
            source = std::string("Info.plist \"") + setting.plistKey + "\"";
            value = *configured;
        } else {
            chosen[i] = setting.defaultUrl;
            continue;
        }
        const std::optional<std::string> root = settingRoot(source, value, error);
        if (!root)
            return false;
        chosen[i] = *root;
    }
    m_roots = chosen;
    // A filled `baseUrl` is the sign that a mode was chosen. One assigned directly counts as well
    // and is overwritten here.
    if (!vesk::isNilOrEmpty(baseUrl))
        TZMGSetDebugMode(isDebug);
    return true;
}

void TZMGDebugGloble::resetRoots()
{
    for (int i = 0; i < kRootCount; ++i)
        m_roots[i] = kRootSettings[i].defaultUrl;
}

// Services already created keep the base URL they were bound to, so choose the mode before making
// them.
void TZMGDebugGloble::TZMGSetDebugMode(bool debug)
{
    baseUrl = m_roots[debug ? TestGateway : ProductionGateway];
    baseOneCardUrl = m_roots[debug ? TestBilling : ProductionBilling];
    ylDebug = debug ? "01" : "00";
    isDebug = debug;
}
