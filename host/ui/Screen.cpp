/*
 * Answers for the main screen out of the current device profile, while the orientation and the
 * network spinner's flag live in process-wide atomics. Setters write back to the same places, and
 * two of them post notifications on a real change.
 */
#include "ui/Screen.h"

#include "device/DeviceProfile.h"
#include "dispatch/NotificationCenter.h"

#include <atomic>
#include <cmath>
#include <cstdio>

namespace host {
namespace ui {

namespace {

std::atomic<int> s_orientation{1};
std::atomic<bool> s_networkActivity{false};

} // namespace

float Screen::mainScale()
{
    return DeviceProfile::current().scale;
}

void Screen::setMainScale(float scale)
{
    DeviceProfile profile = DeviceProfile::current();
    const float old = profile.scale;
    profile.scale = scale;
    // Negated so that NaN is refused along with zero and negatives; infinity would pass that test,
    // hence its own.
    if (!(scale > 0.0f) || std::isinf(scale) || !DeviceProfile::set(profile)) {
        std::fprintf(stderr, "host: screen scale %g refused, keeping %g\n", scale, old);
    }
}

int Screen::statusBarOrientation()
{
    return s_orientation.load();
}

void Screen::setStatusBarOrientation(int orientation)
{
    // The exchange stores before the post, so observers read the new orientation; setting 1 over 1
    // posts nothing.
    if (s_orientation.exchange(orientation) != orientation) {
        NotificationCenter::defaultCenter().postNotification(UIApplicationDidChangeStatusBarOrientationNotification);
    }
}

Rect Screen::statusBarFrame()
{
    return DeviceProfile::current().statusBarFrame();
}

void Screen::setStatusBarFrame(const Rect &frame)
{
    DeviceProfile profile = DeviceProfile::current();
    const Rect now = profile.statusBarFrame();
    if (now.x == frame.x && now.y == frame.y && now.width == frame.width && now.height == frame.height)
        return;
    // Posted ahead of the profile's change: until set() below, statusBarFrame() gives the old
    // frame, and the new one travels in the user info.
    NotificationCenter::defaultCenter().postNotification(UIApplicationWillChangeStatusBarFrameNotification, nullptr,
                                                         {{UIApplicationStatusBarFrameUserInfoKey, frame}});
    profile.statusBarFrameOverride = frame;
    DeviceProfile::set(profile);
}

bool Screen::networkActivityIndicatorVisible()
{
    return s_networkActivity.load();
}

void Screen::setNetworkActivityIndicatorVisible(bool visible)
{
    s_networkActivity.store(visible);
}

} // namespace ui
} // namespace host
