// The engine's view of the shared font registry (host/text): font file names resolve in the bundle.
#pragma once

#include "text/FontRegistry.h"

#include <string>

namespace tern2d {
namespace fonts {

using host::fonts::acquireFontMap;
using host::fonts::kFallbackFamily;
using host::fonts::registerFontFile;

// As host::fonts::resolveFamily, with file names looked up through the engine's file utilities.
std::string resolveFamily(const char *fontName);

} // namespace fonts
} // namespace tern2d
