// The application events the game's application object answers, and what the platform tells it.
#pragma once

#include "platform/CCCommon.h"

namespace tern2d {

// Platform codes; scripts see them as kTargetWindows .. kTargetBlackBerry.
enum TargetPlatform
{
    kTargetWindows,
    kTargetLinux,
    kTargetMacOS,
    kTargetAndroid,
    kTargetIphone,
    kTargetIpad,
    kTargetBlackBerry,
};

class CCApplicationProtocol
{
public:
    virtual ~CCApplicationProtocol() {}

    // Sets up the director and the game before the first frame; false stops the start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Seconds per frame for the frame driver; the director calls it when its animation starts.
    virtual void setAnimationInterval(double interval) = 0;
    // The user's preferred language.
    virtual ccLanguageType getCurrentLanguage() = 0;
    virtual TargetPlatform getTargetPlatform() = 0;
};

} // namespace tern2d
