// The device's main screen as the native layer sees it.
#pragma once

#include "ui/View.h"

namespace host {
namespace ui {

class Screen
{
public:
    // Pixels per point of the main screen: the device profile's scale (2 by default). Setting it
    // changes the profile.
    static float mainScale();
    static void setMainScale(float scale);

    // The interface orientation the status bar follows: 1 portrait, 2 portrait upside down, 3 landscape
    // right, 4 landscape left. The desktop window never rotates, so it stays 1 unless a test sets another
    // to exercise the rotated layouts of its callers. A change posts
    // UIApplicationDidChangeStatusBarOrientationNotification (main thread).
    static int statusBarOrientation();
    static void setStatusBarOrientation(int orientation);

    // Seconds the status bar takes to turn with the interface.
    static constexpr double kStatusBarOrientationAnimationDuration = 0.3;
    // The status bar's frame in screen points (the device profile's). Setting a different frame first posts
    // UIApplicationWillChangeStatusBarFrameNotification with the new frame (main thread).
    static Rect statusBarFrame();
    static void setStatusBarFrame(const Rect &frame);
    // The status bar's spinner that says the app is using the network; shown only while an app asks.
    static bool networkActivityIndicatorVisible();
    static void setNetworkActivityIndicatorVisible(bool visible);
};

} // namespace ui
} // namespace host
