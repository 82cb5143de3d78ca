/*
 * Keeps three page addresses as process-wide strings that can be changed while running. The
 * accessors return references to them, so configure, reset and a direct assignment all write the
 * same strings, and a later reader sees the latest value.
 */
#include "Business/Account/ViewControllers/WebScreenAddresses.h"

#include "Core/TZMGDebugGloble.h"

#include "platform/linux/CCInfoPlist.h"

#include <optional>

namespace vesk {

namespace {
const char *const kRegistrationPage = "http://reg.vesk.cn:8080/zc";
const char *const kErrorPage = "http://www.vesk.cn/";
const char *const kMemberSite = "http://member.vesk.cn/";
} // namespace

std::string &WebScreenAddresses::registrationPage()
{
    // Initialised on the first call only; later calls return the string as it was last assigned.
    static std::string address = kRegistrationPage;
    return address;
}

std::string &WebScreenAddresses::errorPage()
{
    static std::string address = kErrorPage;
    return address;
}

std::string &WebScreenAddresses::memberSite()
{
    static std::string address = kMemberSite;
    return address;
}

void WebScreenAddresses::reset()
{
    registrationPage() = kRegistrationPage;
    errorPage() = kErrorPage;
    memberSite() = kMemberSite;
}

std::string WebScreenAddresses::runSetting()
{
    return std::string(kOption) + " (or " + kEnvironment + ")";
}

bool WebScreenAddresses::configure(const std::string &root, std::string *error)
{
    std::string source, value;
    if (!root.empty()) {
        source = runSetting();
        value = root;
    } else if (const auto configured = tern2d::CCInfoPlist::stringForKey(kPlistKey)) {
        source = std::string("Info.plist \"") + kPlistKey + "\"";
        value = *configured;
    } else {
        // With no setting given, values left by an earlier configure are put back to the defaults.
        reset();
        return true;
    }
    const std::optional<std::string> server = TZMGDebugGloble::settingRoot(source, value, error);
    if (!server)
        return false;
    // A server root ends in its one "/".
    registrationPage() = *server + "zc";
    // The root is joined without adding a slash: a root ending in "/" gives "/zc", "/" and
    // "/member/" for the three pages.
    errorPage() = *server;
    memberSite() = *server + "member/";
    return true;
}

} // namespace vesk
