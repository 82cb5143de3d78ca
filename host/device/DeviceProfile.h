// The device the client runs as: one profile that every layer reads (screen size and scale, idiom,
// system version, locale). A phone of 640 x 960 pixels at scale 2 running "7.0" unless a test or the
// `vantor` command line sets another.
#pragma once

#include <string>

namespace host {

enum class DeviceIdiom
{
    Phone,
    Pad,
};

struct DeviceProfile
{
    // The screen's current mode, in pixels.
    int pixelWidth = 640;
    int pixelHeight = 960;
    // Pixels per point.
    float scale = 2.0f;
    DeviceIdiom idiom = DeviceIdiom::Phone;
    std::string systemVersion = "7.0";
    // Empty: the user's preferred language (the defaults' "AppleLanguages", then the environment, then
    // "zh"), looked up when asked.
    std::string language;

    // The screen's bounds in points.
    float pointWidth() const { return pixelWidth / scale; }
    float pointHeight() const { return pixelHeight / scale; }
    // The language code in use: `language` when set, otherwise the preferred one.
    std::string currentLanguage() const;

    static DeviceProfile phone() { return DeviceProfile(); }
    // The tablet: 1536 x 2048 pixels at scale 2.
    static DeviceProfile pad();

    // The profile in force. Main thread for set and reset; a copy may be read from any thread.
    static DeviceProfile current();
    // Refused (false, logged) for a size outside 1..8192 pixels or a scale outside (0, 8].
    static bool set(const DeviceProfile &profile);
    static void reset();
};

} // namespace host
