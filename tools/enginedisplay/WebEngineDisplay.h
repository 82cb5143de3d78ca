// The X display a program gives the web engine when it has none of its own (a test program, a bench): one
// Xvfb for the whole program, started the first time the engine needs it and ended with the program (it
// dies with its parent). While it runs, DISPLAY names it, so that the engine's web processes, which take
// their display from DISPLAY, find it. Also the engine's processes among a program's descendants, as /proc
// lists them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace enginedisplay {

// Starts an Xvfb server of `width` x `height` pixels, 24 bits deep, on a free display number, which it answers
// in `name` (":N") once it accepts connections; it ends with the program at the latest. False when Xvfb is
// missing or did not come up.
bool launchXvfb(int width, int height, pid_t &pid, std::string &name);

// Names the engine's display source (the Xvfb above) and a home of the program's own for its website data
// (taken away at the program's end), and settles the engine's environment, Mesa's shader cache under
// `cachesDir` (empty: that home's caches); called once before any thread runs (DECISIONS D39).
void prepareProcess(const std::string &cachesDir = std::string());
// The engine's display once started (":N"), empty before.
const std::string &engineDisplay();

// The engine's processes among the descendants of `parent` (this program by default), found in /proc by
// their names: web processes (one per page's view), and network processes.
struct EngineProcesses
{
    std::vector<int> web;
    std::vector<int> network;
};
EngineProcesses engineProcesses(int parent = 0);

// The resident memory of a process in bytes, as /proc tells it; 0 for one that is gone.
size_t residentBytes(int pid);

} // namespace enginedisplay
