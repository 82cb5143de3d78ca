/*
 * Routes Xlib's process-wide error callback to a handler that logs and returns, choosing the log
 * by whether the failing connection is the one stored for the web engine.
 */
#include "gl/X11Errors.h"

#include "log/LogLevel.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <set>
#include <utility>

namespace host {

namespace {

void *&engineConnection()
{
    // Null until set, which matches no connection, so every error then takes the general path.
    static void *display = nullptr;
    return display;
}

int logAndGoOn(Display *display, XErrorEvent *error)
{
    static std::set<std::pair<int, int>> said;
    char text[256] = {0};
    XGetErrorText(display, error->error_code, text, sizeof text);
    // Tested before `said` is touched, so an engine error never uses up a kind's one stderr line.
    if (display == engineConnection()) {
        debugLog("host: X error %s (request %d, resource 0x%lx) on the web engine's connection; the game goes on", text,
                 static_cast<int>(error->request_code), error->resourceid);
        return 0;
    }
    // A kind is error code plus request code, whatever the resource: BadWindow (3) from request 18
    // and from request 25 each print once.
    const bool first = said.insert({error->error_code, error->request_code}).second;
    char line[512];
    std::snprintf(line, sizeof line,
                  "host: X error %s (request %d, resource 0x%lx), most likely caused by another program; the game "
                  "goes on",
                  text, static_cast<int>(error->request_code), error->resourceid);
    if (first) {
        std::fprintf(stderr, "%s\n", line);
    } else {
        debugLog("%s", line);
    }
    return 0;
}

} // namespace

void keepXErrorsFromEndingTheGame()
{
    XSetErrorHandler(logAndGoOn);
}

void setWebEngineXConnection(void *display)
{
    engineConnection() = display;
}

} // namespace host
