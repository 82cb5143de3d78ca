// Helpers of the SDK tests that drive the window and the manual clock: an empty window, and time moved
// in small steps so that every timer fires at its due step, as the run loop would fire it.
#pragma once

#include "dispatch/Clock.h"
#include "dispatch/Timer.h"
#include "ui/Window.h"

#include <algorithm>

namespace vesktest {

inline void clearMainWindow()
{
    while (!host::ui::Window::main().subviews().empty())
        host::ui::Window::main().subviews().back()->removeFromSuperview();
}

// Moves `clock` by `seconds` in steps of 10 ms, firing the timers due at each.
inline void stepClock(host::ManualClock &clock, double seconds)
{
    const double kStep = 0.01;
    for (double done = 0; done + 1e-9 < seconds; done += kStep) {
        clock.advance(std::min(kStep, seconds - done));
        host::Timer::fireDueTimers();
    }
}

} // namespace vesktest
