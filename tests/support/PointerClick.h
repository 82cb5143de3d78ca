// A click of the desktop's pointer through the main window, as the surface reports it: a press at a place
// given in window points, sent in surface pixels (`scale` a point), then the release at the same place.
#pragma once

#include "gl/GLSurface.h"
#include "ui/View.h"
#include "ui/Window.h"

#include <functional>

namespace testsupport {

// `hold` runs between the press and the release (the clock moved, frames run). Whether the press was taken.
inline bool pointerClick(const host::ui::Point &at, float scale, const std::function<void()> &hold)
{
    host::PointerEvent report;
    report.x = at.x * scale;
    report.y = at.y * scale;
    const bool taken = host::ui::Window::main().sendPointer(report, scale);
    hold();
    report.phase = host::PointerEvent::Ended;
    host::ui::Window::main().sendPointer(report, scale);
    return taken;
}

} // namespace testsupport
