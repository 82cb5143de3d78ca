// Runs of the game on the fixture bundles of tests/fixtures/app: options for a small headless run with a
// fresh writable home, and reads of the Lua globals the entry scripts leave (from inside a frame hook,
// while the engine runs).
#pragma once

#include "Options.h"

#include <string>

namespace launchtest {

// A headless run of `frames` frames (0: until the hook ends it) of the bundle at `bundleDir`, with an
// empty home of its own under the test output directory.
Options headlessRun(const std::string &bundleDir, int frames = 0);
// The fixture bundle tests/fixtures/app/<name>.
std::string fixtureBundle(const std::string &name);
// A copy of the fixture bundle under the test output directory, for a test that adds files to it.
std::string copyOfFixtureBundle(const std::string &name, const std::string &copyName);
bool writeFile(const std::string &path, const std::string &bytes);

// What the runner sets before a launch, for a test that launches on its own surface: the app's paths
// (the bundle at `bundleDir`, a fresh home), Info.plist read again, a phone of width x height pixels
// running `systemVersion`, and the window spanning it. Answers the run's options.
Options prepareLaunch(const std::string &bundleDir, int width, int height, const std::string &systemVersion);
// Puts the device profile, the app's paths and Info.plist back.
void resetLaunch();

// The global `name` of the running engine's Lua state through tostring; "<none>" when nil.
std::string luaGlobal(const char *name);
// What the Lua chunk returns, through tostring; "error: ..." when it fails.
std::string luaResult(const std::string &chunk);
// The global `name` as a native object of the given type, or null.
void *luaGlobalObject(const char *name, const char *type);

} // namespace launchtest
