// The system font metrics the native layer reports.
#pragma once

namespace host {
namespace ui {

struct Font
{
    // The phone's small system font size, in points.
    static float smallSystemFontSize() { return 12.0f; }
};

} // namespace ui
} // namespace host
