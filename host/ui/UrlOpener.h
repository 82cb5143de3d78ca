// Opening a URL in another application. Every request is recorded for tests; whether a URL can be opened
// is an answer tests may set (http, https and mailto by default; any other scheme, and a URL with control
// characters, is refused). In a visible run such a URL is handed to the desktop's opener, started
// directly (never through a shell).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {
namespace ui {

// Main thread only.
class UrlOpener
{
public:
    // False when the URL cannot be opened (it is still recorded).
    static bool openURL(const std::string &url);
    static bool canOpenURL(const std::string &url);
    // Replaces the can-open answer; null restores the default (http, https and mailto only).
    static void setCanOpenAnswer(std::function<bool(const std::string &)> answer);
    static const std::vector<std::string> &openedURLs();
    static void clearRecord();
    // On in a visible run: open http(s) and mailto URLs with the desktop's opener.
    static void setLaunchesDesktopOpener(bool launches);
    // The program and arguments the desktop opener is started with for `url`.
    static std::vector<std::string> desktopOpenerCommand(const std::string &url);
};

} // namespace ui
} // namespace host
