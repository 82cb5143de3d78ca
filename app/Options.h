#pragma once

#include <array>
#include <string>

// Command line of the `vantor` executable.
struct Options {
    std::string bundleDir;   // resources and Info.plist
    std::string homeDir;     // writable: Documents/, Library/Caches/, Library/Preferences/
    std::string infoPlist;   // read in place of the bundle's Info.plist; empty: the bundle's
    std::string serverHost;  // the game server; empty: none given
    int serverPort = 0;
    std::string developerHost;  // the developer's server in place of Info.plist's; empty: Info.plist's
    int developerPort = 0;
    // The publisher's server roots in place of Info.plist's, in the order of TZMGDebugGloble::Root
    // (test gateway, test billing, gateway, billing); empty: Info.plist's or the default.
    std::array<std::string, 4> publisherRoots;
    // The server root of the publisher's web pages (registration, error page, member site) in place of
    // Info.plist's; empty: Info.plist's or the build's addresses.
    std::string publisherWebPages;
    bool headless = false;
    int frames = -1;         // stop after this many frames; -1 runs until the window closes
    std::string screenshot;  // PNG of the last frame
    int width = 640;
    int height = 960;
    float scale = 2.0f;          // device profile: pixels per point
    bool pad = false;            // device profile: the tablet idiom instead of the phone
    std::string systemVersion = "7.0";
    bool verbose = false;        // the debug level of the log: --verbose or VANTOR_LOG=debug
    bool help = false;
};

// Parses argv; environment variables VANTOR_BUNDLE, VANTOR_INFO_PLIST, VANTOR_HOME, VANTOR_SERVER,
// VANTOR_DEVELOPER_SERVER, VANTOR_PUBLISHER_{GATEWAY,BILLING,TEST_GATEWAY,TEST_BILLING},
// VANTOR_PUBLISHER_WEB_PAGES and VANTOR_LOG stand in for missing options.
// Returns false with a message in `error` for unknown options or bad values.
bool parseOptions(int argc, const char* const* argv, Options& out, std::string& error);

const char* usageText();
