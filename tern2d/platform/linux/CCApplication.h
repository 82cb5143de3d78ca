// The base of the game's application object on Linux: it hands control to the game's start-up code, then
// starts the frame driver (CCDirectorCaller) on the main run loop.
#pragma once

#include "platform/CCApplicationProtocol.h"

namespace tern2d {

// Main thread only. One instance at a time.
class CCApplication : public CCApplicationProtocol
{
public:
    CCApplication();
    // Stops the frame driver.
    virtual ~CCApplication();

    // The current instance; never creates one.
    static CCApplication *sharedApplication();

    // Runs applicationDidFinishLaunching(); only when it returns true the frame driver starts (otherwise
    // it is stopped, so no frame is ever driven). Returns 0 either way.
    int run();

    // Hands the seconds per frame to the frame driver, which restarts at the new rate.
    virtual void setAnimationInterval(double interval);
    // The seconds per frame last handed to the frame driver (1/60 before any).
    double getAnimationInterval() const { return m_dAnimationInterval; }
    // The code of the user's preferred language (the defaults' "AppleLanguages", else the environment's
    // locale); a language without a code of its own, or none, is English.
    virtual ccLanguageType getCurrentLanguage();
    // Always the phone: scripts take the phone's paths on this platform.
    virtual TargetPlatform getTargetPlatform();

    // Whether the frame driver is running.
    bool isMainLoopRunning() const;
    // One frame now, as the frame driver's next firing would run it; nothing while the driver is stopped.
    void doCaller();

protected:
    static CCApplication *sm_pSharedApplication;

private:
    CCApplication(const CCApplication &) = delete;
    CCApplication &operator=(const CCApplication &) = delete;

    double m_dAnimationInterval;
};

} // namespace tern2d
