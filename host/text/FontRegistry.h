// Which installed or bundled font family renders a font name, and the font map that all text drawing
// uses (the engine's labels and the native view tree alike). Main thread only, like all text rendering.
#pragma once

#include <functional>
#include <string>

typedef struct _PangoFontMap PangoFontMap;

namespace host {
namespace fonts {

// The family asked for when a name is missing, unknown, or the engine's default "Helvetica": a CJK-capable
// sans, because the game's texts are Chinese.
extern const char *const kFallbackFamily;

// Maps a font file name as given to the path of the file to open (the engine resolves it in its bundle).
using PathResolver = std::function<std::string(const std::string &)>;

// The family that `fontName` renders with. The name is taken as the last path component without its
// extension ("fonts/Marker Felt.ttf" asks for "Marker Felt"); a family counts only when fontconfig's best
// match really has it. A name that resolves to a font file registers that file first, and when the file's
// family differs from its name the file's family is used. Everything else gets the fallback family, or any
// installed sans when even that is missing; empty only when no font exists.
std::string resolveFamily(const char *fontName, const PathResolver &resolvePath = PathResolver());

// Registers a font file with fontconfig (once per path) and returns its first family, or empty when the
// file holds no font fontconfig can read.
std::string registerFontFile(const std::string &path);

// The font map that sees every registered file; a new reference the caller releases with g_object_unref.
PangoFontMap *acquireFontMap();

} // namespace fonts
} // namespace host
