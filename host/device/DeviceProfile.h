// The device the client runs as: one profile that every layer reads (screen size and scale, idiom,
// system name and version, model, languages, status bar). A phone of 640 x 960 pixels at scale 2 running
// "iPhone OS" "7.0" unless a test or the `vantor` command line sets another.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/View.h"

namespace host {

enum class DeviceIdiom
{
    Phone,
    Pad,
};

// The interface orientations, numbered as the phone numbers them.
enum class InterfaceOrientation
{
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

struct DeviceProfile
{
    // The screen's current mode, in pixels.
    int pixelWidth = 640;
    int pixelHeight = 960;
    // Pixels per point.
    float scale = 2.0f;
    DeviceIdiom idiom = DeviceIdiom::Phone;
    std::string systemName = "iPhone OS";
    std::string systemVersion = "7.0";
    std::string model = "iPhone";
    // Empty: the user's preferred language (the defaults' "AppleLanguages", then the environment, then
    // "zh"), looked up when asked.
    std::string language;
    // The user's preferred languages, most preferred first. Empty: the one of currentLanguage().
    std::vector<std::string> languages;
    InterfaceOrientation statusBarOrientation = InterfaceOrientation::Portrait;
    bool statusBarHidden = false;
    // Unset: a 20-point bar across the top of the screen's point width.
    std::optional<ui::Rect> statusBarFrameOverride;

    // The screen's bounds in points.
    float pointWidth() const { return pixelWidth / scale; }
    float pointHeight() const { return pixelHeight / scale; }
    // The language code in use: `language` when set, otherwise the preferred one.
    std::string currentLanguage() const;
    std::vector<std::string> preferredLanguages() const;
    // The system version as a decimal number ("7.1.2" gives 7.1, text that is no number 0).
    double systemVersionNumber() const;
    // A hidden status bar has an empty frame, as on the phone.
    ui::Rect statusBarFrame() const;

    static DeviceProfile phone() { return DeviceProfile(); }
    // The tablet: 1536 x 2048 pixels at scale 2, model "iPad".
    static DeviceProfile pad();

    // The profile in force. Main thread for set and reset; a copy may be read from any thread.
    static DeviceProfile current();
    // Refused (false, logged) for a size outside 1..8192 pixels or a scale outside (0, 8].
    static bool set(const DeviceProfile &profile);
    static void reset();
};

} // namespace host
