/*
 * Answers device questions from one process-wide profile behind a mutex. Readers take a copy with
 * current(), so a later set() or reset() does not change a copy already in hand. Language values
 * set in the profile win; empty ones fall back to the locale lookup, made anew at each call.
 */
#include "device/DeviceProfile.h"

#include "device/Locale.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <mutex>

namespace host {

namespace {

std::mutex s_mutex;
DeviceProfile s_profile;

} // namespace

std::string DeviceProfile::currentLanguage() const
{
    if (!language.empty()) {
        return language;
    }
    // A locale such as "C" names no language and yields an empty code, which becomes "zh"; "pt-BR"
    // yields "pt".
    const std::string code = languageCodeFromLocaleIdentifier(preferredLanguageIdentifier());
    return code.empty() ? "zh" : code;
}

std::vector<std::string> DeviceProfile::preferredLanguages() const
{
    if (!languages.empty())
        return languages;
    return {currentLanguage()};
}

double DeviceProfile::systemVersionNumber() const
{
    // The leading decimal number, read the same whatever locale the process runs in.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const double value = strtod_l(systemVersion.c_str(), nullptr, cLocale);
    // Parsing stops at the second dot, so "7.1.2" gives 7.1; text that parses as infinity or NaN
    // gives 0.
    return std::isfinite(value) ? value : 0.0;
}

ui::Rect DeviceProfile::statusBarFrame() const
{
    if (statusBarHidden)
        return ui::Rect();
    if (statusBarFrameOverride)
        return *statusBarFrameOverride;
    // The default phone gives a width of 640 / 2 = 320 points.
    return ui::Rect{0, 0, pointWidth(), 20};
}

DeviceProfile DeviceProfile::pad()
{
    DeviceProfile profile;
    profile.pixelWidth = 1536;
    profile.pixelHeight = 2048;
    profile.idiom = DeviceIdiom::Pad;
    profile.model = "iPad";
    return profile;
}

DeviceProfile DeviceProfile::current()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_profile;
}

bool DeviceProfile::set(const DeviceProfile &profile)
{
    // The scale must be positive because pointWidth() and pointHeight() divide by it.
    if (profile.pixelWidth < 1 || profile.pixelWidth > 8192 || profile.pixelHeight < 1 ||
        profile.pixelHeight > 8192 || !(profile.scale > 0.0f) || profile.scale > 8.0f || std::isnan(profile.scale)) {
        std::fprintf(stderr, "host: device profile %dx%d at scale %g refused\n", profile.pixelWidth,
                     profile.pixelHeight, profile.scale);
        return false;
    }
    std::lock_guard<std::mutex> lock(s_mutex);
    s_profile = profile;
    return true;
}

void DeviceProfile::reset()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_profile = DeviceProfile();
}

} // namespace host
