// The application events the game's application object answers.
#pragma once

namespace tern2d {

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
};

} // namespace tern2d
