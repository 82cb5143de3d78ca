// Facts the payment screens lay out by: the window their indicators and toasts go on, the orientation,
// the idiom and the status bar, all read afresh from the device profile. Main thread.
#pragma once

#include "device/DeviceProfile.h"
#include "ui/Screen.h"
#include "ui/View.h"
#include "ui/Window.h"

namespace vesk {
namespace payment {

// The phone chose between the delegate's and the key window by system version; here both are the one
// window.
inline host::ui::View *appWindow()
{
    return &host::ui::Window::main();
}

inline bool isPortrait()
{
    const int orientation = host::ui::Screen::statusBarOrientation();
    return orientation == 1 || orientation == 2;
}

inline bool isPad()
{
    return host::DeviceProfile::current().idiom == host::DeviceIdiom::Pad;
}

inline bool statusBarShown()
{
    return !host::DeviceProfile::current().statusBarHidden;
}

// A cashier page's web view: the whole screen in portrait; across in landscape, less the bar (and the
// status bar when shown).
inline host::ui::Rect cashierWebViewFrame()
{
    const host::DeviceProfile profile = host::DeviceProfile::current();
    const float width = profile.pointWidth();
    const float height = profile.pointHeight();
    if (isPortrait())
        return host::ui::Rect{0, 0, width, height};
    return host::ui::Rect{0, 0, height, width - (statusBarShown() ? 64.0f : 44.0f)};
}

inline float bottomOf(const host::ui::View &view)
{
    return view.frame().y + view.frame().height;
}

} // namespace payment
} // namespace vesk
