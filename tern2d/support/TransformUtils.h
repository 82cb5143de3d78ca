// Conversion of a 2D affine transform into the GL 4x4 matrix layout.
#pragma once

#include "cocoa/CCAffineTransform.h"

namespace tern2d {

// Fills m (16 floats, column-major) with t: a, b in the first column, c, d in the second, the
// translation in elements 12 and 13, 1 at elements 10 and 15, every other element 0.
void CGAffineToGL(const CCAffineTransform *t, float *m);

} // namespace tern2d
