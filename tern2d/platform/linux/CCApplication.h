// The base of the game's application object on Linux, and the frame driver that stands in for the
// display link: the host's loop calls doCaller() once per frame.
#pragma once

#include "platform/CCApplicationProtocol.h"

namespace tern2d {

// Main thread only. One instance at a time.
class CCApplication : public CCApplicationProtocol
{
public:
    CCApplication();
    virtual ~CCApplication();

    // The current instance; never creates one.
    static CCApplication *sharedApplication();

    // Runs applicationDidFinishLaunching(); only when it succeeds the frame driver starts. Returns 0.
    int run();

    // Stores the frame driver's seconds per frame.
    virtual void setAnimationInterval(double interval);
    double getAnimationInterval() const { return m_dAnimationInterval; }

    bool isMainLoopRunning() const { return m_bMainLoopRunning; }
    // Stops the frame driver (the GL view ended).
    void stopMainLoop();
    // One frame: makes the director's GL view current and runs the director's main loop. Nothing while
    // the frame driver is stopped.
    void doCaller();

protected:
    static CCApplication *sm_pSharedApplication;

private:
    CCApplication(const CCApplication &) = delete;
    CCApplication &operator=(const CCApplication &) = delete;

    double m_dAnimationInterval;
    bool m_bMainLoopRunning;
};

} // namespace tern2d
