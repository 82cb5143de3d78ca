// Small numeric helpers.
#pragma once

namespace tern2d {

// The smallest power of two >= x in 32 bits: 0 gives 0, and values above 2^31 (whose next power
// does not fit) give 0.
unsigned int ccNextPOT(unsigned int x);

} // namespace tern2d
