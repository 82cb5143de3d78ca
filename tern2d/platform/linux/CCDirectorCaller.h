// The frame driver: a display link on the main run loop that runs one pass of the director's main loop
// every `interval` display refreshes.
#pragma once

#include <memory>

namespace host {
class DisplayLink;
}

namespace tern2d {

// Main thread only.
class CCDirectorCaller
{
public:
    // The shared caller, made on first use with an interval of 1.
    static CCDirectorCaller *sharedDirectorCaller();
    // Stops the shared caller's display link and deletes it; safe from inside a frame it drives.
    static void destroy();
    // Whether a shared caller exists and its display link is scheduled (without making one).
    static bool isDriving();

    // Replaces the display link by a new one on the main run loop that fires every `interval` refreshes.
    void startMainLoop();
    // interval = seconds x 60 (the assumed refresh rate), truncated toward zero and clamped to at least
    // 1; a running display link is replaced at once by one at the new rate. Before startMainLoop the
    // interval is only kept: the director sets its rate while the game starts, and frames are driven
    // only once the start has succeeded.
    void setAnimationInterval(double seconds);

    // Refreshes per frame.
    int getInterval() const { return m_interval; }
    // Takes effect at the next start; a value below 1 is taken as 1.
    void setInterval(int interval);

    // One frame: makes the director's GL view's context current and runs the director's main loop.
    void doCaller();

private:
    CCDirectorCaller();
    ~CCDirectorCaller();
    CCDirectorCaller(const CCDirectorCaller &) = delete;
    CCDirectorCaller &operator=(const CCDirectorCaller &) = delete;
    void invalidateDisplayLink();

    std::shared_ptr<host::DisplayLink> m_displayLink;
    int m_interval;
};

} // namespace tern2d
