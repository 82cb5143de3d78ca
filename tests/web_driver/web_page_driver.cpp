// A small program that shows one web page as the game does, so that tests can end it, kill it and start it
// again on the same home: the engine's state across starts, what it writes where, and what is left of its
// processes. It says what it did on standard output, a line each:
//   web_page_driver --home DIR --url URL [--script JS] [--tap X,Y] [--x-error] [--hold]
// loads URL in a web view, prints "finished" or "failed: <why>", then runs JS in the page ("script: <value>"),
// and with --hold prints "ready" and waits for DIR/end to appear before it ends as the game ends
// (ProcessExit). --tap taps the page at X,Y (points) as the last thing: the end begins as soon as it is sent.
// --x-error provokes an X error on the engine's own connection once the engine runs.
#include "dispatch/MainQueue.h"
#include "fs/AppPaths.h"
#include "process/ProcessExit.h"
#include "ui/WebEngine.h"
#include "ui/WebView.h"

#include <gdk/gdkx.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

bool pumpUntil(const std::function<bool()> &done, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        host::MainQueue::shared().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::string home, url, script;
    float tapX = -1, tapY = -1;
    bool xError = false, hold = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--home" && i + 1 < argc)
            home = argv[++i];
        else if (arg == "--url" && i + 1 < argc)
            url = argv[++i];
        else if (arg == "--script" && i + 1 < argc)
            script = argv[++i];
        else if (arg == "--tap" && i + 1 < argc)
            std::sscanf(argv[++i], "%f,%f", &tapX, &tapY);
        else if (arg == "--x-error")
            xError = true;
        else if (arg == "--hold")
            hold = true;
    }
    if (home.empty() || url.empty()) {
        std::fprintf(stderr, "usage: web_page_driver --home DIR --url URL [--script JS] [--tap X,Y] [--x-error] [--hold]\n");
        return 2;
    }
    // As the game's start does, before any thread.
    const char *display = std::getenv("DISPLAY");
    host::ui::WebEngine::setDisplay(display ? display : "");
    host::AppPaths::set("", home);
    host::ui::WebEngine::prepareEnvironment(host::AppPaths::homeDir() + "Library/Caches/");
    host::MainQueue::shared().bindToCurrentThread();

    auto view = host::ui::WebView::create(host::ui::Rect{0, 0, 320, 480});
    std::string failure;
    bool ended = false;
    view->setDidFinishLoadHandler([&](host::ui::WebView &) { ended = true; });
    view->setDidFailLoadHandler([&](host::ui::WebView &, const std::string &error) {
        failure = error;
        ended = true;
    });
    view->loadRequest(url);
    if (xError && host::ui::WebEngine::isRunning()) {
        // A window that does not exist, asked of the X server on GTK's own connection.
        Display *x = gdk_x11_get_default_xdisplay();
        XMapWindow(x, 0x7ffffff0);
        XSync(x, False);
        std::printf("x error provoked\n");
    }
    if (!pumpUntil([&] { return ended; }, 30))
        failure = "no end to the load";
    if (failure.empty())
        std::printf("finished\n");
    else
        std::printf("failed: %s\n", failure.c_str());
    if (!script.empty())
        std::printf("script: %s\n", view->stringByEvaluatingJavaScript(script).c_str());
    if (hold) {
        std::printf("ready\n");
        std::fflush(stdout);
        const std::string end = home + "/end";
        pumpUntil([&] { return std::filesystem::exists(end); }, 60);
    }
    if (tapX >= 0) {
        // The window closed right after a tap, as a person may close it.
        const std::vector<host::ui::Touch> touch{host::ui::Touch{1, host::ui::Point{tapX, tapY}}};
        view->touchesBegan(touch);
        view->touchesEnded(touch);
        std::printf("tapped\n");
    }
    std::fflush(stdout);
    host::ProcessExit::end(0);
}
