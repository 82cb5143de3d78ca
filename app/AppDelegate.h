#pragma once

#include "platform/linux/CCApplication.h"

// The application object of `vantor` until the game's own arrives: it starts the director on the shared
// GL view with an empty scene.
class AppDelegate : public tern2d::CCApplication {
public:
    // The design canvas the game is laid out in.
    static constexpr float kDesignWidth = 640.0f;
    static constexpr float kDesignHeight = 960.0f;

    // Gives the director the shared GL view, 30 frames a second, the design resolution (fixed width)
    // and an empty scene. False when the host set no surface for the view.
    bool applicationDidFinishLaunching() override;
    // Stops the director's animation.
    void applicationDidEnterBackground() override;
    // Starts it again.
    void applicationWillEnterForeground() override;
};
