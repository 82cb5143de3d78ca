// The device's main screen as the native layer sees it.
#pragma once

namespace host {
namespace ui {

class Screen
{
public:
    // Pixels per point of the main screen: 1.0 unless the host sets another (a window on a display with
    // a content scale, or a test).
    static float mainScale();
    static void setMainScale(float scale);
};

} // namespace ui
} // namespace host
