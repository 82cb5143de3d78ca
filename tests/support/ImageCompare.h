#pragma once

#include "gl/GLSurface.h"
#include "image/PngFile.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// Path of a file under tests/fixtures/.
std::string fixturePath(const std::string& relative);
// Directory for a test's output files (created on demand).
std::string outputDir();

// What the surface shows now (top row first).
host::RgbaImage captureSurface(const host::GLSurface& surface);
// The pixel at (x, y) counted from the bottom-left corner, as scenes place points.
const uint8_t* pixelFromBottom(const host::RgbaImage& image, int x, int y);

// The one rule for refreshing goldens: with VANTOR_UPDATE_GOLDENS=1 in the environment a test writes
// its goldens (images, and the text or binary twins some readers' tests keep) instead of comparing
// with them. Any other value, or none, compares.
bool updatingGoldens();

// Compares `actual` with the golden PNG `tests/fixtures/<golden>` allowing each channel of each
// pixel to differ by `tolerance`. On failure it writes `<name>.actual.png` and `<name>.diff.png`
// (differing pixels red, matching ones dimmed) into the output directory and says where.
// While updatingGoldens() it (re)writes the golden instead.
::testing::AssertionResult matchesGolden(const host::RgbaImage& actual, const std::string& golden,
                                         int tolerance);

// The same comparison between two images in memory; `name` names the files written on failure.
::testing::AssertionResult imagesMatch(const host::RgbaImage& actual, const host::RgbaImage& expected,
                                       int tolerance, const std::string& name);

} // namespace testsupport
