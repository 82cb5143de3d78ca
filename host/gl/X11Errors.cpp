#include "gl/X11Errors.h"

#include "log/LogLevel.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <set>
#include <utility>

namespace host {

namespace {

int logAndGoOn(Display *display, XErrorEvent *error)
{
    static std::set<std::pair<int, int>> said;
    char text[256] = {0};
    XGetErrorText(display, error->error_code, text, sizeof text);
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

} // namespace host
