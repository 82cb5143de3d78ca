// The space a panel keeps around one child widget, in points.
#pragma once

namespace tern2d {
namespace ui {

struct Margin
{
    Margin() = default;
    Margin(float left, float top, float right, float bottom) : left(left), top(top), right(right), bottom(bottom) {}

    bool equals(const Margin &other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }

    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

} // namespace ui
} // namespace tern2d
