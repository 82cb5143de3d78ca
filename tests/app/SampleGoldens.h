// Helpers of the sample bundle's tests: frames reduced to small goldens, and scratch directories.
#pragma once

#include "image/PngFile.h"

#include <string>

namespace samplegoldens {

// The frame as a screen shows it (opaque: what the framebuffer's alpha holds is not seen) at a quarter
// of its width and height, each pixel the mean of a 4 x 4 block. Goldens stay small, and one pixel of
// text anti-aliasing more or less moves the mean by little.
host::RgbaImage reduced(const host::RgbaImage &frame);

// An empty directory under the test output directory (emptied when it exists).
std::string freshDirectory(const std::string &name);

} // namespace samplegoldens
