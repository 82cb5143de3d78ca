// The X display every test program's web engine draws on: one Xvfb for the whole program, started the first
// time a test needs the engine and ended with the program (it dies with its parent). While it runs, DISPLAY
// names it outside the tests that open a virtual display of their own, so that the engine's web processes,
// which take their display from DISPLAY, find it.
#pragma once

#include <string>

namespace testsupport {

// Names the engine's display source and a home of the program's own for its website data (taken away at the
// program's end), and settles the engine's environment; called once by every test
// program before any thread runs (tests/support/process/TestProcess.cpp).
void prepareTestProcess();
// The engine's display once started (":N"), empty before.
const std::string &engineDisplay();

} // namespace testsupport
