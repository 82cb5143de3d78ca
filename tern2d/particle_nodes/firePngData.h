// The default particle texture of the presets: a 32 x 32 white PNG whose alpha falls off smoothly from
// about 240 at the centre to 0 at 14.5 pixels from it (a soft round spot). Made by the project.
#pragma once

#include <cstddef>

namespace tern2d {

extern const unsigned char __firePngData[];
extern const std::size_t __firePngDataLength;

} // namespace tern2d
