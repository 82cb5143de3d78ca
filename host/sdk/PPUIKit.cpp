/*
 * Writes the orientation settings and the update check to the log in PPAppPlatformKit and keeps no
 * settings of its own. The "PPUIKit " prefix on each selector tells the two classes' entries
 * apart.
 */
#include "sdk/PPUIKit.h"

#include "sdk/PPAppPlatformKit.h"

namespace host {

namespace {

// `selector` comes with its colon but without the prefix: portrait set to true is recorded as
// "PPUIKit setIsDeviceOrientationPortrait:" with "YES".
void recordFlag(const char *selector, bool value)
{
    PPSdkCallLog::record({std::string("PPUIKit ") + selector, {value ? "YES" : "NO"}});
}

} // namespace

PPUIKit &PPUIKit::sharedInstance()
{
    static PPUIKit instance;
    return instance;
}

void PPUIKit::setIsDeviceOrientationPortrait(bool value)
{
    recordFlag("setIsDeviceOrientationPortrait:", value);
}

void PPUIKit::setIsDeviceOrientationPortraitUpsideDown(bool value)
{
    recordFlag("setIsDeviceOrientationPortraitUpsideDown:", value);
}

void PPUIKit::setIsDeviceOrientationLandscapeLeft(bool value)
{
    recordFlag("setIsDeviceOrientationLandscapeLeft:", value);
}

void PPUIKit::setIsDeviceOrientationLandscapeRight(bool value)
{
    recordFlag("setIsDeviceOrientationLandscapeRight:", value);
}

void PPUIKit::checkGameUpdate()
{
    PPSdkCallLog::record({"PPUIKit checkGameUpdate", {}});
}

} // namespace host
