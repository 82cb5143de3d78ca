/*
 * Builds one Options value from the environment and the command line. parseOptions seeds a local
 * copy from the environment, lets arguments overwrite it from left to right, then checks the
 * server addresses and publisher roots, and last fills in the default directories. The small
 * parsers above it report only success or failure; parseOptions words most of the messages. The
 * caller's Options is assigned once, at the very end, so a failed parse leaves it untouched.
 */
#include "Options.h"

#include "Business/Account/ViewControllers/WebScreenAddresses.h"
#include "Core/TZMGDebugGloble.h"
#include "log/LogLevel.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Accepts a decimal number from 0 to 1000000000 and writes out only on success. Null and empty
// text fail.
bool parseInt(const char* text, int& out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // end stops at the first character that is not part of the number: "12x" leaves it on the x
    // and is refused.
    if (*end != '\0' || errno != 0 || value < 0 || value > 1000000000)
        return false;
    out = static_cast<int>(value);
    return true;
}

// Splits at the first x: "640x960" gives 640 and 960. w may already be written when the height
// fails, as with "640x"; the caller then drops its whole local copy.
bool parseSize(const char* text, int& w, int& h)
{
    const char* x = text ? std::strchr(text, 'x') : nullptr;
    if (!x)
        return false;
    // parseInt needs text that ends where the number ends, so the left half is copied; the right
    // half already runs to the terminator.
    std::string left(text, x);
    return parseInt(left.c_str(), w) && parseInt(x + 1, h) && w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

std::string envOr(const char* name, const std::string& fallback)
{
    // A variable that is set but empty counts as not set.
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

// HOST:PORT with a host of its own and a port of 1 to 65535.
bool parseServer(const std::string& text, std::string& host, int& port)
{
    // The last colon separates the port. In "a:b:80" the host would be "a:b", which the loop below
    // refuses for its colon. A colon at position 0 means there is no host.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    host = text.substr(0, colon);
    for (char c : host)
        if (c <= ' ' || c == ':' || c == '/')
            return false;
    // "host:" leaves empty text after the colon, which parseInt refuses. Port 0 passes parseInt
    // and is stopped by the range check.
    return parseInt(text.c_str() + colon + 1, port) && port >= 1 && port <= 65535;
}

// Which publisher server root an option names; -1 for any other option.
int publisherRoot(const std::string& option)
{
    // The index found serves both as the position in publisherRoots and, by cast, as a
    // TZMGDebugGloble::Root, so the table, the array and the enum must keep one order.
    for (int r = 0; r < TZMGDebugGloble::kRootCount; ++r)
        if (option == TZMGDebugGloble::kRootSettings[r].option)
            return r;
    return -1;
}

std::string defaultBundle()
{
    // A sample/ folder beside the executable wins; otherwise the sample bundle of the source tree.
    char self[4096] = {};
    // readlink adds no terminator, so the string is built from the returned length. A failure
    // gives -1 and falls through to the source tree's bundle.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string dir(self, static_cast<size_t>(n));
        // Cuts the executable's name off: "/opt/game/vantor" becomes "/opt/game".
        dir = dir.substr(0, dir.find_last_of('/'));
        if (access((dir + "/sample").c_str(), R_OK) == 0)
            return dir + "/sample";
    }
    return VANTOR_SOURCE_BUNDLE;
}

std::string defaultHome()
{
    // With neither XDG_DATA_HOME nor HOME set, the result is /tmp/.local/share/vantor.
    const std::string data = envOr("XDG_DATA_HOME", envOr("HOME", "/tmp") + "/.local/share");
    return data + "/vantor";
}

} // namespace

bool parseOptions(int argc, const char* const* argv, Options& out, std::string& error)
{
    Options o;
    o.bundleDir = envOr("VANTOR_BUNDLE", "");
    o.homeDir = envOr("VANTOR_HOME", "");
    o.infoPlist = envOr("VANTOR_INFO_PLIST", "");
    // publisherRoots has four elements, so kRootCount must not grow past that without the array
    // growing too.
    for (int r = 0; r < TZMGDebugGloble::kRootCount; ++r)
        o.publisherRoots[r] = envOr(TZMGDebugGloble::kRootSettings[r].environment, "");
    o.publisherWebPages = envOr(vesk::WebScreenAddresses::kEnvironment, "");
    // Both addresses stay plain text until the arguments are read, so only the final value is
    // checked: a malformed VANTOR_SERVER does no harm when --server replaces it.
    std::string server = envOr("VANTOR_SERVER", "");
    std::string developer = envOr("VANTOR_DEVELOPER_SERVER", "");
    const std::string logLevel = envOr("VANTOR_LOG", "");
    host::LogLevel level = host::LogLevel::Normal;
    // Unlike the server addresses, a bad VANTOR_LOG is refused at once, even if --verbose is also
    // given.
    if (!logLevel.empty() && !host::parseLogLevel(logLevel, level)) {
        error = "VANTOR_LOG takes debug or normal, not \"" + logLevel + "\"";
        return false;
    }
    o.verbose = level == host::LogLevel::Debug;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves i onto it, so the loop's own step goes past it. The
        // text is taken as it is, even if it looks like an option: "--home --verbose" names a
        // directory. On null the error is already set and the caller only has to return false.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        // Parsing goes on after this, so a later bad option still makes the call fail.
        if (arg == "-h" || arg == "--help") {
            o.help = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--bundle") {
            const char* v = value("--bundle");
            if (!v)
                return false;
            o.bundleDir = v;
        } else if (arg == "--info-plist") {
            const char* v = value("--info-plist");
            if (!v)
                return false;
            o.infoPlist = v;
        } else if (publisherRoot(arg) >= 0) {
            const char* v = value(arg.c_str());
            if (!v)
                return false;
            o.publisherRoots[publisherRoot(arg)] = v;
        } else if (arg == vesk::WebScreenAddresses::kOption) {
            const char* v = value(arg.c_str());
            if (!v)
                return false;
            o.publisherWebPages = v;
        } else if (arg == "--home") {
            const char* v = value("--home");
            if (!v)
                return false;
            o.homeDir = v;
        } else if (arg == "--server") {
            const char* v = value("--server");
            if (!v)
                return false;
            server = v;
        } else if (arg == "--developer-server") {
            const char* v = value("--developer-server");
            if (!v)
                return false;
            developer = v;
        } else if (arg == "--frames") {
            const char* v = value("--frames");
            if (!v)
                return false;
            // The default of -1, run until closed, cannot be typed: parseInt refuses negative
            // numbers, and the second test refuses 0.
            if (!parseInt(v, o.frames) || o.frames < 1) {
                error = std::string("--frames takes a whole number above 0, not \"") + v + "\"";
                return false;
            }
        } else if (arg == "--screenshot") {
            const char* v = value("--screenshot");
            if (!v)
                return false;
            o.screenshot = v;
        } else if (arg == "--size") {
            const char* v = value("--size");
            if (!v)
                return false;
            if (!parseSize(v, o.width, o.height)) {
                error = std::string("--size takes WIDTHxHEIGHT (1 to 8192 each), not \"") + v + "\"";
                return false;
            }
        } else if (arg == "--scale") {
            const char* v = value("--scale");
            if (!v)
                return false;
            char* end = nullptr;
            const double scale = std::strtod(v, &end);
            // Written as !(scale > 0.0) because strtod also reads "nan", for which scale <= 0.0
            // would be false. Infinity is caught by the upper limit, and end == v means no number
            // was found.
            if (end == v || *end != '\0' || !(scale > 0.0) || scale > 8.0) {
                error = std::string("--scale takes a number above 0 and at most 8, not \"") + v + "\"";
                return false;
            }
            o.scale = static_cast<float>(scale);
        } else if (arg == "--idiom") {
            const char* v = value("--idiom");
            if (!v)
                return false;
            const std::string idiom = v;
            if (idiom != "phone" && idiom != "pad") {
                error = std::string("--idiom takes phone or pad, not \"") + v + "\"";
                return false;
            }
            o.pad = idiom == "pad";
        } else if (arg == "--system-version") {
            const char* v = value("--system-version");
            if (!v)
                return false;
            // An empty version is an error here, whereas an empty --bundle or --home falls back to
            // the default below.
            if (!*v) {
                error = "--system-version needs a version such as 7.0";
                return false;
            }
            o.systemVersion = v;
        } else {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
    }
    // Empty text means no server was named: the host stays empty and the port 0, which runVantor
    // tests for.
    if (!server.empty() && !parseServer(server, o.serverHost, o.serverPort)) {
        error = "--server takes HOST:PORT (a port of 1 to 65535), not \"" + server + "\"";
        return false;
    }
    if (!developer.empty() && !parseServer(developer, o.developerHost, o.developerPort)) {
        error = "--developer-server takes HOST:PORT (a port of 1 to 65535), not \"" + developer + "\"";
        return false;
    }
    for (int r = 0; r < TZMGDebugGloble::kRootCount; ++r) {
        const std::string& root = o.publisherRoots[r];
        // Checks the final roots, whether they came from the environment or an option. The result
        // counts only as yes or no, and the text is kept as given; settingRoot is handed error to
        // fill in the message.
        if (!root.empty() &&
            !TZMGDebugGloble::settingRoot(TZMGDebugGloble::runSetting(static_cast<TZMGDebugGloble::Root>(r)), root, &error))
            return false;
    }
    if (!o.publisherWebPages.empty() &&
        !TZMGDebugGloble::settingRoot(vesk::WebScreenAddresses::runSetting(), o.publisherWebPages, &error))
        return false;
    // The defaults come last, so the executable's path is looked up only when neither an option
    // nor the environment named a bundle.
    if (o.bundleDir.empty())
        o.bundleDir = defaultBundle();
    if (o.homeDir.empty())
        o.homeDir = defaultHome();
    out = o;
    return true;
}

const char* usageText()
{
    // One string literal, so the caller frees nothing. The defaults quoted in it (640x960, 2,
    // phone, 7.0) are plain text and must be changed together with the initial values in Options.
    return "usage: vantor [options]\n"
           "  --bundle DIR       resource bundle (default: sample/ beside the executable, or the source tree's;\n"
           "                     environment VANTOR_BUNDLE)\n"
           "  --info-plist FILE  settings read in place of the bundle's Info.plist (a variant of the bundle;\n"
           "                     environment VANTOR_INFO_PLIST)\n"
           "  --home DIR         writable home with Documents/ and Library/ (default: $XDG_DATA_HOME/vantor;\n"
           "                     environment VANTOR_HOME)\n"
           "  --server HOST:PORT the game server (environment VANTOR_SERVER; default: none, the game runs\n"
           "                     offline)\n"
           "  --developer-server HOST:PORT\n"
           "                     the developer's server in place of the bundle's (environment\n"
           "                     VANTOR_DEVELOPER_SERVER)\n"
           "  --publisher-gateway URL, --publisher-billing URL\n"
           "  --publisher-test-gateway URL, --publisher-test-billing URL\n"
           "                     the publisher's server roots (http://HOST:PORT/) in place of the bundle's\n"
           "                     Info.plist keys TZGatewayURL, TZBillingURL, TZTestGatewayURL, TZTestBillingURL\n"
           "                     (environment VANTOR_PUBLISHER_GATEWAY, _BILLING, _TEST_GATEWAY, _TEST_BILLING)\n"
           "  --publisher-web-pages URL\n"
           "                     one server root (http://HOST:PORT/) for the publisher's web pages in place of\n"
           "                     its internet sites: the registration page URL + \"zc\", the error page URL,\n"
           "                     the member site URL + \"member/\" (Info.plist key TZWebPagesURL; environment\n"
           "                     VANTOR_PUBLISHER_WEB_PAGES)\n"
           "  --headless         render offscreen even when a display is available\n"
           "  --verbose          log at the debug level too: the layers' diagnostic lines, each request, and\n"
           "                     lines that name the player (environment VANTOR_LOG=debug)\n"
           "  --frames N         stop after N frames (default: run until the window closes)\n"
           "  --screenshot FILE  write the last frame as PNG\n"
           "  --size WxH         surface size in pixels (default 640x960)\n"
           "  --scale S          device pixels per point (default 2)\n"
           "  --idiom phone|pad  device idiom (default phone)\n"
           "  --system-version V device system version (default 7.0)\n"
           "  -h, --help         show this text\n"
           "environment only:\n"
           "  VANTOR_ADTRACK_URL, VANTOR_BI_UPLOAD_URL, VANTOR_MONITOR_URL\n"
           "                     the analytics' ad tracking, log uploads and monitoring uploads (http://HOST:PORT);\n"
           "                     unset, nothing reaches them: ad-tracking posts are dropped, log archives wait on\n"
           "                     disk\n";
}
