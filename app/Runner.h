#pragma once

#include "Options.h"

// The colour each frame is cleared to before the scene draws (opaque dark slate).
constexpr float kClearColor[4] = {0x1e / 255.0f, 0x28 / 255.0f, 0x38 / 255.0f, 1.0f};

// Opens the surface, runs frames and writes the screenshot. Returns the process exit code.
int runVantor(const Options& options);
