// The engine's version text.
#pragma once

namespace tern2d {

// "tern2d 2.2.5"
const char *tern2dVersion();

} // namespace tern2d
