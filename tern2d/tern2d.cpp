/*
 * Hands out the engine's version as fixed text.
 */
#include "tern2d.h"

namespace tern2d {

const char *tern2dVersion()
{
    // A literal lives for the whole run; callers must not free it.
    return "tern2d 2.2.5";
}

} // namespace tern2d
