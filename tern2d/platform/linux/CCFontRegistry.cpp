/*
 * Resolves font names through the shared registry, passing it a callback that looks up files by
 * the engine's rules.
 */
#include "platform/linux/CCFontRegistry.h"

#include "platform/CCFileUtils.h"

namespace tern2d {
namespace fonts {

std::string resolveFamily(const char *fontName)
{
    return host::fonts::resolveFamily(fontName, [](const std::string &name) {
        return CCFileUtils::sharedFileUtils()->fullPathForFilename(name.c_str());
    });
}

} // namespace fonts
} // namespace tern2d
