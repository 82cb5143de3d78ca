// The device's main screen as the native layer sees it.
#pragma once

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

    // The status bar's spinner that says the app is using the network; shown only while an app asks.
    static bool networkActivityIndicatorVisible();
    static void setNetworkActivityIndicatorVisible(bool visible);
};

} // namespace ui
} // namespace host
