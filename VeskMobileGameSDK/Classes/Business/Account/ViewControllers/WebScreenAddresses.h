// The fixed addresses of the account web screens. By default the build's own, on the publisher's
// internet hosts; a run points all three at one server root (configure: Info.plist "TZWebPagesURL",
// --publisher-web-pages or VANTOR_PUBLISHER_WEB_PAGES), as `make run-publisher` does at the gateway
// stand-in; tests also set them one by one. Main thread.
#pragma once

#include <string>

namespace vesk {

struct WebScreenAddresses
{
    // Where a run gives the one server root: the Info.plist key, the command-line option and the
    // environment variable.
    static constexpr const char *kPlistKey = "TZWebPagesURL";
    static constexpr const char *kOption = "--publisher-web-pages";
    static constexpr const char *kEnvironment = "VANTOR_PUBLISHER_WEB_PAGES";

    // The publisher's web registration page: its registration host, port 8080, path "/zc"; ROOT "zc".
    static std::string &registrationPage();
    // The page of the bare error screen: a public portal's home page; ROOT itself.
    static std::string &errorPage();
    // The publisher's member site, ending in "/"; the user agreement is its "inc/useragreement.html";
    // ROOT "member/".
    static std::string &memberSite();
    // Back to the build's values.
    static void reset();

    // The setting for the run as a refusal names it: "--publisher-web-pages (or VANTOR_PUBLISHER_WEB_PAGES)".
    static std::string runSetting();
    // Takes this run's addresses: those of the server root `root` (the command line or the environment)
    // when it is not empty, else of the Info.plist key's, else the build's. A value that is no server root
    // (TZMGDebugGloble::serverRoot) changes nothing, and `error` names the setting, the value and why.
    static bool configure(const std::string &root, std::string *error);
};

} // namespace vesk
