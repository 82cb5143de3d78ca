// A colour of the view tree, components in [0, 1], not premultiplied.
#pragma once

namespace host {
namespace ui {

struct Color
{
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    static Color clear() { return Color{0, 0, 0, 0}; }
    static Color white() { return Color{1, 1, 1, 1}; }
    static Color black() { return Color{0, 0, 0, 1}; }
    bool isClear() const { return a <= 0; }
};

// An affine transform applied about a view's centre: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Transform
{
    float a = 1;
    float b = 0;
    float c = 0;
    float d = 1;
    float tx = 0;
    float ty = 0;

    static Transform rotation(float radians);
    static Transform scale(float sx, float sy);
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
};

} // namespace ui
} // namespace host
