// A form's scroll view turned by the wheel until it stops, as a person turns it to see a form's end.
#pragma once

#include "gl/GLSurface.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace vesktest {

// Turns the wheel a notch at a time at (x, y) (window points), toward the person where `notches` is
// positive, until `scroll`'s offset no longer moves; fails where it never stops.
inline ::testing::AssertionResult wheelToTheEnd(const host::ui::ScrollView &scroll, float x, float y, float notches)
{
    host::WheelEvent turn;
    turn.x = x;
    turn.y = y;
    turn.notchesY = notches;
    for (int i = 0; i < 100; ++i) {
        const float before = scroll.contentOffset().y;
        host::ui::Window::main().sendWheel(turn, 1);
        if (scroll.contentOffset().y == before)
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the wheel never stopped, the offset at " << scroll.contentOffset().y;
}

} // namespace vesktest
