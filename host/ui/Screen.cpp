#include "ui/Screen.h"

#include <atomic>
#include <cmath>
#include <cstdio>

namespace host {
namespace ui {

namespace {

std::atomic<float> s_mainScale{1.0f};
std::atomic<int> s_orientation{1};

} // namespace

float Screen::mainScale()
{
    return s_mainScale.load();
}

void Screen::setMainScale(float scale)
{
    if (!(scale > 0.0f) || std::isinf(scale)) {
        std::fprintf(stderr, "host: screen scale %g refused, keeping %g\n", scale, s_mainScale.load());
        return;
    }
    s_mainScale.store(scale);
}

int Screen::statusBarOrientation()
{
    return s_orientation.load();
}

void Screen::setStatusBarOrientation(int orientation)
{
    s_orientation.store(orientation);
}

} // namespace ui
} // namespace host
