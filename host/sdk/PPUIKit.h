// The PP channel SDK's UI class, simulated: the orientations its screens may take (class settings) and
// the game-version check. Calls go to the log shared with PPAppPlatformKit; the check's outcome is the
// test's to report through the platform kit's delegate. Main thread.
#pragma once

namespace host {

class PPUIKit
{
public:
    static PPUIKit &sharedInstance();

    static void setIsDeviceOrientationPortrait(bool value);
    static void setIsDeviceOrientationPortraitUpsideDown(bool value);
    static void setIsDeviceOrientationLandscapeLeft(bool value);
    static void setIsDeviceOrientationLandscapeRight(bool value);

    // Starts the game-version check; the SDK answers through ppVerifyingUpdatePassCallBack.
    void checkGameUpdate();

private:
    PPUIKit() = default;
};

} // namespace host
