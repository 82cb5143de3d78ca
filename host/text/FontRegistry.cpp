#include "text/FontRegistry.h"

#include <fontconfig/fontconfig.h>
#include <glib-object.h>
#include <pango/pangocairo.h>
#include <sys/stat.h>

#include <cctype>
#include <map>
#include <mutex>
#include <set>

namespace host {
namespace fonts {

const char *const kFallbackFamily = "WenQuanYi Zen Hei";

namespace {

// The label's default name: the platform's own sans stands in for it.
const char *const kDefaultFontName = "Helvetica";

std::mutex s_mutex;
// Font name as requested -> family, or empty for "not installed"; emptied whenever a file registers.
std::map<std::string, std::string> s_families;
std::set<std::string> s_registeredFiles;
std::string s_fallback;
bool s_fallbackKnown = false;
PangoFontMap *s_fontMap = nullptr;

std::string stemOf(const std::string &name)
{
    const size_t slash = name.find_last_of('/');
    std::string stem = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        stem.erase(dot);
    return stem;
}

bool hasExtension(const std::string &name)
{
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

// Family names compare as fontconfig compares them: ASCII case and blanks do not count.
bool sameFamily(const char *a, const char *b)
{
    for (;;) {
        while (*a == ' ')
            ++a;
        while (*b == ' ')
            ++b;
        if (!*a || !*b)
            return *a == *b;
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
        ++a;
        ++b;
    }
}

bool isRegularFile(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The family of fontconfig's best match for `family`, when that match really has the family (compared
// as fontconfig does); empty otherwise, since fontconfig always matches
// something. An empty request takes whatever the best match is.
std::string matchFamily(const std::string &family, bool acceptAny)
{
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return std::string();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return std::string();

    std::string found;
    FcChar8 *value = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        if (acceptAny || sameFamily(reinterpret_cast<const char *>(value), family.c_str())) {
            found = reinterpret_cast<const char *>(value);
            break;
        }
    }
    FcPatternDestroy(match);
    return found;
}

std::string fallbackLocked()
{
    if (!s_fallbackKnown) {
        s_fallback = matchFamily(kFallbackFamily, false);
        // Without the project's CJK font, any sans at all still beats failing.
        if (s_fallback.empty())
            s_fallback = matchFamily("sans-serif", true);
        s_fallbackKnown = true;
    }
    return s_fallback;
}

std::string registerLocked(const std::string &path)
{
    int faces = 0;
    FcPattern *face = FcFreeTypeQuery(reinterpret_cast<const FcChar8 *>(path.c_str()), 0, nullptr, &faces);
    if (!face)
        return std::string();
    std::string family;
    FcChar8 *value = nullptr;
    if (FcPatternGetString(face, FC_FAMILY, 0, &value) == FcResultMatch)
        family = reinterpret_cast<const char *>(value);
    FcPatternDestroy(face);
    if (family.empty())
        return family;

    if (s_registeredFiles.insert(path).second) {
        if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8 *>(path.c_str()))) {
            s_registeredFiles.erase(path);
            return std::string();
        }
        s_families.clear();
        s_fallbackKnown = false;
        // A font map caches what fontconfig offered when it was made; the next text gets a fresh one.
        if (s_fontMap) {
            g_object_unref(s_fontMap);
            s_fontMap = nullptr;
        }
    }
    return family;
}

} // namespace

std::string registerFontFile(const std::string &path)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return registerLocked(path);
}

std::string resolveFamily(const char *fontName, const PathResolver &resolvePath)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!fontName || !*fontName)
        return fallbackLocked();
    const std::string name(fontName);
    const std::string stem = stemOf(name);
    if (stem.empty() || sameFamily(stem.c_str(), kDefaultFontName))
        return fallbackLocked();

    auto cached = s_families.find(name);
    if (cached != s_families.end())
        return cached->second.empty() ? fallbackLocked() : cached->second;

    std::string family = matchFamily(stem, false);
    const bool fileName = hasExtension(name);
    if (family.empty() && fileName) {
        const std::string path = resolvePath ? resolvePath(name) : name;
        if (isRegularFile(path)) {
            const std::string ownFamily = registerLocked(path);
            family = matchFamily(stem, false);
            if (family.empty())
                family = ownFamily;
        }
    }
    // A font file that is missing now may arrive with a downloaded patch, so only installed families
    // and plain names are remembered.
    if (!family.empty() || !fileName)
        s_families[name] = family;
    return family.empty() ? fallbackLocked() : family;
}

PangoFontMap *acquireFontMap()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_fontMap)
        s_fontMap = pango_cairo_font_map_new();
    return s_fontMap ? PANGO_FONT_MAP(g_object_ref(s_fontMap)) : nullptr;
}

} // namespace fonts
} // namespace host
