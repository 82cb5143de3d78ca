#pragma once

#include "Options.h"

// Opens the surface, runs the director on it frame by frame and writes the screenshot. Returns the
// process exit code.
int runVantor(const Options& options);
