#include "support/ccUtils.h"

#include <cstdint>

namespace tern2d {

unsigned int ccNextPOT(unsigned int x)
{
    // Smear the highest set bit of x - 1 into every lower bit, then step to the next power.
    uint32_t v = static_cast<uint32_t>(x) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<unsigned int>(v + 1u);
}

} // namespace tern2d
