/*
 * Records each URL it is asked to open, decides whether it may be opened and, when launching is
 * switched on, starts the desktop's opener for it in a child process. openURL drives the rest: it
 * records first, so refused URLs are listed too, then asks canOpenURL, then spawns. The record,
 * the replaceable answer and the launch switch are process-wide and have no lock.
 */
#include "ui/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <thread>

extern char **environ;

namespace host {
namespace ui {

namespace {

std::vector<std::string> s_opened;
std::function<bool(const std::string &)> s_canOpen;
bool s_launches = false;

std::string lowerScheme(const std::string &url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos) {
        return std::string();
    }
    std::string scheme = url.substr(0, colon);
    for (char &c : scheme) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

bool isWeb(const std::string &url)
{
    const std::string scheme = lowerScheme(url);
    return (scheme == "http" || scheme == "https") && url.size() > scheme.size() + 3 &&
           url.compare(scheme.size(), 3, "://") == 0;
}

// A mail address hands over to the mail program; nothing else outside the web does.
bool isMail(const std::string &url)
{
    return lowerScheme(url) == "mailto" && url.size() > 7;
}

bool isOpenable(const std::string &url)
{
    for (char c : url) {
        // Without the cast, bytes above 0x7f would be negative where char is signed, and would be
        // refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return isWeb(url) || isMail(url);
}

} // namespace

bool UrlOpener::canOpenURL(const std::string &url)
{
    if (s_canOpen) {
        return s_canOpen(url);
    }
    return isOpenable(url);
}

void UrlOpener::setCanOpenAnswer(std::function<bool(const std::string &)> answer)
{
    s_canOpen = std::move(answer);
}

const std::vector<std::string> &UrlOpener::openedURLs()
{
    return s_opened;
}

void UrlOpener::clearRecord()
{
    s_opened.clear();
}

void UrlOpener::setLaunchesDesktopOpener(bool launches)
{
    s_launches = launches;
}

std::vector<std::string> UrlOpener::desktopOpenerCommand(const std::string &url)
{
    return {"xdg-open", url};
}

bool UrlOpener::openURL(const std::string &url)
{
    s_opened.push_back(url);
    if (!canOpenURL(url)) {
        return false;
    }
    // A replaced answer may allow a URL that isOpenable refuses; that counts as opened but starts
    // nothing.
    if (!s_launches || !isOpenable(url)) {
        return true;
    }
    // The URL is one argument of its own; starting with a scheme it cannot pass for an option.
    std::vector<std::string> command = desktopOpenerCommand(url);
    std::vector<char *> argv;
    // By reference, since argv points into these strings; command must outlive the spawn.
    for (std::string &arg : command) {
        argv.push_back(&arg[0]);
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "host: the desktop opener could not be started\n");
        return false;
    }
    // Reaped in the background so that it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace ui
} // namespace host
