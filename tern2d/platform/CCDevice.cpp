#include "platform/CCDevice.h"

#include "ui/Screen.h"

namespace tern2d {

int CCDevice::getDPI()
{
    static int dpi = -1;
    if (dpi == -1) {
        // The device plays a phone (as getTargetPlatform answers), so the phone's base density applies.
        const float base = 163.0f;
        dpi = static_cast<int>(host::ui::Screen::mainScale() * base);
    }
    return dpi;
}

} // namespace tern2d
