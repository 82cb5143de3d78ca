// The browser engine behind every web view: WebKitGTK on GTK 3, started once per process at the first page
// asked for, on the main thread. It holds what the views share: GTK's connection to the X display the pages
// are drawn on (offscreen), the one web context with its network process, its sandboxed web processes and
// its website data (cookies in a SQLite file, local storage, the cache) under the game's home, and the pump
// that runs the engine's events on the game's main thread (EventPump). No GTK type shows here, so the many
// callers of the web view compile no GTK header. Main thread only, unless a function says otherwise.
#pragma once

#include <functional>
#include <string>

namespace host {
namespace ui {

class WebEngine
{
public:
    // The X display the pages are drawn on, named once by the executable at its start (DISPLAY as main read
    // it, DECISIONS D39); empty for none. The engine never reads DISPLAY as it is later on.
    static void setDisplay(const std::string &name);
    // Where the display comes from when none was named: asked once, as the engine starts (a test harness
    // starts a display of its own then). An empty answer is no display.
    static void setDisplaySource(std::function<std::string()> source);

    // The home the engine keeps its website data in: unset, the game's home (AppPaths) as the engine starts.
    // A test program names one of its own, which lasts as long as the program (its tests' homes come and go).
    static void setHome(const std::string &homeDir);

    // What the engine needs in the environment before any thread runs (DECISIONS D39): the web processes
    // draw into memory the game copies from, settings stay in memory instead of a desktop database, and
    // Mesa's shader cache goes under `cachesDir` (the home's caches) unless the person chose a place. Values
    // the person set are kept, but for the drawing mode.
    static void prepareEnvironment(const std::string &cachesDir);

    // Starts the engine unless it runs: false, with `error` saying why, where it cannot (no display named,
    // DISPLAY naming another than the engine's, GTK refusing the display).
    static bool start(std::string *error);
    static bool isRunning();
    // Whether a web process may be started now: its environment names the engine's display (web processes
    // take their display from DISPLAY as it is when they start). False with the reason otherwise.
    static bool canStartWebProcess(std::string *error);

    // Before the process ends (ProcessExit): the cookies set so far are on disk and every web process of
    // the game's views has been ended. Bounded by about a second.
    static void end();

    // The directories the website data lives in, under the home (absolute, ending in "/").
    static std::string dataDirectory();
    static std::string cacheDirectory();

    // Runs the engine's pending events now, at most a bounded number, without blocking (the pump). The
    // game's GL context is current again afterwards.
    static void pump();
};

} // namespace ui
} // namespace host
